/*
 * Builds boxes of plain views, lays them out or sends them resize requests, and compares the
 * resulting frames, size limits, error texts and XML settings with expected values. A table of
 * Spec entries passes through Box and Child to become a box with children, and Frames turns the
 * outcome into text that a single assertion can compare. The layout tests call Layout before they
 * read frames, while the request tests start from a box that is already laid out. The ViewApp is
 * declared before the views that are built with its address, so it is destroyed after them.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "ZBox.h"
#include "ZException.h"
#include "ZSplitterBar.h"
#include "ZView.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The tables fill this struct by position, so a field inserted in the middle would shift the
// numbers of every row. The two height limits come last and have defaults, which lets a row stop
// at its height; {"flexible", 1, 5, 50, 1, 8, 8, 3, 30} goes on to give 3 and 30. Brace lists
// together with default member values need C++14 or later.
struct Spec {
  const char* name;
  int32_t flex;
  int32_t minWidth, maxWidth;
  int32_t align;
  int32_t width, height;
  int32_t minHeight = 1, maxHeight = 10000;
};

// The view starts at the origin with the size in its spec, so any other position in an expected
// frame came from the box or from a later MoveTo. With flex 0 the length along the box is kept by
// the layout. With a positive flex it is replaced, which is why flexible children carry token
// lengths such as 1 or 5.
boost::shared_ptr<ZView> Child(ViewApp& app, const Spec& s) {
  boost::shared_ptr<ZView> view(new ZView(s.name, ZRect(0, 0, s.width, s.height), &app, 0));
  view->SetFlex(s.flex);
  view->SetMinWidth(s.minWidth);
  view->SetMaxWidth(s.maxWidth);
  view->SetMinHeight(s.minHeight);
  view->SetMaxHeight(s.maxHeight);
  view->SetAlign(s.align);
  return view;
}

// The order of the list becomes the order of the subviews. That fixes both the sequence along the
// row and the index by which resize requests name a child in View, View1 and View2.
boost::shared_ptr<ZBox> Box(ViewApp& app, int width, int height, int32_t orientation, int32_t packing,
                            const std::vector<Spec>& children) {
  boost::shared_ptr<ZBox> box(new ZBox("box", ZRect(0, 0, width, height), orientation, packing, &app));
  for (const Spec& s : children) box->AddSubview(Child(app, s), false);
  return box;
}

// RectText prints left, top, right and bottom, so "b 20,0,50,10" is a view 30 wide, not 50. Hidden
// children are listed too, at their own index, so a test can show that one did not move.
std::vector<std::string> Frames(ZView& box) {
  std::vector<std::string> frames;
  for (int i = 0; i < box.CountSubviews(); ++i) {
    boost::shared_ptr<ZView> child;
    box.GetSubview(child, i);
    frames.push_back(std::string(child->GetName()) + " " + RectText(child->GetFrame()));
  }
  return frames;
}

// Adds just the pairs it is given, so a test can leave an item out to provoke the handler's error.
// Values may be negative, as in an Offset of -10 that shrinks a child.
boost::shared_ptr<ZMessage> Request(std::vector<std::pair<const char*, int32_t>> items) {
  boost::shared_ptr<ZMessage> message(new ZMessage(ZBOXREDISTIBUTE));
  for (auto& item : items) message->AddItem(item.first, item.second);
  return message;
}

// In a box 400 wide, A keeps 40 and leaves 360. After the minima 20, 20 and 10 there are 310 to
// share by flex 1:1:2, and B's part of about 77 would take it past 60, so B stops there. That
// leaves 360 - 60 - 20 - 10 = 270 for C and D in the ratio 1:2, so C gets 20 + 90 = 110 and D gets
// 10 + 180 = 190. The flex therefore divides the room above the minima, not the total width.
const std::vector<Spec> kWorkedExample = {
    {"B", 1, 20, 60, ZView::kAlignCenter, 1, 20},
    {"C", 1, 20, 10000, ZView::kAlignStretch, 1, 1},
    {"D", 2, 10, 10000, ZView::kAlignEnd, 1, 30},
    {"A", 0, 1, 10000, ZView::kAlignBegin, 40, 40},
};

TEST(ZBoxLayout, FlexibleChildrenShareTheRoomUpToTheirMaximaInEitherPacking) {
  // The widths 60 + 110 + 190 + 40 use up all 400 pixels, so there is no slack for the packing to
  // move and both values must give the same frames.
  for (int32_t packing : {ZBox::kPackStart, ZBox::kPackEnd}) {
    SCOPED_TRACE(packing);
    ViewApp app;
    boost::shared_ptr<ZBox> box = Box(app, 400, 40, ZBox::kHorizontal, packing, kWorkedExample);
    box->Layout();
    EXPECT_EQ(Frames(*box), (std::vector<std::string>{"B 0,10,60,30", "C 60,0,170,40", "D 170,10,360,40",
                                                      "A 360,0,400,40"}));
  }
}

// Beyond the three minima of 1 there are 97 pixels, and 97 / 3 truncates to 32. Three children of
// 33 cover 99, and the missing pixel makes the first one 34, so the row still ends exactly at 100.
TEST(ZBoxLayout, TruncatedSharesGiveTheLeftoverPixelToTheFirstFlexibleChild) {
  ViewApp app;
  boost::shared_ptr<ZBox> box = Box(app, 100, 10, ZBox::kHorizontal, ZBox::kPackStart,
                                    {{"a", 1, 1, 10000, 1, 5, 10}, {"b", 1, 1, 10000, 1, 5, 10}, {"c", 1, 1, 10000, 1, 5, 10}});
  box->Layout();
  EXPECT_EQ(Frames(*box), (std::vector<std::string>{"a 0,0,34,10", "b 34,0,67,10", "c 67,0,100,10"}));
}

// The slack is the box width less the row width, and it may be negative. Fixed children of 20 and
// 30 leave 50, so the row starts at 0, 25 or 50. Two minima of 80 overrun the box by 60, so it
// starts at 0, -30 or -60: minima are kept even when children stick out of the box.
TEST(ZBoxLayout, PackingPlacesARowThatDoesNotFillTheBoxOrOverrunsIt) {
  struct Row {
    const char* what;
    int32_t packing;
    std::vector<Spec> children;
    std::vector<std::string> frames;
  } rows[] = {
      {"fixed, start", ZBox::kPackStart, {{"a", 0, 1, 10000, 1, 20, 10}, {"b", 0, 1, 10000, 1, 30, 10}},
       {"a 0,0,20,10", "b 20,0,50,10"}},
      {"fixed, centre", ZBox::kPackCenter, {{"a", 0, 1, 10000, 1, 20, 10}, {"b", 0, 1, 10000, 1, 30, 10}},
       {"a 25,0,45,10", "b 45,0,75,10"}},
      {"fixed, end", ZBox::kPackEnd, {{"a", 0, 1, 10000, 1, 20, 10}, {"b", 0, 1, 10000, 1, 30, 10}},
       {"a 50,0,70,10", "b 70,0,100,10"}},
      {"minima too big, start", ZBox::kPackStart, {{"a", 1, 80, 10000, 1, 5, 10}, {"b", 1, 80, 10000, 1, 5, 10}},
       {"a 0,0,80,10", "b 80,0,160,10"}},
      {"minima too big, centre", ZBox::kPackCenter, {{"a", 1, 80, 10000, 1, 5, 10}, {"b", 1, 80, 10000, 1, 5, 10}},
       {"a -30,0,50,10", "b 50,0,130,10"}},
      {"minima too big, end", ZBox::kPackEnd, {{"a", 1, 80, 10000, 1, 5, 10}, {"b", 1, 80, 10000, 1, 5, 10}},
       {"a -60,0,20,10", "b 20,0,100,10"}},
      {"unknown packing leaves them", 7, {{"a", 0, 1, 10000, 1, 20, 10}}, {"a 0,0,20,10"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ViewApp app;
    boost::shared_ptr<ZBox> box = Box(app, 100, 10, ZBox::kHorizontal, row.packing, row.children);
    box->Layout();
    EXPECT_EQ(Frames(*box), row.frames);
  }
}

// Across a box 40 high, a child 11 high has 29 pixels to spare; centred, its top is 15 rather than
// the truncated 14. Stretching obeys the child's height limits: a maximum of 10 gives 15 to 25,
// and a minimum of 50 gives -5 to 45, outside the box at both ends.
TEST(ZBoxLayout, EachAlignmentPlacesAChildAcrossTheBox) {
  struct Row {
    int32_t align;
    int32_t minHeight, maxHeight, height;
    std::string frame;
  } rows[] = {
      {ZView::kAlignCenter, 1, 10000, 11, "0,15,10,26"},
      {ZView::kAlignBegin, 1, 10000, 11, "0,0,10,11"},
      {ZView::kAlignEnd, 1, 10000, 11, "0,29,10,40"},
      {ZView::kAlignStretch, 1, 10000, 11, "0,0,10,40"},
      {ZView::kAlignStretch, 1, 10, 11, "0,15,10,25"},   // centred at its maximum
      {ZView::kAlignStretch, 50, 100, 11, "0,-5,10,45"},  // centred at its minimum
      {7, 1, 10000, 11, "0,0,10,11"},                     // like the start
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.align);
    ViewApp app;
    Spec spec{"a", 0, 1, 10000, row.align, 10, row.height};
    spec.minHeight = row.minHeight;
    spec.maxHeight = row.maxHeight;
    boost::shared_ptr<ZBox> box = Box(app, 100, 40, ZBox::kHorizontal, ZBox::kPackStart, {spec});
    box->Layout();
    EXPECT_EQ(Frames(*box), std::vector<std::string>{"a " + row.frame});
  }
}

// The hidden child takes no room: b begins at 30, right below a, and gets the remaining 70 pixels.
// The child is moved to 3,4 before the layout because a position of 0,0 could not be told from one
// that the box had assigned.
TEST(ZBoxLayout, AVerticalBoxStacksItsChildrenAndAHiddenChildIsLeftWhereItIs) {
  ViewApp app;
  boost::shared_ptr<ZBox> box = Box(app, 40, 100, ZBox::kVertical, ZBox::kPackStart,
                                    {{"a", 0, 1, 10000, 1, 10, 30}, {"hidden", 0, 1, 10000, 1, 10, 30}, {"b", 1, 1, 10000, 3, 10, 5}});
  boost::shared_ptr<ZView> hidden;
  box->GetSubview(hidden, 1);
  hidden->MoveTo(ZPoint(3, 4));
  hidden->Hide();
  box->Layout();
  EXPECT_EQ(Frames(*box), (std::vector<std::string>{"a 0,0,10,30", "hidden 3,4,13,34", "b 0,30,40,100"}));
}

TEST(ZBoxSizes, ABoxAnswersItsLimitsFromItsVisibleChildren) {
  // A fixed child 20 x 10 and a flexible one of width 5 to 50 and height 3 to 30.
  const std::vector<Spec> children = {{"fixed", 0, 1, 10000, 1, 20, 10}, {"flexible", 1, 5, 50, 1, 8, 8, 3, 30}};
  // Along the box the fixed child counts with its size, so the horizontal widths are 20 + 5 and 20
  // + 50. The vertical minimum height is 10 + 3, but the maximum is 10000 + 30, which takes the
  // fixed child's maximum height instead. Across the box, the horizontal heights 3 and 30 are the
  // tighter limits of the two children, while the vertical widths 20 and 10000 are the larger
  // ones.
  struct Row {
    const char* what;
    int32_t orientation;
    std::vector<Spec> children;
    int32_t minWidth, maxWidth, minHeight, maxHeight;
  } rows[] = {
      {"horizontal", ZBox::kHorizontal, children, 25, 70, 3, 30},
      {"vertical", ZBox::kVertical, children, 20, 10000, 13, 10030},
      {"horizontal, empty", ZBox::kHorizontal, {}, 0, 0, 0, 0},
      {"vertical, empty: its own heights", ZBox::kVertical, {}, 0, 0, 7, 70},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ViewApp app;
    boost::shared_ptr<ZBox> box = Box(app, 100, 100, row.orientation, ZBox::kPackStart, row.children);
    // Values that no child has show whether an answer comes from the box itself. 7 and 70 are
    // expected just for the empty vertical box; the empty horizontal one answers 0 in spite of
    // them.
    box->SetMinHeight(7);
    box->SetMaxHeight(70);
    EXPECT_EQ(box->GetMinWidth(), row.minWidth);
    EXPECT_EQ(box->GetMaxWidth(), row.maxWidth);
    EXPECT_EQ(box->GetMinHeight(), row.minHeight);
    EXPECT_EQ(box->GetMaxHeight(), row.maxHeight);
  }
  ViewApp app;
  boost::shared_ptr<ZBox> allHidden = Box(app, 100, 100, ZBox::kVertical, ZBox::kPackStart, children);
  for (int i = 0; i < 2; ++i) {
    boost::shared_ptr<ZView> child;
    allHidden->GetSubview(child, i);
    child->Hide();
  }
  EXPECT_EQ(allHidden->GetMinHeight(), 0);
  EXPECT_EQ(allHidden->GetMaxHeight(), 0);
}

// --- Resize requests

// A horizontal box 100 wide: fixed a (30, from 10 to 50), fixed b (30, 10 to 50), flexible c.
boost::shared_ptr<ZBox> RequestBox(ViewApp& app) {
  // The layout gives c the 40 pixels that a and b leave, so requests start from a at 0 to 30, b at
  // 30 to 60 and c at 60 to 100.
  boost::shared_ptr<ZBox> box = Box(app, 100, 10, ZBox::kHorizontal, ZBox::kPackStart,
                                    {{"a", 0, 10, 50, 1, 30, 10}, {"b", 0, 10, 50, 1, 30, 10}, {"c", 1, 1, 10000, 1, 5, 10}});
  box->Layout();
  return box;
}

// The members are initialised in the order of their declaration, so app has to stay above box: the
// constructor passes it to RequestBox.
class ZBoxRequestTest : public ::testing::Test {
 protected:
  ZBoxRequestTest() : box(RequestBox(app)) {}
  ViewApp app;
  boost::shared_ptr<ZBox> box;
};

// Mode 2 moves a boundary, so an offset of 10 turns widths of 30 and 30 into 40 and 20. Mode 0
// resizes a single child and lets the flexible one absorb the change: b shrinks to 20 and c grows
// to 50. A request that would break a limit is dropped whole, not clamped: an offset of 25 would
// leave b with 5, below its minimum of 10, so a does not grow either.
TEST_F(ZBoxRequestTest, RequestsMoveBoundariesAndResizeChildrenWithinTheirLimits) {
  struct Row {
    const char* what;
    std::vector<std::pair<const char*, int32_t>> items;
    std::vector<std::string> frames;
  } rows[] = {
      {"mode 2 between fixed children", {{"Mode", 2}, {"Offset", 10}, {"View1", 0}, {"View2", 1}},
       {"a 0,0,40,10", "b 40,0,60,10", "c 60,0,100,10"}},
      {"mode 2 between a fixed and a flexible child", {{"Mode", 2}, {"Offset", 10}, {"View1", 1}, {"View2", 2}},
       {"a 0,0,30,10", "b 30,0,60,10", "c 60,0,100,10"}},
      {"mode 2 below the second's minimum", {{"Mode", 2}, {"Offset", 25}, {"View1", 0}, {"View2", 1}},
       {"a 0,0,30,10", "b 30,0,60,10", "c 60,0,100,10"}},
      {"mode 2 naming no child", {{"Mode", 2}, {"Offset", 5}, {"View1", -1}, {"View2", 1}},
       {"a 0,0,30,10", "b 30,0,60,10", "c 60,0,100,10"}},
      {"mode 0", {{"Mode", 0}, {"Offset", -10}, {"View", 1}}, {"a 0,0,30,10", "b 30,0,50,10", "c 50,0,100,10"}},
      {"mode 0 past the maximum", {{"Mode", 0}, {"Offset", 30}, {"View", 1}},
       {"a 0,0,30,10", "b 30,0,60,10", "c 60,0,100,10"}},
      {"mode 5", {{"Mode", 5}, {"Offset", 10}}, {"a 0,0,30,10", "b 30,0,60,10", "c 60,0,100,10"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new box for each row keeps an accepted request from changing the starting frames of the
    // next one.
    ViewApp freshApp;
    boost::shared_ptr<ZBox> fresh = RequestBox(freshApp);
    fresh->HandleZMessage(Request(row.items));
    EXPECT_EQ(Frames(*fresh), row.frames);
  }
}

// The rows fix the order in which items are read: the mode, then Offset, then the views. Even the
// unknown mode 5 raises without an Offset. The rows share the fixture's box, so the frames are
// checked again after each failure.
TEST_F(ZBoxRequestTest, AMissingItemRaisesBeforeAnythingChanges) {
  struct Row {
    std::vector<std::pair<const char*, int32_t>> items;
    const char* raised;
  } rows[] = {
      {{{"Offset", 10}}, "-1 Couldn't find mode in Message"},
      {{{"Mode", 5}}, "-1 Couldn't find Offset in Message"},
      {{{"Mode", 2}}, "-1 Couldn't find Offset in Message"},
      {{{"Mode", 0}, {"Offset", 10}}, "-1 Couldn't find View in Message"},
      {{{"Mode", 1}, {"Offset", 10}}, "-1 Couldn't find View in Message"},
      {{{"Mode", 2}, {"Offset", 10}}, "-1 Couldn't find View1 in Message"},
      {{{"Mode", 2}, {"Offset", 10}, {"View1", 0}}, "-1 Couldn't find View2 in Message"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Raised([&] { box->HandleZMessage(Request(row.items)); }), row.raised);
    EXPECT_EQ(Frames(*box), (std::vector<std::string>{"a 0,0,30,10", "b 30,0,60,10", "c 60,0,100,10"}));
  }
}

// A parent that records the children's resize notices.
class NoticingParent : public ZView {
 public:
  NoticingParent(ViewApp& app) : ZView("parent", ZRect(0, 0, 300, 50), &app, 0) {}
  void ChildResized() override { ++resized; }
  int resized = 0;
};

// Mode 1 passes the change on to the box: a grows from 30 to 45 and the box from 100 to 115, so c
// keeps its 40 pixels and just moves. The two later requests are refused, one because c is
// flexible and one because a would reach 55, and a refused request must not notify the parent.
TEST_F(ZBoxRequestTest, ResizingAChildWithTheBoxGrowsBothAndTellsTheParent) {
  boost::shared_ptr<NoticingParent> parent(new NoticingParent(app));
  parent->AddSubview(box, false);
  box->HandleZMessage(Request({{"Mode", 1}, {"Offset", 15}, {"View", 0}}));
  EXPECT_EQ(box->GetWidth(), 115);
  EXPECT_EQ(Frames(*box), (std::vector<std::string>{"a 0,0,45,10", "b 45,0,75,10", "c 75,0,115,10"}));
  EXPECT_EQ(parent->resized, 1);

  box->HandleZMessage(Request({{"Mode", 1}, {"Offset", 5}, {"View", 2}}));  // c is flexible
  box->HandleZMessage(Request({{"Mode", 1}, {"Offset", 10}, {"View", 0}}));  // a would pass 50
  EXPECT_EQ(box->GetWidth(), 115);
  EXPECT_EQ(parent->resized, 1);
}

// --- XML

class ZBoxXMLTest : public ::testing::Test {
 protected:
  // The attributes are pasted straight after the name, so a non-empty string has to begin with a
  // space. The cast yields null if the registry made something other than a ZBox, and exceptions
  // from creating the children pass through to the caller.
  boost::shared_ptr<ZBox> Read(const std::string& attributes, const std::string& boxviews) {
    const std::string xml = "<view class=\"ZBoxClass\" name=\"box\"" + attributes +
                            ">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"100\" height=\"20\" />\n<boxviews>\n" +
                            boxviews + "</boxviews>\n</view>\n";
    return boost::dynamic_pointer_cast<ZBox>(app.GetClassRegistry()->Create("ZBoxClass", ParseXML(xml)));
  }
  ViewApp app;
};

// Matching is exact: "Vertical" with a capital leaves the box horizontal, and "middle" is no
// synonym of "center" but gives the start packing. "right" means the same as "end".
TEST_F(ZBoxXMLTest, OrientationAndPackingComeFromTheirWords) {
  struct Row {
    std::string attributes;
    int32_t orientation, packing;
  } rows[] = {
      {"", ZBox::kHorizontal, ZBox::kPackStart},
      {" orient=\"vertical\"", ZBox::kVertical, ZBox::kPackStart},
      {" orient=\"Vertical\"", ZBox::kHorizontal, ZBox::kPackStart},
      {" packing=\"end\"", ZBox::kHorizontal, ZBox::kPackEnd},
      {" packing=\"right\"", ZBox::kHorizontal, ZBox::kPackEnd},
      {" packing=\"top\"", ZBox::kHorizontal, ZBox::kPackStart},
      {" packing=\"center\"", ZBox::kHorizontal, ZBox::kPackCenter},
      {" packing=\"middle\"", ZBox::kHorizontal, ZBox::kPackStart},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    boost::shared_ptr<ZBox> box = Read(row.attributes, "");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetOrientation(), row.orientation);
    EXPECT_EQ(box->GetPacking(), row.packing);
  }
}

TEST_F(ZBoxXMLTest, AFlexibleSpacerWithoutMaximumStaysAtItsMinimumAndLeavesTheRoomToOthers) {
  boost::shared_ptr<ZBox> box =
      Read("", "<spacer flex=\"1\" />\n<frobnicate />\n<view class=\"ZViewClass\" name=\"v\" flex=\"1\" />\n"
               "<spacer size=\"7\" debug=\"true\" />\n");
  ASSERT_EQ(box->CountSubviews(), 3);  // the unknown tag is skipped
  box->Layout();
  // Spacers have no name, so their texts begin with the space that Frames puts before the
  // rectangle. The fixed spacer takes 7 of the 100 pixels, the flexible one stays at 0 and v gets
  // the other 93. The 2-pixel spacers and the 1-pixel v are centred in the height of 20.
  EXPECT_EQ(Frames(*box), (std::vector<std::string>{" 0,9,0,11", "v 0,10,93,11", " 93,9,100,11"}));
  boost::shared_ptr<ZView> flexible, fixed;
  box->GetSubview(flexible, 0);
  box->GetSubview(fixed, 2);
  EXPECT_EQ(ColorText(flexible->GetBackgroundColor()), "255,0,0,255");
  EXPECT_FALSE(flexible->GetDrawBackground());
  EXPECT_EQ(ColorText(fixed->GetBackgroundColor()), "0,255,0,255");
  EXPECT_TRUE(fixed->GetDrawBackground());
}

// The error arises while the outer box is being created, so no box comes back from Read. The texts
// include their final newline.
TEST_F(ZBoxXMLTest, AViewEntryThatMakesNoViewRaises) {
  EXPECT_EQ(Raised([&] { Read("", "<view name=\"x\" />\n"); }),
            "-1 ERROR (ZView::LayoutSubviews) no class name found in XML!\n");
  EXPECT_EQ(Raised([&] { Read("", "<view class=\"NoSuchClass\" name=\"x\" />\n"); }),
            "-1 Unregistered Class NoSuchClass found in xml\n");
}

}  // namespace
