#include <boost/shared_ptr.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DecorationSupport.h"
#include "DrawingSupport.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZSimpleTab.h"
#include "ZSimpleTabMgr.h"
#include "corefoundation/PreferenceFiles.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const int kNoElement = -100;  // the document has no "LastActiveTab"
const int kNoPreference = -100;

std::string TabXML(int index, const std::string& target) {
  const std::string name = "tab" + std::to_string(index);
  return ControlXML("ZSimpleTabClass", name, 20 * index, 0, 20, 10,
                    (target.empty() ? "" : "<targetviewname value=\"" + target + "\" />\n") +
                        "<activeimageresource resource=\"decor_tab_on.png\" />\n"
                        "<inactiveimageresource resource=\"decor_tab_off.png\" />\n");
}

std::string Panes() {
  std::string panes;
  for (int i = 0; i < 3; ++i) panes += ViewXML("pane" + std::to_string(i), 0, 20, 60, 40);
  return panes;
}

std::string Manager(const std::string& tabs) {
  return ControlXML("ZSimpleTabMgrClass", "tabs", 0, 0, 60, 10, "<subviews>\n" + tabs + "</subviews>\n");
}

std::string ThreeTabs() { return Manager(TabXML(0, "pane0") + TabXML(1, "pane1") + TabXML(2, "pane2")); }

class ZSimpleTabTest : public DecorationTest {
 protected:
  void SetUp() override {
    DecorationTest::SetUp();
    UsePreferences("prefs");
    document.reset(new ZDocument(ParseXML("<doctype name=\"d\">\n</doctype>\n"), &app));
  }
  void TearDown() override {
    DecorationTest::TearDown();
    corefoundation::ForgetPreferences();
    unsetenv("CANTOREL_PREFERENCES_DIR");
  }
  // A fresh, empty preference store in the fixture's folder.
  void UsePreferences(const std::string& subfolder) {
    setenv("CANTOREL_PREFERENCES_DIR", (folder.Path() + "/" + subfolder).c_str(), 1);
    corefoundation::ForgetPreferences();
  }
  // "LastActiveTab" with `count` values, selecting `index`.
  void AddLastActiveTab(int index, int count = 3) {
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) values.push_back("view" + std::to_string(i));
    lastActive = Discrete(&app, values, index, "LastActiveTab");
    document->AddChildElement(lastActive);
  }
  // The window with the document handed to its views before they are attached, as an editor
  // window opens on its document.
  void OpenTabs(const std::string& subviews) {
    window = MakeWindow(app, subviews, 60, 60);
    boost::shared_ptr<ZMessage> bind(new ZMessage(ZDOCUMENTNEW));
    bind->AddItem("Document", boost::shared_ptr<ZDocument>(document));
    window->GetRootView()->HandleZMessage(bind);
    window->AttachViews();
    PaintAsItIs("opened");  // settles the window's redraw marks and invalidation count
    app.log.clear();
  }
  void Click(ZPoint point) { window->GetRootView()->HandleZMessage(MouseMessage(ZMOUSEDOWN, point)); }
  std::string Visible() {
    std::string shown;
    for (int i = 0; i < 3; ++i) shown += Find<ZView>(("pane" + std::to_string(i)).c_str())->IsVisible() ? "1" : "0";
    return shown;
  }
  ZSimpleTab* Tab(int index) { return Find<ZSimpleTab>(("tab" + std::to_string(index)).c_str()).get(); }

  boost::shared_ptr<ZDocument> document;
  boost::shared_ptr<ZElement> lastActive;
};

TEST_F(ZSimpleTabTest, TheStartingTabComesFromTheElementThenThePreferenceThenTabZero) {
  struct Row {
    const char* what;
    int element;
    int preference;
    int start;
  } rows[] = {
      {"no element, no preference", kNoElement, kNoPreference, 0},
      {"the preference alone", kNoElement, 1, 1},
      {"the element over the preference", 2, 1, 2},
      {"an element holding -1 lets the preference decide", -1, 1, 1},
      {"-1 and no preference", -1, kNoPreference, 0},
      {"a preference past the tabs", kNoElement, 7, 0},
      {"a negative preference", kNoElement, -2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    window.reset();
    lastActive.reset();
    document.reset(new ZDocument(ParseXML("<doctype name=\"d\">\n</doctype>\n"), &app));
    UsePreferences(row.what);
    if (row.element != kNoElement) AddLastActiveTab(row.element);
    if (row.preference != kNoPreference) app.WriteIntPreference(ZString("DefaultView"), row.preference);
    OpenTabs(Panes() + ThreeTabs());
    boost::shared_ptr<ZSimpleTabMgr> tabs = Find<ZSimpleTabMgr>("tabs");
    EXPECT_EQ(tabs->GetCurrentTab(), Tab(row.start));
    std::string visible = "000";
    visible[size_t(row.start)] = '1';
    EXPECT_EQ(Visible(), visible);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Tab(i)->IsActive(), i == row.start);
    if (lastActive) {
      EXPECT_EQ(lastActive->GetDiscrete(), row.start);
    }
  }
}

