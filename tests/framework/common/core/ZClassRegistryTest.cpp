/*
 * Checks the registry that makes objects from XML elements by class name: lookup, who owns the
 * creators, defaults, and what a failing constructor leaves behind. Each application has its own
 * registry. Register hands it a creator, and Create finds the creator by name and has it build an
 * object from the element. TestBox and OtherBox are told apart by dynamic_cast to see which
 * creator ran, and CountingCreator shows when creators are deleted.
 */
#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZClassRegistry.h"
#include "ZException.h"
#include "ZStandardCreator.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A handler class as XML makes them: named by the element, attached to the owner's looper.
class TestBox : public ZHandler {
 public:
  TestBox(boost::shared_ptr<ZXMLElement> xml, ZApp* owner) : ZHandler(xml, owner) {
    // Thrown after the ZHandler part is complete, so C++ runs ZHandler's destructor during
    // unwinding. That gives the exception test below something real to undo.
    if (xml->AttributeEquals("broken", "true")) ZTHROW(-1, "TestBox::TestBox, XML tag is not a <box>.");
  }
};

class OtherBox : public ZObject {
 public:
  OtherBox(boost::shared_ptr<ZXMLElement> xml, ZApp*) : ZObject(xml) {}
};

// Counts how many creators of its kind exist.
class CountingCreator : public ZStandardCreator<TestBox> {
 public:
  // The counter belongs to the test, and the destructor writes to it, so it must still exist when
  // the registry deletes the creator.
  explicit CountingCreator(ZApp* owner, int* alive) : ZStandardCreator<TestBox>(owner), alive(alive) { ++*alive; }
  ~CountingCreator() override { --*alive; }

 private:
  int* alive;
};

// The tag is "view" in every case: the class to make is passed to Create separately, and the
// element supplies attributes such as the object's name.
boost::shared_ptr<ZXMLElement> Element(const char* name) {
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("view"));
  element->SetAttribute("name", name);
  return element;
}

TEST(ZClassRegistry, ARegisteredClassIsMadeFromItsElementAndJoinsTheOwnersLooper) {
  TestApp app;
  app.GetClassRegistry()->Register("TestBoxClass", new ZStandardCreator<TestBox>(&app));
  // Declared after app, so the object is released before the application whose looper it joined.
  boost::shared_ptr<ZObject> made = app.GetClassRegistry()->Create("TestBoxClass", Element("box1"));
  auto* box = dynamic_cast<TestBox*>(made.get());
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->GetName(), "box1");
  // The application is itself the looper, so the same address is expected from GetLooper and
  // GetApp.
  EXPECT_EQ(box->GetLooper(), &app);
  EXPECT_EQ(box->GetApp(), &app);
}

TEST(ZClassRegistry, AnUnregisteredNameRaisesCodeMinusOneNamingTheClass) {
  TestApp app;
  app.GetClassRegistry()->Register("ZBoxClass", new ZStandardCreator<TestBox>(&app));
  // Near misses of "ZBoxClass": a missing suffix, another case and a trailing space. Lookup
  // neither trims nor folds case, and the message repeats the name exactly as given.
  for (const char* name : {"ZBox", "zboxclass", "ZBoxClass "}) {
    SCOPED_TRACE(name);
    try {
      app.GetClassRegistry()->Create(name, Element("x"));
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), std::string("Unregistered Class ") + name + " found in xml\n");
    }
  }
}

TEST(ZClassRegistry, TheFirstRegistrationOfANameStays) {
  TestApp app;
  int alive = 0;
  ZClassRegistry* registry = app.GetClassRegistry();
  registry->Register("OtherBoxClass", new ZStandardCreator<OtherBox>(&app));
  // Register takes ownership even when it refuses the creator, so a caller must not use the
  // pointer afterwards.
  registry->Register("OtherBoxClass", new CountingCreator(&app, &alive));
  EXPECT_EQ(alive, 0);  // the second creator was deleted at once
  EXPECT_NE(dynamic_cast<OtherBox*>(registry->Create("OtherBoxClass", Element("v")).get()), nullptr);
}

// The window manager, the paste-data manager, menus and toolbars are made through defaults that an
// application may replace by registering its own class under the name before it is first made.
TEST(ZClassRegistry, ADefaultIsUsedOnlyWhenNothingIsRegisteredAndIsRegisteredOnFirstUse) {
  TestApp app;
  ZClassRegistry* registry = app.GetClassRegistry();
  registry->RegisterDefault("BoxClass", new ZStandardCreator<TestBox>(&app));
  // A default stays invisible to IsRegistered until Create falls back on it, which turns it into
  // an ordinary registration. As the first registration of a name stays, a replacement that
  // arrives after that would be refused.
  EXPECT_FALSE(registry->IsRegistered("BoxClass"));
  EXPECT_NE(dynamic_cast<TestBox*>(registry->Create("BoxClass", Element("made")).get()), nullptr);
  EXPECT_TRUE(registry->IsRegistered("BoxClass"));

  registry->RegisterDefault("OtherBoxClass", new ZStandardCreator<TestBox>(&app));
  // The default is already in place but has not been used, so this counts as the first
  // registration and wins.
  registry->Register("OtherBoxClass", new ZStandardCreator<OtherBox>(&app));
  EXPECT_NE(dynamic_cast<OtherBox*>(registry->Create("OtherBoxClass", Element("own")).get()), nullptr);
}

