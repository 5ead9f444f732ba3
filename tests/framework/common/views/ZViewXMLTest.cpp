/*
 * Builds views from small pieces of XML and compares what their getters answer with the state the
 * attributes and child elements should give. The opposite direction goes through Extract, whose
 * element is checked directly and also fed to a second view, which shows what survives a round
 * trip and what is lost. A second fixture puts a picture into an application bundle, so that
 * bitmaps named in the XML can be found, and checks who keeps a bitmap alive.
 */
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestBundle.h"
#include "ViewSupport.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZFont.h"
#include "ZView.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Views are given the address of the fixture's application. The tests hold their views in locals
// of the test body, so these are gone before the application is destroyed.
class ZViewXMLTest : public ::testing::Test {
 protected:
  // The attributes are pasted straight after name="v", so a non-empty string has to start with a
  // space: " flex=\"3px\"" gives <view name="v" flex="3px">. The children have to be well-formed
  // elements.
  boost::shared_ptr<ZView> Read(const std::string& attributes, const std::string& children) {
    return boost::shared_ptr<ZView>(new ZView(ParseXML("<view name=\"v\"" + attributes + ">\n" + children + "</view>\n"), &app));
  }
  ViewApp app;
};

// One case of the reading table. The expectations are a function rather than a value because the
// rows look at different getters.
struct ReadRow {
  const char* what;
  const char* attributes;
  const char* children;
  std::function<void(ZView&)> check;
};

