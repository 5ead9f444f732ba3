/*
 * Checks the painter against a context that writes each call down as text, so what is expected is
 * a list of strings in call order. The fixture builds one painter straight from a red pen of width
 * 3 and a blue brush, and the table test sends single calls through it. The second test takes its
 * painters from a view instead and compares two passes over one context, to see whether a setting
 * made in the first reaches the second.
 */
#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "ZPainter.h"
#include "ZView.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const ZColor kRed = {255, 0, 0, 255};
const ZColor kBlue = {0, 0, 255, 255};

class ZPainterTest : public ::testing::Test {
 protected:
  // Pen and brush differ in colour, so a record shows which of the two a call used. Members are
  // built in declaration order: `context` has to stay declared before `painter`, whose initialiser
  // dereferences it.
  ZPainterTest() : context(new RecordingContext), painter(*context, kRed, 3, kBlue, nullptr) {}

  boost::shared_ptr<RecordingContext> context;
  ZPainter painter;
};

// The context is shared by every view of a window: a call that paints must not depend on what
// the view drawn before left there.
TEST_F(ZPainterTest, EachCallThatPaintsSetsItsPenOrBrushOnTheContextFirst) {
  struct Row {
    const char* call;
    std::function<void(ZPainter&)> draw;
    std::vector<std::string> records;
  } rows[] = {
      {"FillRect", [](ZPainter& p) { p.FillRect(ZRect(1, 2, 3, 4)); }, {"Fill colour 0,0,255,255", "FillRect 1,2,3,4"}},
      {"FillPath", [](ZPainter& p) { p.FillPath(); }, {"Fill colour 0,0,255,255", "FillPath"}},
      {"StrokePath", [](ZPainter& p) { p.StrokePath(); }, {"Pen colour 255,0,0,255", "Line width 3", "StrokePath"}},
      {"BeginPath", [](ZPainter& p) { p.BeginPath(); }, {"BeginPath"}},
      {"AddArc", [](ZPainter& p) { p.AddArc(ZPoint(5, 6), 4, 90, 180); }, {"Arc 5,6 r4 from 90 by 180"}},
      {"Translate", [](ZPainter& p) { p.Translate(ZPoint(7, 8)); }, {"Translate 7,8"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    context->calls.clear();
    row.draw(painter);
    EXPECT_EQ(context->calls, row.records);
  }
}

// A colour set while drawing lasts for the painter's pass; the view's own settings begin the next.
TEST_F(ZPainterTest, ASettingChangedWhileDrawingLeavesTheViewsOwnSettingsAlone) {
  ViewApp app;
  boost::shared_ptr<ZView> view(new ZView("v", ZRect(0, 0, 10, 10), &app, 0));
  view->SetPenColor(kBlue);
  view->SetBrushColor(kRed);
  view->SetPenWidth(2);
  ZPainter pass = view->MakePainter(*context);
  // The pass swaps the view's two colours and widens the pen from 2 to 5, so a change that got
  // through to the view would alter the second list.
  pass.SetPenColor(kRed);
  pass.SetPenWidth(5);
  pass.SetBrushColor(kBlue);
  pass.StrokePath();
  pass.FillPath();
  EXPECT_EQ(context->calls, (std::vector<std::string>{"Pen colour 255,0,0,255", "Line width 5", "StrokePath",
                                                      "Fill colour 0,0,255,255", "FillPath"}));
  context->calls.clear();
  ZPainter next = view->MakePainter(*context);
  next.StrokePath();
  next.FillPath();
  EXPECT_EQ(context->calls, (std::vector<std::string>{"Pen colour 0,0,255,255", "Line width 2", "StrokePath",
                                                      "Fill colour 255,0,0,255", "FillPath"}));
  // Stroking and filling leave no font record, so the font is compared directly.
  EXPECT_EQ(next.GetFont(), view->GetFont());
}

}  // namespace
