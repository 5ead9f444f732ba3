/*
 * Checks a text field and a number field: editing with keys and typed text, the selection,
 * drawing, dragging, focus, and how a typed number reaches the element. Show builds the field from
 * XML, and Type and Key then send messages through the window, so a test first gives the field the
 * focus. State folds the text, the selection and the caret into one string, such as "abc 2..3 @3",
 * so that one comparison covers them all. The number tests bind an element, type and press Return,
 * then Pump before they read what the field shows.
 */
#include <boost/shared_ptr.hpp>
#include <clocale>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZFloatEdit.h"
#include "ZStandardCreator.h"
#include "ZTextEdit.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const std::string kEditBounds = "<rect name=\"editbounds\" left=\"2\" top=\"2\" width=\"96\" height=\"16\" />\n";

class ZTextEditTest : public ControlTest {
 public:
  void SetUp() override {
    ControlTest::SetUp();
    // Makes the plain text field available to the XML under a test name. The number field is
    // created by its own class name without an entry here.
    app.GetClassRegistry()->Register("TestTextEditClass", new ZStandardCreator<ZTextEdit>(&app));
  }
  void TearDown() override {
    window.reset();
    ControlTest::TearDown();
  }
  // Returns null when the view is of another type than T. The lookup uses EXPECT because the
  // ASSERT macros can be used only in functions that return void. `more` is placed in the window
  // beside the field, not inside it.
  template <typename T>
  boost::shared_ptr<T> Show(const std::string& cls, const std::string& attributes = "",
                            const std::string& inner = kEditBounds, const std::string& more = "") {
    window = MakeWindow(app, ControlXML(cls, "t", 10, 10, 100, 20, inner, attributes) + more, 200, 100);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    EXPECT_TRUE(window->FindView(view, "t"));
    return boost::dynamic_pointer_cast<T>(view);
  }
  void Pump() { test::Pump(app, {element}); }
  void Type(const std::string& text) {
    // One message per byte, like separate key presses, so the text has to be of single-byte
    // characters.
    for (char c : text) {
      boost::shared_ptr<ZMessage> message(new ZMessage(ZTEXTINPUT));
      message->AddItem("Text", ZString(std::string(1, c)));
      window->HandleZMessage(message);
    }
  }
  // The codes used in the tests are 1 for the start of the text, 4 for its end, 8 for backspace, 9
  // for tab, 28 for left, 29 for right and 127 for delete. Both modifiers are added even when
  // false, because the field raises if they are missing.
  void Key(uint8_t key, bool shift = false) {
    boost::shared_ptr<ZMessage> message(new ZMessage(ZKEYDOWN));
    message->AddItem("Key", key);
    message->AddItem("shift", shift);
    message->AddItem("control", false);
    window->HandleZMessage(message);
  }
  // Selects start..end (the caret at the end) by keys from the start of the text.
  void Select(int start, int end) {
    // Going to the start also drops an old selection. Select(1, 3) then steps right once and
    // extends twice, which leaves 1..3 with the caret at 3.
    Key(1);
    for (int i = 0; i < start; ++i) Key(29);
    for (int i = start; i < end; ++i) Key(29, true);
  }
  // The format is "text start..end @caret", so an empty text begins with a space.
  static std::string State(ZTextEdit& field) {
    return field.GetText().ToStdString() + " " + std::to_string(field.GetSelectionStart()) + ".." +
           std::to_string(field.GetSelectionEnd()) + " @" + std::to_string(field.GetCaret());
  }

  ViewApp app;
  boost::shared_ptr<ZElement> element = Float(&app, -10.0f, 10.0f, 0.25f);
  boost::shared_ptr<ZWindow> window;
};