TEST_F(ZViewXMLTest, TheReaderTakesEachAttributeAndChildAsTheTablesSay) {
  // The colour a background is expected to have when a shader but no colour is given. The row that
  // needs it captures it by reference, which holds because the rows run inside this test.
  const ZColor white = {255, 255, 255, 255};
  // Some rules show only in the short rows. Alignment is compared with case, so "Top" is not "top"
  // and ends up centred. A rect without left counts it as -1, so a width of 50 puts the right edge
  // at 49. A colour component keeps its low byte, so a red of 300 becomes 300 - 256 = 44, and a
  // missing alpha is 255.
  const std::vector<ReadRow> rows = {
      {"no attributes or children", "", "",
       [&](ZView& v) {
         EXPECT_STREQ(v.GetName(), "v");
         // ZRect takes edges, not sizes, so a view without any rect is 1 x 1 at the origin.
         EXPECT_EQ(v.GetFrame(), ZRect(0, 0, 1, 1));
         EXPECT_FALSE(v.GetDrawBackground());
         EXPECT_EQ(v.GetFlex(), 0);
         EXPECT_EQ(v.GetMaxWidth(), 10000);
       }},
      {"align middle", " align=\"middle\"", "", [](ZView& v) { EXPECT_EQ(v.GetAlign(), ZView::kAlignCenter); }},
      {"align Top", " align=\"Top\"", "", [](ZView& v) { EXPECT_EQ(v.GetAlign(), ZView::kAlignCenter); }},
      {"align top", " align=\"top\"", "", [](ZView& v) { EXPECT_EQ(v.GetAlign(), ZView::kAlignBegin); }},
      {"align end", " align=\"end\"", "", [](ZView& v) { EXPECT_EQ(v.GetAlign(), ZView::kAlignEnd); }},
      {"align fill", " align=\"fill\"", "", [](ZView& v) { EXPECT_EQ(v.GetAlign(), ZView::kAlignStretch); }},
      {"flex by atoi", " flex=\"3px\"", "", [](ZView& v) { EXPECT_EQ(v.GetFlex(), 3); }},
      {"fill true", " fill=\"true\"", "",
       [](ZView& v) {
         EXPECT_TRUE(v.GetFill());
         // Filling sets the four low bits of the mask: 1 + 2 + 4 + 8 = 15.
         EXPECT_EQ(v.GetAnchorMask(), 15u);
       }},
      {"fill True", " fill=\"True\"", "",
       [](ZView& v) {
         // The value is compared with case, so "True" leaves filling off and the mask at 0, as "1"
         // does in the next row.
         EXPECT_FALSE(v.GetFill());
         EXPECT_EQ(v.GetAnchorMask(), 0u);
       }},
      {"fill 1", " fill=\"1\"", "", [](ZView& v) { EXPECT_EQ(v.GetAnchorMask(), 0u); }},
      {"two bounds rects, then a frame rect", "",
       "<rect name=\"bounds\" left=\"1\" top=\"2\" width=\"30\" height=\"40\" />\n"
       "<rect name=\"bounds\" left=\"5\" top=\"6\" width=\"50\" height=\"60\" />\n"
       "<rect name=\"frame\" left=\"7\" top=\"8\" width=\"9\" height=\"10\" />\n",
       [](ZView& v) {
         // The frame rect decides the frame, whether it comes after the bounds rects or, as in the
         // next row, before one. Its edges are 7 + 9 = 16 and 8 + 10 = 18.
         EXPECT_EQ(v.GetFrame(), ZRect(7, 8, 16, 18));
         // The second bounds rect replaces the first, and the bounds keep its size with their
         // origin at 0, 0 even though the frame is only 9 x 10.
         EXPECT_EQ(v.GetBoundsRect(), ZRect(0, 0, 50, 60));
       }},
      {"a frame rect before a bounds rect", "",
       "<rect name=\"frame\" left=\"7\" top=\"8\" width=\"9\" height=\"10\" />\n"
       "<rect name=\"bounds\" left=\"5\" top=\"6\" width=\"50\" height=\"60\" />\n",
       [](ZView& v) { EXPECT_EQ(v.GetFrame(), ZRect(7, 8, 16, 18)); }},
      {"a bounds rect without left", "", "<rect name=\"bounds\" top=\"6\" width=\"50\" height=\"60\" />\n",
       [](ZView& v) { EXPECT_EQ(v.GetFrame(), ZRect(-1, 6, 49, 66)); }},
      {"a constraint with two limits", "", "<constraint minwidth=\"20\" maxheight=\"90\" />\n",
       [](ZView& v) {
         // Limits that are not given keep their defaults, 1 for a minimum and 10000 for a maximum.
         EXPECT_EQ(v.GetMinWidth(), 20);
         EXPECT_EQ(v.GetMinHeight(), 1);
         EXPECT_EQ(v.GetMaxWidth(), 10000);
         EXPECT_EQ(v.GetMaxHeight(), 90);
       }},
      {"scale with horizontal only", "", "<scale horizontal=\"2\" />\n",
       [](ZView& v) {
         EXPECT_EQ(v.GetHorizontalScale(), 2.0f);
         // Once a scale element is present, a missing factor is read as 0 and not as 1.
         EXPECT_EQ(v.GetVerticalScale(), 0.0f);
       }},
      {"a red of 300 and no alpha", "", "<pencolor red=\"300\" green=\"1\" blue=\"2\" />\n",
       [](ZView& v) { EXPECT_EQ(v.GetPenColor(), (ZColor{44, 1, 2, 255})); }},
      {"bgcolor alone", "", "<bgcolor red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\" />\n",
       [](ZView& v) {
         EXPECT_EQ(v.GetBackgroundColor(), (ZColor{1, 2, 3, 4}));
         // Giving bgcolor is enough to switch background drawing on.
         EXPECT_TRUE(v.GetDrawBackground());
       }},
      {"bgcolor with backgrndcolor", "",
       "<bgcolor red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\" />\n<backgrndcolor red=\"9\" green=\"8\" blue=\"7\" />\n",
       [](ZView& v) {
         // The colour of backgrndcolor wins, and its presence leaves background drawing off
         // although bgcolor stands beside it. The row with backgrndbitmap and a shader shows the
         // same for bitmaps.
         EXPECT_EQ(v.GetBackgroundColor(), (ZColor{9, 8, 7, 255}));
         EXPECT_FALSE(v.GetDrawBackground());
       }},
      {"bgbitmap with only a shader", "", "<bgbitmap shader=\"Aqua\" />\n",
       [&](ZView& v) {
         // A shader needs no bitmap: its name is stored, the background is drawn, and the colour
         // is white.
         EXPECT_EQ(v.GetBackgroundBitmap(), nullptr);
         EXPECT_EQ(v.GetShaderName().ToStdString(), "Aqua");
         EXPECT_TRUE(v.GetDrawBackground());
         EXPECT_EQ(v.GetBackgroundColor(), white);
       }},
      {"backgrndbitmap with a shader after bgcolor", "",
       "<bgcolor red=\"1\" />\n<backgrndbitmap shader=\"Aqua\" />\n",
       [](ZView& v) { EXPECT_FALSE(v.GetDrawBackground()); }},
      {"frame rect without width", "", "<frame style=\"rect\" />\n",
       [](ZView& v) {
         EXPECT_EQ(v.GetFrameStyle(), ZView::kFrameRect);
         // A missing width is stored as -1, not replaced by the default of 1. The frame style also
         // switches background drawing on.
         EXPECT_EQ(v.GetFrameWidth(), -1);
         EXPECT_TRUE(v.GetDrawBackground());
       }},
      {"frame rounded", "", "<frame style=\"rounded\" radius=\"4\" width=\"2\" />\n",
       [](ZView& v) {
         EXPECT_EQ(v.GetFrameStyle(), ZView::kFrameRounded);
         EXPECT_EQ(v.GetFrameRadius(), 4);
         EXPECT_EQ(v.GetFrameWidth(), 2);
       }},
      {"frame of an unknown style", "",
       "<frame style=\"Rect\" width=\"5\">\n<strokecolor red=\"1\" green=\"2\" blue=\"3\" />\n"
       "<fillcolor red=\"4\" green=\"5\" blue=\"6\" />\n</frame>\n",
       [](ZView& v) {
         // Styles are compared with case. "Rect" leaves the frame off and its width at 1 despite
         // the 5 given, but the two colours inside the element are still read.
         EXPECT_EQ(v.GetFrameStyle(), ZView::kFrameOff);
         EXPECT_EQ(v.GetFrameWidth(), 1);
         EXPECT_EQ(v.GetFrameStrokeColor(), (ZColor{1, 2, 3, 255}));
         EXPECT_EQ(v.GetFrameFillColor(), (ZColor{4, 5, 6, 255}));
         EXPECT_FALSE(v.GetDrawBackground());
       }},
      {"a tooltip that is not short", "", "<tooltip type=\"long\" text=\"no\" />\n",
       [](ZView& v) {
         // Other tooltip types are skipped altogether, so no text is stored either.
         EXPECT_FALSE(v.HasTooltip());
         EXPECT_TRUE(v.GetTooltipText(ZPoint(), false).IsNull());
       }},
      {"two short tooltips, the second with a key nobody knows", "",
       "<tooltip type=\"short\" text=\"first\" />\n<tooltip type=\"short\" text=\"second\" key=\"12\" />\n",
       [](ZView& v) {
         // The later tooltip replaces the earlier one, and its unknown key does not stop it from
         // being used.
         EXPECT_TRUE(v.HasTooltip());
         EXPECT_EQ(v.GetTooltipText(ZPoint(3, 4), true).ToStdString(), "second");
       }},
      {"a short tooltip without text", "", "<tooltip type=\"short\" key=\"12\" />\n",
       [](ZView& v) { EXPECT_FALSE(v.HasTooltip()); }},
      {"a font without height", "", "<font typeface=\"Arial\" />\n<font typeface=\"Second\" height=\"9\" />\n",
       [](ZView& v) {
         // The first font element counts. The second does not even supply the height the first one
         // lacks, which stays -1.
         EXPECT_EQ(v.GetFont()->GetTypeface().ToStdString(), "Arial");
         EXPECT_EQ(v.GetFont()->GetHeight(), -1);
       }},
      {"element targets", "", "<element target=\"Gain\" />\n<element />\n",
       [](ZView& v) { EXPECT_EQ(v.GetTargetName(), "Gain"); }},
  };
  // Each row gets a new view, so no state carries over. The trace names the row in a failure,
  // which would otherwise point only into a lambda.
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(row.what);
    boost::shared_ptr<ZView> view = Read(row.attributes, row.children);
    row.check(*view);
  }
}

