/*
 * Drives a focused number field through simulated Carbon events and checks its text, focus, caret
 * and element value. Clicks and keys go to the Carbon window, whose event target gains a key
 * handler when the field takes the focus. Typed text stays in the field until Return ends the
 * edit, and after a Pump the element holds the value. The fixture shows and activates the window
 * before it looks up the field, then binds the element and pumps once, so a test starts unfocused
 * with the text "0.25".
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZElement.h"
#include "ZFloatEdit.h"
#include "ZWindow.h"
#include "carbon/EventTargetProbe.h"
#include "carbon/HostSimulator.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A number field "f" at (10, 10), 100 x 20, in an own window of the host simulator, bound to a
// float element of -10..10; its edit bounds cover the whole field.
class ZTextEditCarbonTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    window = MakeWindow(app,
                        ControlXML("ZFloatEditClass", "f", 10, 10, 100, 20,
                                   "<rect name=\"editbounds\" left=\"0\" top=\"0\" width=\"100\" height=\"20\" />\n",
                                   " trailingprecision=\"2\""),
                        200, 100);
    window->AttachViews();
    window->CreateSysWindow(nullptr, nullptr);
    window->Show();
    carbon::Activate(window->GetSysWindow());
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "f"));
    field = boost::dynamic_pointer_cast<ZFloatEdit>(view);
    ASSERT_TRUE(field);
    field->SetElement(element);
    Pump();
  }
  void TearDown() override {
    field.reset();
    window.reset();
    ControlTest::TearDown();
  }
  void Pump() { test::Pump(app, {element}); }
  // Counts the raw-key-down handlers on the window's event target. Tests compare it with a count
  // taken before focusing, so handlers that were there already do not matter.
  int KeyHandlers() {
    return carbon::CountEventHandlers(GetWindowEventTarget(window->GetSysWindow()), kEventClassKeyboard,
                                      kEventRawKeyDown);
  }

  // Declared first so that it is built before the element, which takes its address, and destroyed
  // after the element, window and field.
  ViewApp app;
  boost::shared_ptr<ZElement> element = Float(&app, -10.0f, 10.0f, 0.25f);
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZFloatEdit> field;
};

TEST_F(ZTextEditCarbonTest, EachKeyArrivesOnceAsRawKeyOrAsTextAndOnlyWhileFocused) {
  const int before = KeyHandlers();
  carbon::PressKey('7', 0);  // not focused: nothing
  EXPECT_EQ(field->GetText().ToStdString(), "0.25");

  // A Carbon Point is vertical first: 15 down and 20 across, inside the field's 10..30 by 10..110.
  carbon::Click(window->GetSysWindow(), Point{15, 20}, 0, 2);  // a double click selects all
  carbon::Release(window->GetSysWindow(), Point{15, 20});
  ASSERT_TRUE(field->IsFocused());
  EXPECT_EQ(KeyHandlers(), before + 1);
  EXPECT_EQ(GetUserFocusWindow(), window->GetSysWindow());
  field->MouseDoubleClick(ZPoint(5, 5));
  struct Key {
    uint8_t code;
    UInt32 modifiers;
  } keys[] = {{'-', 0}, {'1', 0}, {'x', 0}, {'.', 0}, {'5', 0}, {'e', 0}, {',', 0}, {'9', 0}, {8, 0}, {'+', 0}};
  // The first key replaces the selected "0.25". 'x', 'e' and ',' leave no trace, and 8 (backspace)
  // takes back the '9': "-1.5" becomes "-1.59", then "-1.5", then "-1.5+". The plus sign shows
  // that characters are filtered one by one, not by whether the whole text is a number.
  for (const Key& key : keys) carbon::PressKey(key.code, 0, key.modifiers);
  EXPECT_EQ(field->GetText().ToStdString(), "-1.5+");
  carbon::PressKey(8, 0);
  // Return ends the edit and gives up the focus. The '+' had to go first, so that the text left to
  // commit is "-1.5".
  carbon::PressKey(13, 0);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(KeyHandlers(), before);
  Pump();
  EXPECT_FLOAT_EQ(element->GetZFloat(), -1.5f);
  // The text is rewritten from the value with the two decimals of trailingprecision.
  EXPECT_EQ(field->GetText().ToStdString(), "-1.50");
}

TEST_F(ZTextEditCarbonTest, TheCaretBlinksEveryHalfSecondWhileFocused) {
  field->SetFocus(true);
  ASSERT_TRUE(field->GetBlinkTimer());
  std::vector<bool> seen;
  for (int i = 0; i < 3; ++i) {
    carbon::Run(0.5);
    seen.push_back(field->IsCaretVisible());
  }
  // The caret starts visible, so the first half second hides it, the second shows it and the third
  // hides it again.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
  window->SetFocusView(nullptr);
  EXPECT_FALSE(field->GetBlinkTimer());
  carbon::Run(1.0);
  EXPECT_FALSE(field->IsCaretVisible());
}

// Old: a field removed from its window while focused kept its key handler and blink timer, which
// then reached a view without a window. New: leaving the window runs the focus-loss path.
TEST_F(ZTextEditCarbonTest, AFieldThatLeavesItsWindowWhileFocusedTakesItsHandlerAndTimerAlong) {
  const int before = KeyHandlers();
  field->SetFocus(true);
  ASSERT_EQ(KeyHandlers(), before + 1);
  field->GetParent()->RemoveSubview(field);
  EXPECT_EQ(KeyHandlers(), before);
  EXPECT_FALSE(field->GetBlinkTimer());
  EXPECT_FALSE(field->GetEventHandler());
  EXPECT_EQ(window->GetFocusView(), nullptr);
  EXPECT_EQ(carbon::PressKey('5', 0), eventNotHandledErr);
  // One second spans two blink periods, so a timer left behind would fire here.
  carbon::Run(1.0);
}

}  // namespace
