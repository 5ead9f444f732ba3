/*
 * Element definitions written as XML text are parsed into a document, whose first element becomes
 * a live element, and the tests then check its values or the error it raised. Successful
 * definitions go through an application's class registry, as an application would make them, while
 * failing ones call the element's constructor directly so that the exception can be turned into
 * text. The application is both the maker and the looper of what it builds, so its count of
 * handlers also shows whether a failed construction left something behind.
 */
#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "FixtureSupport.h"
#include "LooperSupport.h"
#include "ZBuffer.h"
#include "ZClassRegistry.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZStandardCreator.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;

// A plain object that XML may name, which is not an element.
class NotAnElement : public ZObject {
 public:
  // Takes the XML and an application, the arguments ZStandardCreator is used with here, but hands
  // only the XML to the base.
  NotAnElement(boost::shared_ptr<ZXMLElement> xml, ZApp*) : ZObject(xml) {}
};

// An application whose string table knows key 7.
class TranslatingApp : public TestApp {
 public:
  // For a key other than 7 it returns false and leaves `text` as it was, so the caller has to fall
  // back on the label's own text.
  bool GetLocalizedString(int key, ZString& text) override {
    if (key != 7) return false;
    text = ZString("Hauteur");
    return true;
  }
};

// GoogleTest makes a new fixture for each test, so a class registered with `app` in one test is
// unknown in the next.
class ZElementDefinitionTest : public ::testing::Test {
 protected:
  // The element the application's class registry makes from the first element of `text`.
  ElementPtr Build(const std::string& text, ZApp* owner = nullptr) {
    ZXMLDocument document(text.data(), int(text.size()));
    ZApp* maker = owner ? owner : &app;
    // The cast gives null when the created object is not a ZElement, so callers assert the result
    // before they use it.
    return boost::dynamic_pointer_cast<ZElement>(maker->GetClassRegistry()->Create("ZElementClass", document.GetChild(0)));
  }

  // Constructs the element on the stack, without the registry, and returns code and message joined
  // by a space, as in "-1 Unknown element type!". `looper` may be null, which stands for an
  // element without an application.
  std::string ErrorOf(const std::string& text, ZLooper* looper) {
    ZXMLDocument document(text.data(), int(text.size()));
    try {
      ZElement element(document.GetChild(0), looper);
    } catch (const ZException& e) {
      return std::to_string(e.GetCode()) + " " + e.GetMessage().ToStdString();
    }
    return "no exception";
  }

  TestApp app;
};

TEST_F(ZElementDefinitionTest, EveryApplicationMakesElementsByTheClassNameZElementClass) {
  EXPECT_TRUE(app.GetClassRegistry()->IsRegistered("ZElementClass"));
  ElementPtr e = Build("<element name=\"x\" type=\"ZPOS\">\n</element>\n");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetType(), ZPOS);
  EXPECT_EQ(e->GetLooper(), &app);
}

TEST_F(ZElementDefinitionTest, AFloatDefinitionStoresItsValuesUnlimitedAndItsFlagsDefaultToFalse) {
  // The value 3 lies above the maximum of 2 on purpose: loading must keep it as written instead of
  // limiting it to 2.
  ElementPtr e = Build("<element name=\"f\" type=\"ZFLOAT\" min=\"0\" max=\"2\" floatvalue=\"3\">\n</element>\n");
  EXPECT_STREQ(e->GetName(), "f");
  EXPECT_EQ(e->GetZFloat(), 3.0f);
  EXPECT_EQ(e->Min(), 0.0f);
  EXPECT_EQ(e->Max(), 2.0f);
  EXPECT_EQ(e->GetZFloatDefault(), 0.0f);
  EXPECT_FALSE(e->archivable);
  EXPECT_FALSE(e->IsExposed());
  EXPECT_EQ(e->GetUnits(), kUnitGeneric);
  // Loading a value is not a change, so a new element must not be marked for the next flush.
  EXPECT_FALSE(e->HasDeferredChange());
}