// Keeps order and duplicates, so comparing the result pins the sequence in which the children are
// written as well as which ones there are.
std::vector<std::string> ChildNames(const boost::shared_ptr<ZXMLElement>& xml) {
  std::vector<std::string> names;
  for (int i = 0; i < xml->CountChildren(); ++i) names.push_back(xml->GetChild(i)->GetName());
  return names;
}

// This view comes from the constructor that takes a frame instead of XML, so what it writes beyond
// its name and rect are defaults.
TEST_F(ZViewXMLTest, ANewViewWritesClassAndNameAndOnlyTheChildrenAlwaysWritten) {
  ZView view("plain", ZRect(3, 4, 13, 24), &app, 0);
  boost::shared_ptr<ZXMLElement> xml = view.Extract();
  EXPECT_STREQ(xml->GetName(), "view");
  // Two attributes in all means that align, flex and fill are left out while they have their
  // default values.
  ASSERT_EQ(xml->CountAttributes(), 2);
  EXPECT_STREQ(xml->GetAttribute("class"), "ZViewClass");
  EXPECT_STREQ(xml->GetAttribute("name"), "plain");
  EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"rect", "font", "pencolor", "brushcolor"}));
  boost::shared_ptr<ZXMLElement> font = xml->GetNamedChild("font", 0);
  EXPECT_STREQ(font->GetAttribute("typeface"), "Arial");
  EXPECT_EQ(font->GetIntAttribute("height"), 12);
  boost::shared_ptr<ZXMLElement> r = xml->GetNamedChild("rect", 0);
  EXPECT_STREQ(r->GetAttribute("name"), "bounds");
  EXPECT_EQ(r->GetIntAttribute("left"), 3);
  // The XML holds a size where ZRect holds edges: 24 - 4 = 20.
  EXPECT_EQ(r->GetIntAttribute("height"), 20);
}

