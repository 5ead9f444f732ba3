#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMenu.h"
#include "ZPopupMenu.h"
#include "ZStandardCreator.h"
#include "ZWindow.h"
#include "ZXMLElement.h"
#include "carbon/MenuModel.h"
#include "carbon/Menus.h"
#include "carbon/PopUpScript.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ZPopupMenuTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    carbon::MenuModel::Reset();
    // The popup has no creator of its own; the metal popup registers one.
    app.GetClassRegistry()->Register("TestPopupClass", new ZStandardCreator<ZPopupMenu>(&app));
    document.reset(new ZDocument(ParseXML("<document name=\"doc\">\n</document>\n"), &app));
    document->AddChildElement(element);
    document->AddChildElement(flag);
  }
  void TearDown() override {
    window.reset();
    popup.reset();
    carbon::MenuModel::Reset();
    ControlTest::TearDown();
  }
  // A popup of 100 x 20 at (5, 5) bound to "key", its document delivered.
  void Show(const std::string& inner, const std::string& attributes = "") {
    window = MakeWindow(app,
                        ControlXML("TestPopupClass", "p", 5, 5, 100, 20,
                                   "<element target=\"key\" itemModified=\"edited\" />\n" + inner, attributes),
                        200, 100);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "p"));
    popup = boost::dynamic_pointer_cast<ZPopupMenu>(view);
    ASSERT_TRUE(popup);
    boost::shared_ptr<ZMessage> arrival(new ZMessage(ZDOCUMENTNEW));
    arrival->AddItem("Document", document);
    window->HandleZMessage(arrival);
    Pump();
  }
  void Pump() { test::Pump(app, {element, flag}); }
  void Click(ZPoint p) { window->HandleZMessage(MouseMessage(ZMOUSEDOWN, p)); }
  CharParameter Mark(int item) {
    CharParameter mark = noMark;
    GetItemMark(popup->GetMenu()->GetMenuRef(), MenuItemIndex(item), &mark);
    return mark;
  }

  ViewApp app;
  boost::shared_ptr<ZElement> element = Discrete(&app, {"Major", "Minor"}, 1, "key");
  boost::shared_ptr<ZElement> flag = Discrete(&app, {"no", "yes", "other"}, 0, "edited");
  boost::shared_ptr<ZDocument> document;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZPopupMenu> popup;
};

const std::string kStringRect = "<rect name=\"stringrect\" left=\"10\" top=\"2\" width=\"80\" height=\"14\" />\n";

TEST_F(ZPopupMenuTest, TheMenuHoldsTheValuesWithTheCurrentOneCheckedUnderTheAnchor) {
  Show(kStringRect);
  ASSERT_EQ(popup->GetElement(), element);
  EXPECT_EQ(popup->GetMenu()->CountItems(), 2);
  EXPECT_EQ(popup->GetShownText().ToStdString(), "Minor");
  carbon::PopUpScript::Dismiss();
  Click(ZPoint(60, 10));
  std::vector<carbon::PopUpScript::Opening> openings = carbon::PopUpScript::Openings();
  ASSERT_EQ(openings.size(), 1u);
  EXPECT_EQ(openings[0].itemUnderMouse, 2);
  // The string rect's corner (10, 2) of the popup at (5, 5) in the window.
  EXPECT_EQ(openings[0].left, 15);
  EXPECT_EQ(openings[0].top, 7);
  EXPECT_EQ(Mark(2), checkMark);
  EXPECT_EQ(Mark(1), noMark);
  EXPECT_FALSE(element->HasDeferredChange());  // dismissed: nothing written
}

TEST_F(ZPopupMenuTest, TheStringRectTakesWidthAndHeightOnlyWithoutRightAndBottom) {
  struct Row {
    std::string rect;
    ZRect expected;
  } rows[] = {
      {kStringRect, ZRect(10, 2, 90, 16)},
      {"<rect name=\"stringrect\" left=\"10\" top=\"2\" right=\"50\" bottom=\"9\" width=\"80\" height=\"30\" />\n",
       ZRect(10, 2, 50, 9)},
      {"<rect name=\"other\" left=\"10\" />\n", ZRect(0, 0, 0, 0)},
  };
  for (const Row& row : rows) {
    Show(row.rect);
    EXPECT_EQ(popup->GetStringRect(), row.expected) << row.rect;
  }
  // Without a string rect the menu opens at the click.
  carbon::PopUpScript::Dismiss();
  Click(ZPoint(30, 12));
  EXPECT_EQ(carbon::PopUpScript::Openings().back().left, 30);
  EXPECT_EQ(carbon::PopUpScript::Openings().back().top, 12);
}

