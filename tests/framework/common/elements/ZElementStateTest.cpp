#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureSupport.h"
#include "LooperSupport.h"
#include "ZBuffer.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;
typedef boost::shared_ptr<ZXMLElement> XMLPtr;

// The text an element's state is written as inside a preset or chunk.
std::string Written(ZElement& element) {
  ZXMLElement container;
  container.AddChild(element.Extract(), 0);
  return std::string(container.GetText(), size_t(container.GetLength()));
}

// A parsed fixture kept alive with the elements taken from it.
struct Parsed {
  explicit Parsed(const std::string& text) : document(text.data(), int(text.size())) {}
  XMLPtr Child(int index) { return document.GetChild(index); }
  ZXMLDocument document;
};

// A looper with one observer that counts what it is told about each element.
class ZElementStateTest : public ::testing::Test {
 protected:
  ElementPtr Make(const char* name, ZElementType type, unsigned bufferLength = 0) {
    return ElementPtr(new ZElement(name, type, &looper, bufferLength));
  }

  // Messages of id `what` the observer received for `element`, delivering the queue first.
  int Received(const ZElement* element, int32_t what) {
    looper.DispatchAll();
    int count = 0;
    for (const auto& n : notices)
      if (n.first == what && n.second == ToElementId(element)) ++count;
    return count;
  }

  void Observe(ZElement& element) {
    element.AddObserver(&observer);
    looper.DispatchAll();
    notices.clear();
  }

  void SetUp() override {
    observer.onMessage = [this](boost::shared_ptr<ZMessage> m) {
      ZElementId id = 0;
      m->FindItem("elementid", id);
      notices.push_back(std::make_pair(m->what, id));
    };
  }

  RecordingLooper looper{"looper"};
  RecordingHandler observer{"observer", &looper, nullptr};
  std::vector<std::pair<int32_t, ZElementId>> notices;
};

// --- writing ---

TEST_F(ZElementStateTest, AGroupWritesOnlyItsArchivableChildrenInsideSubelements) {
  ElementPtr g = Make("G", ZGROUP), a = Make("A", ZFLOAT), b = Make("B", ZFLOAT);
  a->SetRange(0.0f, 1.0f, true);
  a->SetZFloat(0.5f, true);
  b->archivable = false;
  g->AddChildElement(a);
  g->AddChildElement(b);
  EXPECT_EQ(Written(*g),
            "<element name=\"G\" class=\"ZElementClass\" type=\"ZGROUP\">\n"
            "<subelements>\n"
            "<element name=\"A\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0.5\" min=\"0\" max=\"1\">\n"
            "</element>\n"
            "</subelements>\n"
            "</element>\n");
  ElementPtr empty = Make("E", ZGROUP);
  EXPECT_EQ(Written(*empty), "<element name=\"E\" class=\"ZElementClass\" type=\"ZGROUP\">\n<subelements>\n"
                             "</subelements>\n</element>\n");
}