TEST_F(ZTextEditTest, KeysAndTypedTextEditTheSelection) {
  // Shifted arrows move the end where the caret is: two to the left from 2 give 0..2, and one back
  // to the right shrinks that to 1..2. A plain left arrow drops the selection and steps once from
  // the caret, so 1..3 with the caret at 3 becomes 2, not 1. In the expected text of the Return
  // row the literal is split before "b", since the hex escape would otherwise take the b as a
  // digit.
  struct Row {
    const char* what;
    const char* text;
    int start, end;
    std::function<void(ZTextEditTest&)> act;
    const char* after;
  } rows[] = {
      {"typing replaces a selection", "12345", 1, 3, [](ZTextEditTest& t) { t.Type("x"); }, "1x45 2..2 @2"},
      {"backspace removes it", "12345", 1, 3, [](ZTextEditTest& t) { t.Key(8); }, "145 1..1 @1"},
      {"backspace at 0", "abc", 0, 0, [](ZTextEditTest& t) { t.Key(8); }, "abc 0..0 @0"},
      {"delete at the end", "abc", 3, 3, [](ZTextEditTest& t) { t.Key(127); }, "abc 3..3 @3"},
      {"delete inside", "abc", 1, 1, [](ZTextEditTest& t) { t.Key(127); }, "ac 1..1 @1"},
      {"left at 0", "abc", 0, 0, [](ZTextEditTest& t) { t.Key(28); }, "abc 0..0 @0"},
      {"right at the end", "abc", 3, 3, [](ZTextEditTest& t) { t.Key(29); }, "abc 3..3 @3"},
      {"shift left twice", "abcde", 2, 2, [](ZTextEditTest& t) { t.Key(28, true), t.Key(28, true); }, "abcde 0..2 @0"},
      {"then shift right shrinks", "abcde", 2, 2,
       [](ZTextEditTest& t) { t.Key(28, true), t.Key(28, true), t.Key(29, true); }, "abcde 1..2 @1"},
      {"left collapses a selection one step", "abcde", 1, 3, [](ZTextEditTest& t) { t.Key(28); }, "abcde 2..2 @2"},
      {"end extends", "abcde", 1, 1, [](ZTextEditTest& t) { t.Key(4, true); }, "abcde 1..5 @5"},
      {"return and enter are characters", "ab", 1, 1, [](ZTextEditTest& t) { t.Type("\r\x03"); }, "a\r\x03" "b 3..3 @3"},
      {"empty text", "", 0, 0, [](ZTextEditTest& t) { t.Key(8), t.Key(127); }, " 0..0 @0"},
  };
  boost::shared_ptr<ZTextEdit> field = Show<ZTextEdit>("TestTextEditClass");
  ASSERT_TRUE(field);
  field->SetFocus(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // One field serves all rows, so each row sets its text and selection afresh.
    field->SetText(ZString(row.text));
    Select(row.start, row.end);
    row.act(*this);
    EXPECT_EQ(State(*field), row.after);
  }
}

// Old: a shorter text left selection end and caret past its end. New: all three stay within it.
TEST_F(ZTextEditTest, SetTextKeepsSelectionAndCaretWithinTheText) {
  boost::shared_ptr<ZTextEdit> field = Show<ZTextEdit>("TestTextEditClass");
  field->SetFocus(true);
  field->SetText(ZString("abcdef"));
  // The selection is 2..6 with the caret at 6. Cutting the text to 3 characters pulls the end and
  // the caret to 3 and leaves the start. Cutting it to 1 pulls in the start as well.
  Select(2, 6);
  field->SetText(ZString("abc"));
  EXPECT_EQ(State(*field), "abc 2..3 @3");
  field->SetText(ZString("a"));
  EXPECT_EQ(State(*field), "a 1..1 @1");
  // Typing goes in at the caret, which shows that the corrected position can be edited from.
  Type("z");
  EXPECT_EQ(State(*field), "az 2..2 @2");
}

