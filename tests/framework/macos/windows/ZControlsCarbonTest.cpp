/*
 * Follows a click from a simulated window through a bound control and the plug-in's queue to the
 * document's element and on to the host's parameter callbacks. SetUp builds the chain from the far
 * end: commands and document first, then the window whose controls find their elements through a
 * ZDOCUMENTNEW message. Changes wait in the queue until the timer fires, so the tests call Tick
 * before they look for an effect. HostRecord and CountingPlugin hold what arrived at the two ends.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZBitmapButton.h"
#include "ZBox.h"
#include "ZDocument.h"
#include "ZDocumentManager.h"
#include "ZPlugin.h"
#include "ZRadioButtonGroup.h"
#include "ZSetParameterFn.h"
#include "ZStandardCreator.h"
#include "ZWindow.h"
#include "carbon/HostSimulator.h"
#include "corefoundation/CFRunLoop.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Notes what the plug-in tells its host.
class HostRecord : public ZSetParameterFn {
 public:
  // Logs the element's name rather than the index; the gesture calls get no element, so their
  // entries show the index.
  void ParameterChanged(boost::shared_ptr<ZElement> element, int32_t index) override {
    log.push_back(std::string("set ") + element->GetName());
  }
  void BeginGesture(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
  void EndGesture(int32_t index) override { log.push_back("end " + std::to_string(index)); }
  std::vector<std::string> log;
};

class CountingPlugin : public ZPlugin {
 public:
  // Counts and then passes the message on, so the plug-in still handles it as usual. The drag test
  // reads the count as the number of times the button's command fired.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    abouts += message->what == ZABOUT;
    ZPlugin::HandleZMessage(message);
  }
  int abouts = 0;
};

// A plug-in with a session document of two published elements, "power" (off, on) and "mode"
// (a, b, c), its queue timer running on the virtual clock, and an own window of the host simulator
// holding a momentary button "power" at (10, 10) and a horizontal radio group "mode" at (0, 60),
// 300 x 50, both bound through the document.
class ZControlsCarbonTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    AddCommands(plugin, {"Save"});
    // The doctype below names TestDocumentClass, so the class is registered before NewDocument has
    // to make one.
    plugin.GetClassRegistry()->Register("TestDocumentClass", new ZStandardCreator<ZDocument>(&plugin));
    plugin.AddDocumentManager(ParseXML(
        "<documentmanager name=\"Main\">\n<documenttypes>\n<doctype name=\"Session\" class=\"TestDocumentClass\">\n"
        "<elements>\n<element name=\"power\" class=\"ZElementClass\" type=\"ZDISCRETE\" exposed=\"true\">\n"
        "<discrete name=\"off\">\n</discrete>\n<discrete name=\"on\">\n</discrete>\n</element>\n"
        "<element name=\"mode\" class=\"ZElementClass\" type=\"ZDISCRETE\" exposed=\"true\">\n"
        "<discrete name=\"a\">\n</discrete>\n<discrete name=\"b\">\n</discrete>\n<discrete name=\"c\">\n</discrete>\n"
        "</element>\n</elements>\n</doctype>\n</documenttypes>\n</documentmanager>\n"));
    ZDocumentManager* documents = plugin.GetDocumentManager();
    documents->NewDocument(documents->GetDocumentType(0));
    document = plugin.GetDocument();
    // A failure here ends SetUp and skips the test body; TearDown still runs, and resetting the
    // empty window pointer does nothing.
    ASSERT_TRUE(document);
    // Publishes the document's elements to the host. "power" comes first and gets index 0, the
    // number seen in the gesture entries.
    plugin.AddElementsRecursive(document);
    plugin.SetParameterFn(host);
    plugin.StartTimer();

    const std::string subviews =
        ControlXML("ZBitmapButtonClass", "powerbutton", 10, 10, 30, 20,
                   "<element target=\"power\" />\n<action when=\"OnMomentaryClick\" command=\"Save\" />\n",
                   " momentary=\"true\"") +
        ControlXML("ZRadioButtonGroupClass", "modes", 0, 60, 300, 50,
                   "<element target=\"mode\" />\n" + BitmapXML("off", "off.png") + BitmapXML("on", "on.png") +
                       "<rect name=\"buttonbounds\" left=\"0\" top=\"0\" width=\"60\" height=\"40\" />\n",
                   " orient=\"horizontal\"");
    window.reset(new ZWindow(
        ParseXML("<window name=\"w\">\n<rect left=\"10\" top=\"20\" width=\"300\" height=\"120\" />\n<subviews>\n" +
                 subviews + "</subviews>\n</window>\n"),
        &plugin));
    boost::shared_ptr<ZMessage> documentNew(new ZMessage(ZDOCUMENTNEW));
    documentNew->AddItem("Document", boost::shared_ptr<ZDocument>(document));
    window->AttachViews();
    // Handed straight to the root view instead of going through the queue, so the controls are
    // bound before the window is created and shown. The views must be attached by then.
    window->GetRootView()->HandleZMessage(documentNew);
    window->CreateSysWindow(nullptr, nullptr);
    window->Show();
    carbon::Activate(window->GetSysWindow());
    // Lets the timer deliver what setting up has queued; only then is the log cleared, or those
    // entries would turn up in the tests.
    Tick();
    host->log.clear();
  }
  void TearDown() override {
    // The window and its controls go while the plug-in and the document they point to still exist.
    window.reset();
    ControlTest::TearDown();
  }
  // One period of the plug-in's queue timer on the virtual clock, then the window's update.
  void Tick() { carbon::Run(ZPlugin::kTimerInterval); }
  boost::shared_ptr<ZElement> Element(const char* name) {
    boost::shared_ptr<ZElement> found;
    document->FindElement(ZString(name), found);
    return found;
  }
  // Gives null when the view found is not a T, so a wrong name or class shows up at the caller's
  // check.
  template <typename T>
  boost::shared_ptr<T> View(const char* name) {
    boost::shared_ptr<ZView> view;
    window->FindView(view, name);
    return boost::dynamic_pointer_cast<T>(view);
  }

  CountingPlugin plugin;
  boost::shared_ptr<HostRecord> host{new HostRecord};
  boost::shared_ptr<ZDocument> document;
  boost::shared_ptr<ZWindow> window;
};

TEST_F(ZControlsCarbonTest, ADragOffAndBackOnAMomentaryButtonFiresOnceInsideOneGesture) {
  WindowRef sys = window->GetSysWindow();
  ASSERT_EQ(View<ZBitmapButton>("powerbutton")->GetElement(), Element("power"));
  // Points are vertical first. The button covers x 10..40, y 10..30: (15, 15) is inside, x = 200
  // is off to the right, and (20, 20) is inside again for the release.
  carbon::Click(sys, Point{15, 15});
  carbon::MoveMouse(sys, Point{15, 200}, 0, true);
  EXPECT_FALSE(View<ZBitmapButton>("powerbutton")->IsPressed());
  carbon::MoveMouse(sys, Point{20, 20}, 0, true);
  carbon::Release(sys, Point{20, 20});
  Tick();
  EXPECT_EQ(plugin.abouts, 1);
  // Leaving and coming back opens no second gesture, and no "set" entry appears for the momentary
  // button.
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin 0", "end 0"}));

  carbon::Click(sys, Point{15, 15});
  // Released at x = 200, y = 90, outside the button: the command count stays at 1 and the element
  // at 0.
  carbon::Release(sys, Point{90, 200});  // outside
  Tick();
  EXPECT_EQ(plugin.abouts, 1);
  EXPECT_EQ(Element("power")->GetDiscrete(), 0);
}

TEST_F(ZControlsCarbonTest, ARadioClickReachesTheElementAtTheNextTickAndTheWindowShowsIt) {
  WindowRef sys = window->GetSysWindow();
  boost::shared_ptr<ZRadioButtonGroup> group = View<ZRadioButtonGroup>("modes");
  ASSERT_TRUE(group->GetRadioBox());
  ASSERT_EQ(group->GetRadioBox()->CountSubviews(), 3);
  // x = 190, y = 90. The 40 high buttons are centred in the 50 high group, which begins at 60,
  // hence y = 65.
  carbon::Click(sys, Point{90, 190});  // button 2 at x = 180 .. 240, y = 65 .. 105
  carbon::Release(sys, Point{90, 190});
  // The click has only queued the change; the element keeps its old value until the timer runs.
  EXPECT_EQ(Element("mode")->GetDiscrete(), 0);
  Tick();
  EXPECT_EQ(Element("mode")->GetDiscrete(), 2);
  Tick();
  // One "set" entry and no begin or end: in this group a click changes the parameter without a
  // gesture.
  EXPECT_EQ(host->log, (std::vector<std::string>{"set mode"}));
  const std::string path = folder.Path() + "/window.png";
  ASSERT_TRUE(carbon::WriteWindowPNG(sys, path));
  // The on picture (blue) of button 2, centred at the top of its cell; button 0 shows off (red).
  bundle->AddResource("window.png", TempFolder::Read(path));
  boost::shared_ptr<ZBitmap> picture(new ZBitmap(ZString("window.png"), &plugin));
  // Stops the test if the picture did not load, as reading pixels from an empty bitmap would prove
  // nothing.
  ASSERT_GT(picture->GetWidth(), 0);
  EXPECT_EQ(PixelAt(*picture, 210, 70), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(*picture, 90, 70), (Pixel{255, 0, 0, 255}));
}

}  // namespace