TEST_F(ZElementStateTest, EachTypeWritesItsValueAttributesExactly) {
  ElementPtr f = Make("f", ZFLOAT);
  f->SetZFloat(0.123456789f, true);
  ElementPtr r = Make("r", ZRANGE);
  r->SetZRange(boost::shared_ptr<ZRange>(new ZRange(100, 50)));
  r->SetZRangeLimit(boost::shared_ptr<ZRange>(new ZRange(0, 1000)));
  ElementPtr p = Make("p", ZPOS);
  p->SetZPos(int64_t(8589934592));
  ElementPtr m = Make("m", ZMESSAGE);
  ElementPtr d = Make("d", ZDISCRETE);
  d->AddDiscreteValue("A");
  d->AddDiscreteValue("B");
  d->SetDiscrete(1, true);
  ElementPtr unset = Make("u", ZRANGE);
  struct Case {
    ElementPtr element;
    const char* text;
  } cases[] = {
      {f, "<element name=\"f\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0.123457\" min=\"-1\" max=\"1\">\n"
          "</element>\n"},
      {r, "<element name=\"r\" class=\"ZElementClass\" type=\"ZRANGE\" rangeStart=\"100\" rangeEnd=\"149\" "
          "rangeMin=\"0\" rangeMax=\"999\">\n</element>\n"},
      {unset, "<element name=\"u\" class=\"ZElementClass\" type=\"ZRANGE\" rangeStart=\"0\" rangeEnd=\"-1\" "
              "rangeMin=\"0\" rangeMax=\"-1\">\n</element>\n"},
      {p, "<element name=\"p\" class=\"ZElementClass\" type=\"ZPOS\" int64value=\"8589934592\">\n</element>\n"},
      {m, "<element name=\"m\" class=\"ZElementClass\" type=\"ZMESSAGE\">\n</element>\n"},
      {d, "<element name=\"d\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"1\">\n</element>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element->GetName());
    EXPECT_EQ(Written(*c.element), c.text);
  }
}

// Writing and loading back gives the same values for every type; the float comes back as the
// six digits it was written with.
TEST_F(ZElementStateTest, StateWrittenByOneElementLoadsIntoAnotherOfTheSameName) {
  ElementPtr source = Make("doc", ZGROUP), copy = Make("doc", ZGROUP);
  for (const ElementPtr& group : {source, copy}) {
    ElementPtr inner = Make("inner", ZGROUP);
    inner->AddChildElement(Make("f", ZFLOAT));
    group->AddChildElement(inner);
    for (auto type : {ZDISCRETE, ZPOS, ZRANGE, ZMESSAGE}) group->AddChildElement(Make(ZElement::TypeName(type), type));
    group->AddChildElement(Make("ZBUFFER", ZBUFFER, 3));
    ElementPtr d;
    group->FindElement(ZString("ZDISCRETE"), d);
    for (const char* name : {"A", "B", "C"}) d->AddDiscreteValue(name);
  }
  ElementPtr e;
  source->FindElement(ZString("f"), e);
  e->SetZFloat(0.123456789f, true);
  source->FindElement(ZString("ZDISCRETE"), e);
  e->SetDiscrete(2, true);
  source->FindElement(ZString("ZPOS"), e);
  e->SetZPos(-(int64_t(1) << 40));
  source->FindElement(ZString("ZRANGE"), e);
  e->SetZRange(boost::shared_ptr<ZRange>(new ZRange(100, 50)));
  e->SetZRangeLimit(boost::shared_ptr<ZRange>(new ZRange(-10, 3)));
  source->FindElement(ZString("ZBUFFER"), e);
  const float samples[] = {1.0f, -0.0f, std::numeric_limits<float>::denorm_min()};
  std::memcpy(e->GetZBuffer()->GetData(), samples, sizeof samples);

  copy->Load(source->Extract());

  EXPECT_EQ(Written(*copy), Written(*source));
  copy->FindElement(ZString("f"), e);
  EXPECT_EQ(e->GetZFloat(), 0.123457f);
  copy->FindElement(ZString("ZDISCRETE"), e);
  EXPECT_EQ(e->GetDiscrete(), 2);
  copy->FindElement(ZString("ZRANGE"), e);
  EXPECT_EQ(*e->GetZRange(), ZRange(100, 50));
  EXPECT_EQ(*e->GetZRangeLimit(), ZRange(-10, 3));
  copy->FindElement(ZString("ZBUFFER"), e);
  EXPECT_EQ(std::memcmp(e->GetZBuffer()->GetData(), samples, sizeof samples), 0);
}

TEST_F(ZElementStateTest, ADiscreteListSavedWithItsValuesReplacesTheListItLoadsInto) {
  ElementPtr group = Make("group", ZGROUP), speed = Make("speed", ZFLOAT);
  ElementPtr d = Make("d", ZDISCRETE);
  d->archiveList = true;
  d->AddDiscreteValue("A");
  Parsed linked("<discrete name=\"B\">\n<element name=\"speed\" floatvalue=\"0.9\">\n</element>\n</discrete>\n");
  d->AddDiscreteValue(linked.Child(0));
  d->AddDiscreteValue("C");
  d->SetDiscrete(2, true);
  const std::string text = Written(*d);
  EXPECT_EQ(text,
            "<element name=\"d\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"2\">\n"
            "<discrete name=\"A\" value=\"0\">\n</discrete>\n"
            "<discrete name=\"B\" value=\"1\">\n<element name=\"speed\" floatvalue=\"0.9\">\n</element>\n</discrete>\n"
            "<discrete name=\"C\" value=\"2\">\n</discrete>\n"
            "</element>\n");

  ElementPtr target = Make("d", ZDISCRETE);
  target->archiveList = true;
  target->AddDiscreteValue("X");
  group->AddChildElement(target);
  group->AddChildElement(speed);
  group->SetLookupRoot(group.get());
  Parsed stored(text);
  target->Load(stored.Child(0));
  ASSERT_EQ(target->CountDiscreteValues(), 3);
  EXPECT_EQ(target->GetDiscreteString(0)->ToStdString(), "A");
  EXPECT_EQ(target->GetDiscreteString(2)->ToStdString(), "C");
  EXPECT_EQ(target->GetDiscrete(), 2);
  EXPECT_EQ(Written(*target), text);  // saving again gives the same bytes
  target->SetDiscrete(1, false);  // the linked value came back with its value
  EXPECT_FLOAT_EQ(speed->GetZFloat(), 0.9f);
}

// --- loading ---

TEST_F(ZElementStateTest, LoadingStoresUnlimitedAndNotifiesAtOnceWithoutMarking) {
  ElementPtr f = Make("A", ZFLOAT);
  f->SetRange(0.0f, 1.0f, true);
  Observe(*f);
  Parsed stored("<element name=\"A\" type=\"ZFLOAT\" floatvalue=\"7\" min=\"5\" max=\"9\">\n</element>\n"
                "<element name=\"A2\" type=\"ZFLOAT\" floatvalue=\"3\">\n</element>\n"
                "<element type=\"ZFLOAT\" floatvalue=\"3\">\n</element>\n");
  f->Load(stored.Child(0));
  EXPECT_EQ(f->GetZFloat(), 7.0f);
  EXPECT_EQ(f->Min(), 0.0f);  // the stored bounds are not read
  EXPECT_FALSE(f->HasDeferredChange());
  EXPECT_EQ(Received(f.get(), ZELEMENTCHANGED), 1);

  notices.clear();
  f->Load(stored.Child(1));
  f->Load(stored.Child(2));
  f->Load(XMLPtr());
  EXPECT_EQ(f->GetZFloat(), 7.0f);
  EXPECT_EQ(Received(f.get(), ZELEMENTCHANGED), 0);

  ElementPtr m = Make("m", ZMESSAGE);
  Observe(*m);
  Parsed message("<element name=\"m\" type=\"ZMESSAGE\">\n</element>\n");
  m->Load(message.Child(0));
  EXPECT_EQ(Received(m.get(), ZELEMENTCHANGED), 1);
}

// Stored values that would corrupt the element: NaN and infinities used to be stored as the
// float, and a missing or negative index used to be stored as the selection (-1, -3), which no
// list lookup could use. Now those keep the current value, an index past the end selects the
// last value, and a float outside its bounds still loads as it stands.
TEST_F(ZElementStateTest, UnusableStoredValuesKeepTheCurrentOnes) {
  ElementPtr state = Make("state", ZGROUP);
  for (const char* name : {"notanumber", "infinite", "outside"}) {
    ElementPtr f = Make(name, ZFLOAT);
    f->SetRange(0.0f, 1.0f, true);
    f->SetZFloat(0.5f, true);
    state->AddChildElement(f);
  }
  for (const char* name : {"missing", "negative", "past"}) {
    ElementPtr d = Make(name, ZDISCRETE);
    for (const char* value : {"A", "B", "C", "D"}) d->AddDiscreteValue(value);
    d->SetDiscrete(2, true);
    state->AddChildElement(d);
  }
  Parsed fixture(ReadFixture("element_state_unsafe_values.xml"));
  state->Load(fixture.Child(0));

  struct Case {
    const char* name;
    float floatValue;
    int index;
  } cases[] = {{"notanumber", 0.5f, 0}, {"infinite", 0.5f, 0}, {"outside", 7.0f, 0},
               {"missing", 0, 2},       {"negative", 0, 2},    {"past", 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementPtr e;
    ASSERT_TRUE(state->FindElement(ZString(c.name), e));
    if (e->GetType() == ZFLOAT)
      EXPECT_EQ(e->GetZFloat(), c.floatValue);
    else
      EXPECT_EQ(e->GetDiscrete(), c.index);
  }
}

TEST_F(ZElementStateTest, AGroupMatchesStoredChildrenByNameAtAnyDepthAndSkipsTheRest) {
  ElementPtr doc = Make("doc", ZGROUP), inner = Make("inner", ZGROUP);
  ElementPtr deep = Make("deep", ZPOS), kept = Make("kept", ZPOS);
  inner->AddChildElement(deep);
  doc->AddChildElement(inner);
  doc->AddChildElement(kept);
  kept->SetZPos(11);
  Observe(*doc);
  Observe(*deep);
  Parsed stored(
      "<element name=\"doc\" type=\"ZGROUP\">\n<subelements>\n"
      "<element name=\"deep\" type=\"ZPOS\" int64value=\"42\">\n</element>\n"
      "<element name=\"gone\" type=\"ZPOS\" int64value=\"1\">\n</element>\n"
      "</subelements>\n</element>\n");
  doc->Load(stored.Child(0));
  EXPECT_EQ(deep->GetZPos(), 42);
  EXPECT_EQ(kept->GetZPos(), 11);
  EXPECT_EQ(Received(deep.get(), ZELEMENTCHANGED), 1);
  EXPECT_EQ(Received(doc.get(), ZELEMENTCHANGED), 1);
}

TEST_F(ZElementStateTest, ABufferChangesLengthOnLoadOnlyWhenItsListIsArchived) {
  ElementPtr fixed = Make("impulse", ZBUFFER, 4), growing = Make("impulse", ZBUFFER, 4);
  growing->archiveList = true;
  fixed->GetZBuffer()->GetData()[0] = 0.5f;
  Parsed preset(ReadFixture("element_preset_bad_buffer.xml"));
  XMLPtr stored = preset.Child(0)->GetNamedChild("elements", 0)->GetNamedChild("element", 1);
  try {
    fixed->Load(stored);
    ADD_FAILURE() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetMessage().ToStdString(), "Incompatible buffer restore. Buffers are of different size.");
  }
  EXPECT_EQ(fixed->GetZBuffer()->GetLength(), 4u);
  EXPECT_EQ(fixed->GetZBuffer()->GetData()[0], 0.5f);
  growing->Load(stored);
  EXPECT_EQ(growing->GetZBuffer()->GetLength(), 6u);
  EXPECT_EQ(growing->GetZBuffer()->GetData()[5], 1.0f);
}

// Stored ranges may hold any 64-bit numbers; the end-to-length conversion must not overflow.
TEST_F(ZElementStateTest, RangesAtTheEndsOfSixtyFourBitsLoadAndWriteWithoutOverflow) {
  ElementPtr r = Make("r", ZRANGE);
  Parsed stored(
      "<element name=\"r\" type=\"ZRANGE\" rangeStart=\"-9223372036854775808\" rangeEnd=\"9223372036854775807\" "
      "rangeMin=\"9223372036854775807\" rangeMax=\"9223372036854775807\">\n</element>\n");
  r->Load(stored.Child(0));
  EXPECT_EQ(r->GetZRange()->start, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(*r->GetZRangeLimit(), ZRange(std::numeric_limits<int64_t>::max(), 1));
  r->SetZRange(boost::shared_ptr<ZRange>(new ZRange(std::numeric_limits<int64_t>::max(), 5)));
  EXPECT_NE(Written(*r).find("rangeStart=\"9223372036854775807\""), std::string::npos);
}

// --- presets ---

// A preset's element states are found by name under any wrapping tags; unknown names are skipped.
TEST_F(ZElementStateTest, APresetIsAppliedByNameWhereverItsElementsStand) {
  ElementPtr doc = Make("doc", ZGROUP), inner = Make("inner", ZGROUP);
  ElementPtr speed = Make("speed", ZFLOAT), depth = Make("depth", ZFLOAT), other = Make("other", ZFLOAT);
  inner->AddChildElement(depth);
  doc->AddChildElement(speed);
  doc->AddChildElement(inner);
  doc->AddChildElement(other);
  other->SetZFloat(0.25f, true);
  Observe(*speed);
  Parsed preset(
      "<preset name=\"p\" class=\"ZAudioDocumentClass\" version=\"1.0\">\n<elements>\n"
      "<element name=\"speed\" type=\"ZFLOAT\" floatvalue=\"0.5\">\n</element>\n"
      "<extra>\n<element name=\"depth\" type=\"ZFLOAT\" floatvalue=\"-0.5\">\n</element>\n</extra>\n"
      "<element name=\"unknown\" type=\"ZFLOAT\" floatvalue=\"1\">\n</element>\n"
      "</elements>\n</preset>\n");
  doc->ApplyPresetElements(preset.Child(0));
  EXPECT_EQ(speed->GetZFloat(), 0.5f);
  EXPECT_EQ(depth->GetZFloat(), -0.5f);
  EXPECT_EQ(other->GetZFloat(), 0.25f);
  EXPECT_EQ(Received(speed.get(), ZELEMENTCHANGED), 1);
}

// Stored states used to be matched by the first element of their name anywhere below, so in a
// tree of bays, where every leaf's group is "ZBay" and every network's "ContainerBay", all states
// went to the first group of the name and the others kept their values; a child beside a group
// holding one of its name lost its state to the nested one. Now each state reaches the element in
// the place it was written from.
TEST_F(ZElementStateTest, ElementsThatShareANameInDifferentGroupsEachGetTheirOwnState) {
  ElementPtr doc = Make("document", ZGROUP);
  std::vector<ElementPtr> levels;
  auto level = [&](const ElementPtr& group) {
    ElementPtr e = Make("level", ZFLOAT);
    group->AddChildElement(e);
    levels.push_back(e);
  };
  ElementPtr first = Make("ContainerBay", ZGROUP), second = Make("ContainerBay", ZGROUP);
  ElementPtr bay1 = Make("ZBay", ZGROUP), bay2 = Make("ZBay", ZGROUP), bay3 = Make("ZBay", ZGROUP);
  ElementPtr meter = Make("meter", ZGROUP);
  level(bay1);
  level(meter);
  bay2->AddChildElement(meter);
  level(bay2);
  level(bay3);
  first->AddChildElement(bay1);
  first->AddChildElement(bay2);
  second->AddChildElement(bay3);
  doc->AddChildElement(first);
  doc->AddChildElement(second);
  for (const ElementPtr& e : levels) Observe(*e);

  Parsed preset(ReadFixture("element_preset_shared_names.xml"));
  doc->ApplyPresetElements(preset.Child(0));
  const float expected[] = {1.0f, 2.0f, 3.0f, 4.0f};
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(levels[i]->GetZFloat(), expected[i]);
    EXPECT_EQ(Received(levels[i].get(), ZELEMENTCHANGED), 1);
  }

  // Written back, the tree gives the same states in the same places.
  XMLPtr elements(new ZXMLElement("elements"));
  for (int i = 0; i < doc->CountChildElements(); ++i) {
    ElementPtr child;
    doc->GetChildElement(child, i);
    elements->AddChild(child->Extract(), 0);
  }
  for (const ElementPtr& e : levels) e->SetZFloat(0.0f, true);
  doc->ApplyPresetElements(elements);
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i]->GetZFloat(), expected[i]) << i;
}

