/*
 * Checks the element class in memory, apart from saving and loading: type checks, defaults, value
 * setters, discrete lists, labels, child lookup and linked values. Elements are built without a
 * looper, so the tests watch for a change through the mark that HasDeferredChange reports instead
 * of through delivered messages. A mark stays until ClearDeferredChange, which is why tests clear
 * it, set values silently or build a fresh element before they check what one call did. The
 * linked-value tests share a fixture whose group owns the elements, and links are followed only
 * once that group has been given a lookup root.
 */
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZBuffer.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "TestSupport.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;

// A ZBUFFER asked for with length 0 gets 8 samples, and for other types the length is dropped. A
// zero-length buffer therefore cannot be made here; the test that needs one calls the constructor
// itself.
ElementPtr Make(const char* name, ZElementType type, unsigned bufferLength = 0) {
  return ElementPtr(new ZElement(name, type, nullptr, type == ZBUFFER ? (bufferLength ? bufferLength : 8) : 0));
}

// The document is a local and is gone when the caller gets the child, so callers may use only what
// the returned pointer itself keeps alive.
boost::shared_ptr<ZXMLElement> ParseFirst(const std::string& text) {
  ZXMLDocument document(text.data(), int(text.size()));
  return document.GetChild(0);
}

// --- typed operations on the wrong type ---

struct WrongTypeCase {
  const char* operation;
  // The one type the operation accepts; the loop skips it and expects a refusal from the others.
  ZElementType needs;
  std::function<void(ZElement&)> call;
  // Compared in full with the exception text, so rewording a message in the element class means
  // changing its row here.
  const char* message;
};

