#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KeysSupport.h"
#include "ViewSupport.h"
#include "ZBWKeys.h"
#include "ZStandardCreator.h"
#include "ZWindow.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The keyboard as its subclasses use it: they set the range and the highlighted note themselves.
class TestKeys : public ZBWKeys {
 public:
  TestKeys(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZBWKeys(xml, looper) {}
  void SetRange(int first, int end) {
    startNote = uint16_t(first);
    endNote = uint16_t(end);
    LayoutKeys();
    Invalidate();
  }
  void SetHighlighted(int note) { highlightedNote = note; }
};

std::string PointText(ZPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Records the names the keyboard writes, each with its box and the pen it was written in.
class TextContext : public RecordingContext {
 public:
  OSStatus SetForeColor(const ZColor& c) override {
    pen = c;
    return RecordingContext::SetForeColor(c);
  }
  void DrawText(const ZString& text, const ZRect& r, bool, int32_t alignment, bool wrap) override {
    texts.push_back(text.ToStdString() + " " + RectText(r) + " a" + std::to_string(alignment) +
                    (wrap ? " wrap " : " ") + ColorText(pen));
  }
  ZColor pen{0, 0, 0, 0};
  std::vector<std::string> texts;
};

class ZBWKeysTest : public KeysTest {
 protected:
  void SetUp() override {
    KeysTest::SetUp();
    app.GetClassRegistry()->Register("TestKeysClass", new ZStandardCreator<TestKeys>(&app));
  }
  void TearDown() override {
    window.reset();
    keys.reset();
    KeysTest::TearDown();
  }
  // A keyboard 760 x 60 at (0, 0) of an attached window, with the pictures of `slots`.
  void Show(int first = 48, int end = 109, unsigned slots = 0xFFF) {
    window = MakeWindow(app, ControlXML("TestKeysClass", "k", 0, 0, 760, 60, KeyBitmapsXML(slots)), 760, 60);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "k"));
    keys = boost::dynamic_pointer_cast<TestKeys>(view);
    ASSERT_TRUE(keys);
    if (first != 48 || end != 109) keys->SetRange(first, end);
  }
  int Hit(ZPoint p) {
    int32_t note = ZBWKeys::kNoNote;
    ZRect rect;
    return keys->HitTest(p, note, rect) ? note : ZBWKeys::kNoNote;
  }

  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<TestKeys> keys;
};

TEST_F(ZBWKeysTest, ConstructionGivesTheDefaultRangeAndLoadsThePicturesByType) {
  Show();
  EXPECT_EQ(keys->GetStartNote(), 48);
  EXPECT_EQ(keys->GetEndNote(), 109);
  EXPECT_EQ(keys->GetPressedNote(), ZBWKeys::kNoNote);
  EXPECT_EQ(keys->GetHighlightedNote(), ZBWKeys::kNoNote);
  EXPECT_EQ(keys->GetClassNameString().ToStdString(), "ZBWKeysClass");
  for (int slot = 0; slot < ZBWKeys::kImageCount; ++slot) {
    SCOPED_TRACE(KeyType(slot));
    ASSERT_TRUE(keys->GetKeyImage(slot));
    EXPECT_EQ(keys->GetKeyImage(slot)->GetWidth(), slot % 4 == 3 ? kBlackWidth : kWhiteWidth);
  }
  for (int note = 0; note < ZBWKeys::kNoteCount; ++note) ASSERT_EQ(keys->GetKeyState(note), 0);
}