// The text is black whatever the XML's pen; the focus frame and the caret set the pen on the view,
// where it stays after drawing, as does the selection's brush.
TEST_F(ZTextEditTest, DrawingLeavesTheLastPenAndBrushItSetOnTheView) {
  // Red in the XML and black in the expected rows: the pen from the XML must not survive the
  // drawing.
  const std::string red = "<pencolor red=\"255\" green=\"0\" blue=\"0\" alpha=\"255\" />\n";
  const ZColor black = {0, 0, 0, 255}, selection = {173, 216, 230, 255};
  struct Row {
    const char* what;
    bool focused;
    ZColor pen, brush;
  } rows[] = {
      {"not focused", false, black, black},
      {"focused, a selection, caret shown", true, black, selection},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    boost::shared_ptr<ZTextEdit> field = Show<ZTextEdit>("TestTextEditClass", "", kEditBounds + red);
    // A width the field does not use itself, so the check at the end can tell an untouched pen (3)
    // from the one set for a focused field (1).
    field->SetPenWidth(3);
    field->SetText(ZString("abcdef"));
    if (row.focused) {
      field->SetFocus(true);
      Select(1, 4);
    }
    field->SetDrawingContext(boost::shared_ptr<ZDrawingContext>(new ZDrawingContext));
    field->Draw(field->GetBoundsRect());
    EXPECT_EQ(field->GetPenColor(), row.pen);
    EXPECT_EQ(field->GetBrushColor(), row.brush);
    EXPECT_EQ(field->GetPenWidth(), row.focused ? 1 : 3);
  }
}

TEST_F(ZTextEditTest, ADragNeverMovesTheSelectionStartRightAndTabAloneKeepsTheFocus) {
  boost::shared_ptr<ZTextEdit> field = Show<ZTextEdit>("TestTextEditClass");
  field->SetText(ZString("abcdefghij"));
  // The left edge of character p, in window coordinates (the field sits at (10, 10)).
  auto at = [&](int p) { return ZPoint(10 + field->GetEditBounds().left + field->OffsetOf(p) - 1, 20); };
  window->HandleZMessage(MouseMessage(ZMOUSEDOWN, at(5)));
  EXPECT_TRUE(field->IsFocused());
  EXPECT_EQ(State(*field), "abcdefghij 5..5 @5");
  // The press was at 5. Moving to 3 pulls the start of the selection left, and moving on to 7
  // extends the end but does not bring the start back to 5, hence 3..7.
  window->HandleZMessage(MouseMessage(ZMOUSEMOVED, at(3)));
  window->HandleZMessage(MouseMessage(ZMOUSEMOVED, at(7)));
  window->HandleZMessage(MouseMessage(ZMOUSEUP, at(7)));
  EXPECT_EQ(State(*field), "abcdefghij 3..7 @7");
  // There is no other field to go to, so Tab leaves the focus, the text and the selection alone.
  Key(9);
  EXPECT_TRUE(field->IsFocused());
  EXPECT_EQ(State(*field), "abcdefghij 3..7 @7");
  window->HandleZMessage(MouseMessage(ZMOUSEDOWN, ZPoint(150, 50)));  // outside: the focus goes
  EXPECT_FALSE(field->IsFocused());
  // The point is the top left corner of the edit bounds. The double click selects the whole text
  // and leaves the caret at 0, not at the end.
  field->MouseDoubleClick(ZPoint(2, 2));  // an edge counts as inside
  EXPECT_EQ(State(*field), "abcdefghij 0..10 @0");
  EXPECT_THROW(field->ExtractHeader(), ZException);
  // A key message without the two modifier items is refused with an exception.
  boost::shared_ptr<ZMessage> bare(new ZMessage(ZKEYDOWN));
  bare->AddItem("Key", uint8_t(8));
  EXPECT_THROW(field->HandleZMessage(bare), ZException);
}

TEST_F(ZTextEditTest, TheNumberFieldShowsFixedPointWithAPointInEveryLocale) {
  // A precision of -1 gives six decimals. -0.125 is exactly halfway in binary and rounds to the
  // even digit, -0.12, while 0.126 is past the half and rounds up.
  struct Row {
    double value;
    int precision;
    const char* text;
  } rows[] = {{1.5, 2, "1.50"}, {440, -1, "440.000000"}, {3, 0, "3"}, {-0.125, 2, "-0.12"}, {0.126, 2, "0.13"}};
  for (const Row& row : rows) EXPECT_EQ(ZFloatEdit::Format(row.value, row.precision), row.text) << row.value;
  boost::shared_ptr<ZFloatEdit> field =
      Show<ZFloatEdit>("ZFloatEditClass", " trailingprecision=\"2\"", kEditBounds + "<initstring text=\"x\" />\n");
  ASSERT_TRUE(field);
  // The initial text "x" from the XML is not shown; until an element is bound the field reads zero
  // in its own precision.
  EXPECT_EQ(field->GetText().ToStdString(), "0.00");
  field->SetElement(element);
  Pump();
  EXPECT_EQ(field->GetText().ToStdString(), "0.25");
}

