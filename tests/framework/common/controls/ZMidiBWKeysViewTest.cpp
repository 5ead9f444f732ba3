#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KeysSupport.h"
#include "ViewSupport.h"
#include "ZException.h"
#include "ZMidiBWKeysView.h"
#include "ZMidiManager.h"
#include "ZWindow.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Notes every call it gets as "Note 1 60 9 100" and so on.
class RecordingManager : public ZMidiManager {
 public:
  void Note(uint8_t state, uint8_t note, uint8_t channel, uint8_t velocity) override {
    Log("Note", state, note, channel, velocity);
  }
  void Controller(uint8_t which, uint8_t channel, uint8_t amount) override {
    Log("Controller", which, channel, amount);
  }
  void ProgramChange(uint8_t which, uint8_t channel, uint8_t amount) override {
    Log("ProgramChange", which, channel, amount);
  }
  void PitchBend(uint8_t which, uint8_t channel, uint16_t amount) override { Log("PitchBend", which, channel, amount); }

  std::vector<std::string> calls;

 private:
  template <typename... V>
  void Log(const char* what, V... values) {
    std::string line = what;
    for (int v : {int(values)...}) line += " " + std::to_string(v);
    calls.push_back(line);
  }
};

// An application that answers its manager; `manager` outlives every view the tests make.
class MidiApp : public ViewApp {
 public:
  ZMidiManager* GetMidiManager() override { return &manager; }
  RecordingManager manager;
};

// A MIDI message with the five items, less those named in `missing`.
boost::shared_ptr<ZMessage> Midi(int what, int which, int channel, int amount, int bigAmount = 0,
                                 const std::vector<std::string>& missing = {}) {
  boost::shared_ptr<ZMessage> message(new ZMessage(what));
  const auto wanted = [&missing](const char* name) {
    for (const std::string& m : missing)
      if (m == name) return false;
    return true;
  };
  if (wanted("Amount")) message->AddItem("Amount", uint8_t(amount));
  if (wanted("Channel")) message->AddItem("Channel", uint8_t(channel));
  if (wanted("Which")) message->AddItem("Which", uint8_t(which));
  if (wanted("BigAmount")) message->AddItem("BigAmount", uint16_t(bigAmount));
  if (wanted("Timestamp")) message->AddItem("Timestamp", 12345.0);
  return message;
}

std::string Raised(ZMidiBWKeysView& keys, boost::shared_ptr<ZMessage> message) {
  try {
    keys.HandleZMessage(message);
  } catch (const ZException& e) {
    return std::to_string(e.GetCode()) + " " + e.GetMessage().ToStdString();
  }
  return "nothing";
}

class ZMidiBWKeysViewTest : public KeysTest {
 protected:
  void TearDown() override {
    window.reset();
    keys.reset();
    KeysTest::TearDown();
  }
  std::string KeyboardXML() { return ControlXML("ZMidiBWKeysView", "k", 0, 0, 760, 60, KeyBitmapsXML()); }
  void Show() {
    window = MakeWindow(app, KeyboardXML(), 760, 60);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "k"));
    keys = boost::dynamic_pointer_cast<ZMidiBWKeysView>(view);
    ASSERT_TRUE(keys);
  }
  std::vector<std::string>& Calls() { return app.manager.calls; }

  MidiApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZMidiBWKeysView> keys;
};

TEST_F(ZMidiBWKeysViewTest, WithoutAManagerNoViewIsMade) {
  ViewApp plain;
  try {
    plain.GetClassRegistry()->Create("ZMidiBWKeysView", ParseXML(KeyboardXML()));
    FAIL() << "made a view";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_EQ(e.GetMessage().ToStdString(), "Unable to return ZMidiManager because it doesn't exist.");
  }
}

TEST_F(ZMidiBWKeysViewTest, TheViewJoinsTheManagersListAndIsAKeyboard) {
  Show();
  ASSERT_EQ(app.manager.CountKeysViews(), 1);
  EXPECT_EQ(app.manager.GetKeysView(0), keys.get());
  EXPECT_EQ(keys->GetClassNameString().ToStdString(), "ZMIDIBWKeysViewClass");
  EXPECT_TRUE(keys->IsLaidOut());
  EXPECT_EQ(keys->GetStartNote(), 48);
  EXPECT_EQ(keys->GetEndNote(), 109);
}

