/*
 * Tests a button that carries a text label, from reading its XML to the pixels it paints. The
 * first group builds buttons straight from XML strings and checks the values read, the text chosen
 * for each state, and that extracted XML builds an equal button. The second group puts the button
 * in a window, binds it to a two-state element and paints into an 80 x 30 canvas whose pixels are
 * then examined. There a test calls Show first, since it creates the window, button and canvas,
 * and a changed element is pumped before the button is asked about redrawing.
 */
#include <boost/shared_ptr.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZElement.h"
#include "ZLabelButton.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef ZLabelButton L;
typedef boost::shared_ptr<ZLabelButton> LabelPtr;

// The colour all three label colours take when the XML gives none.
const ZColor kGreen = {0, 255, 0, 255};

class ZLabelButtonTest : public ControlTest {
 protected:
  // The button comes back without an element; a test that needs on and off binds one itself.
  LabelPtr Make(const std::string& inner = "", const std::string& attributes = "") {
    return LabelPtr(new ZLabelButton(ParseXML(ControlXML("ZLabelButtonClass", "b", 10, 10, 60, 20, inner, attributes)), &app));
  }
  // The qualifier is needed because this member hides the free function of the same name.
  void Pump() { test::Pump(app, {element}); }

  // Declared before the element, whose initializer takes its address; members are built in this
  // order and destroyed in reverse.
  ViewApp app;
  boost::shared_ptr<ZElement> element = Discrete(&app, {"off", "on"});
};

// Colour components keep their low eight bits, so red 256 reads as 0, and a missing blue or alpha
// reads as 255. Of two colours with the same name the later one wins. The frame turns width and
// height into edges: left 2 and width 40 give right 42.
TEST_F(ZLabelButtonTest, LabelAlignmentAndColoursReadExactlyWithTheirDefaults) {
  LabelPtr plain = Make();
  EXPECT_TRUE(plain->GetText(L::kText).IsNull());
  EXPECT_EQ(plain->GetAlignment(), 1);
  EXPECT_EQ(plain->GetLabelOnColor(), kGreen);
  EXPECT_EQ(plain->GetLabelOffColor(), kGreen);
  EXPECT_EQ(plain->GetDisabledColor(), kGreen);
  EXPECT_EQ(plain->GetLabelFrame(), ZRect(0, 0, 0, 0));
  // A label that was never given reads as null text, yet it is extracted as a label with empty
  // text.
  EXPECT_STREQ(plain->Extract()->GetNamedChild("label", 0)->GetAttribute("text"), "");

  // Matching is exact and case-sensitive: "Right" and "middle" both fall back to 1, the value for
  // left.
  struct Row {
    const char* align;
    int32_t alignment;
  } rows[] = {{"right", 2}, {"left", 1}, {"center", 0}, {"Right", 1}, {"middle", 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.align);
    EXPECT_EQ(Make(std::string("<label text=\"\" align=\"") + row.align + "\" />\n")->GetAlignment(), row.alignment);
  }

  LabelPtr coloured = Make(
      "<color name=\"labeloncolor\" red=\"256\" green=\"10\" blue=\"20\" alpha=\"255\" />\n"
      "<color name=\"labeloffcolor\" red=\"1\" green=\"2\" />\n"
      "<color name=\"disabledcolor\" red=\"9\" green=\"9\" blue=\"9\" alpha=\"9\" />\n"
      "<color name=\"disabledcolor\" red=\"7\" green=\"7\" blue=\"7\" alpha=\"7\" />\n"
      "<rect name=\"labelframe\" left=\"2\" top=\"3\" width=\"40\" height=\"12\" />\n");
  EXPECT_EQ(coloured->GetLabelOnColor(), (ZColor{0, 10, 20, 255}));
  EXPECT_EQ(coloured->GetLabelOffColor(), (ZColor{1, 2, 255, 255}));
  EXPECT_EQ(coloured->GetDisabledColor(), (ZColor{7, 7, 7, 7}));
  EXPECT_EQ(coloured->GetLabelFrame(), ZRect(2, 3, 42, 15));
}