// Each typed operation refuses every other type with its own text (several share a text) and
// leaves the element as it was: no value read from another type's storage, no mark.
TEST(ZElementTypes, ATypedOperationOnAnotherTypeRaisesItsOwnMessageAndChangesNothing) {
  // The text does not always name the operation that was called: GetDiscreteDefault raises the
  // text of GetDiscrete, SetZFloatClamped that of SetZFloat, and GetZRangeLimit that of GetZRange.
  const WrongTypeCase cases[] = {
      {"GetDiscrete", ZDISCRETE, [](ZElement& e) { e.GetDiscrete(); }, "GetDiscrete() called on a non discrete element."},
      {"GetDiscreteDefault", ZDISCRETE, [](ZElement& e) { e.GetDiscreteDefault(); },
       "GetDiscrete() called on a non discrete element."},
      {"SetDiscreteDefault", ZDISCRETE, [](ZElement& e) { e.SetDiscreteDefault(1); },
       "SetDiscreteDefault() called on a non discrete element."},
      {"SetDiscrete", ZDISCRETE, [](ZElement& e) { e.SetDiscrete(1, false); },
       "SetDiscrete() called on a non discrete element."},
      {"CountDiscreteValues", ZDISCRETE, [](ZElement& e) { e.CountDiscreteValues(); },
       "CountDiscreteValues() called on a non discrete element."},
      {"GetDiscreteString", ZDISCRETE, [](ZElement& e) { e.GetDiscreteString(0); },
       "GetDiscreteString() called on a non discrete element."},
      {"RemoveDiscreteValues", ZDISCRETE, [](ZElement& e) { e.RemoveDiscreteValues(false); },
       "RemoveDiscreteValues() called on a non discrete element."},
      {"AddDiscreteValue(char*)", ZDISCRETE, [](ZElement& e) { e.AddDiscreteValue("A"); },
       "AddDiscreteValue() called on a non discrete element."},
      {"AddDiscreteValue(ZString)", ZDISCRETE, [](ZElement& e) { e.AddDiscreteValue(ZString("A")); },
       "AddDiscreteValue() called on a non discrete element."},
      {"AddDiscreteValue(shared ZString)", ZDISCRETE,
       [](ZElement& e) { e.AddDiscreteValue(boost::shared_ptr<ZString>(new ZString("A"))); },
       "AddDiscreteValue() called on a non discrete element."},
      {"AddDiscreteValue(XML)", ZDISCRETE,
       [](ZElement& e) { e.AddDiscreteValue(ParseFirst("<discrete name=\"A\">\n</discrete>\n")); },
       "AddDiscreteValue() called on a non discrete element."},
      {"GetZFloat", ZFLOAT, [](ZElement& e) { e.GetZFloat(); }, "GetZFloat() called on a non float element."},
      {"SetZFloat", ZFLOAT, [](ZElement& e) { e.SetZFloat(0.5f, false); }, "SetZFloat() called on a non float element."},
      {"SetZFloatClamped", ZFLOAT, [](ZElement& e) { e.SetZFloatClamped(0.5f, false); },
       "SetZFloat() called on a non float element."},
      {"GetZFloatDefault", ZFLOAT, [](ZElement& e) { e.GetZFloatDefault(); },
       "GetZFloatDefault() called on a non float element."},
      {"SetZFloatDefault", ZFLOAT, [](ZElement& e) { e.SetZFloatDefault(0.5f); },
       "SetZFloatDefault() called on a non float element."},
      {"SetRange", ZFLOAT, [](ZElement& e) { e.SetRange(0, 2, false); }, "SetRange() called on a non float element."},
      {"Range", ZFLOAT, [](ZElement& e) { e.Range(); }, "Range() called on a non float element."},
      {"Min", ZFLOAT, [](ZElement& e) { e.Min(); }, "Min() called on a non float element."},
      {"Max", ZFLOAT, [](ZElement& e) { e.Max(); }, "Max() called on a non float element."},
      {"GetZPos", ZPOS, [](ZElement& e) { e.GetZPos(); }, "GetZPos() called on a non zpos element."},
      {"SetZPos", ZPOS, [](ZElement& e) { e.SetZPos(5); }, "SetZPos() called on a non zpos element."},
      {"GetZBuffer", ZBUFFER, [](ZElement& e) { e.GetZBuffer(); }, "GetZBuffer() called on a non buffer element."},
      {"SetZBuffer", ZBUFFER, [](ZElement& e) { e.SetZBuffer(nullptr, false); },
       "SetZBuffer() called on a non buffer element."},
      {"ZBufferMin", ZBUFFER, [](ZElement& e) { e.ZBufferMin(); }, "ZBufferMin() called on a non buffer element."},
      {"ZBufferMax", ZBUFFER, [](ZElement& e) { e.ZBufferMax(); }, "ZBufferMax() called on a non buffer element."},
      {"SetZBufferRange", ZBUFFER, [](ZElement& e) { e.SetZBufferRange(0, 1); },
       "SetZBufferRange() called on a non buffer element."},
      {"GetZRange", ZRANGE, [](ZElement& e) { e.GetZRange(); }, "GetZRange() called on a non zpos element."},
      {"SetZRange", ZRANGE, [](ZElement& e) { e.SetZRange(boost::shared_ptr<ZRange>(new ZRange(1, 2))); },
       "SetZRange() called on a non ZRange element."},
      {"GetZRangeLimit", ZRANGE, [](ZElement& e) { e.GetZRangeLimit(); }, "GetZRange() called on a non zpos element."},
      {"SetZRangeLimit", ZRANGE,
       [](ZElement& e) { e.SetZRangeLimit(boost::shared_ptr<ZRange>(new ZRange(1, 2))); },
       "SetZRangeLimit() called on a non ZRange element."},
  };
  // A new element type has to be added here by hand, or no operation is tried on it.
  const ZElementType types[] = {ZGROUP, ZMESSAGE, ZDISCRETE, ZFLOAT, ZPOS, ZBUFFER, ZRANGE};
  for (const WrongTypeCase& c : cases) {
    for (ZElementType type : types) {
      if (type == c.needs) continue;
      SCOPED_TRACE(std::string(c.operation) + " on " + ZElement::TypeName(type));
      // A fresh element for each pair keeps a mark left by one call from being blamed on the next.
      ElementPtr element = Make("e", type);
      try {
        // The SetZBuffer row passes a null buffer, so its expected message also shows that the
        // type is refused before the argument matters.
        c.call(*element);
        // ADD_FAILURE records the failure without leaving the test, so the remaining pairs still
        // run.
        ADD_FAILURE() << "no exception";
      } catch (const ZException& e) {
        EXPECT_EQ(e.GetCode(), -1);
        EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
        // Only a part of the path is searched for, so the check holds whatever directory stands
        // before it and whichever ZElement source or header raised.
        EXPECT_NE(e.GetFile().ToStdString().find("framework/common/elements/ZElement"), std::string::npos);
      }
      EXPECT_FALSE(element->HasDeferredChange());
    }
  }
}

