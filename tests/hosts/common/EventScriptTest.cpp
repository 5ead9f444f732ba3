#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EventScript.h"
#include "EventScriptPlayer.h"
#include "TempFolder.h"
#include "carbon/CarbonEventTargets.h"
#include "carbon/HostSimulator.h"
#include "carbon/NavScript.h"
#include "carbon/NibDialogScript.h"
#include "carbon/PopUpScript.h"

using tarvo::host::EventScript;
using tarvo::host::EventScriptError;
using tarvo::host::EventScriptPlayer;
using tarvo::host::ScriptAction;

namespace {

EventScript::Options Window(int width = 200, int height = 100, bool clicksRelease = true) {
  EventScript::Options options;
  options.width = width;
  options.height = height;
  options.clicksRelease = clicksRelease;
  return options;
}

std::string Failure(const std::string& text, const EventScript::Options& options = Window()) {
  try {
    EventScript::Read(text, options);
  } catch (const EventScriptError& error) {
    return error.what();
  }
  return "(read)";
}

TEST(EventScriptTest, EachLineBecomesOneActionWithItsWordsChecked) {
  const EventScript script = EventScript::Read(
      "# a comment line\n"
      "\n"
      "at 0.5\r\n"
      "click 10 20 shift+command  # a comment after the action\n"
      "click 10 20 2 option control\n"
      "double-click 199 99\n"
      "drag 0 0 100 50\n"
      "drag 0 0 100 50 3 shift\n"
      "drag 5 6\n"
      "wheel 1 2 -3\n"
      "wheel 1 2 0 4\n"
      "key #\n"
      "key abc 36 shift\n"
      "dialog ok Mine  Own\n"
      "dialog ok\n"
      "dialog cancel\n"
      "snapshot out.png\n"
      "size 300 150\n"
      "click 250 120\n",
      Window());
  const std::vector<ScriptAction>& a = script.Actions();
  ASSERT_EQ(a.size(), 17u);
  EXPECT_EQ(a[0].kind, ScriptAction::kAt);
  EXPECT_EQ(a[0].line, 3);
  EXPECT_DOUBLE_EQ(a[0].seconds, 0.5);
  EXPECT_EQ(a[1].kind, ScriptAction::kClick);
  EXPECT_EQ(a[1].modifiers, UInt32(shiftKey | cmdKey));
  EXPECT_EQ(a[1].from.x, 10);
  EXPECT_EQ(a[1].from.y, 20);
  EXPECT_EQ(a[2].count, 2u);
  EXPECT_EQ(a[2].modifiers, UInt32(optionKey | controlKey));
  EXPECT_EQ(a[3].kind, ScriptAction::kDoubleClick);
  EXPECT_EQ(a[4].kind, ScriptAction::kDrag);
  EXPECT_EQ(a[4].steps, 8) << "steps when not given";
  EXPECT_EQ(a[4].to.x, 100);
  EXPECT_EQ(a[5].steps, 3);
  EXPECT_EQ(a[5].modifiers, UInt32(shiftKey));
  EXPECT_EQ(a[6].kind, ScriptAction::kDragMove);
  EXPECT_EQ(a[7].axis, 1);
  EXPECT_EQ(a[7].delta, -3);
  EXPECT_EQ(a[8].axis, 0);
  EXPECT_EQ(a[8].delta, 4);
  EXPECT_EQ(a[9].text, "#") << "the character key types is no comment";
  EXPECT_EQ(a[10].text, "abc");
  EXPECT_EQ(a[10].keyCode, 36u);
  EXPECT_EQ(a[11].kind, ScriptAction::kDialogConfirm);
  EXPECT_EQ(a[11].text, "Mine Own");
  EXPECT_TRUE(a[11].typesText);
  EXPECT_FALSE(a[12].typesText);
  EXPECT_EQ(a[13].kind, ScriptAction::kDialogCancel);
  EXPECT_EQ(a[14].text, "out.png");
  EXPECT_EQ(a[15].width, 300);
  EXPECT_EQ(a[16].from.x, 250) << "points after size are checked against the new size";

  EXPECT_EQ(EventScript::Read("click 1 1\n", Window(10, 10, false)).Actions()[0].kind, ScriptAction::kPress);
}

TEST(EventScriptTest, ABadLineIsRefusedWithItsNumber) {
  struct Row {
    std::string script;
    std::string message;
  } rows[] = {
      {"click 10\n", "script line 1: click needs y"},
      {"\njump 1 2\n", "script line 2: unknown action \"jump\""},
      {"click 200 5\n", "script line 1: click: 200 5 is outside the window (200 x 100)"},
      {"click -1 5\n", "script line 1: click: -1 5 is outside the window (200 x 100)"},
      {"drag 1 1 5 100\n", "script line 1: drag: 5 100 is outside the window (200 x 100)"},
      {"click 1.5 5\n", "script line 1: click: x 1.5 is not a whole number"},
      {"click 1e999 5\n", "script line 1: click: x \"1e999\" is not a number"},
      {"click nan 5\n", "script line 1: click: x \"nan\" is not a number"},
      {"click 99999 5\n", "script line 1: click: x 99999 is outside -32768 to 32767"},
      {"click 1 5 hyper\n", "script line 1: unknown word \"hyper\""},
      {"click 1 5 shift+\n", "script line 1: unknown word \"\""},
      {"drag 1 1 5 5 0\n", "script line 1: drag: steps 0 is outside 1 to 1000"},
      {"at 2\nat 1\n", "script line 2: at 1.000000 is earlier than the line before"},
      {"wait -1\n", "script line 1: wait: seconds -1 is outside 0 to 86400"},
      {"dialog maybe\n", "script line 1: dialog needs ok, cancel, open or save"},
      {"dialog open\n", "script line 1: dialog open needs a file"},
      {"choose 10 20\n", "script line 1: choose needs the text of an item"},
      {"choose 10 200 Minor\n", "script line 1: choose: 10 200 is outside the window (200 x 100)"},
      {"snapshot\n", "script line 1: snapshot needs a file"},
      {"move 1 1 2\n", "script line 1: move: unexpected \"2\""},
      {"key\n", "script line 1: key needs a character"},
      {"key a\001\n", "script line 1: a control character"},
      {"click 1 1\n# " + std::string(2000, 'x') + "\n", "script line 2: longer than 1024 bytes"},
  };
  for (const Row& row : rows) EXPECT_EQ(Failure(row.script), row.message) << row.script;
  EXPECT_EQ(Failure(std::string(EventScript::kMaxBytes + 1, '\n')), "the script is longer than 1048576 bytes");
}

// A folder used to read as an empty script and run with status 0; now it is refused as a file
// that cannot be read is.
TEST(EventScriptTest, AMissingFileOrAFolderIsRefused) {
  tarvo::test::TempFolder folder;
  const struct {
    std::string path;
    std::string says;
  } rows[] = {{folder / "none.txt", "cannot read " + (folder / "none.txt") + ": No such file or directory"},
              {folder.Path(), "cannot read " + folder.Path() + ": it is a folder"}};
  for (const auto& row : rows) {
    try {
      EventScript::ReadFile(row.path, Window());
      ADD_FAILURE() << "read " << row.path;
    } catch (const EventScriptError& e) {
      EXPECT_EQ(std::string(e.what()), row.says);
    }
  }
}

// A popup's item is named by its text, which may hold spaces; the files a script names are listed
// with what it does with each, for the program to check against its own.
TEST(EventScriptTest, ChooseTakesTheRestOfTheLineAndTheNamedFilesAreListed) {
  const EventScript script = EventScript::Read(
      "choose 10 20 Down  Octave\ndialog open in.xml\ndialog save out dir/p.xml\nsnapshot s.png\n", Window());
  ASSERT_EQ(script.Actions().size(), 4u);
  EXPECT_EQ(script.Actions()[0].kind, ScriptAction::kChoose);
  EXPECT_EQ(script.Actions()[0].from.x, 10);
  EXPECT_EQ(script.Actions()[0].text, "Down Octave");
  EXPECT_EQ(script.Actions()[1].kind, ScriptAction::kFileOpen);
  EXPECT_EQ(script.Actions()[2].kind, ScriptAction::kFileSave);
  EXPECT_EQ(script.Actions()[2].text, "out dir/p.xml");
  const std::vector<EventScript::NamedFile> files = script.Files();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].role, "dialog open, script line 2");
  EXPECT_FALSE(files[0].written);
  EXPECT_EQ(files[1].path, "out dir/p.xml");
  EXPECT_TRUE(files[1].written);
  EXPECT_EQ(files[2].role, "snapshot, script line 4");
  EXPECT_TRUE(files[2].written);
}