TEST_F(ZBWKeysTest, KeysAreLaidOutFromTheWhiteAndBlackPictureSizes) {
  // Ww 20, Wh 60, Bw 12, Bh 40: half a black key is 6.
  struct Row {
    int first, end, note;
    ZPoint origin;
    ZRect upper, lower;
  } rows[] = {
      {48, 109, 48, {0, 0}, {0, 0, 14, 40}, {0, 40, 20, 60}},     // C: black key on its right only
      {48, 109, 49, {14, 0}, {14, 0, 26, 40}, {}},                // C sharp centred on the border
      {48, 109, 50, {20, 0}, {26, 0, 34, 40}, {20, 40, 40, 60}},  // D: black keys on both sides
      {48, 109, 52, {40, 0}, {46, 0, 60, 40}, {40, 40, 60, 60}},  // E: black key on its left only
      {48, 109, 54, {74, 0}, {74, 0, 86, 40}, {}},                // F sharp after the E-F gap
      {48, 109, 58, {114, 0}, {114, 0, 126, 40}, {}},             // A sharp
      {48, 109, 61, {154, 0}, {154, 0, 166, 40}, {}},             // the next octave's C sharp
      {48, 109, 108, {700, 0}, {700, 0, 714, 40}, {700, 40, 720, 60}},
      {52, 72, 54, {34, 0}, {34, 0, 46, 40}, {}},  // from E: 2 x Ww - half
      {52, 72, 52, {0, 0}, {6, 0, 20, 40}, {0, 40, 20, 60}},
      {49, 72, 49, {-1, 0}, {-1, 0, 11, 40}, {}},                    // from C sharp: the key at -1
      {49, 72, 50, {6, 0}, {12, 0, 20, 40}, {6, 40, 26, 60}},        // and the first white key at half
      {120, 128, 127, {80, 0}, {86, 0, 94, 40}, {80, 40, 100, 60}},  // G, the top of the tables
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.first) + ".." + std::to_string(row.end) + " note " + std::to_string(row.note));
    Show(row.first, row.end);
    EXPECT_EQ(PointText(keys->GetKeyOrigin(row.note)), PointText(row.origin));
    EXPECT_EQ(RectText(keys->GetUpperRect(row.note)), RectText(row.upper));
    EXPECT_EQ(RectText(keys->GetLowerRect(row.note)), RectText(row.lower));
  }
}

TEST_F(ZBWKeysTest, TheHitTestTakesTheLastRectangleThatHoldsThePoint) {
  struct Row {
    int first, end, x, y, note;
  } rows[] = {
      {48, 109, 0, 0, 48},  // the top-left pixel is C, not a black key
      {48, 109, 13, 20, 48},
      {48, 109, 14, 20, 49},  // C's upper rectangle meets C sharp: the black key
      {48, 109, 26, 20, 50},  // C sharp meets D's upper rectangle: D
      {48, 109, 14, 40, 49},  // the black key's bottom edge belongs to it
      {48, 109, 14, 41, 48},  // below it the whole width is C's
      {48, 109, 20, 50, 50},  // lower rectangles share an edge: the higher note
      {48, 109, 719, 59, 108},
      {48, 109, 721, 30, ZBWKeys::kNoNote},
      {48, 109, 30, 61, ZBWKeys::kNoNote},
      {60, 60, 10, 10, ZBWKeys::kNoNote},  // an empty range
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    Show(row.first, row.end);
    EXPECT_EQ(Hit(ZPoint(row.x, row.y)), row.note);
  }
}

TEST_F(ZBWKeysTest, APressTogglesTheLowestBitOfTheKeyStateAndTheReleaseLeavesIt) {
  Show();
  struct Row {
    uint8_t before, after;
  } rows[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.before));
    keys->SetKeyState(row.before, 50, 0, 0);
    keys->MouseDown(ZPoint(30, 50), 1);
    EXPECT_EQ(keys->GetKeyState(50), row.after);
    EXPECT_EQ(keys->GetPressedNote(), 50);
    EXPECT_EQ(keys->GetPressedFlag(50), 1);
    EXPECT_TRUE(keys->IsTrackingMouse());
    keys->MouseUp(ZPoint(30, 50), 1);
    EXPECT_EQ(keys->GetKeyState(50), row.after);
    EXPECT_EQ(keys->GetPressedNote(), ZBWKeys::kNoNote);
    EXPECT_EQ(keys->GetPressedFlag(50), 0);
    EXPECT_FALSE(keys->IsTrackingMouse());
  }
}

TEST_F(ZBWKeysTest, OnlyThePressedRectangleHoldsTheKeyWhileDragging) {
  Show();
  keys->MouseDown(ZPoint(30, 50), 1);  // D's lower part
  ASSERT_EQ(keys->GetPressedNote(), 50);
  keys->MouseMoved(ZPoint(30, 10), 1);  // D's upper part: another rectangle
  EXPECT_EQ(keys->GetPressedFlag(50), 0);
  EXPECT_EQ(keys->ImageSlotFor(50), ZBWKeys::kOn + ZBWKeys::kShapeBothBlack);
  keys->MouseMoved(ZPoint(39, 59), 1);
  EXPECT_EQ(keys->GetPressedFlag(50), 1);
  EXPECT_EQ(keys->ImageSlotFor(50), ZBWKeys::kHeld + ZBWKeys::kShapeBothBlack);

  // Out and released outside: the state stays toggled, the key shows its on look.
  keys->MouseMoved(ZPoint(300, 50), 1);
  keys->MouseUp(ZPoint(300, 50), 1);
  EXPECT_EQ(keys->GetKeyState(50), 1);
  EXPECT_EQ(keys->GetPressedFlag(50), 0);
  EXPECT_EQ(keys->GetPressedNote(), 50);
  EXPECT_EQ(keys->ImageSlotFor(50), ZBWKeys::kOn + ZBWKeys::kShapeBothBlack);
  EXPECT_FALSE(keys->IsTrackingMouse());
}