// A state listed more often than the group has children of its name used to be skipped, so the
// first of two values stayed; now it goes to the last child of the name, and the last value
// stays. A non-archivable child of the name still takes a state when no archivable one shares it.
TEST_F(ZElementStateTest, StoredStatesPastTheChildrenOfTheirNameGoToTheLastOfThem) {
  ElementPtr doc = Make("doc", ZGROUP), one = Make("gain", ZPOS), hidden = Make("hidden", ZPOS);
  hidden->archivable = false;
  doc->AddChildElement(one);
  doc->AddChildElement(hidden);
  Parsed stored(
      "<element name=\"doc\" type=\"ZGROUP\">\n<subelements>\n"
      "<element name=\"gain\" type=\"ZPOS\" int64value=\"5\">\n</element>\n"
      "<element name=\"gain\" type=\"ZPOS\" int64value=\"6\">\n</element>\n"
      "<element name=\"hidden\" type=\"ZPOS\" int64value=\"7\">\n</element>\n"
      "</subelements>\n</element>\n");
  doc->Load(stored.Child(0));
  EXPECT_EQ(one->GetZPos(), 6);
  EXPECT_EQ(hidden->GetZPos(), 7);
}

// A preset whose buffer cannot be restored used to be applied up to that buffer: the float before
// it changed, the discrete after it did not. Now it raises with nothing changed and nothing sent,
// whether it is applied as a preset or loaded as a group's state.
TEST_F(ZElementStateTest, APresetThatCannotBeRestoredChangesNothing) {
  Parsed fixture(ReadFixture("element_preset_bad_buffer.xml"));
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form == 0 ? "ApplyPresetElements" : "Load");
    ElementPtr doc = Make("document", ZGROUP), speed = Make("speed", ZFLOAT);
    ElementPtr impulse = Make("impulse", ZBUFFER, 4), style = Make("style", ZDISCRETE);
    style->AddDiscreteValue("A");
    style->AddDiscreteValue("B");
    for (const ElementPtr& e : {speed, impulse, style}) doc->AddChildElement(e);
    speed->SetZFloat(0.25f, true);
    Observe(*speed);
    try {
      if (form == 0)
        doc->ApplyPresetElements(fixture.Child(0));
      else
        doc->Load(fixture.Child(1));
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
    }
    EXPECT_EQ(speed->GetZFloat(), 0.25f);
    EXPECT_EQ(style->GetDiscrete(), 0);
    EXPECT_EQ(impulse->GetZBuffer()->GetLength(), 4u);
    EXPECT_EQ(Received(speed.get(), ZELEMENTCHANGED), 0);
    speed->RemoveObserver(&observer);
  }
}

}  // namespace