// The fixture is a settings group of every kind of element, made through the registry in order.
TEST_F(ZElementDefinitionTest, AGroupDefinitionBuildsItsWholeTreeWithTypesUnitsLabelsAndValues) {
  ElementPtr settings = Build(ReadFixture("element_definitions.xml"));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetType(), ZGROUP);
  EXPECT_TRUE(settings->archivable);
  EXPECT_EQ(settings->GetLabel(ZElement::kFullLabel).ToStdString(), "Settings");
  // Only direct children count here; "trim" is not among the six, yet FindElement reaches it
  // further down the tree.
  ASSERT_EQ(settings->CountChildElements(), 6);
  const char* order[] = {"speed", "style", "position", "impulse", "selection", "inner"};
  for (int i = 0; i < 6; ++i) {
    ElementPtr child;
    ASSERT_TRUE(settings->GetChildElement(child, i));
    EXPECT_STREQ(child->GetName(), order[i]);
    EXPECT_EQ(child->GetParent(), settings.get());
    EXPECT_EQ(child->GetLooper(), &app);
  }

  ElementPtr speed, style, position, impulse, selection, trim;
  ASSERT_TRUE(settings->FindElement(ZString("speed"), speed));
  EXPECT_EQ(speed->GetType(), ZFLOAT);
  EXPECT_EQ(speed->GetUnits(), kUnitMilliseconds);
  EXPECT_TRUE(speed->archivable);
  EXPECT_TRUE(speed->IsExposed());
  EXPECT_EQ(speed->GetZFloat(), 20.0f);
  EXPECT_EQ(speed->GetZFloatDefault(), 10.0f);
  EXPECT_EQ(speed->Max(), 400.0f);
  EXPECT_EQ(speed->GetLabel(ZElement::kFullLabel).ToStdString(), "Pitch Correcton Time");
  // The longest label that fits is wanted: "Speed" has exactly five letters, so a length of 4
  // falls back to "Spd".
  EXPECT_EQ(speed->GetLabelForLength(5).ToStdString(), "Speed");
  EXPECT_EQ(speed->GetLabelForLength(4).ToStdString(), "Spd");

  ASSERT_TRUE(settings->FindElement(ZString("style"), style));
  EXPECT_EQ(style->CountDiscreteValues(), 2);
  EXPECT_EQ(style->GetDiscreteString(1)->ToStdString(), "robot");
  EXPECT_EQ(style->GetDiscrete(), 1);
  EXPECT_EQ(style->GetDiscreteDefault(), 0);
  // The lookup root is set before the choice is made, since choosing a style value also sets
  // another element of the group: value 0 moves speed from 20 to 80.
  settings->SetLookupRoot(settings.get());
  style->SetDiscrete(0, false);
  EXPECT_EQ(speed->GetZFloat(), 80.0f);

  ASSERT_TRUE(settings->FindElement(ZString("position"), position));
  // This is 2 to the power of 33, which would be lost if the position passed through 32 bits.
  EXPECT_EQ(position->GetZPos(), int64_t(8589934592));
  EXPECT_EQ(position->GetUnits(), kUnitSampleFrames);

  ASSERT_TRUE(settings->FindElement(ZString("impulse"), impulse));
  ZBuffer* buffer = impulse->GetZBuffer();
  // Asserted rather than expected, because the lines below index into the data.
  ASSERT_EQ(buffer->GetLength(), 4u);
  EXPECT_STREQ(buffer->GetName(), "impulse");
  EXPECT_EQ(buffer->GetSampleRate(), 44100.0f);
  EXPECT_EQ(buffer->GetData()[0], 1.0f);
  EXPECT_EQ(buffer->GetData()[2], 0.25f);
  EXPECT_EQ(impulse->ZBufferMin(), -2.0f);

  ASSERT_TRUE(settings->FindElement(ZString("selection"), selection));
  // The range starts at 10, outside its limit of ZRange(0, 6), so a range too is stored without
  // being limited.
  EXPECT_EQ(*selection->GetZRange(), ZRange(10, 10));
  EXPECT_EQ(*selection->GetZRangeLimit(), ZRange(0, 6));

  ASSERT_TRUE(settings->FindElement(ZString("trim"), trim));
  EXPECT_EQ(trim->GetZFloat(), 3.0f);
  EXPECT_EQ(trim->GetParent()->GetType(), ZGROUP);
}