TEST(ZClassRegistry, DestroyingTheApplicationDestroysEveryCreatorOnce) {
  int alive = 0;
  {
    // The inner block ends the application while alive is still in scope. A creator left over
    // would keep the count above 0.
    TestApp app;
    app.GetClassRegistry()->Register("A", new CountingCreator(&app, &alive));
    app.GetClassRegistry()->Register("B", new CountingCreator(&app, &alive));
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);
}

TEST(ZClassRegistry, EachApplicationKnowsOnlyItsOwnRegistrations) {
  TestApp processing;
  TestApp view;
  // Registering with one application must not reach the other, so two of them can live in one
  // process with different sets of classes.
  processing.GetClassRegistry()->Register("ZPsolaBayClass", new ZStandardCreator<TestBox>(&processing));
  EXPECT_TRUE(processing.GetClassRegistry()->IsRegistered("ZPsolaBayClass"));
  EXPECT_FALSE(view.GetClassRegistry()->IsRegistered("ZPsolaBayClass"));
  EXPECT_THROW(view.GetClassRegistry()->Create("ZPsolaBayClass", Element("p")), ZException);
}

TEST(ZClassRegistry, TheConstructorsExceptionPassesUnchangedAndNothingStaysAttached) {
  TestApp app;
  app.GetClassRegistry()->Register("TestBoxClass", new ZStandardCreator<TestBox>(&app));
  boost::shared_ptr<ZXMLElement> element = Element("bad");
  element->SetAttribute("broken", "true");
  // Taken after Register and just before Create, so the failed creation is all that could change
  // the count.
  const int handlersBefore = app.CountHandlers();
  try {
    app.GetClassRegistry()->Create("TestBoxClass", element);
    FAIL() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    // The text is the constructor's own, so the registry neither wraps it nor swaps in its message
    // about unregistered classes.
    EXPECT_EQ(e.GetMessage(), "TestBox::TestBox, XML tag is not a <box>.");
  }
  EXPECT_EQ(app.CountHandlers(), handlersBefore);
}

// An application with nothing of its own knows the framework's classes from its constructor on,
// exactly these and under exactly these names; the product's come later, on top.
TEST(ZClassRegistry, APlainApplicationRegistersTheFrameworksClassesWhenItIsMade) {
  TestApp app;
  ZClassRegistry* registry = app.GetClassRegistry();
  // Two names, "ZMidiBWKeysView" and "ZAudioBlend", have no "Class" at the end. They must stay as
  // they are, since lookup is exact.
  const char* const table[] = {
      "ZWindowClass", "ZCarbonPaneClass", "ZPluginWindowClass", "ZPluginLogoViewClass", "ZPluginBackgroundClass",
      "ZViewClass", "DrawImageClass", "ZBevelViewClass", "ZBoxClass", "ZStringViewClass",
      "ZWorkAreaBackgroundClass", "ZGraphAreaBackgroundClass", "ZArcKnobClass", "ZBitmapButtonClass",
      "ZLabelButtonClass", "ZRadioButtonGroupClass", "ZFloatEditClass", "ZMetalButtonClass",
      "ZMetalDividerViewClass", "ZMetalPopupMenuClass", "ZMetalSliderClass", "ZMeterClass", "ZMidiBWKeysView",
      "ZNyquistZoomScrollViewClass", "ZAudioDocumentClass", "ZSimpleTabClass", "ZSimpleTabMgrClass",
      "LeftRightSpanScaleClass", "VertScaleClass", "HorizTicksClass", "ZElementClass", "ZSignalBayClass",
      "ZElementBayClass", "ZThruBayClass", "ZMeterBayClass", "ZAudioBlend",
  };
  for (const char* name : table) EXPECT_TRUE(registry->IsRegistered(name)) << name;
  // The table has 36 names, so this count together with the loop proves that nothing else is
  // registered. A class added to the framework needs both a table entry and a new number here.
  EXPECT_EQ(registry->Count(), 36);
  // The first two are the suffixed forms of names that are registered without the suffix, so a
  // well-meant renaming would fail here.
  for (const char* name : {"ZMidiBWKeysViewClass", "ZAudioBlendClass", "ZPsolaBayClass", "ZPluginAudioManagerClass"})
    EXPECT_FALSE(registry->IsRegistered(name)) << name;
}

TEST(ZApp, TheApplicationOwnsARegistryAndHasNoLocalizedStrings) {
  TestApp app;
  EXPECT_STREQ(app.GetName(), "ZApp");
  ASSERT_NE(app.GetClassRegistry(), nullptr);
  EXPECT_EQ(app.GetClassRegistry()->GetOwner(), &app);
  ZString text("unchanged");
  // A plain application reports that it has no string and leaves the caller's text alone, so a
  // default put there beforehand survives.
  EXPECT_FALSE(app.GetLocalizedString(3, text));
  EXPECT_EQ(text, "unchanged");
}

}  // namespace