TEST(ZElementTypes, AMessageValueIsRefusedByEveryPlainElement) {
  for (ZElementType type : {ZGROUP, ZMESSAGE, ZDISCRETE, ZFLOAT, ZPOS, ZBUFFER, ZRANGE}) {
    SCOPED_TRACE(ZElement::TypeName(type));
    ElementPtr element = Make("e", type);
    // Raised gives the code and the message as one string, here "-1 " followed by the text.
    // SetValue is expected to raise the same words as GetValue.
    EXPECT_EQ(Raised([&] { element->GetValue(); }), "-1 This element doesn't have GetValue()");
    EXPECT_EQ(Raised([&] { element->SetValue(boost::shared_ptr<ZMessage>(new ZMessage(0)), false); }),
              "-1 This element doesn't have GetValue()");
  }
}

TEST(ZElementTypes, ANewElementHasTheDocumentedDefaults) {
  ElementPtr f = Make("f", ZFLOAT);
  EXPECT_STREQ(f->GetClassName(), "ZElementClass");
  EXPECT_TRUE(f->IsKindOf("ZHandlerClass"));
  EXPECT_FALSE(f->IsKindOf("ZElementClass"));
  EXPECT_TRUE(f->archivable);
  EXPECT_FALSE(f->archiveList);
  EXPECT_FALSE(f->IsExposed());
  EXPECT_EQ(f->GetUnits(), kUnitGeneric);
  EXPECT_EQ(f->GetZFloat(), 0.0f);
  EXPECT_EQ(f->Min(), -1.0f);
  EXPECT_EQ(f->Max(), 1.0f);
  EXPECT_EQ(f->Range(), 2.0f);
  EXPECT_FALSE(f->HasDeferredChange());
  // Length 10 differs from the 8 that Make falls back on, so the check shows that the requested
  // length got through.
  ElementPtr b = Make("b", ZBUFFER, 10);
  ASSERT_NE(b->GetZBuffer(), nullptr);
  EXPECT_EQ(b->GetZBuffer()->GetLength(), 10u);
  EXPECT_STREQ(b->GetZBuffer()->GetName(), "ElementBuffer");
  EXPECT_EQ(b->ZBufferMin(), -1.0f);
  EXPECT_EQ(b->ZBufferMax(), 1.0f);
  // Only the three characters "-1 " are compared: the code matters here, the wording is left open.
  EXPECT_EQ(Raised([] { ZElement zero("z", ZBUFFER, nullptr, 0); }).substr(0, 3), "-1 ");
}

// --- floats ---

TEST(ZElementFloat, SetZFloatStoresUnlimitedWhileTheClampedFormKeepsToTheBounds) {
  // The default bounds of -1 to 1 apply, so 5 is outside them: the plain setter keeps 5, the
  // clamped one turns it into 1.
  ElementPtr f = Make("f", ZFLOAT);
  f->SetZFloat(5.0f, false);
  EXPECT_EQ(f->GetZFloat(), 5.0f);
  EXPECT_TRUE(f->HasDeferredChange());

  // Without this the mark from the plain setter would still be there and the next check would pass
  // whatever the clamped setter did.
  f->ClearDeferredChange();
  f->SetZFloatClamped(5.0f, false);
  EXPECT_EQ(f->GetZFloat(), 1.0f);
  EXPECT_TRUE(f->HasDeferredChange());

  f->ClearDeferredChange();
  f->SetZFloatClamped(7.0f, false);  // already at the maximum: nothing happens, no mark
  EXPECT_EQ(f->GetZFloat(), 1.0f);
  EXPECT_FALSE(f->HasDeferredChange());

  // The last argument asks for silence: the value is stored but no mark is left.
  f->SetZFloat(0.25f, true);
  EXPECT_EQ(f->GetZFloat(), 0.25f);
  EXPECT_FALSE(f->HasDeferredChange());
}

