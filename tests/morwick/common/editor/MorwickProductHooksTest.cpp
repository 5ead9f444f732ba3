/*
 * Checks the registration functions that plug the product into the framework: one gives message
 * names their numbers, the others give an application's class registry the names from which XML
 * builds bays and views. Each test registers first, then parses a small piece of XML, hands it to
 * the registry or to a message, and looks at the type, name or id that results. Message names sit
 * in one global registry that must be created before use and destroyed afterwards, while class
 * names belong to the application they were registered with. The last test goes the other way and
 * asks each view it makes to write itself back as XML.
 */
#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "LooperSupport.h"
#include "MorwickCentsSlider.h"
#include "MorwickCorrectionMeter.h"
#include "MorwickIgnoreKeysView.h"
#include "MorwickKeyboardLabel.h"
#include "MorwickKeyboardView.h"
#include "MorwickPitchGraph.h"
#include "MorwickProductHooks.h"
#include "ZCheckBox.h"
#include "ZClassRegistry.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMessageRegistry.h"
#include "ZPsolaBay.h"
#include "ZView.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Returns the top element of the text. The document is a local that ends with this call, so
// callers hold the element through the shared pointer alone.
boost::shared_ptr<ZXMLElement> FirstElement(const std::string& text) {
  ZXMLDocument document(text.data(), int(text.size()));
  return document.GetChild(0);
}

TEST(MorwickProductHooksTest, XMLReadAfterTheProductsMessagesAreRegisteredPostsTheirIds) {
  // The registry has to exist before the product adds its names, and the names have to be added
  // before a message is read from XML, because the id attribute holds a name that is turned into a
  // number while the message is constructed.
  ZMessageRegistry::Create();
  RegisterCustomScaleMessages();
  TestApp app;
  ZHandler owner("owner", &app);
  const struct {
    const char* name;
    int id;
  } rows[] = {{"MORWICKCUSTOMSCALEDONE", 16777216}, {"MORWICKCUSTOMSCALECANCEL", 16777217}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ZMessage message(FirstElement(std::string("<message id=\"") + row.name + "\" >\n</message>\n"), &owner);
    EXPECT_EQ(message.what, row.id);
  }
  // ZUSERMESSAGESTART and the first product message share the number 16777216, and the second
  // product message is one above it. Registering the product's names must therefore leave the
  // framework's own entry in place.
  EXPECT_EQ(ZMessageRegistry::Get()->Lookup("ZUSERMESSAGESTART"), 16777216) << "the framework's messages stay";
  // The checks above are all EXPECT, which carry on after a failure, so a wrong id still reaches
  // this call and the global registry does not leak into the next test.
  ZMessageRegistry::Destroy();
}

// Both applications get the same XML, so the differing result comes from registration alone: the
// one given only the view classes does not know the bay, and asking for it raises instead of
// returning null.
TEST(MorwickProductHooksTest, ThePitchCorrectionBayIsMadeByNameOnlyWhereTheDocumentClassesWereRegistered) {
  TestApp processing;
  TestApp other;
  RegisterDocumentClasses(&processing);
  RegisterViewClasses(&other);
  boost::shared_ptr<ZXMLElement> xml =
      FirstElement("<bay name=\"PsolaBay\" class=\"ZPsolaBayClass\" numchannels=\"2\">\n</bay>\n");

  boost::shared_ptr<ZPsolaBay> bay =
      boost::dynamic_pointer_cast<ZPsolaBay>(processing.GetClassRegistry()->Create("ZPsolaBayClass", xml));
  // The cast gives null for an object of another type, so the test must stop here before the name
  // is read through the pointer.
  ASSERT_TRUE(bay);
  EXPECT_STREQ(bay->GetName(), "PsolaBay");
  EXPECT_THROW(other.GetClassRegistry()->Create("ZPsolaBayClass", xml), ZException);
}

TEST(MorwickProductHooksTest, TheCheckBoxIsAViewClassOfTheProductNotOfTheFramework) {
  TestApp framework;
  TestApp product;
  RegisterViewClasses(&product);
  boost::shared_ptr<ZXMLElement> xml =
      FirstElement("<view class=\"ZCheckBoxClass\" name=\"bypass\" title=\"Bypass\">\n</view>\n");
  boost::shared_ptr<ZCheckBox> box =
      boost::dynamic_pointer_cast<ZCheckBox>(product.GetClassRegistry()->Create("ZCheckBoxClass", xml));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetTitle().ToStdString(), "Bypass");
  EXPECT_EQ(box->Extract()->GetAttribute("class"), std::string("ZCheckBoxClass"));
  // The second application never had the product's views registered, which shows that the class
  // comes from that call and not from the application itself.
  EXPECT_FALSE(framework.GetClassRegistry()->IsRegistered("ZCheckBoxClass"));
}