// The player against a window of the host simulator: time goes through the hook, answers reach the
// dialog script in order, and a snapshot is the window's PNG.
TEST(EventScriptPlayerTest, PlaysTimeDialogAnswersAndSnapshots) {
  tarvo::test::TempFolder folder;
  carbon::HostWindowSpec spec;
  spec.content = Rect{100, 100, 160, 180};
  const carbon::HostWindow host = carbon::MakeHostWindow(spec);
  carbon::NibDialogScript::Clear();
  std::vector<double> advanced;
  EventScriptPlayer::Hooks hooks;
  hooks.advance = [&](double seconds) { advanced.push_back(seconds); };
  EventScriptPlayer player(host.window, hooks);
  const std::string png = folder.Path() + "/shot.png";
  player.Play(EventScript::Read("at 0.25\nwait 1\nat 2\nat 2\nclick 5 5\ndrag 1 1 70 50 4\ndialog ok Mine\n"
                                "dialog cancel\nsnapshot " + png + "\n",
                                Window(80, 60)));
  EXPECT_EQ(advanced, (std::vector<double>{0.25, 1.0, 0.75}));
  carbon::NibDialogAnswer answer;
  ASSERT_TRUE(carbon::NibDialogScript::Take(answer));
  EXPECT_EQ(answer.text, "Mine");
  EXPECT_EQ(answer.command, carbon::NibDialogAnswer::kCommandOK);
  ASSERT_TRUE(carbon::NibDialogScript::Take(answer));
  EXPECT_EQ(answer.command, carbon::NibDialogAnswer::kCommandCancel);
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  const auto word = [&](size_t at) {
    return (unsigned(uint8_t(bytes[at])) << 24) | (unsigned(uint8_t(bytes[at + 1])) << 16) |
           (unsigned(uint8_t(bytes[at + 2])) << 8) | unsigned(uint8_t(bytes[at + 3]));
  };
  EXPECT_EQ(word(16), 80u);
  EXPECT_EQ(word(20), 60u);
  DisposeWindow(host.window);
}

// A `choose` whose click opens no popup is an error naming its line, and its choice does not stay
// queued for a later popup; file dialog answers are queued for the file dialogs.
TEST(EventScriptPlayerTest, AChooseThatOpensNoPopupFailsAndFileAnswersAreQueued) {
  carbon::HostWindowSpec spec;
  spec.content = Rect{100, 100, 160, 180};
  const carbon::HostWindow host = carbon::MakeHostWindow(spec);
  carbon::NavScript::Clear();
  EventScriptPlayer player(host.window);
  try {
    player.Play(EventScript::Read("wait 0\nchoose 5 5 Minor\n", Window(80, 60)));
    ADD_FAILURE() << "played";
  } catch (const EventScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "script line 2: choose: the click at 5 5 opened no popup menu");
  }
  EXPECT_EQ(carbon::PopUpScript::CountPending(), 0);
  player.Play(EventScript::Read("dialog open a.xml\ndialog save b.xml\n", Window(80, 60)));
  EXPECT_EQ(carbon::NavScript::Pending(), 2u);
  carbon::NavScript::Clear();
  DisposeWindow(host.window);
}

}  // namespace