// The press texts used to show whenever the button had a press bitmap, and the over text whenever
// it had an over bitmap, whatever its state; now they need the press and the pointer over it.
TEST_F(ZLabelButtonTest, TheLabelTextFollowsOnPressedOverAndDisabledInRowOrder) {
  // Holds every text at once, so rows using it show which text wins; rows with a shorter label
  // show what comes next when the winner is absent.
  const std::string all =
      "<label text=\"T\" on_text=\"On\" press_text=\"Press\" disabledOff_text=\"DisOff\" disabledOn_text=\"DisOn\" "
      "over_text=\"Over\" pressedWhileOn_text=\"PressOn\" pressedWhileOff_text=\"PressOff\" />\n";
  struct Row {
    const char* what;
    std::string label;
    bool on, enabled, pressed, over;
    const char* text;  // null: no label
  } rows[] = {
      {"plain", all, false, true, false, false, "T"},
      {"on, disabled: on_text first", all, true, false, false, false, "On"},
      {"on, disabled, no on_text", "<label text=\"T\" disabledOn_text=\"DisOn\" />\n", true, false, false, false, "DisOn"},
      {"off, disabled", all, false, false, false, false, "DisOff"},
      {"pressed", all, false, true, true, false, "Press"},
      {"pressed, off, no press_text", "<label text=\"T\" pressedWhileOff_text=\"PressOff\" />\n", false, true, true, false, "PressOff"},
      {"not pressed: no press text", "<label text=\"T\" press_text=\"Press\" pressedWhileOff_text=\"PressOff\" />\n", false, true, false, false, "T"},
      {"over", all, false, true, false, true, "Over"},
      {"not over: no over text", "<label text=\"T\" over_text=\"Over\" />\n" + BitmapXML("over", "on.png"), false, true, false, false, "T"},
      {"empty text counts as given", "<label text=\"T\" over_text=\"\" />\n", false, true, false, true, ""},
      {"no label", "", false, true, false, false, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row has a press bitmap, so the rows that are not pressed also show that the bitmap
    // alone does not bring up a press text.
    LabelPtr button = Make(row.label + BitmapXML("press", "press.png"), " momentary=\"true\"");
    // The value is set before binding and nothing is pumped, so ChooseText must be right without a
    // Pump.
    element->SetDiscrete(row.on ? 1 : 0, true);
    button->SetElement(element);
    if (row.pressed) button->MouseDown(ZPoint(1, 1), 1);
    if (row.over) button->MouseEntered(ZPoint(1, 1));
    // Disabling comes last, so that the press and the pointer's entry reach an enabled button.
    if (!row.enabled) button->SetEnabled(false);
    const ZString text = button->ChooseText();
    if (row.text)
      EXPECT_EQ(text.ToStdString(), row.text);
    else
      EXPECT_TRUE(text.IsNull());
  }
}

TEST_F(ZLabelButtonTest, AllTextsFrameColoursAndRightAlignmentReadBack) {
  // Distinct values, so two swapped texts would show. There must be at least kTextCount of them,
  // because the loops index this list.
  const std::vector<std::string> values = {"a", "b", "c", "d", "e", "f", "g", "h"};
  std::string label = "<label";
  // Index i names both the attribute here and the text read back below, so kTextNames must stay in
  // the order of the Text enumerators.
  for (int i = 0; i < L::kTextCount; ++i) label += std::string(" ") + L::kTextNames[i] + "=\"" + values[i] + "\"";
  LabelPtr button = Make(label + " align=\"right\" />\n<rect name=\"labelframe\" left=\"4\" top=\"5\" width=\"30\" height=\"9\" />\n"
                                 "<color name=\"labeloncolor\" red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\" />\n"
                                 "<color name=\"labeloffcolor\" red=\"5\" green=\"6\" blue=\"7\" alpha=\"8\" />\n"
                                 "<color name=\"disabledcolor\" red=\"9\" green=\"10\" blue=\"11\" alpha=\"12\" />\n" +
                         BitmapXML("off", "off.png"));
  boost::shared_ptr<ZXMLElement> written = button->Extract();
  EXPECT_STREQ(written->GetAttribute("class"), "ZLabelButtonClass");
  LabelPtr read(new ZLabelButton(written, &app));
  for (int i = 0; i < L::kTextCount; ++i) EXPECT_EQ(read->GetText(L::Text(i)).ToStdString(), values[i]) << L::kTextNames[i];
  EXPECT_EQ(read->GetAlignment(), 2);
  EXPECT_EQ(read->GetLabelFrame(), ZRect(4, 5, 34, 14));
  EXPECT_EQ(read->GetLabelOnColor(), (ZColor{1, 2, 3, 4}));
  EXPECT_EQ(read->GetLabelOffColor(), (ZColor{5, 6, 7, 8}));
  EXPECT_EQ(read->GetDisabledColor(), (ZColor{9, 10, 11, 12}));
  EXPECT_EQ(read->GetStateBitmap(ZBitmapButton::kOff)->GetName().ToStdString(), "off.png");
}

class ZLabelButtonWindowTest : public ZLabelButtonTest {
 protected:
  // Returns void because ASSERT_TRUE can only be used in such a function. The name "b" in the XML
  // is the one FindView looks up.
  void Show(const std::string& inner) {
    window = MakeWindow(app, ControlXML("ZLabelButtonClass", "b", 0, 0, 80, 30, inner), 80, 30);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "b"));
    button = boost::dynamic_pointer_cast<ZLabelButton>(view);
    button->SetElement(element);
    Pump();
    canvas = MakeCanvas(80, 30);
    Watch(canvas->GetCGContext(), "window");
  }
  void TearDown() override {
    // The window is released before the base TearDown runs, while the app member still exists.
    window.reset();
    ZLabelButtonTest::TearDown();
  }
  // Pixels within 60 of the colour in every component (antialiased text over earlier ink).
  int CountInk(const ZColor& colour) {
    // For green, a pixel of 0,200,0 counts (55 away) and one of 0,190,0 does not (65 away). Full
    // alpha is required, so untouched transparent canvas never counts, even for a dark colour.
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 80; ++x) {
        const Pixel p = PixelAt(*canvas, x, y);
        n += std::abs(p.r - colour.red) < 60 && std::abs(p.g - colour.green) < 60 && std::abs(p.b - colour.blue) < 60 &&
             p.a == 255;
      }
    return n;
  }

  boost::shared_ptr<ZWindow> window;
  LabelPtr button;
  boost::shared_ptr<ZBitmap> canvas;
};