TEST(MorwickProductHooksTest, EachProductViewIsMadeByItsRegisteredName) {
  TestApp product;
  RegisterViewClasses(&product);
  const struct {
    const char* name;
    // A type cannot be stored in a table, so each row brings its own cast as a function. The
    // lambdas capture nothing, which is what lets them convert to a plain function pointer.
    bool (*made)(const boost::shared_ptr<ZObject>&);
  } rows[] = {
      {"MorwickCentsSliderClass",
       [](const boost::shared_ptr<ZObject>& o) { return bool(boost::dynamic_pointer_cast<MorwickCentsSlider>(o)); }},
      {"MorwickIgnoreKeysViewClass",
       [](const boost::shared_ptr<ZObject>& o) { return bool(boost::dynamic_pointer_cast<MorwickIgnoreKeysView>(o)); }},
      {"MorwickKeyboardViewClass",
       [](const boost::shared_ptr<ZObject>& o) {
         boost::shared_ptr<MorwickKeyboardView> keys = boost::dynamic_pointer_cast<MorwickKeyboardView>(o);
         // The class name, not the ignored-notes keyboard's that derives from it.
         return keys && keys->GetClassNameString() == "MorwickKeyboardViewClass";
       }},
      {"MorwickKeyboardLabelClass",
       [](const boost::shared_ptr<ZObject>& o) { return bool(boost::dynamic_pointer_cast<MorwickKeyboardLabel>(o)); }},
      {"MorwickCorrectionMeterClass",
       [](const boost::shared_ptr<ZObject>& o) { return bool(boost::dynamic_pointer_cast<MorwickCorrectionMeter>(o)); }},
      {"MorwickPitchGraphClass",
       [](const boost::shared_ptr<ZObject>& o) { return bool(boost::dynamic_pointer_cast<MorwickPitchGraph>(o)); }},
  };
  for (const auto& row : rows) {
    boost::shared_ptr<ZXMLElement> xml = FirstElement(std::string("<view class=\"") + row.name +
                                                      "\" name=\"v\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" "
                                                      "width=\"40\" height=\"40\" />\n</view>\n");
    // A null result from the registry also fails the row's cast, and EXPECT lets the remaining
    // rows run.
    EXPECT_TRUE(row.made(product.GetClassRegistry()->Create(row.name, xml))) << row.name;
  }
}

// Whether a view can be written back to XML is a property of its class: the ones that cannot raise
// ZException -2 from both halves of Extract, and the ones that can write an element naming the class
// it reads back as (four classes that do not name themselves write a plain view). One row per view
// class the framework and the product register, but for the MIDI keys view, which needs an
// application with a MIDI manager to be made at all.
TEST(MorwickProductHooksTest, EachRegisteredViewClassEitherWritesItselfBackOrRaisesNotImplemented) {
  TestApp app;
  RegisterViewClasses(&app);
  const struct {
    const char* name;
    const char* writtenAs;  // null: the class cannot be written back
  } rows[] = {
      {"ZPluginLogoViewClass", "ZPluginLogoViewClass"},
      {"ZPluginBackgroundClass", "ZPluginBackgroundClass"},
      {"ZViewClass", "ZViewClass"},
      {"DrawImageClass", "ZViewClass"},
      {"ZBevelViewClass", nullptr},
      {"ZBoxClass", nullptr},
      {"ZStringViewClass", "ZStringViewClass"},
      {"ZWorkAreaBackgroundClass", "ZWorkAreaBackgroundClass"},
      {"ZGraphAreaBackgroundClass", "ZGraphAreaBackgroundClass"},
      {"ZArcKnobClass", nullptr},
      {"ZBitmapButtonClass", "ZBitmapButtonClass"},
      {"ZLabelButtonClass", "ZLabelButtonClass"},
      {"ZRadioButtonGroupClass", "ZRadioButtonGroupClass"},
      {"ZFloatEditClass", nullptr},
      {"ZMetalButtonClass", "ZMetalButtonClass"},
      {"ZMetalDividerViewClass", "ZMetalDividerViewClass"},
      {"ZMetalPopupMenuClass", nullptr},
      {"ZMetalSliderClass", nullptr},
      {"ZMeterClass", nullptr},
      {"ZNyquistZoomScrollViewClass", nullptr},
      {"ZSimpleTabClass", "ZSimpleTabClass"},
      {"ZSimpleTabMgrClass", "ZSimpleTabMgrClass"},
      {"LeftRightSpanScaleClass", "ZViewClass"},
      {"VertScaleClass", "ZViewClass"},
      {"HorizTicksClass", "ZViewClass"},
      {"ZCheckBoxClass", "ZCheckBoxClass"},
      {"MorwickCentsSliderClass", nullptr},
      {"MorwickIgnoreKeysViewClass", "MorwickIgnoreKeysViewClass"},
      {"MorwickKeyboardViewClass", "MorwickKeyboardViewClass"},
      {"MorwickKeyboardLabelClass", "MorwickKeyboardLabelClass"},
      {"MorwickCorrectionMeterClass", nullptr},
      {"MorwickPitchGraphClass", nullptr},
  };
  // Turns a call into a number that can be compared: the code of the ZException it raised, or 0 if
  // it returned normally, so a class that unexpectedly can be written fails against -2. Exceptions
  // of other types pass through to the test framework.
  auto code = [](const std::function<void()>& call) {
    try {
      call();
    } catch (ZException& e) {
      return e.GetCode();
    }
    return 0;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    boost::shared_ptr<ZView> view = boost::dynamic_pointer_cast<ZView>(
        app.GetClassRegistry()->Create(row.name, FirstElement(ControlXML(row.name, "v", 0, 0, 40, 40))));
    // Unlike the EXPECT checks, a failure here leaves the whole test, so the rows after it are not
    // tried.
    ASSERT_TRUE(view);
    if (row.writtenAs) {
      boost::shared_ptr<ZXMLElement> written = view->Extract();
      ASSERT_TRUE(written);
      // The expected name can differ from the registered one: a view made as DrawImageClass writes
      // ZViewClass, and would be read back as a plain view.
      EXPECT_STREQ(written->GetAttribute("class"), row.writtenAs);
    } else {
      // The two halves are called separately because an exception from the first would keep the
      // second from being tried. The body gets a fresh element, so it does not depend on a header
      // having been written.
      EXPECT_EQ(code([&] { view->ExtractHeader(); }), -2);
      EXPECT_EQ(code([&] { view->ExtractBody(boost::shared_ptr<ZXMLElement>(new ZXMLElement("view"))); }), -2);
    }
  }
}

}  // namespace
