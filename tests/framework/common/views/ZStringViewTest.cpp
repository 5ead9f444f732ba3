/*
 * Checks a text label from its XML to its painted pixels: alignment words, the trip through
 * Extract and back, size limits measured from the text, and the bitmap that holds the rendered
 * text. The painting tests share a window with one label and attach it themselves, because the
 * label measures its text on attachment. After that they watch which setters measure again and
 * which drop the bitmap, so that the next paint renders anew.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "TestSupport.h"
#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "ZCreator.h"
#include "ZDrawingContext.h"
#include "ZFont.h"
#include "ZStringView.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

std::string LabelXML(const std::string& label, int width = 120, int height = 30) {
  return "<view class=\"ZStringViewClass\" name=\"label\">\n<rect name=\"bounds\" left=\"10\" top=\"10\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" />\n" + label + "</view>\n";
}

// Creates the label through the class registry rather than its constructor. The cast gives null
// when the registry yields some other class or nothing.
boost::shared_ptr<ZStringView> MakeLabel(ViewApp& app, const std::string& label) {
  return boost::dynamic_pointer_cast<ZStringView>(app.GetClassRegistry()->Create("ZStringViewClass", ParseXML(LabelXML(label))));
}

// Center is 0, so zero can't stand for a missing word; kAlignUnset does. Matching is
// case-sensitive: "Right" counts as unknown, just like "end".
TEST(ZStringViewXML, TheAlignmentWordsAreExactAndAnyOtherLeavesItUnset) {
  struct Row {
    const char* label;
    int32_t alignment;
  } rows[] = {
      {"<label text=\"Pitch\" align=\"right\" />\n", 2},
      {"<label text=\"Pitch\" align=\"left\" />\n", 1},
      {"<label text=\"Pitch\" align=\"center\" />\n", 0},
      {"<label text=\"Pitch\" align=\"Right\" />\n", ZStringView::kAlignUnset},
      {"<label text=\"Pitch\" align=\"end\" />\n", ZStringView::kAlignUnset},
      {"<label text=\"Pitch\" />\n", ZStringView::kAlignUnset},
      {"", ZStringView::kAlignUnset},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ViewApp app;
    boost::shared_ptr<ZStringView> label = MakeLabel(app, row.label);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetTextAlign(), row.alignment);
  }
}

TEST(ZStringViewXML, AWrittenLabelReadsBackWithItsTextAndAlignment) {
  for (const char* align : {"right", "left", "center"}) {
    SCOPED_TRACE(align);
    ViewApp app;
    boost::shared_ptr<ZStringView> label = MakeLabel(app, std::string("<label text=\"Formant &amp; key\" align=\"") + align + "\" />\n");
    boost::shared_ptr<ZXMLElement> written = label->Extract();
    boost::shared_ptr<ZStringView> again(new ZStringView(written, &app));
    EXPECT_EQ(again->GetText(), label->GetText());
    EXPECT_EQ(again->GetTextAlign(), label->GetTextAlign());
    EXPECT_EQ(again->GetClassNameString(), ZString("ZStringViewClass"));
  }
  ViewApp app;
  // An unset alignment is written as no attribute at all, so reading it back leaves it unset
  // again.
  boost::shared_ptr<ZXMLElement> unaligned = MakeLabel(app, "<label text=\"x\" />\n")->Extract()->GetNamedChild("label", 0);
  ASSERT_TRUE(unaligned);
  EXPECT_FALSE(unaligned->HasAttribute("align"));
}

// A creator that makes nothing, as a class registered by a product that cannot build its view.
class NothingCreator : public ZCreator {
 public:
  boost::shared_ptr<ZObject> Create(boost::shared_ptr<ZXMLElement>) override { return boost::shared_ptr<ZObject>(); }
};

TEST(ZStringViewXML, AClassThatMakesNothingIsShownAsALabelOfItsName) {
  ViewApp app;
  // Has to come before MakeWindow, which creates the views from the XML and so needs GhostClass.
  app.GetClassRegistry()->Register("GhostClass", new NothingCreator);
  boost::shared_ptr<ZWindow> window = MakeWindow(
      app, "<view class=\"GhostClass\" name=\"ghost\">\n<rect name=\"bounds\" left=\"5\" top=\"6\" width=\"70\" "
           "height=\"20\" />\n</view>\n");
  boost::shared_ptr<ZView> found;
  ASSERT_TRUE(window->FindView(found, "ghost"));
  boost::shared_ptr<ZStringView> placeholder = boost::dynamic_pointer_cast<ZStringView>(found);
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->GetText(), ZString("GhostClass"));
  EXPECT_EQ(placeholder->GetFrame(), ZRect(5, 6, 75, 26));
}

// The constructor finds the label but leaves the window unattached, so a test can look at the
// state before measuring. app stands above window because window's initializer uses it.
class ZStringViewTest : public ViewPaintingTest {
 protected:
  ZStringViewTest() : window(MakeWindow(app, LabelXML("<label text=\"Retune speed\" align=\"left\" />\n"), 160, 60)) {
    boost::shared_ptr<ZView> found;
    window->FindView(found, "label");
    label = boost::dynamic_pointer_cast<ZStringView>(found);
  }

  // The label's size as the window's context measures it in `font`.
  std::pair<int32_t, int32_t> Measured(const boost::shared_ptr<ZFont>& font) {
    // The font stays set in the window's context afterwards; the earlier one is not put back.
    window->GetDrawingContext()->SetFont(font);
    return {window->GetDrawingContext()->GetTextWidth(label->GetText()),
            window->GetDrawingContext()->GetTextHeight(label->GetText())};
  }

  // Pixels of the painted window in which red is stronger than the other colours.
  int RedPixels(const boost::shared_ptr<ZBitmap>& canvas) {
    int count = 0;
    for (int y = 0; y < canvas->GetHeight(); ++y)
      for (int x = 0; x < canvas->GetWidth(); ++x) {
        const Pixel p = PixelAt(*canvas, x, y);
        // Compares red with blue alone and by more than 60, so text in (230, 0, 0) counts while
        // (0, 0, 200), greys and unpainted pixels don't.
        if (p.a > 0 && p.r > p.b + 60) ++count;
      }
    return count;
  }

  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZStringView> label;
};

// The maximum is the minimum plus 15 on each axis, even before attachment, when the minimum is 0.
// The checks against 40 and 5 make sure there was real text to measure, since zeros would satisfy
// the equalities too.
TEST_F(ZStringViewTest, TheLimitsComeFromTheTextMeasuredWhenAttached) {
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetMinWidth(), 0);
  EXPECT_EQ(label->GetMinHeight(), 0);
  EXPECT_EQ(label->GetMaxWidth(), 15);
  EXPECT_EQ(label->GetMaxHeight(), 15);
  window->AttachViews();
  const std::pair<int32_t, int32_t> size = Measured(label->GetFont());
  ASSERT_GT(size.first, 40);
  ASSERT_GT(size.second, 5);
  EXPECT_EQ(label->GetMinWidth(), size.first);
  EXPECT_EQ(label->GetMinHeight(), size.second);
  EXPECT_EQ(label->GetMaxWidth(), size.first + 15);
  EXPECT_EQ(label->GetMaxHeight(), size.second + 15);
}

TEST_F(ZStringViewTest, DetachedAndAttachedAgainALabelMeasuresAfresh) {
  window->AttachViews();
  const int32_t before = label->GetMinWidth();
  boost::shared_ptr<ZFont> larger(new ZFont(ZString("Arial"), 24, false));
  label->SetTextFont(larger);
  EXPECT_EQ(label->GetMinWidth(), before);  // a font alone is not measured

  boost::shared_ptr<ZView> root = window->GetRootView();
  // Painting makes the bitmap, so that its absence after RemoveSubview means something. The
  // fixture's label pointer keeps the view alive while the root has let it go.
  PaintInto(*window, MakeCanvas(160, 60), ZRect(0, 0, 160, 60));
  EXPECT_TRUE(label->HasTextBitmap());
  root->RemoveSubview(label);
  EXPECT_FALSE(label->HasTextBitmap());
  root->AddSubview(label, false);
  EXPECT_EQ(label->GetMinWidth(), Measured(larger).first);
  EXPECT_GT(label->GetMinWidth(), before);
}

// The blue paint comes first so that a bitmap exists. SetTruncate keeps it and SetTextColor drops
// it; the second paint goes to a fresh canvas, where red can only come from the new rendering.
TEST_F(ZStringViewTest, SetTextColorRendersTheTextAgainAndSetTruncateAloneDoesNot) {
  window->AttachViews();
  label->SetPenColor(ZColor{0, 0, 200, 255});
  boost::shared_ptr<ZBitmap> canvas = WatchedCanvas(160, 60, "canvas");
  PaintInto(*window, canvas, ZRect(0, 0, 160, 60));
  EXPECT_EQ(RedPixels(canvas), 0);

  label->SetTruncate(true);
  EXPECT_TRUE(label->HasTextBitmap());
  label->SetTextColor(ZColor{230, 0, 0, 255});
  EXPECT_FALSE(label->HasTextBitmap());
  boost::shared_ptr<ZBitmap> repainted = WatchedCanvas(160, 60, "repainted");
  PaintInto(*window, repainted, ZRect(0, 0, 160, 60));
  EXPECT_GT(RedPixels(repainted), 20);
}

TEST_F(ZStringViewTest, SetTextMeasuresWhileAttachedAndIgnoresANullText) {
  window->AttachViews();
  const int32_t before = label->GetMinWidth();
  label->SetText(ZString());
  EXPECT_EQ(label->GetText(), ZString("Retune speed"));
  label->SetText(ZString("Retune speed and humanize"));
  EXPECT_GT(label->GetMinWidth(), before);
  // Nothing was painted in this test, so this shows that measuring the new text makes no bitmap.
  EXPECT_FALSE(label->HasTextBitmap());
}

// Draw is also called directly, so the rendering runs whatever the window's painting does with a
// view without area. The pixel at (10, 10) is the label's corner and has to stay transparent.
TEST_F(ZStringViewTest, ALabelWithoutAreaPaintsNothingAndKeepsItsText) {
  window->AttachViews();
  label->SetSize(0, 0);
  boost::shared_ptr<ZBitmap> canvas = WatchedCanvas(160, 60, "canvas");
  PaintInto(*window, canvas, ZRect(0, 0, 160, 60));
  label->Draw(ZRect(0, 0, 0, 0));  // renders into a bitmap that has no pixels
  EXPECT_TRUE(label->HasTextBitmap());
  EXPECT_EQ(PixelAt(*canvas, 10, 10), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(label->GetText(), ZString("Retune speed"));
}

}  // namespace