// A locale whose decimal mark is ','.
struct CommaDecimal : std::numpunct<char> {
  // The one override: the rest of the number format stays that of the base facet.
  char do_decimal_point() const override { return ','; }
};

TEST_F(ZTextEditTest, TheNumberFieldCommitsNumbersInRangeAndRestoresEverythingElse) {
  boost::shared_ptr<ZFloatEdit> field = Show<ZFloatEdit>("ZFloatEditClass", " trailingprecision=\"2\"");
  field->SetElement(element);
  Pump();
  // Old: Return committed, then the loss of the focus committed the restored text again, so "-"
  // wrote the display's rounding (0.12) over 0.123. New: the text as shown is never written back.
  // Letters, commas and 'e' cannot be typed: "1e2" arrives as 12, "1,5" as 15 (both out of range)
  // and "abc" as nothing.
  struct Row {
    // The element carries over from row to row, so input that is refused expects the value of the
    // last row that was accepted. The limits themselves, 10 and -10, are accepted, and 10.01 is
    // not. The element keeps the full 0.123 while the field shows two decimals.
    const char* typed;
    float stored;
    const char* shown;
  } rows[] = {
      {"0.123", 0.123f, "0.12"}, {"-", 0.123f, "0.12"},  {".", 0.123f, "0.12"},   {"+", 0.123f, "0.12"},
      {"", 0.123f, "0.12"},      {"10", 10, "10.00"},    {"-10", -10, "-10.00"},  {"10.01", -10, "-10.00"},
      {"+2.5", 2.5f, "2.50"},    {"1e2", 2.5f, "2.50"},  {"1,5", 2.5f, "2.50"},   {"abc", 2.5f, "2.50"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    // The double click gives the focus and selects all the text, backspace clears it, and the
    // Return typed last commits and gives up the focus.
    field->MouseDoubleClick(field->GetEditBounds().TopLeft());
    Key(8);
    Type(row.typed);
    Type("\r");
    EXPECT_FALSE(field->IsFocused());
    Pump();
    EXPECT_FLOAT_EQ(element->GetZFloat(), row.stored);
    EXPECT_EQ(field->GetText().ToStdString(), row.shown);
  }
}

TEST_F(ZTextEditTest, TheNumberFieldReadsAPointInADecimalCommaLocaleAndWithoutElementOnlyRestores) {
  boost::shared_ptr<ZFloatEdit> field = Show<ZFloatEdit>("ZFloatEditClass", " trailingprecision=\"1\"");
  // The new locale owns the facet, so it is not deleted here. Only the C++ locale is sure to
  // change, since a locale built from a facet has no name; the C library's number format is set by
  // its own call below.
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  // Copied into a string because a later setlocale call may overwrite the text the pointer refers
  // to.
  const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.utf8");  // where the machine has it
  field->SetElement(element);
  Pump();
  field->SetFocus(true);
  // Goes to the end and clears the text with more backspaces than it needs: with one decimal it
  // has three characters, and a backspace at the start does nothing.
  Key(4);
  Key(8, false), Key(8), Key(8), Key(8);
  Type("1.5\r");
  Pump();
  // Both settings belong to the whole process, so they are put back before the checks and do not
  // reach later tests.
  std::locale::global(saved);
  std::setlocale(LC_NUMERIC, savedNumeric.c_str());
  EXPECT_FLOAT_EQ(element->GetZFloat(), 1.5f);
  EXPECT_EQ(field->GetText().ToStdString(), "1.5");

  // Old: a commit without an element read a missing one. New: the text shows the last value.
  field->SetElement(boost::shared_ptr<ZElement>());
  field->SetText(ZString("7"));
  // Without an element the typed 7 has nowhere to go, so the field returns to 1.5, the last value
  // it was given.
  field->CommitText();
  EXPECT_EQ(field->GetText().ToStdString(), "1.5");
}

}  // namespace