// Hosts and linked values may hand over any float: NaN changes nothing, and an infinity is only
// taken by the clamped form, which limits it.
TEST(ZElementFloat, ClampingFollowsTheBoundsAndNonFiniteValuesNeverReachTheElement) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With min above max only one bound is applied, the maximum first. For bounds 2 and 1, a value
  // of 5 is above the maximum and becomes 1; 0.75 is not above 1 but is below 2, so it becomes 2
  // and is not brought back down to 1.
  struct Case {
    const char* name;
    float min, max, value;
    bool clamped;
    float expected;  // from a start value of 0.5
  } cases[] = {
      {"inside", 0, 1, 0.75f, true, 0.75f},         {"below min", 0, 1, -3, true, 0},
      {"above max", 0, 1, 3, true, 1},               {"min above max, value above max", 2, 1, 5, true, 1},
      {"min above max, value below max", 2, 1, 0.75f, true, 2},
      {"NaN clamped", 0, 1, nan, true, 0.5f},        {"NaN set", 0, 1, nan, false, 0.5f},
      {"+inf clamped", 0, 1, inf, true, 1},          {"-inf clamped", 0, 1, -inf, true, 0},
      {"+inf set", 0, 1, inf, false, 0.5f},          {"-inf set", 0, 1, -inf, false, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementPtr f = Make("f", ZFLOAT);
    // Bounds and start value are both set silently, so a mark seen below can come only from the
    // call under test.
    f->SetRange(c.min, c.max, true);
    f->SetZFloat(0.5f, true);
    if (c.clamped)
      f->SetZFloatClamped(c.value, false);
    else
      f->SetZFloat(c.value, false);
    EXPECT_EQ(f->GetZFloat(), c.expected);
    // A mark is expected exactly when the value moved. This works because the rows that expect 0.5
    // are the ones whose value is refused; a new row that legitimately ends at 0.5 needs thought.
    EXPECT_EQ(f->HasDeferredChange(), c.expected != 0.5f);
  }
}

TEST(ZElementFloat, DefaultsAndBoundsAreStoredAsGivenWithoutNotice) {
  ElementPtr f = Make("f", ZFLOAT);
  f->SetZFloatDefault(3.0f);
  // Reversed bounds are neither swapped nor refused, and Range is plainly max minus min: -5 - 5 =
  // -10.
  f->SetRange(5.0f, -5.0f, true);
  EXPECT_EQ(f->GetZFloatDefault(), 3.0f);
  EXPECT_EQ(f->Min(), 5.0f);
  EXPECT_EQ(f->Max(), -5.0f);
  EXPECT_EQ(f->Range(), -10.0f);
  // Neither the default of 3 nor bounds that exclude 0 touch the current value.
  EXPECT_EQ(f->GetZFloat(), 0.0f);
  EXPECT_FALSE(f->HasDeferredChange());
  f->SetRange(0.0f, 2.0f, false);
  EXPECT_TRUE(f->HasDeferredChange());
}

// --- discrete values ---

