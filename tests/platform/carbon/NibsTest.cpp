// Windows made from nibs and the controls found in them by id (carbon/Nibs.h).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "carbon/NibWindows.h"
#include "carbon/Nibs.h"
#include "corefoundation/CFBundle.h"

namespace {

const ControlID kMessage = {0x6d657367, 1};  // 'mesg'
const ControlID kBar = {0x62617220, 2};      // 'bar '

struct NibsTest : ::testing::Test {
  void SetUp() override {
    carbon::ClearNibWindows();
    carbon::NibDescription nib;
    nib.name = "Progress";
    nib.controls = {carbon::NibControl{kMessage.signature, kMessage.id}, carbon::NibControl{kBar.signature, kBar.id}};
    carbon::RegisterNib(nib);
  }
  void TearDown() override {
    carbon::ClearNibs();
    carbon::ClearNibWindows();
  }
  WindowRef MakeWindow() {
    IBNibRef nib = nullptr;
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNibReferenceWithCFBundle(CFBundleGetMainBundle(), CFSTR("Progress"), &nib), noErr);
    EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Progress"), &window), noErr);
    DisposeNibReference(nib);
    return window;
  }
  static OSStatus SetText(ControlRef control, const std::string& text) {
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    const OSStatus status = SetControlData(control, 0, kControlStaticTextCFStringTag, sizeof string, &string);
    CFRelease(string);
    return status;
  }
};

// Mended: controls were kept by address and found by their window's address, and a new window was
// made before the disposed ones were forgotten; a dialog made where a disposed one had been (as an
// optimised build's allocator does at once) found the old dialog's control, so what it showed went
// into the old dialog's record and its own stayed empty. Now every window and control reference
// is a serial, and each dialog shows only what was set on its own controls.
TEST_F(NibsTest, EachWindowKeepsWhatIsSetOnItsOwnControlsThoughItIsMadeWhereAnotherWasDisposedOf) {
  const std::vector<std::string> texts = {"Saving Data", "Rendering", "Saving Data again"};
  std::vector<ControlRef> gone;
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    WindowRef window = MakeWindow();
    ControlRef message = nullptr, bar = nullptr;
    ASSERT_EQ(GetControlByID(window, &kMessage, &message), noErr);
    ASSERT_EQ(GetControlByID(window, &kBar, &bar), noErr);
    for (ControlRef old : gone) {
      EXPECT_NE(message, old);
      EXPECT_NE(bar, old);
    }
    EXPECT_EQ(carbon::ControlText(message), "");
    EXPECT_TRUE(carbon::ControlValues(bar).empty());
    EXPECT_EQ(SetText(message, texts[i]), noErr);
    SetControl32BitValue(bar, SInt32(i));
    DisposeWindow(window);
    EXPECT_EQ(GetControlByID(window, &kMessage, &message), errInvalidWindowRef);
    gone.push_back(message);
    gone.push_back(bar);
  }
  // A disposed window's control is unknown, whatever was made since.
  for (ControlRef old : gone) {
    EXPECT_EQ(carbon::ControlText(old), "");
    EXPECT_EQ(SetText(old, "late"), errUnknownControl);
  }
  const std::vector<carbon::NibWindowRecord> records = carbon::NibWindows();
  ASSERT_EQ(records.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_NE(records[i].Control(kMessage.signature, kMessage.id), nullptr);
    ASSERT_NE(records[i].Control(kBar.signature, kBar.id), nullptr);
    EXPECT_EQ(records[i].Control(kMessage.signature, kMessage.id)->text, texts[i]);
    EXPECT_EQ(records[i].Control(kBar.signature, kBar.id)->values, std::vector<SInt32>{SInt32(i)});
    EXPECT_TRUE(records[i].disposed);
  }
}

}  // namespace