TEST_F(ZLabelButtonWindowTest, WithoutColoursTheLabelIsOpaqueGreen) {
  Show("<label text=\"MMMM\" />\n<rect name=\"labelframe\" left=\"5\" top=\"5\" width=\"70\" height=\"20\" />\n");
  PaintInto(*window, canvas, ZRect(0, 0, 80, 30));
  EXPECT_GT(CountInk(kGreen), 10);
  EXPECT_EQ(button->GetPenColor(), kGreen);  // left on the view
}

// Without bitmaps the outline is drawn before the label, in the pen colour the view holds: black
// at first, then the label colour the previous drawing left.
TEST_F(ZLabelButtonWindowTest, WithoutBitmapsTheOutlineTakesTheLabelColourOfThePreviousDrawing) {
  // There is no label text here, yet drawing still leaves the off colour as the pen colour.
  Show("<color name=\"labeloffcolor\" red=\"0\" green=\"0\" blue=\"255\" alpha=\"255\" />\n");
  // Reads through the member, so after the canvas is replaced it looks at the new one. Partial
  // coverage is why the checks ask only for more than 0, not for exact values.
  const auto edge = [this] { return PixelAt(*canvas, 40, 0); };  // on the top line, half covered
  PaintInto(*window, canvas, ZRect(0, 0, 80, 30));
  EXPECT_GT(edge().a, 0);
  EXPECT_EQ(edge().b, 0);
  EXPECT_EQ(button->GetPenColor(), (ZColor{0, 0, 255, 255}));
  button->Invalidate();
  // A fresh canvas keeps the first outline's black from mixing with the second outline's blue.
  canvas = MakeCanvas(80, 30);
  Watch(canvas->GetCGContext(), "second");
  PaintInto(*window, canvas, ZRect(0, 0, 80, 30));
  EXPECT_GT(edge().a, 0);
  EXPECT_GT(edge().b, 0);
  EXPECT_EQ(edge().r, 0);
}

TEST_F(ZLabelButtonWindowTest, EveryChangeOfTheElementRedrawsTheLabel) {
  // With the same picture on and off (here none), a change used to leave the label button
  // undrawn, showing its old text until something else redrew it. Now every change redraws it.
  Show("<label text=\"Off\" on_text=\"MMMM\" />\n<rect name=\"labelframe\" left=\"5\" top=\"5\" width=\"70\" height=\"20\" />\n"
       "<color name=\"labeloncolor\" red=\"255\" green=\"0\" blue=\"255\" alpha=\"255\" />\n");
  PaintInto(*window, canvas, ZRect(0, 0, 80, 30));
  // Painting has cleared the request, so the one seen later must come from the element's change.
  EXPECT_FALSE(button->NeedsRedraw());
  EXPECT_EQ(CountInk(ZColor{255, 0, 255, 255}), 0);
  element->SetDiscrete(1, false);
  Pump();
  EXPECT_TRUE(button->NeedsRedraw());
  // Starting from an empty canvas, any magenta counted below was painted after the change.
  canvas = MakeCanvas(80, 30);
  Watch(canvas->GetCGContext(), "after");
  PaintInto(*window, canvas, ZRect(0, 0, 80, 30));
  EXPECT_GT(CountInk(ZColor{255, 0, 255, 255}), 10);
  EXPECT_EQ(button->ChooseText().ToStdString(), "MMMM");
}

}  // namespace