// The first view is read with many settings away from their defaults, written, and read again. The
// expectations then separate what comes back from what the written element does not carry.
TEST_F(ZViewXMLTest, WritingAndReadingBackKeepsTheDescribedStateAndLosesWhatIsNotWritten) {
  boost::shared_ptr<ZView> original = Read(" flex=\"2\" align=\"bottom\" fill=\"true\" animated=\"true\"",
                                           "<element target=\"Gain\" />\n<constraint minwidth=\"20\" maxheight=\"90\" minheight=\"0\" />\n"
                                           "<rect name=\"bounds\" left=\"5\" top=\"6\" width=\"50\" height=\"60\" />\n"
                                           "<scale horizontal=\"2\" vertical=\"1\" />\n<font typeface=\"Mono\" height=\"9\" />\n"
                                           "<backgrndcolor red=\"9\" />\n<bgbitmap shader=\"Aqua\" />\n"
                                           "<frame style=\"rounded\" radius=\"4\" width=\"2\" />\n"
                                           "<tooltip type=\"short\" text=\"tip\" />\n<subviews>\n" +
                                               ViewXML("inner", 1, 2, 3, 4) + "</subviews>\n");
  original->SetBoundsOrigin(7, 7);
  boost::shared_ptr<ZXMLElement> xml = original->Extract();
  // Neither the tooltip nor the shader-only bgbitmap is written, and the colour read from
  // backgrndcolor comes out as bgcolor.
  EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"element", "constraint", "rect", "scale", "font", "pencolor", "brushcolor",
                                                       "bgcolor", "frame", "subviews"}));
  // Just minwidth and maxheight are written. The minheight of 0 is dropped, so the copy falls back
  // to the default of 1.
  EXPECT_EQ(xml->GetNamedChild("constraint", 0)->CountAttributes(), 2);
  ZView copy(xml, &app);
  EXPECT_EQ(copy.GetFlex(), 2);
  // "bottom" was read as the end alignment, and whatever word is written for it has to read back
  // as the same one.
  EXPECT_EQ(copy.GetAlign(), ZView::kAlignEnd);
  EXPECT_TRUE(copy.GetFill());
  EXPECT_EQ(copy.GetTargetName(), "Gain");
  EXPECT_EQ(copy.GetMinWidth(), 20);
  EXPECT_EQ(copy.GetMinHeight(), 1);
  EXPECT_EQ(copy.GetMaxHeight(), 90);
  EXPECT_EQ(copy.GetFrame(), ZRect(5, 6, 55, 66));
  EXPECT_EQ(copy.GetBoundsRect(), ZRect(0, 0, 50, 60));  // the scrolled origin is not kept
  EXPECT_EQ(copy.GetHorizontalScale(), 2.0f);
  EXPECT_EQ(copy.GetVerticalScale(), 0.0f);  // a left-out factor reads back as 0
  EXPECT_EQ(copy.GetFont()->GetTypeface().ToStdString(), "Mono");
  EXPECT_EQ(copy.GetFont()->GetHeight(), 9);
  EXPECT_EQ(copy.GetFrameStyle(), ZView::kFrameRounded);
  EXPECT_EQ(copy.GetFrameRadius(), 4);
  EXPECT_TRUE(copy.GetDrawBackground());
  EXPECT_TRUE(copy.GetShaderName().IsNull());
  EXPECT_FALSE(copy.HasTooltip());
  EXPECT_FALSE(copy.IsAnimated());
  ASSERT_EQ(copy.CountSubviews(), 1);
  boost::shared_ptr<ZView> inner;
  copy.GetSubview(inner, 0);
  EXPECT_STREQ(inner->GetName(), "inner");
  // The class has to be written with the subview, or the copy could not build the same kind of
  // view again. Its frame follows from left 1, top 2, width 3 and height 4.
  EXPECT_EQ(inner->GetClassNameString().ToStdString(), "RecordingViewClass");
  EXPECT_EQ(inner->GetFrame(), ZRect(1, 2, 4, 6));
}