TEST(ZElementDiscrete, ValuesAreAppendedInOrderAndNamedByIndex) {
  ElementPtr d = Make("d", ZDISCRETE);
  EXPECT_EQ(d->AddDiscreteValue("A"), 0);
  EXPECT_EQ(d->AddDiscreteValue(ZString("B")), 1);
  EXPECT_EQ(d->AddDiscreteValue(boost::shared_ptr<ZString>(new ZString("C"))), 2);
  // A null string is not refused: it is appended as an empty text and takes the next index, 3.
  EXPECT_EQ(d->AddDiscreteValue(boost::shared_ptr<ZString>()), 3);
  EXPECT_EQ(d->CountDiscreteValues(), 4);
  EXPECT_EQ(d->GetDiscreteString(1)->ToStdString(), "B");
  EXPECT_EQ(d->GetDiscreteString(3)->ToStdString(), "");
  // The caller gets a copy: changing it leaves the element's value alone.
  d->GetDiscreteString(0)->Append(ZString("x"));
  EXPECT_EQ(d->GetDiscreteString(0)->ToStdString(), "A");
}

// An index outside the list names no value; reading its text must not reach past the list.
TEST(ZElementDiscrete, AnIndexOutsideTheListIsStoredAndNamesAnEmptyText) {
  ElementPtr d = Make("d", ZDISCRETE);
  d->AddDiscreteValue("A");
  d->AddDiscreteValue("B");
  // The list holds indexes 0 and 1, so these are one below it, the first one past it and one far
  // past it.
  for (int index : {-1, 2, 1000}) {
    SCOPED_TRACE(index);
    // The setter keeps the index as given. Loading a stored state differs: there a negative index
    // keeps the current selection and one past the end selects the last value.
    d->SetDiscrete(index, false);
    EXPECT_EQ(d->GetDiscrete(), index);
    EXPECT_EQ(d->GetDiscreteString(index)->ToStdString(), "");
  }
  d->SetDiscreteDefault(7);
  EXPECT_EQ(d->GetDiscreteDefault(), 7);
}

TEST(ZElementDiscrete, RemovingTheValuesResetsTheIndexesAndMarksOnlyWhenNotSilent) {
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    ElementPtr d = Make("d", ZDISCRETE);
    for (const char* name : {"A", "B", "C", "D"}) d->AddDiscreteValue(name);
    // Set silently, so that any mark found after the removal comes from the removal itself.
    d->SetDiscrete(3, true);
    d->SetDiscreteDefault(2);
    d->RemoveDiscreteValues(silent);
    EXPECT_EQ(d->CountDiscreteValues(), 0);
    EXPECT_EQ(d->GetDiscrete(), 0);
    EXPECT_EQ(d->GetDiscreteDefault(), 0);
    EXPECT_EQ(d->HasDeferredChange(), !silent);
  }
  // A negative index is not reset: -2 survives the emptying of a one-value list, while the 3 and
  // the 2 above both went to 0.
  ElementPtr negative = Make("n", ZDISCRETE);
  negative->SetDiscrete(-2, true);
  negative->AddDiscreteValue("A");
  negative->RemoveDiscreteValues(true);
  EXPECT_EQ(negative->GetDiscrete(), -2);
}

// --- labels ---

TEST(ZElementLabels, ALabelIsChosenByKeyOrByTheLengthItMustFit) {
  ElementPtr e = Make("Pitch Shift Amount", ZFLOAT);
  // With no labels set, the element's name answers for every key, and it is returned whole even
  // when 18 characters do not fit the 3 asked for.
  EXPECT_EQ(e->GetLabel(ZElement::kMediumLabel).ToStdString(), "Pitch Shift Amount");
  EXPECT_EQ(e->GetLabelForLength(3).ToStdString(), "Pitch Shift Amount");
  e->SetLabel(ZString("Pitch Shift"), ZElement::kFullLabel);
  e->SetLabel(ZString("PiSh"), ZElement::kShortLabel);
  // The longest label that fits wins: "Pitch Shift" has 11 characters, so it is chosen at 11 and
  // at 40 but not at 10. At 2 nothing fits and the shortest label is returned uncut. Once labels
  // exist the name is no candidate, though its 18 characters would fit in 40.
  struct Case {
    int maxLength;
    const char* expected;
  } cases[] = {{4, "PiSh"}, {2, "PiSh"}, {11, "Pitch Shift"}, {40, "Pitch Shift"}, {10, "PiSh"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLength);
    EXPECT_EQ(e->GetLabelForLength(c.maxLength).ToStdString(), c.expected);
  }
  // A third label of 5 characters now lies between the other two, so a limit of 6 picks it over
  // "PiSh" with 4.
  e->SetLabel(ZString("Shift"), ZElement::kMediumLabel);
  EXPECT_EQ(e->GetLabelForLength(6).ToStdString(), "Shift");
  EXPECT_EQ(e->GetLabel(ZElement::kMediumLabel).ToStdString(), "Shift");
  e->ClearLabels();
  EXPECT_EQ(e->GetLabel(ZElement::kFullLabel).ToStdString(), "Pitch Shift Amount");
}