TEST_F(ZMidiBWKeysViewTest, NoteMessagesSwitchKeysAndReachTheManager) {
  Show();
  keys->HandleZMessage(Midi(ZMIDINOTEON, 60, 9, 100));
  EXPECT_EQ(keys->GetKeyState(60), 1);
  EXPECT_TRUE(keys->NeedsRedraw());
  keys->HandleZMessage(Midi(ZMIDINOTEOFF, 60, 9, 40));
  EXPECT_EQ(keys->GetKeyState(60), 0);
  keys->HandleZMessage(Midi(ZMIDINOTEON, 20, 3, 0));   // velocity 0 still switches on; outside the range
  keys->HandleZMessage(Midi(ZMIDINOTEON, 200, 3, 5));  // no such note: nothing stored, nothing handed on
  EXPECT_EQ(keys->GetKeyState(20), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Note 1 60 9 100", "Note 0 60 9 40", "Note 1 20 3 0"}));
}

TEST_F(ZMidiBWKeysViewTest, ControllerProgramAndPitchBendGoToTheManagerUnchanged) {
  Show();
  keys->HandleZMessage(Midi(ZMIDICONTROLLER, 7, 2, 99));
  keys->HandleZMessage(Midi(ZMIDIPROGRAMCHANGE, 5, 1, 3));
  keys->HandleZMessage(Midi(ZMIDIPITCHBEND, 60, 4, 0, 8192));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Controller 7 2 99", "ProgramChange 5 1 3", "PitchBend 60 4 8192"}));
  for (int note = 0; note < ZBWKeys::kNoteCount; ++note) ASSERT_EQ(keys->GetKeyState(note), 0);
}

TEST_F(ZMidiBWKeysViewTest, AMissingItemRaisesTheFirstInReadingOrderAndChangesNothing) {
  Show();
  struct Row {
    std::vector<std::string> missing;
    const char* raised;
  } rows[] = {
      {{"Timestamp"}, "-1 Couldn't find timestamp in Message"},
      {{"Amount", "Which", "Timestamp"}, "-1 Couldn't find amount in Message"},
      {{"Channel", "Which"}, "-1 Couldn't find channel in Message"},
      {{"Which"}, "-1 Couldn't find which in Message"},
      {{"BigAmount", "Timestamp"}, "-1 Couldn't find bigamount in Message"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.raised);
    EXPECT_EQ(Raised(*keys, Midi(ZMIDINOTEON, 60, 9, 100, 0, row.missing)), row.raised);
    EXPECT_EQ(keys->GetKeyState(60), 0);
  }
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ZMidiBWKeysViewTest, ItemsOfOtherIntegerWidthsAreRead) {
  Show();
  boost::shared_ptr<ZMessage> message(new ZMessage(ZMIDINOTEON));
  message->AddItem("Amount", int32_t(90));
  message->AddItem("Channel", int16_t(2));
  message->AddItem("Which", int32_t(64));
  message->AddItem("BigAmount", int32_t(0));
  message->AddItem("Timestamp", std::string("now"));
  keys->HandleZMessage(message);
  EXPECT_EQ(keys->GetKeyState(64), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Note 1 64 2 90"}));
}

TEST_F(ZMidiBWKeysViewTest, PressureMessagesGoOnToTheView) {
  Show();
  for (int what : {ZMIDIPOLYPRESSURE, ZMIDICHANNELPRESSURE})
    EXPECT_EQ(Raised(*keys, Midi(what, 60, 1, 100, 0, {"Amount", "Timestamp"})), "nothing");
  EXPECT_TRUE(Calls().empty());
  for (int note = 0; note < ZBWKeys::kNoteCount; ++note) ASSERT_EQ(keys->GetKeyState(note), 0);
}

TEST_F(ZMidiBWKeysViewTest, AClickHandsTheToggledStateOnAtThePress) {
  Show();
  // D (50) in the window, pressed twice; the releases send nothing.
  for (int i = 0; i < 2; ++i) {
    window->HandleZMessage(MouseMessage(ZMOUSEDOWN, ZPoint(30, 50)));
    window->HandleZMessage(MouseMessage(ZMOUSEUP, ZPoint(30, 50)));
  }
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Note 1 50 0 64", "Note 0 50 0 64"}));
}

// Before, a destroyed view stayed in the manager's list, which then held a freed view. Now the
// view leaves the list (under its lock) when it is destroyed.
TEST_F(ZMidiBWKeysViewTest, ADestroyedViewHasLeftTheManagersList) {
  Show();
  boost::shared_ptr<ZView> other =
      boost::dynamic_pointer_cast<ZView>(app.GetClassRegistry()->Create("ZMidiBWKeysView", ParseXML(KeyboardXML())));
  ASSERT_EQ(app.manager.CountKeysViews(), 2);
  window.reset();
  keys.reset();
  ASSERT_EQ(app.manager.CountKeysViews(), 1);
  EXPECT_EQ(app.manager.GetKeysView(0), dynamic_cast<ZMidiBWKeysView*>(other.get()));
  other.reset();
  EXPECT_EQ(app.manager.CountKeysViews(), 0);
}

}  // namespace