TEST_F(ZBWKeysTest, WithoutAPressedNoteMovesChangeNothing) {
  Show();
  keys->MouseDown(ZPoint(740, 30), 1);  // beyond the last key
  EXPECT_EQ(keys->GetPressedNote(), ZBWKeys::kNoNote);
  for (int x = 0; x < 720; x += 7) keys->MouseMoved(ZPoint(x, 30), 1);
  keys->MouseUp(ZPoint(30, 50), 1);
  for (int note = 0; note < ZBWKeys::kNoteCount; ++note) {
    ASSERT_EQ(keys->GetPressedFlag(note), 0) << note;
    ASSERT_EQ(keys->GetKeyState(note), 0) << note;
  }
}

TEST_F(ZBWKeysTest, APressReleasedOutsideWithoutAMoveIsLetGoByTheNextPress) {
  Show();
  keys->MouseDown(ZPoint(30, 50), 1);
  keys->MouseUp(ZPoint(300, 50), 1);
  ASSERT_EQ(keys->GetPressedFlag(50), 1);
  keys->MouseDown(ZPoint(10, 50), 1);
  EXPECT_EQ(keys->GetPressedFlag(50), 0);
  EXPECT_EQ(keys->GetPressedNote(), 48);
}

TEST_F(ZBWKeysTest, KeyStatesOfNotesAboveTheTablesAreIgnored) {
  Show();
  keys->SetKeyState(1, 128, 0, 0);
  keys->SetKeyState(1, 255, 0, 0);
  keys->SetKeyState(1, 127, 0, 0);
  EXPECT_EQ(keys->GetKeyState(127), 1);
  EXPECT_EQ(keys->GetKeyState(128), 0);
}

// Before, a keyboard without w1 or w4 had no sizes to lay its keys out with, its empty
// rectangles at (0, 0) still took a hit, and drawing dereferenced every missing picture. Now it
// lays out no keys, answers no hit, and a missing picture is skipped when drawing.
TEST_F(ZBWKeysTest, AKeyboardWithoutItsSizePicturesLaysOutNothingAndMissingPicturesAreSkipped) {
  const unsigned withoutW1 = 0xFFF & ~1u, withoutW4 = 0xFFF & ~8u;
  for (unsigned slots : {withoutW1, withoutW4, 0u}) {
    SCOPED_TRACE(slots);
    Show(48, 109, slots);
    EXPECT_FALSE(keys->IsLaidOut());
    EXPECT_EQ(Hit(ZPoint(0, 0)), ZBWKeys::kNoNote);
    keys->MouseDown(ZPoint(0, 0), 1);
    EXPECT_EQ(keys->GetPressedNote(), ZBWKeys::kNoNote);
    EXPECT_EQ(keys->GetKeyState(48), 0);
    boost::shared_ptr<ZBitmap> canvas = WatchedCanvas(760, 60, "no-sizes");
    PaintInto(*window, canvas, ZRect(0, 0, 760, 60));
    EXPECT_EQ(PixelAt(*canvas, 5, 50), (Pixel{0, 0, 0, 0}));
  }

  // Only the rest pictures: the on and held keys have nothing to show but their names.
  Show(48, 109, 0x00F);
  ASSERT_TRUE(keys->IsLaidOut());
  keys->SetKeyState(1, 50, 0, 0);
  keys->MouseDown(ZPoint(14, 20), 1);
  boost::shared_ptr<ZBitmap> canvas = WatchedCanvas(760, 60, "rest-only");
  PaintInto(*window, canvas, ZRect(0, 0, 760, 60));
  EXPECT_EQ(PixelAt(*canvas, 5, 50), KeyColour(ZBWKeys::kRest + ZBWKeys::kShapeRightBlack));
  EXPECT_EQ(PixelAt(*canvas, 23, 50), (Pixel{0, 0, 0, 0}));  // D is on: no l2
  // C sharp is held and has no d4: C shows through.
  EXPECT_EQ(PixelAt(*canvas, 15, 5), KeyColour(ZBWKeys::kRest + ZBWKeys::kShapeRightBlack));
  EXPECT_EQ(PixelAt(*canvas, 75, 5), KeyColour(ZBWKeys::kRest + ZBWKeys::kShapeBlack));
}