// --- positions, buffers, ranges ---

TEST(ZElementValues, APositionAlwaysMarksAndHoldsSixtyFourBits) {
  ElementPtr p = Make("p", ZPOS);
  // Two to the 40th does not fit in 32 bits, so a narrower store or return type on the way would
  // lose it.
  p->SetZPos(int64_t(1) << 40);
  EXPECT_EQ(p->GetZPos(), int64_t(1) << 40);
  EXPECT_TRUE(p->HasDeferredChange());
}

TEST(ZElementValues, SetZBufferCopiesTheShorterLengthAndMarksEvenWhenNothingIsCopied) {
  ElementPtr b = Make("b", ZBUFFER, 4);
  // The source is longer than the 4-sample target: samples 1 to 4 are copied, and 5 and 6 have no
  // place to go.
  ZBuffer source(6, "source");
  for (int i = 0; i < 6; ++i) source.GetData()[i] = float(i + 1);
  b->SetZBuffer(&source, true);
  EXPECT_EQ(b->GetZBuffer()->GetData()[3], 4.0f);
  EXPECT_FALSE(b->HasDeferredChange());
  // Handing the element its own buffer leaves the samples as they are, yet the call still marks
  // because it is not silent.
  b->SetZBuffer(b->GetZBuffer(), false);
  EXPECT_EQ(b->GetZBuffer()->GetData()[0], 1.0f);
  EXPECT_TRUE(b->HasDeferredChange());
  // SetZBufferRange has no silent argument; clearing first proves that the mark below is its own.
  b->ClearDeferredChange();
  b->SetZBufferRange(-2.0f, 2.0f);
  EXPECT_EQ(b->ZBufferMin(), -2.0f);
  EXPECT_EQ(b->ZBufferMax(), 2.0f);
  EXPECT_TRUE(b->HasDeferredChange());
}

TEST(ZElementValues, ARangeElementKeepsItsOwnCopiesAndAnswersAnEmptyRangeBeforeOneIsSet) {
  ElementPtr r = Make("r", ZRANGE);
  // Before a range is set the getters still return an object that can be dereferenced, with start
  // 0 and length 0.
  EXPECT_EQ(*r->GetZRange(), ZRange(0, 0));
  EXPECT_EQ(*r->GetZRangeLimit(), ZRange(0, 0));
  boost::shared_ptr<ZRange> mine(new ZRange(100, 50));
  r->SetZRange(mine);
  // Changing the caller's range after the call, and the returned one below, must not reach the
  // element. If either were shared, edits would bypass the setter and its mark.
  mine->start = 7;
  EXPECT_EQ(*r->GetZRange(), ZRange(100, 50));
  r->GetZRange()->length = 3;
  EXPECT_EQ(*r->GetZRange(), ZRange(100, 50));
  EXPECT_TRUE(r->HasDeferredChange());
  r->SetZRangeLimit(boost::shared_ptr<ZRange>(new ZRange(0, 1000)));
  EXPECT_EQ(*r->GetZRangeLimit(), ZRange(0, 1000));
  // A null range raises instead of clearing the value, so the range set earlier is still there
  // afterwards.
  EXPECT_EQ(Raised([&] { r->SetZRange(boost::shared_ptr<ZRange>()); }), "-1 SetZRange() called without a range.");
  EXPECT_EQ(*r->GetZRange(), ZRange(100, 50));
}

