/*
 * Builds buttons from small XML snippets and checks the values read from them, the box their label
 * gets, the bitmaps they render and which bitmap is current in a given state. The fixture owns an
 * app, a 200 x 100 window with attached views and a two-value element. Its Attach helper binds a
 * new button to the element and adds it to the window's root view, and that step makes the button
 * render its looks. Tests of plain XML values skip it and construct the button alone. The
 * appearance tests then read single pixels of the rendered bitmaps, so frames and label colours
 * are chosen to make faces, tints and text easy to tell apart.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZElement.h"
#include "ZMetalButton.h"
#include "ZWindow.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef ZBitmapButton B;

// Records the boxes the four label hooks are handed, then draws as the button does.
class LabelRecordingButton : public ZMetalButton {
 public:
  using ZMetalButton::ZMetalButton;
  void DrawOffLabel(const ZRect& box) override {
    Note("off", box);
    ZMetalButton::DrawOffLabel(box);
  }
  void DrawOverLabel(const ZRect& box) override {
    Note("over", box);
    ZMetalButton::DrawOverLabel(box);
  }
  void DrawOnLabel(const ZRect& box) override {
    Note("on", box);
    ZMetalButton::DrawOnLabel(box);
  }
  void DrawDisabledLabel(const ZRect& box) override {
    Note("disabled", box);
    ZMetalButton::DrawDisabledLabel(box);
  }
  // One entry per hook call in call order, such as "off " followed by the box as RectText writes
  // it, so a single vector comparison checks order, number of calls and boxes together.
  std::vector<std::string> calls;

 private:
  void Note(const char* look, const ZRect& box) { calls.push_back(std::string(look) + " " + RectText(box)); }
};

// Pure blue and pure green let Ink find the off and on labels by their leading channel, 2 and 1.
// White has no leading channel, so the disabled label has to be found by brightness instead.
const char* const kBlueLabels =
    "<color name=\"labeloffcolor\" red=\"0\" green=\"0\" blue=\"255\" />\n"
    "<color name=\"labeloncolor\" red=\"0\" green=\"255\" blue=\"0\" />\n"
    "<color name=\"disabledcolor\" red=\"255\" green=\"255\" blue=\"255\" />\n";

class ZMetalButtonTest : public ControlTest {
 protected:
  // The views are attached before a button exists, so a later AddSubview attaches the button at
  // once and its looks are ready when Attach returns.
  void SetUp() override {
    ControlTest::SetUp();
    window = MakeWindow(app, "", 200, 100);
    window->AttachViews();
  }
  // The base runs first, while the button still holds the bitmaps whose contexts WatchLooks
  // registered. Dropping the button earlier could take those pictures away before the base is done
  // with them.
  void TearDown() override {
    ControlTest::TearDown();
    button.reset();
    window.reset();
  }

  // A button at (10, 10) of 100 x 30 with `inner` children, attached to the window.
  template <typename Button = ZMetalButton>
  boost::shared_ptr<Button> Attach(const std::string& inner, const std::string& attributes = "") {
    boost::shared_ptr<Button> made(
        new Button(ParseXML(ControlXML("ZMetalButtonClass", "metal", 10, 10, 100, 30, inner, attributes)), &app));
    // The element is bound before the button enters the window, so the button already has its off
    // or on value when it is attached.
    made->SetElement(element);
    window->GetRootView()->AddSubview(made, false);
    // The member keeps the button alive for callers that ignore the return value and go on with
    // Look. It is typed as ZMetalButton, so Button has to be that class or one derived from it.
    button = made;
    return made;
  }
  // Reads from the button attached last and dereferences without a check, so it suits states that
  // have a bitmap, such as the six rendered ones.
  ZBitmap& Look(B::State state) { return *button->GetStateBitmap(state); }
  // Call this after Attach: a new attachment renders new bitmaps, and contexts registered earlier
  // would belong to the old ones.
  void WatchLooks() {
    for (B::State state : {B::kOff, B::kOver, B::kOn, B::kDisabledOff, B::kPressWhileOn, B::kPressWhileOff})
      Watch(Look(state).GetCGContext(), B::kStateNames[state]);
  }
  // The smallest rectangle around the pixels of `image` where one colour channel leads the
  // others by more than 60: the ink of a label in a pure colour on the grey face.
  static ZRect Ink(const ZBitmap& image, int channel) {
    // The box starts inside out, with its low edges beyond the image sizes used here and its high
    // edges at -1. A first hit at (10, 5) turns it into (10, 5, 11, 6), with right and bottom
    // exclusive. Without a hit it is returned unchanged, which callers compare against as "no
    // ink".
    ZRect box(1 << 20, 1 << 20, -1, -1);
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x) {
        const Pixel p = PixelAt(image, x, y);
        const int c[3] = {p.r, p.g, p.b};
        // The modulo picks the two other channels: for blue, index 2, they are 0 and 1. Grey (160,
        // 160, 160) leads by 0 and is skipped, and so is white. Red is a poor channel to ask for
        // in the on look, because the tint alone can make red lead by more than 60 over the whole
        // face.
        if (c[channel] - c[(channel + 1) % 3] <= 60 || c[channel] - c[(channel + 2) % 3] <= 60) continue;
        box =
            ZRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1));
      }
    return box;
  }

  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZMetalButton> button;
  // Index 0 is off and index 1 is on. The initializer takes the app's address, so this member has
  // to stay declared after it.
  boost::shared_ptr<ZElement> element = Discrete(&app, {"off", "on"});
};

// Codes are 0 for center, 1 for left and 2 for right. Code 0 is also the fallback for a missing
// label and for an unknown word, so the "middle" row cannot be told from a centred one.
TEST_F(ZMetalButtonTest, TheFirstLabelsAlignGivesTheAlignmentCode) {
  struct Row {
    const char* what;
    std::string inner;
    int alignment;
  } rows[] = {
      {"no label", "", 0},
      {"right", "<label text=\"Go\" align=\"right\" />\n", 2},
      {"left", "<label text=\"Go\" align=\"left\" />\n", 1},
      {"center, and only the first label counts",
       "<label text=\"Go\" align=\"center\" />\n<label text=\"Go\" align=\"right\" />\n", 0},
      {"middle is no alignment", "<label text=\"Go\" align=\"middle\" />\n", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Construction from XML is enough here; the alignment is known without a window or an element.
    ZMetalButton made(ParseXML(ControlXML("ZMetalButtonClass", "metal", 10, 10, 100, 30, row.inner)), &app);
    EXPECT_EQ(made.GetAlignment(), row.alignment);
  }
}

TEST_F(ZMetalButtonTest, TheXMLGivesTheButtonFrameAndTheLabelColoursAnAbsentAlphaOpaque) {
  ZMetalButton plain(ParseXML(ControlXML("ZMetalButtonClass", "metal", 10, 10, 100, 30)), &app);
  EXPECT_EQ(plain.GetClassNameString(), ZString("ZMetalButtonClass"));
  // The frame is in the button's own coordinates, so it starts at (0, 0) although the view sits at
  // (10, 10).
  EXPECT_EQ(plain.GetButtonFrame(), ZRect(0, 0, 100, 30)) << "the whole view";
  for (const ZColor& colour : {plain.GetLabelOnColor(), plain.GetLabelOffColor(), plain.GetDisabledColor()})
    EXPECT_EQ(colour, (ZColor{0, 0, 0, 255}));
  // No label element leaves the string null, while a label element without text gives an empty,
  // non-null string, as the last check of this test shows.
  EXPECT_TRUE(plain.GetLabel().IsNull());

  // Repeated names, a rect and a colour of other names and a missing alpha are mixed on purpose,
  // so one button shows which entry wins and which are ignored.
  ZMetalButton made(
      ParseXML(ControlXML("ZMetalButtonClass", "metal", 10, 10, 100, 30,
                          "<rect name=\"buttonframe\" left=\"1\" top=\"1\" width=\"5\" height=\"5\" />\n"
                          "<rect name=\"buttonframe\" left=\"10\" top=\"4\" width=\"80\" height=\"20\" />\n"
                          "<rect name=\"stringrect\" left=\"0\" top=\"0\" width=\"9\" height=\"9\" />\n"
                          "<color name=\"labeloncolor\" red=\"200\" green=\"10\" blue=\"10\" />\n"
                          "<color name=\"labeloffcolor\" red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\" />\n"
                          "<color name=\"disabledcolor\" red=\"9\" green=\"9\" blue=\"9\" alpha=\"9\" />\n"
                          "<color name=\"disabledcolor\" red=\"7\" green=\"8\" blue=\"9\" alpha=\"10\" />\n"
                          "<color name=\"tintcolor\" red=\"50\" green=\"50\" blue=\"50\" />\n"
                          "<label align=\"left\" />\n")),
      &app);
  // The XML gives width and height while ZRect holds edges: 10 + 80 = 90 and 4 + 20 = 24.
  EXPECT_EQ(made.GetButtonFrame(), ZRect(10, 4, 90, 24)) << "the last button frame wins, other rects do not count";
  EXPECT_EQ(made.GetLabelOnColor(), (ZColor{200, 10, 10, 255}));
  EXPECT_EQ(made.GetLabelOffColor(), (ZColor{1, 2, 3, 4}));
  EXPECT_EQ(made.GetDisabledColor(), (ZColor{7, 8, 9, 10})) << "the last of a name wins";
  EXPECT_EQ(made.GetLabel(), ZString("")) << "a label without text is empty";
}

TEST_F(ZMetalButtonTest, TheLabelIsCentredOnTheFrameAndThePressedLabelSitsTwoPixelsFurther) {
  ZMetalButton made(
      ParseXML(ControlXML("ZMetalButtonClass", "metal", 0, 0, 100, 30,
                          "<rect name=\"buttonframe\" left=\"10\" top=\"4\" width=\"80\" height=\"20\" />\n")),
      &app);
  // The frame runs from y 4 to 24, 20 high. A label of 12 leaves 8, half of it above: top 4 + 4 =
  // 8, bottom 8 + 12 = 20. Left and right stay those of the frame.
  EXPECT_EQ(made.LabelBox(12), ZRect(10, 8, 90, 20));
  EXPECT_EQ(ZMetalButton::PressedLabelBox(made.LabelBox(12)), ZRect(12, 10, 92, 22));
  // 20 - 13 = 7, and 7 / 2 gives 3 in whole pixels, so the top is 4 + 3 = 7 and the spare pixel
  // falls below the label.
  EXPECT_EQ(made.LabelBox(13), ZRect(10, 7, 90, 20)) << "an odd remainder rounds toward the top";
  EXPECT_EQ(made.LabelBox(0), ZRect(10, 14, 90, 14));

  // Attached, the four hooks get the box of the label's measured height, in this order.
  boost::shared_ptr<LabelRecordingButton> recorded = Attach<LabelRecordingButton>(
      "<label text=\"Hello\" />\n<rect name=\"buttonframe\" left=\"10\" top=\"4\" width=\"80\" height=\"20\" />\n");
  // The canvas serves to measure text, so its size does not matter, but it needs the button's own
  // font to arrive at the height the button used.
  boost::shared_ptr<ZBitmap> probe = MakeCanvas(4, 4);
  probe->SetFont(recorded->GetFont());
  const int height = probe->GetTextHeight(ZString("Hello"));
  // With a height of 0 the expected box would collapse to a line and the comparison below would
  // say little.
  ASSERT_GT(height, 0);
  const std::string box = RectText(recorded->LabelBox(height));
  // Exact equality also shows that the two pressed looks add no hook calls: six looks are
  // rendered, yet four calls are recorded.
  EXPECT_EQ(recorded->calls, (std::vector<std::string>{"off " + box, "over " + box, "on " + box, "disabled " + box}));
}

TEST_F(ZMetalButtonTest, TheBasePicksAmongTheSixRenderedLooksUnlessTheXMLGaveTheOthers) {
  // Two states have no rendered look of their own. Over while on falls back to the on look and
  // disabled while on to the disabled off look, unless the XML supplies the picture; the rows come
  // in pairs to show both outcomes.
  struct Row {
    const char* what;
    std::string inner;
    bool pressed, over, on, enabled;
    B::State shown;
  } rows[] = {
      {"off", "", false, false, false, true, B::kOff},
      {"on", "", false, false, true, true, B::kOn},
      {"over, off", "", false, true, false, true, B::kOver},
      {"over and on shows on", "", false, true, true, true, B::kOn},
      {"over and on with an overwhileon picture", BitmapXML("overwhileon", "tall.png"), false, true, true, true,
       B::kOverWhileOn},
      {"pressed while on", "", true, false, true, true, B::kPressWhileOn},
      {"pressed while off", "", true, false, false, true, B::kPressWhileOff},
      {"disabled and off", "", false, false, false, false, B::kDisabledOff},
      {"disabled and on shows disabled_off", "", false, false, true, false, B::kDisabledOff},
      {"disabled and on with a disabled_on picture", BitmapXML("disabled_on", "small.png"), false, false, true, false,
       B::kDisabledOn},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The element is shared by the rows, so its value is written for off rows too; otherwise an
    // earlier "on" would carry over.
    element->SetDiscrete(row.on ? 1 : 0, true);
    boost::shared_ptr<ZMetalButton> made = Attach(row.inner, " momentary=\"true\"");
    if (row.pressed) made->MouseDown(ZPoint(5, 5), 1);
    if (row.over) made->MouseEntered(ZPoint(5, 5));
    if (!row.enabled) made->SetEnabled(false);
    made->UpdateBitmap();
    // Two null pointers would compare equal in the next check, so a missing bitmap has to stop the
    // test first.
    ASSERT_TRUE(made->GetCurrentBitmap());
    EXPECT_EQ(made->GetCurrentBitmap(), made->GetStateBitmap(row.shown));
    // Takes this row's button out so that the next one does not share the window with it.
    window->GetRootView()->RemoveSubview(made);
  }
}

TEST_F(ZMetalButtonTest, TheLooksReplaceTheXMLPicturesAndAreRenderedAgainAtEachAttachmentAtTheViewsSize) {
  boost::shared_ptr<ZMetalButton> made = Attach(BitmapXML("off", "off.png") + BitmapXML("press", "press.png"));
  // The XML asks for 100 x 30, but the off picture is 20 x 10, so the frame ends at (30, 20). The
  // rendered looks below follow this smaller size.
  ASSERT_EQ(made->GetFrame(), ZRect(10, 10, 30, 20)) << "the base sizes the view to an XML off picture";
  for (B::State state : {B::kOff, B::kOver, B::kOn, B::kDisabledOff, B::kPressWhileOn, B::kPressWhileOff}) {
    SCOPED_TRACE(B::kStateNames[state]);
    ASSERT_TRUE(made->GetStateBitmap(state));
    EXPECT_EQ(made->GetStateBitmap(state)->GetBounds(), ZRect(0, 0, 20, 10));
  }
  // Press is not among the rendered looks, so its XML picture survives. Over while off is neither
  // rendered nor given and stays null.
  EXPECT_EQ(made->GetStateBitmap(B::kPress)->GetName(), ZString("press.png"));
  EXPECT_FALSE(made->GetStateBitmap(B::kOverWhileOff));

  // Holding the old bitmap keeps its address in use, so the new one cannot be allocated at the
  // same place and the inequality below is meaningful.
  const boost::shared_ptr<ZBitmap> first = made->GetStateBitmap(B::kOff);
  window->GetRootView()->RemoveSubview(made);
  made->SetSize(60, 24);
  window->GetRootView()->AddSubview(made, false);
  EXPECT_NE(made->GetStateBitmap(B::kOff), first);
  EXPECT_EQ(made->GetStateBitmap(B::kOff)->GetBounds(), ZRect(0, 0, 60, 24));
}

TEST_F(ZMetalButtonTest, OverAndOnTintTheFaceRedThePressedLooksShiftItAndEachLabelTakesItsColour) {
  // The face spans x 4 to 93 and y 4 to 25. The left-aligned label leaves (80, 15) as bare face in
  // the vertical middle.
  Attach(std::string("<label text=\"MMMM\" align=\"left\" />\n") + kBlueLabels +
         "<rect name=\"buttonframe\" left=\"4\" top=\"4\" width=\"90\" height=\"22\" />\n");
  WatchLooks();
  // A face pixel right of the label: the tints lay red over the off look at alpha 25 and 89.
  const Pixel face = PixelAt(Look(B::kOff), 80, 15);
  EXPECT_EQ(face.a, 255);
  EXPECT_NEAR(face.r, face.g, 1) << "the off face is grey";
  EXPECT_GT(face.r, 137);
  EXPECT_LT(face.r, 193);
  struct Row {
    B::State look;
    int alpha;
  } tints[] = {{B::kOver, 25}, {B::kOn, 89}};
  for (const Row& row : tints) {
    SCOPED_TRACE(B::kStateNames[row.look]);
    const Pixel tinted = PixelAt(Look(row.look), 80, 15);
    // Red laid over grey raises red and lowers the other channels. With a face of 160, alpha 25
    // gives red 160 + 95 * 25 / 255 = 169 and green 160 * 230 / 255 = 144; alpha 89 gives 193 and
    // 104. The tolerance of 2 absorbs rounding in the blend.
    EXPECT_NEAR(tinted.r, face.r + (255 - face.r) * row.alpha / 255, 2);
    EXPECT_NEAR(tinted.g, face.g * (255 - row.alpha) / 255, 2);
    EXPECT_NEAR(tinted.b, face.b * (255 - row.alpha) / 255, 2);
    EXPECT_EQ(tinted.a, 255);
  }
  EXPECT_EQ(PixelAt(Look(B::kDisabledOff), 80, 15), face);

  // The face covers columns 4 to 93 in the plain looks and 5 to 94 pressed.
  for (B::State look : {B::kOff, B::kOn}) {
    EXPECT_EQ(PixelAt(Look(look), 4, 15).a, 255);
    EXPECT_EQ(PixelAt(Look(look), 94, 15).a, 0) << "no shadow shows beside the face";
  }
  for (B::State look : {B::kPressWhileOff, B::kPressWhileOn}) {
    EXPECT_EQ(PixelAt(Look(look), 4, 15).a, 0);
    EXPECT_EQ(PixelAt(Look(look), 94, 15).a, 255);
  }
  // Green is enough to tell the tints apart, since the on tint lowers it much further than the
  // over tint.
  EXPECT_NEAR(PixelAt(Look(B::kPressWhileOn), 80, 15).g, PixelAt(Look(B::kOn), 80, 15).g, 2) << "the on tint";
  EXPECT_NEAR(PixelAt(Look(B::kPressWhileOff), 80, 15).g, PixelAt(Look(B::kOver), 80, 15).g, 2) << "the over tint";

  // Labels: blue off and over, green on, white when disabled; a pressed look draws its label two
  // pixels further right and down than the look of the same tint.
  const ZRect none(1 << 20, 1 << 20, -1, -1);
  const ZRect ink = Ink(Look(B::kOff), 2);
  ASSERT_GT(ink.right, ink.left) << "no blue label in the off look";
  EXPECT_GE(ink.left, 4);
  EXPECT_LE(ink.left, 8) << "aligned left";
  EXPECT_EQ(Ink(Look(B::kOn), 2), none) << "no off colour in the on look";
  EXPECT_EQ(Ink(Look(B::kOff), 1), none) << "no on colour in the off look";
  struct Shift {
    B::State look, pressed;
    int channel;
  } shifts[] = {{B::kOver, B::kPressWhileOff, 2}, {B::kOn, B::kPressWhileOn, 1}};
  for (const Shift& shift : shifts) {
    SCOPED_TRACE(B::kStateNames[shift.pressed]);
    const ZRect plain = Ink(Look(shift.look), shift.channel);
    ASSERT_GT(plain.right, plain.left);
    // Both looks of a pair share one tint, so soft glyph edges blend into a like background and
    // pass the threshold alike; the whole ink box can therefore be compared. The face itself moves
    // by one pixel, the label by two.
    EXPECT_EQ(Ink(Look(shift.pressed), shift.channel),
              ZRect(plain.left + 2, plain.top + 2, plain.right + 2, plain.bottom + 2));
  }
  EXPECT_EQ(PixelAt(Look(B::kDisabledOff), 0, 0), (Pixel{0, 0, 0, 0})) << "the corner outside the face stays clear";
  // The disabled label gets the same box as the off label, so the off ink bounds where to look.
  // The grey face stays below 193, so a blue value above 230 there comes from the white text.
  int whiteInk = 0;
  for (int y = ink.top; y < ink.bottom; ++y)
    for (int x = ink.left; x < ink.right; ++x) whiteInk += PixelAt(Look(B::kDisabledOff), x, y).b > 230;
  EXPECT_GT(whiteInk, 0) << "the disabled label is white";
}

TEST_F(ZMetalButtonTest, AButtonWithoutALabelDrawsNoText) {
  Attach("<rect name=\"buttonframe\" left=\"4\" top=\"4\" width=\"90\" height=\"22\" />\n");
  WatchLooks();
  // Along the middle row nothing but the grey face and its edges.
  for (int x = 6; x < 90; ++x) {
    // Row 15 is the middle of the frame, where a label would be. Text in the default black would
    // fall far below 120, and coloured text would separate red from green.
    const Pixel p = PixelAt(Look(B::kOff), x, 15);
    ASSERT_NEAR(p.r, p.g, 1) << x;
    ASSERT_GT(p.r, 120) << x;
  }
}

}  // namespace