TEST_F(ZSimpleTabTest, ClickingTheCurrentTabChangesNothingAndInvalidatesNothing) {
  AddLastActiveTab(0);
  OpenTabs(Panes() + ThreeTabs());
  lastActive->ClearDeferredChange();
  Click(ZPoint(5, 5));
  EXPECT_EQ(Visible(), "100");
  EXPECT_EQ(window->GetInvalidationCount(), 0);
  EXPECT_FALSE(lastActive->HasDeferredChange());
  EXPECT_TRUE(app.log.empty());
}

TEST_F(ZSimpleTabTest, ClickingAnotherTabHidesTheOldPaneFirstRecordsTheTabAndRedrawsTheWindow) {
  AddLastActiveTab(0);
  OpenTabs(Panes() + ThreeTabs());
  lastActive->ClearDeferredChange();
  Click(ZPoint(25, 5));
  EXPECT_EQ(Find<ZSimpleTabMgr>("tabs")->GetCurrentTab(), Tab(1));
  EXPECT_EQ(Visible(), "010");
  EXPECT_EQ(app.log, (EventLog{"pane0 Hidden", "pane1 Shown"}));
  EXPECT_EQ(lastActive->GetDiscrete(), 1);
  EXPECT_TRUE(lastActive->HasDeferredChange());  // observers hear of it
  EXPECT_GT(window->GetInvalidationCount(), 0);
  EXPECT_TRUE(Tab(2)->NeedsRedraw());  // the whole tree, not only the two tabs
  EXPECT_TRUE(Find<ZView>("pane2")->NeedsRedraw());

  boost::shared_ptr<ZBitmap> canvas = Paint("tab 1");
  EXPECT_EQ(PixelAt(*canvas, 25, 5), (Pixel{0, 0, 255, 255}));      // active
  EXPECT_EQ(PixelAt(*canvas, 5, 5), (Pixel{128, 128, 128, 255}));    // inactive
  EXPECT_EQ(PixelAt(*canvas, 45, 5), (Pixel{128, 128, 128, 255}));
}

TEST_F(ZSimpleTabTest, ATabWithoutATargetBecomesCurrentButShowsAndHidesNothing) {
  OpenTabs(Panes() + Manager(TabXML(0, "pane0") + TabXML(1, "nowhere") + TabXML(2, "")));
  boost::shared_ptr<ZSimpleTabMgr> tabs = Find<ZSimpleTabMgr>("tabs");
  Click(ZPoint(25, 5));  // a target name found nowhere
  EXPECT_EQ(tabs->GetCurrentTab(), Tab(1));
  EXPECT_FALSE(Tab(1)->IsActive());
  EXPECT_EQ(Visible(), "011");  // the old tab's pane hidden all the same
  Click(ZPoint(45, 5));           // no target name: the tab never reacts
  EXPECT_EQ(tabs->GetCurrentTab(), Tab(1));
}

// Tabs outside a manager, other views inside one, and an element with fewer values than there are
// tabs were not provided for: a click reached a manager that was none, and an index past the
// element's values was written to it. Now such a click is ignored, the manager skips views that
// are not tabs, and it writes only indexes the element has.
TEST_F(ZSimpleTabTest, AStrayTabIgnoresClicksAndTheManagerSkipsOtherViewsAndUnknownIndexes) {
  AddLastActiveTab(1, 2);
  const std::string stray = ControlXML("ZViewClass", "box", 0, 12, 60, 8,
                                       "<subviews>\n" + ControlXML("ZSimpleTabClass", "stray", 0, 0, 20, 8,
                                                                   "<targetviewname value=\"pane2\" />\n") +
                                           "</subviews>\n");
  OpenTabs(Panes() + Manager(ViewXML("other", 0, 0, 20, 10) + TabXML(1, "pane1") + TabXML(2, "pane2")) + stray);
  boost::shared_ptr<ZSimpleTabMgr> tabs = Find<ZSimpleTabMgr>("tabs");
  EXPECT_EQ(tabs->GetCurrentTab(), Tab(1));
  EXPECT_EQ(Visible(), "110");  // pane0 belongs to no tab

  Click(ZPoint(5, 15));  // the stray tab
  EXPECT_EQ(Visible(), "110");
  EXPECT_EQ(tabs->GetCurrentTab(), Tab(1));

  Click(ZPoint(45, 5));  // tab 2: index 2, past the element's two values
  EXPECT_EQ(tabs->GetCurrentTab(), Tab(2));
  EXPECT_EQ(Visible(), "101");
  EXPECT_EQ(lastActive->GetDiscrete(), 1);
}

}  // namespace