TEST_F(ZElementDefinitionTest, ValuesMissingFromADefinitionKeepTheirDefaults) {
  // Each row pairs a definition with its own check; the lambdas capture nothing, which lets them
  // convert to a plain function pointer.
  struct Case {
    const char* xml;
    void (*check)(ZElement&);
  } cases[] = {
      {"<element name=\"g\">\n</element>\n", [](ZElement& e) {
         EXPECT_EQ(e.GetType(), ZGROUP);
         EXPECT_EQ(e.CountChildElements(), 0);
       }},
      {"<element name=\"r\" type=\"ZRANGE\">\n</element>\n", [](ZElement& e) {
         EXPECT_EQ(*e.GetZRange(), ZRange(-1, 1));
         EXPECT_EQ(*e.GetZRangeLimit(), ZRange(-1, 1));
       }},
      {"<element name=\"r\" type=\"ZRANGE\" rangeStart=\"10\" rangeEnd=\"5\">\n</element>\n",
       [](ZElement& e) { EXPECT_EQ(*e.GetZRange(), ZRange(10, 0)); }},
      {"<element name=\"d\" type=\"ZDISCRETE\" int32value=\"5\">\n<discrete name=\"a\">\n</discrete>\n"
       "<discrete name=\"b\">\n</discrete>\n<discrete name=\"c\">\n</discrete>\n</element>\n",
       [](ZElement& e) {
         EXPECT_EQ(e.CountDiscreteValues(), 3);
         // Three values have the indices 0 to 2, yet the 5 from the XML is kept as it stands.
         EXPECT_EQ(e.GetDiscrete(), 5);
         EXPECT_EQ(e.GetDiscreteDefault(), 0);
       }},
      {"<element name=\"f\" type=\"ZFLOAT\">\n</element>\n", [](ZElement& e) {
         EXPECT_EQ(e.GetZFloat(), 0.0f);
         EXPECT_EQ(e.Min(), -1.0f);
         EXPECT_EQ(e.Max(), 1.0f);
       }},
      {"<element name=\"p\" type=\"ZPOS\" int64value=\"-5000000000\">\n</element>\n",
       [](ZElement& e) { EXPECT_EQ(e.GetZPos(), int64_t(-5000000000)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    ElementPtr e = Build(c.xml);
    ASSERT_TRUE(e);
    c.check(*e);
  }
}

TEST_F(ZElementDefinitionTest, LabelsAreKeyedByTheirTypeAndTranslatedWhenTheApplicationCan) {
  // Declared before the element, so it is destroyed after it; the element made by its registry
  // refers to it.
  TranslatingApp translating;
  ElementPtr e = Build(
      "<element name=\"pitch\" type=\"ZFLOAT\">\n"
      "<label text=\"First\" type=\"full\">\n</label>\n"
      "<label text=\"Odd\" type=\"tiny\">\n</label>\n"
      "<label text=\"Mid\" type=\"medium\">\n</label>\n"
      "<label text=\"Pitch\" type=\"short\" key=\"7\">\n</label>\n"
      "<label type=\"medium\" key=\"8\">\n</label>\n"
      "</element>\n",
      &translating);
  // The unknown type "tiny" counts as full, so "Odd" replaces "First".
  EXPECT_EQ(e->GetLabel(ZElement::kFullLabel).ToStdString(), "Odd");  // the later full label
  // Key 7 has a translation, which wins over the text "Pitch".
  EXPECT_EQ(e->GetLabel(ZElement::kShortLabel).ToStdString(), "Hauteur");
  // Key 8 has none and the label carries no text, so the later medium label replaces "Mid" with an
  // empty one.
  EXPECT_EQ(e->GetLabel(ZElement::kMediumLabel).ToStdString(), "");  // no text, no translation
}

TEST_F(ZElementDefinitionTest, ADefinitionThatCannotBeReadRaisesAndLeavesNothingAttached) {
  // Registered so that the name is found and an object is made; the failure then comes from its
  // not being an element, unlike NoSuchClass, which fails at the lookup.
  app.GetClassRegistry()->Register("NotAnElementClass", new ZStandardCreator<NotAnElement>(&app));
  struct Case {
    const char* xml;
    bool withApp;
    const char* error;
  } cases[] = {
      {"<element name=\"e\" type=\"zfloat\">\n</element>\n", true, "-1 Unrecognized Element Type."},
      {"<element name=\"e\" type=\"ZFLOAT\" units=\"Hz\">\n</element>\n", true, "-1 Unrecognized Units Type."},
      {"<element name=\"e\" type=\"bad\" units=\"bad\">\n</element>\n", true, "-1 Unrecognized Element Type."},
      {"<element name=\"e\" type=\"ZMESSAGE\">\n</element>\n", true, "-1 Unknown element type!"},
      {"<element name=\"b\" type=\"ZBUFFER\">\n</element>\n", true, "-1 Buffer element 'b' has no buffer in XML."},
      {"<element name=\"g\">\n<subelements>\n<element name=\"ok\" class=\"ZElementClass\">\n</element>\n"
       "<element name=\"x\" class=\"NoSuchClass\">\n</element>\n</subelements>\n</element>\n",
       true, "-1 Unregistered Class NoSuchClass found in xml\n"},
      {"<element name=\"g\">\n<subelements>\n<element name=\"x\" class=\"NotAnElementClass\">\n</element>\n"
       "</subelements>\n</element>\n",
       true,
       "-1 ERROR (ZElement::AddChildElements) 'NotAnElementClass' class (name='x') found in XML, unable to make "
       "instance!\n"},
      {"<element name=\"g\">\n<subelements>\n<element name=\"x\" class=\"ZElementClass\">\n</element>\n"
       "</subelements>\n</element>\n",
       false, "-1 Element 'g' has no application to make its subelements."},
  };
  // Taken once before the rows, as no failed definition may change it. In the NoSuchClass row the
  // sibling "ok" comes first in the group, and it must not stay attached either.
  const int handlers = app.CountHandlers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // The row with both a bad type and bad units fixes the order of the checks: the type is
    // reported first.
    EXPECT_EQ(ErrorOf(c.xml, c.withApp ? &app : nullptr), c.error);
    EXPECT_EQ(app.CountHandlers(), handlers);
  }
  // For an empty buffer only the code is compared, not the wording. The prefix still proves that
  // something was raised, since "no exception" would give "no ".
  EXPECT_EQ(ErrorOf("<element name=\"b\" type=\"ZBUFFER\">\n<buffer length=\"0\">\n</buffer>\n</element>\n", &app)
                .substr(0, 3),
            "-1 ");
}

}  // namespace