// --- children and search ---

TEST(ZElementChildren, FindElementSearchesEachChildThenItsSubtreeAndNeverTheElementItself) {
  // Both groups hold an "X". The search goes down through A before it turns to B, so the order in
  // which children were added decides which one is found.
  ElementPtr root = Make("root", ZGROUP);
  ElementPtr a = Make("A", ZGROUP), b = Make("B", ZGROUP);
  ElementPtr ax = Make("X", ZFLOAT), bx = Make("X", ZFLOAT), c = Make("C", ZFLOAT);
  a->AddChildElement(ax);
  b->AddChildElement(bx);
  b->AddChildElement(c);
  root->AddChildElement(a);
  root->AddChildElement(b);

  ElementPtr found;
  ASSERT_TRUE(root->FindElement(ZString("X"), found));
  EXPECT_EQ(found, ax);
  ASSERT_TRUE(root->FindElement(ZString("C"), found));
  EXPECT_EQ(found, c);
  // These three must fail: the searched element's own name, a name differing only in case, and an
  // empty name.
  EXPECT_FALSE(root->FindElement(ZString("root"), found));
  EXPECT_FALSE(root->FindElement(ZString("x"), found));
  EXPECT_FALSE(root->FindElement(ZString(), found));
  EXPECT_EQ(found, c);  // unchanged by the failures
  EXPECT_EQ(ax->GetParent(), a.get());
}

TEST(ZElementChildren, AChildThatAlreadyHasAGroupOrStandsAboveTheGroupIsNotAdded) {
  ElementPtr first = Make("first", ZGROUP), second = Make("second", ZGROUP), child = Make("child", ZGROUP);
  first->AddChildElement(child);
  // Refusals raise nothing, so a caller learns of them only from the child count or the parent.
  // Here the child keeps its first group, and neither adding it there again nor adding a group to
  // itself changes anything.
  second->AddChildElement(child);
  first->AddChildElement(child);
  second->AddChildElement(second);
  ElementPtr grandchild = Make("grandchild", ZGROUP);
  child->AddChildElement(grandchild);
  // Having no parent is not enough to be accepted, since first has none. The group's own ancestors
  // must be checked too: grandchild, child, first. Otherwise the tree would become a ring, and a
  // recursive search for a missing name would not end.
  grandchild->AddChildElement(first);  // the top below its own descendant: refused
  EXPECT_EQ(grandchild->CountChildElements(), 0);
  EXPECT_EQ(first->GetParent(), nullptr);
  EXPECT_EQ(first->CountChildElements(), 1);
  EXPECT_EQ(second->CountChildElements(), 0);
  EXPECT_EQ(child->GetParent(), first.get());

  // Starts as another element, so the success below has to overwrite it, and the failed lookups
  // after that have to leave the child in place.
  ElementPtr out = second;
  EXPECT_TRUE(first->GetChildElement(out, 0));
  EXPECT_EQ(out, child);
  for (int index : {-1, 1}) {
    EXPECT_FALSE(first->GetChildElement(out, index));
    EXPECT_EQ(out, child);
  }
}

// --- linked values and the lookup root ---

// A discrete "voice" whose values move two float knobs, beside them in one group.
class ZElementLinkedValues : public ::testing::Test {
 protected:
  // No lookup root is set here; a test that wants links followed does so itself, after the
  // children are in place.
  void SetUp() override {
    group->AddChildElement(voice);
    group->AddChildElement(speed);
    group->AddChildElement(depth);
    voice->AddDiscreteValue("plain");
    // Between the links to speed and depth stand ones that cannot be applied: an unknown name, the
    // discrete itself and an element without a name. Depth comes last, so its value shows that a
    // skipped link does not stop those after it.
    voice->AddDiscreteValue(ParseFirst(
        "<discrete name=\"robot\" >\n"
        "<element name=\"speed\" floatvalue=\"0.9\" >\n</element>\n"
        "<element name=\"nothere\" floatvalue=\"0.1\" >\n</element>\n"
        "<element name=\"voice\" floatvalue=\"0.2\" >\n</element>\n"
        "<element floatvalue=\"0.3\" >\n</element>\n"
        "<element name=\"depth\" floatvalue=\"-4\" >\n</element>\n"
        "</discrete>\n"));
  }