TEST_F(ZPopupMenuTest, AChoiceIsWrittenEvenWhenCurrentAndAChangeFromElsewhereMovesTheMark) {
  Show(kStringRect);
  carbon::PopUpScript::Choose(2);  // "Minor" again
  Click(ZPoint(60, 10));
  EXPECT_TRUE(element->HasDeferredChange());
  EXPECT_EQ(element->GetDiscrete(), 1);
  Pump();
  EXPECT_EQ(Mark(2), noMark);  // the notice of the write cleared it
  carbon::PopUpScript::Choose(1);
  Click(ZPoint(60, 10));
  EXPECT_EQ(element->GetDiscrete(), 0);
  EXPECT_EQ(Mark(1), checkMark);
  element->SetDiscrete(1, false);  // host automation
  Pump();
  EXPECT_EQ(Mark(1), noMark);
  EXPECT_EQ(Mark(2), noMark);
  EXPECT_EQ(popup->GetShownText().ToStdString(), "Minor");
}

TEST_F(ZPopupMenuTest, TheModifiedFlagAddsABulletOnlyAtOne) {
  Show(kStringRect);
  ASSERT_EQ(popup->GetModifiedFlag(), flag);
  struct Row {
    int flag;
    const char* shown;
  } rows[] = {{0, "Minor"}, {1, "\xA5 Minor"}, {2, "Minor"}};
  for (const Row& row : rows) {
    flag->SetDiscrete(row.flag, false);
    Pump();
    EXPECT_EQ(popup->GetShownText(), ZString(row.shown)) << row.flag;
  }
}

// Old: the popup kept observing the modified-flag element after a new document and after its own
// end, so the document's flag notified a destroyed view; an index outside the list read past it;
// a click or notice without an element read a missing one. New: the flag is let go, such an index
// shows "--", and without an element a click or notice does nothing.
TEST_F(ZPopupMenuTest, TheFlagIsLetGoAndMissingOrStrayValuesAreShownSafely) {
  Show(kStringRect);
  const int observing = flag->CountObservers();
  boost::shared_ptr<ZDocument> other(new ZDocument(ParseXML("<document name=\"other\">\n</document>\n"), &app));
  boost::shared_ptr<ZMessage> arrival(new ZMessage(ZDOCUMENTNEW));
  arrival->AddItem("Document", other);
  window->HandleZMessage(arrival);
  EXPECT_EQ(flag->CountObservers(), observing - 1);
  EXPECT_FALSE(popup->GetModifiedFlag());

  Show(kStringRect);
  EXPECT_EQ(flag->CountObservers(), observing);
  window.reset();
  popup.reset();
  EXPECT_EQ(flag->CountObservers(), observing - 1);

  Show(kStringRect);
  element->SetDiscrete(7, true);
  EXPECT_EQ(popup->GetShownText().ToStdString(), "--");
  popup->SetElement(boost::shared_ptr<ZElement>());
  EXPECT_EQ(popup->GetShownText().ToStdString(), "Unknown");
  carbon::PopUpScript::Choose(1);
  Click(ZPoint(60, 10));
  EXPECT_TRUE(carbon::PopUpScript::Openings().empty());
  popup->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZELEMENTCHANGED)));
  EXPECT_THROW(popup->ExtractHeader(), ZException);
}

TEST_F(ZPopupMenuTest, TheBackgroundBoxRadiusFitsTheHeightInsideTheFrame) {
  Show(kStringRect);
  popup->SetFrameWidth(2);
  struct Row {
    int radius;
    int expected;
  } rows[] = {{10, 9}, {4, 4}, {0, 0}};
  for (const Row& row : rows) {
    popup->SetFrameRadius(row.radius);
    EXPECT_EQ(popup->BackgroundRadius(), row.expected) << row.radius;
  }
  boost::shared_ptr<RecordingContext> context(new RecordingContext);
  popup->SetFrameRadius(10);
  popup->SetDrawingContext(context);
  popup->DrawBackground(popup->GetBoundsRect());
  EXPECT_EQ(context->Only("Arc"), (std::vector<std::string>{"Arc 10,10 r9 from 180 by 90", "Arc 90,10 r9 from 270 by 90",
                                                             "Arc 90,10 r9 from 0 by 90", "Arc 10,10 r9 from 90 by 90"}));
}

// The box puts the pen and brush colours back but keeps the frame width as the pen width; the
// arrow leaves the frame stroke colour as the brush.
TEST_F(ZPopupMenuTest, DrawingLeavesTheFrameWidthAsPenWidthAndTheArrowColourAsBrush) {
  Show(kStringRect);
  const ZColor pen = {1, 2, 3, 255}, brush = {4, 5, 6, 255}, stroke = {7, 8, 9, 255};
  popup->SetPenColor(pen);
  popup->SetBrushColor(brush);
  popup->SetPenWidth(1);
  popup->SetFrameWidth(4);
  popup->SetFrameStrokeColor(stroke);
  popup->SetDrawingContext(boost::shared_ptr<RecordingContext>(new RecordingContext));
  popup->DrawBackground(popup->GetBoundsRect());
  EXPECT_EQ(popup->GetPenColor(), pen);
  EXPECT_EQ(popup->GetBrushColor(), brush);
  EXPECT_EQ(popup->GetPenWidth(), 4);
  popup->Draw(popup->GetBoundsRect());
  EXPECT_EQ(popup->GetBrushColor(), stroke);
  EXPECT_EQ(popup->GetPenColor(), pen);
}

}  // namespace