TEST_F(ZBWKeysTest, EachKeyShowsItsShapesRestOnOrHeldPicture) {
  Show(48, 60);
  keys->SetKeyState(1, 48, 0, 0);  // on and highlighted: held
  keys->SetHighlighted(48);
  keys->SetKeyState(1, 50, 0, 0);       // on
  keys->SetKeyState(1, 54, 0, 0);       // on
  keys->MouseDown(ZPoint(114, 10), 1);  // A sharp held (and so on)
  keys->SetKeyState(0, 58, 0, 0);       // held whatever its state
  boost::shared_ptr<ZBitmap> canvas = WatchedCanvas(760, 60, "looks");
  PaintInto(*window, canvas, ZRect(0, 0, 760, 60));
  struct Row {
    int x, y, slot;
  } rows[] = {
      {3, 55, ZBWKeys::kHeld + ZBWKeys::kShapeRightBlack},   // C
      {23, 55, ZBWKeys::kOn + ZBWKeys::kShapeBothBlack},     // D
      {43, 55, ZBWKeys::kRest + ZBWKeys::kShapeLeftBlack},   // E
      {63, 55, ZBWKeys::kRest + ZBWKeys::kShapeRightBlack},  // F
      {16, 3, ZBWKeys::kRest + ZBWKeys::kShapeBlack},        // C sharp lies over C and D
      {76, 3, ZBWKeys::kOn + ZBWKeys::kShapeBlack},          // F sharp
      {116, 3, ZBWKeys::kHeld + ZBWKeys::kShapeBlack},       // A sharp
  };
  for (const Row& row : rows) EXPECT_EQ(PixelAt(*canvas, row.x, row.y), KeyColour(row.slot)) << row.x;
  EXPECT_EQ(PixelAt(*canvas, 141, 55), (Pixel{0, 0, 0, 0}));  // after the last key, B (59)
}

TEST_F(ZBWKeysTest, NamesAreCentredAndWrappedTenPixelsBelowTheUpperRectangle) {
  Show(48, 52);
  keys->MouseDown(ZPoint(40, 10), 1);  // D sharp held
  boost::shared_ptr<TextContext> context(new TextContext);
  PaintWith(*window, context, ZRect(0, 0, 760, 60));
  const std::vector<std::string> expected = {"C 0,10,14,50 a0 wrap 0,0,0,255", "D 26,10,34,50 a0 wrap 0,0,0,255",
                                             "C# Db 14,10,26,50 a0 wrap 255,255,255,255",
                                             "D# Eb 34,10,46,50 a0 wrap 0,0,0,255"};
  EXPECT_EQ(context->texts, expected);
  EXPECT_EQ(ColorText(keys->GetPenColor()), "255,255,255,255");

  // In pixels: "C# Db" takes two lines on the 12-pixel black key, in white.
  boost::shared_ptr<ZBitmap> canvas = WatchedCanvas(760, 60, "names");
  PaintInto(*window, canvas, ZRect(0, 0, 760, 60));
  const ZRect box(14, 10, 26, 50);
  canvas->SetFont(keys->GetFont());
  const ZRect measured = canvas->MeasureWrappedText(ZString("C# Db"), box, 0);
  const int line = canvas->MeasureWrappedText(ZString("C"), box, 0).bottom - box.top;
  EXPECT_GE(measured.bottom - box.top, 2 * line);
  std::vector<int> inkRows;
  for (int y = box.top; y < kBlackHeight; ++y)
    for (int x = box.left; x < box.right - 1; ++x)
      if (PixelAt(*canvas, x, y).r > 128) {
        inkRows.push_back(y);
        break;
      }
  ASSERT_FALSE(inkRows.empty());
  EXPECT_GE(inkRows.back(), box.top + line) << "a second line of white ink";
}

}  // namespace