  // The fixture's pointer is the only one to the group, but each child is also held by its own
  // member, so a test can destroy the group and keep the children.
  ElementPtr group = Make("group", ZGROUP);
  ElementPtr voice = Make("voice", ZDISCRETE);
  ElementPtr speed = Make("speed", ZFLOAT);
  ElementPtr depth = Make("depth", ZFLOAT);
};

// With no lookup root the links could not be resolved: they are skipped instead of followed
// through a null root.
TEST_F(ZElementLinkedValues, WithoutALookupRootLinkedValuesAreSkipped) {
  EXPECT_EQ(voice->GetLookupRoot(), nullptr);
  // The selection itself still takes place; only the links are left out.
  voice->SetDiscrete(1, false);
  EXPECT_EQ(voice->GetDiscrete(), 1);
  EXPECT_EQ(speed->GetZFloat(), 0.0f);
  EXPECT_FALSE(speed->HasDeferredChange());
}

TEST_F(ZElementLinkedValues, SelectingAValueSetsItsLinkedFloatsUnlimitedAndMarked) {
  // Setting the root on the group also reaches children that were added before, as the check on
  // speed shows.
  group->SetLookupRoot(group.get());
  EXPECT_EQ(speed->GetLookupRoot(), group.get());
  // Silence covers only the discrete itself: the floats it moves are marked all the same.
  voice->SetDiscrete(1, true);
  EXPECT_FLOAT_EQ(speed->GetZFloat(), 0.9f);
  EXPECT_EQ(depth->GetZFloat(), -4.0f);  // not limited to -1..1
  EXPECT_TRUE(speed->HasDeferredChange());
  EXPECT_TRUE(depth->HasDeferredChange());
  EXPECT_FALSE(voice->HasDeferredChange());  // silent; the link to itself, a discrete, is skipped
  EXPECT_EQ(voice->GetDiscrete(), 1);
}

TEST_F(ZElementLinkedValues, AnIndexOutsideTheListLooksNothingUp) {
  group->SetLookupRoot(group.get());
  // The list has two values, so 2 is the first index past its end. Such an index is stored but has
  // no links to follow, and speed stays at 0.
  for (int index : {-1, 2, 99}) {
    voice->SetDiscrete(index, false);
    EXPECT_EQ(voice->GetDiscrete(), index);
  }
  EXPECT_EQ(speed->GetZFloat(), 0.0f);
}

TEST_F(ZElementLinkedValues, AnElementAddedLaterTakesItsGroupsRootAndLeavingTheTreeClearsIt) {
  group->SetLookupRoot(group.get());
  ElementPtr sub = Make("sub", ZGROUP);
  ElementPtr late = Make("late", ZDISCRETE);
  // Joined before sub enters the tree, so the root has to be handed down through sub to its child
  // and not just to the element being added.
  sub->AddChildElement(late);
  group->AddChildElement(sub);
  EXPECT_EQ(sub->GetLookupRoot(), group.get());
  EXPECT_EQ(late->GetLookupRoot(), group.get());

  // A child that outlives its group must not point into it any more.
  ElementPtr survivor = speed;
  // Destroys the group while its children live on. The root must be cleared at every depth: late
  // still sits in sub, but its root was the group as well.
  group.reset();
  EXPECT_EQ(survivor->GetParent(), nullptr);
  EXPECT_EQ(survivor->GetLookupRoot(), nullptr);
  EXPECT_EQ(late->GetLookupRoot(), nullptr);
  // Selecting the linked value would search through the root; a pointer left over from the
  // destroyed group would be read here, whereas a cleared one makes the links be skipped.
  voice->SetDiscrete(1, false);
  EXPECT_EQ(survivor->GetZFloat(), 0.0f);
}

}  // namespace