// An application bundle under the process's application identifier holding "panel.png", a
// 1 x 1 picture; the identifier is given back afterwards.
class ZViewBitmapTest : public ZViewXMLTest {
 protected:
  // The old identifier has to be saved before it is replaced, and the picture is in the bundle
  // before the bundle's identifier comes into force.
  void SetUp() override {
    savedIdentifier = ZApp::GetApplicationIdentifier();
    bundle.reset(new TestBundle(folder, "org.tarvo.test.viewart"));
    bundle->AddResource("panel.png", TempFolder::Read(std::string(TARVO_SOURCE_DIR) + "/tests/framework/macos/drawing/data/red_1x1.png"));
    ZApp::SetIdentifier(ZString(bundle->Identifier()));
  }
  // Runs after a failed assertion as well, so a later test in the process finds the identifier it
  // expects.
  void TearDown() override { ZApp::SetIdentifier(savedIdentifier); }

  // Declared before the bundle that is built in it. Members are destroyed in reverse order, so the
  // bundle goes first.
  TempFolder folder;
  std::unique_ptr<TestBundle> bundle;
  ZString savedIdentifier;
};

TEST_F(ZViewBitmapTest, ABackgroundBitmapIsLoadedByNameWithItsStyleAndWrittenBack) {
  boost::shared_ptr<ZView> view = Read("", "<bgbitmap resource=\"panel.png\" style=\"tile\" />\n");
  ZBitmap* bitmap = view->GetBackgroundBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetName().ToStdString(), "panel.png");
  EXPECT_EQ(bitmap->GetWidth(), 1);
  EXPECT_EQ(view->GetBackgroundStyle(), ZView::kBackgroundTile);
  EXPECT_TRUE(view->GetDrawBackground());

  boost::shared_ptr<ZXMLElement> written = view->Extract()->GetNamedChild("bgbitmap", 0);
  ASSERT_NE(written, nullptr);
  EXPECT_STREQ(written->GetAttribute("resource"), "panel.png");
  EXPECT_STREQ(written->GetAttribute("style"), "tile");

  // With both elements present the bitmap of backgrndbitmap is the one kept. Its style "Tile" is
  // not taken for "tile", and background drawing stays off.
  boost::shared_ptr<ZView> replaced = Read("", "<bgbitmap resource=\"panel.png\" style=\"center\" />\n"
                                               "<backgrndbitmap resource=\"missing.png\" style=\"Tile\" />\n");
  ASSERT_NE(replaced->GetBackgroundBitmap(), nullptr);
  EXPECT_EQ(replaced->GetBackgroundBitmap()->GetName().ToStdString(), "missing.png");
  EXPECT_EQ(replaced->GetBackgroundBitmap()->GetWidth(), 0);  // found nowhere: an empty bitmap
  EXPECT_EQ(replaced->GetBackgroundStyle(), ZView::kBackgroundCenter);
  EXPECT_FALSE(replaced->GetDrawBackground());
}

TEST_F(ZViewBitmapTest, ALentBitmapStaysTheLendersAndALoadedOneGoesWithTheView) {
  // The view used to delete whatever bitmap it held when it went, a lent one included, while
  // SetBackgroundBitmap let go of a loaded one without freeing it. Now the view shares the
  // bitmap: a lender's stays alive, and the one the XML loaded is freed with the view (the leak
  // checker of the test build would report it otherwise).
  boost::shared_ptr<ZBitmap> lent(new ZBitmap(4, 4, static_cast<ZDrawingContext*>(nullptr), true, false));
  {
    boost::shared_ptr<ZView> view = Read("", "<bgbitmap resource=\"panel.png\" />\n");
    view->SetBackgroundBitmap(lent);
    EXPECT_EQ(view->GetBackgroundBitmap(), lent.get());
  }
  // The view gave back its share when the block ended, which leaves this pointer as the sole
  // owner.
  EXPECT_EQ(lent.use_count(), 1);
  EXPECT_EQ(lent->GetWidth(), 4);
  boost::weak_ptr<ZBitmap> watched;
  {
    ZView holder("h", &app, 0);
    holder.SetBackgroundBitmap(lent);
    watched = lent;
    // From here the view is the sole owner, since a weak pointer does not keep the bitmap alive.
    // It has to expire when the view goes.
    lent.reset();
  }
  EXPECT_TRUE(watched.expired());
}

}  // namespace
