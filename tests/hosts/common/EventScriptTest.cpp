#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EventScript.h"
#include "EventScriptPlayer.h"
#include "FileAttributes.h"
#include "TempFolder.h"
#include "TestMounts.h"
#include "carbon/CarbonEventTargets.h"
#include "carbon/HostSimulator.h"
#include "carbon/NavScript.h"
#include "carbon/NibDialogScript.h"
#include "carbon/PopUpScript.h"

using tarvo::host::EventScript;
using tarvo::host::EventScriptError;
using tarvo::host::EventScriptPlayer;
using tarvo::host::ScriptAction;
using tarvo::test::TempFolder;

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

class EventScriptFiles : public ::testing::Test {
 protected:
  tarvo::test::TempFolder folder;
};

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

// A script saved with a byte order mark used to fail on its first line ("unknown action"), and a
// program that read a script before its window existed checked points against a window of 32767 x
// 32767 and named that size for `click -1 10`. Now the mark is skipped, and without a size only the
// coordinate range is checked: the window's size is named once the script is read again with it.
TEST_F(EventScriptFiles, AByteOrderMarkIsSkippedAndAnUnknownSizeChecksOnlyTheRange) {
  const EventScript marked = EventScript::Read("\xEF\xBB\xBF" "click 1 2\n", Window());
  ASSERT_EQ(marked.Actions().size(), 1u);
  EXPECT_EQ(marked.Actions()[0].kind, ScriptAction::kClick);
  EXPECT_EQ(Failure("\xEF\xBB\xBF\xEF\xBB\xBF" "click 1 2\n").substr(0, 31), "script line 1: unknown action \"");

  const EventScript unsized = EventScript::Read("click -1 10\nsize 50 40\n", EventScript::Options());
  EXPECT_EQ(unsized.Actions()[0].from.x, -1);
  EXPECT_EQ(Failure("click 40000 1\n", EventScript::Options()), "script line 1: click: x 40000 is outside -32768 to 32767");
  EXPECT_EQ(Failure("size 50 40\nclick 60 1\n", EventScript::Options()),
            "script line 2: click: 60 1 is outside the window (50 x 40)");
  EXPECT_EQ(Failure("click -1 10\n"), "script line 1: click: -1 10 is outside the window (200 x 100)");
}

// A file a script named used to fail only when its line played: a snapshot into a missing folder
// after earlier snapshots had been written, `dialog save nodir/p.xml` as "No file was chosen" with
// status 0, `dialog open missing.xml` as an alert with status 0, and `dialog save song.wav` wrote a
// preset over the sound. Now every file is checked before the first line, each failure naming
// its line. A FIFO to open passed the check, and Load Preset then waited on it for a writer that
// never came: it is refused as no ordinary file. The check then let through what the save refused
// (a link into a missing folder, a socket, a block device, a name too long for the save's hidden
// file beside it) and a scratch folder that takes no file, so that a script stopped half way: it
// now asks the save itself, and tries the scratch folder a snapshot is drawn through.
TEST_F(EventScriptFiles, EveryFileTheScriptNamesIsCheckedBeforeAnyLinePlays) {
  const std::string riff("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
  const std::string sound = folder.Write("song.wav", riff);
  const std::string preset = folder.Write("old.xml", "\xEF\xBB\xBF  <preset>\n</preset>\n");
  const std::string empty = folder.Write("empty.xml", "");
  const std::string fifo = folder / "preset.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string dangling = folder / "dangling.xml";
  ASSERT_EQ(symlink((folder / "gone/p.xml").c_str(), dangling.c_str()), 0);
  const std::string socketPath = folder / "socket";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string block = folder / "block";
  const bool haveBlock = mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0;
  const std::string longest = folder / (std::string(251, 'n') + ".xml");  // a name of 255 bytes
  const std::string neither = "': that name is neither a file, a FIFO nor a character device";
  // A folder that takes no file: permissions do not bind root, whom a folder of the kernel's
  // refuses a new file all the same.
  const std::string locked = geteuid() == 0 ? std::string("/sys/kernel") : folder / "locked";
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  }
  struct Row {
    std::string script;
    std::string says;  // empty when every file can be used
    bool written;
    std::string scratch = "";  // the scratch folder (TMPDIR), when not the test's own
  };
  const Row rows[] = {
      {"snapshot " + (folder / "a.png") + "\ndialog save " + preset + "\ndialog save " + empty + "\ndialog save " +
           (folder / "new.xml") + "\ndialog open " + preset + "\nsnapshot /dev/null\n",
       "", false},
      {"snapshot " + (folder / "a.png") + "\nsnapshot " + (folder / "no/b.png") + "\n",
       "script line 2: snapshot '" + (folder / "no/b.png") + "': there is no folder '" + (folder / "no") + "'", true},
      {"dialog save " + (folder / "nodir/p.xml") + "\n",
       "script line 1: dialog save '" + (folder / "nodir/p.xml") + "': there is no folder '" + (folder / "nodir") + "'",
       true},
      {"dialog save " + (sound + "/p.xml") + "\n",
       "script line 1: dialog save '" + sound + "/p.xml': there is no folder '" + sound + "'", true},
      {"snapshot " + folder.Path() + "\n", "script line 1: snapshot '" + folder.Path() + "': a folder has that name",
       true},
      {"\ndialog open " + (folder / "missing.xml") + "\n",
       "script line 2: dialog open '" + (folder / "missing.xml") + "': No such file or directory", false},
      {"dialog open " + folder.Path() + "\n", "script line 1: dialog open '" + folder.Path() + "': it is a folder", false},
      {"dialog open " + preset + "\ndialog open " + fifo + "\n",
       "script line 2: dialog open '" + fifo + "': it is no ordinary file", false},
      {"dialog save " + sound + "\n",
       "script line 1: dialog save '" + sound +
           "': it holds no XML text; a save dialog's file (a preset) replaces only XML text or makes a new file",
       true},
      {"dialog save " + dangling + "\n",
       "script line 1: dialog save '" + dangling + "': there is no folder '" + (folder / "gone") + "'", true},
      {"dialog save " + socketPath + "\n", "script line 1: dialog save '" + socketPath + neither, true},
      {haveBlock ? "dialog save " + block + "\n" : "", haveBlock ? "script line 1: dialog save '" + block + neither : "",
       true},
      {"dialog save " + longest + "\n", "", true},
      // The plug-in's save replaces a file; a descriptor's would be replaced by /proc's link text.
      {"dialog save /dev/stdout\n",
       "script line 1: dialog save '/dev/stdout': it names a descriptor, and a preset is saved as a file; name a file",
       true},
      {"dialog save " + (folder / "p.xml") + "\nsnapshot " + (folder / "a.png") + "\n",
       "script line 2: snapshot '" + (folder / "a.png") + "': no temporary file in '" + (folder / "nowhere") +
           "': No such file or directory",
       true, folder / "nowhere"},
      {"snapshot " + (folder / "a.png") + "\n",
       "script line 1: snapshot '" + (folder / "a.png") + "': no temporary file in '" + sound + "': Not a directory",
       true, sound},
      {"snapshot " + (folder / "a.png") + "\n",
       "script line 1: snapshot '" + (folder / "a.png") + "': no temporary file in '" + locked + "': Permission denied",
       true, locked},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    if (!row.scratch.empty()) setenv("TMPDIR", row.scratch.c_str(), 1);
    const EventScript script = EventScript::Read(row.script, Window());
    try {
      script.CheckFiles(tarvo::host::NamedFiles());
      EXPECT_EQ(row.says, "");
    } catch (const tarvo::host::ScriptFileError& e) {
      EXPECT_EQ(std::string(e.what()), row.says);
      EXPECT_EQ(e.Written(), row.written);
    }
    setenv("TMPDIR", folder.Path().c_str(), 1);
  }
  close(listener);
  EXPECT_EQ(TempFolder::Read(sound), riff);
  EXPECT_EQ(TempFolder::Entries(folder.Path()),
            (std::set<std::string>{"song.wav", "old.xml", "empty.xml", "preset.fifo", "dangling.xml", "socket",
                                   haveBlock ? "block" : "song.wav", geteuid() == 0 ? "song.wav" : "locked"}))
      << "the check leaves nothing behind";
}

// What a save refuses only at its end (another user's file in a sticky folder, a file that is a
// mount point) and a scratch folder with no room for a picture used to pass the check: a script
// saved its first presets and then stopped, or played whole and failed on "the window could not be
// drawn". Each is now refused before the first line, naming its line; the cases that need another
// user or a mount run where the process may make them.
TEST_F(EventScriptFiles, WhatTheSaveOrTheScratchFolderWouldRefuseLaterIsRefusedBeforeTheFirstLine) {
  const std::string preset = folder / "p.xml";
  const std::string full = folder / "full";
  ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
  const struct {
    const char* what;
    std::function<bool()> make;  // false: not here
    bool asAnotherUser;
    std::string script, says;
    bool fullScratch = false;  // the scratch folder (TMPDIR) is the full one
  } rows[] = {
      {"another user's preset in a sticky folder",
       [&] {
         folder.Write("p.xml", "<preset>\n</preset>\n");
         return chmod(folder.Path().c_str(), 01777) == 0 && chmod(preset.c_str(), 0666) == 0;
       },
       true, "snapshot " + (folder / "a.png") + "\ndialog save " + preset + "\n",
       "script line 2: dialog save '" + preset +
           "': the file is another user's, in a folder that lets only a file's owner replace it"},
      {"a preset that is a mount point",
       [&] {
         folder.Write("p.xml", "<preset>\n</preset>\n");
         return tarvo::test::MountFileOver(folder.Write("mounted.xml", "<preset>\n</preset>\n"), preset);
       },
       false, "dialog save " + preset + "\n",
       "script line 1: dialog save '" + preset + "': the file is a mount point: nothing can take its place"},
      {"a full scratch folder", [&] { return tarvo::test::MountFullFolder(full); }, false,
       "dialog save " + preset + "\n\nsnapshot " + (folder / "a.png") + "\n",
       "script line 3: snapshot '" + (folder / "a.png") + "': no temporary file in '" + full +
           "': No space left on device",
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if ((row.asAnotherUser && !tarvo::test::MayActAsAnotherUser()) || !row.make()) {
      std::printf("  (not run here: %s)\n", row.what);
      continue;
    }
    if (row.fullScratch) setenv("TMPDIR", full.c_str(), 1);
    const std::set<std::string> before = TempFolder::Entries(folder.Path());
    const auto check = [&] {
      std::string said;
      try {
        EventScript::Read(row.script, Window()).CheckFiles(tarvo::host::NamedFiles());
      } catch (const tarvo::host::ScriptFileError& e) {
        said = e.what();
      }
      if (said != row.says) throw std::runtime_error(said);
    };
    if (row.asAnotherUser) {
      const int status = tarvo::test::StatusAsAnotherUser(check);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_NO_THROW(check());
    }
    setenv("TMPDIR", folder.Path().c_str(), 1);
    EXPECT_EQ(TempFolder::Entries(folder.Path()), before) << "the check leaves nothing behind";
    tarvo::test::Unmount(preset);
    tarvo::test::Unmount(full);
    chmod(folder.Path().c_str(), 0700);
  }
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
  player.Play(EventScript::Read("at 0.25\nwait 1\nat 2\nat 2\nclick 5 5\ndrag 1 1 70 50 4\nsnapshot " + png + "\n",
                                Window(80, 60)));
  EXPECT_EQ(player.Line(), 7);
  EXPECT_EQ(advanced, (std::vector<double>{0.25, 1.0, 0.75}));
  const EventScript answers = EventScript::Read("dialog ok Mine\ndialog cancel\n", Window());
  for (const ScriptAction& answer : answers.Actions()) player.Play(answer);
  carbon::NibDialogAnswer answer;
  ASSERT_TRUE(carbon::NibDialogScript::Take(answer));
  EXPECT_EQ(answer.text, "Mine");
  EXPECT_EQ(answer.command, carbon::NibDialogAnswer::kCommandOK);
  ASSERT_TRUE(carbon::NibDialogScript::Take(answer));
  EXPECT_EQ(answer.command, carbon::NibDialogAnswer::kCommandCancel);

  // No dialog opens here: a whole script's answers are left, which ends it naming the first of
  // them once every line has played, and they are taken back.
  try {
    player.Play(EventScript::Read("dialog cancel\nclick 5 5\ndialog ok\n", Window(80, 60)));
    ADD_FAILURE() << "played";
  } catch (const EventScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "script line 1: no dialog took the answer \"dialog cancel\"");
  }
  EXPECT_EQ(carbon::NibDialogScript::Pending(), 0u);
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
  const EventScript answers = EventScript::Read("dialog open a.xml\ndialog save b.xml\n", Window());
  for (const ScriptAction& answer : answers.Actions()) player.Play(answer);
  EXPECT_EQ(carbon::NavScript::Pending(), 2u);
  carbon::NavScript::Clear();
  try {
    player.Play(EventScript::Read("dialog open a.xml\ndialog save b.xml\n", Window(80, 60)));
    ADD_FAILURE() << "played";
  } catch (const EventScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "script line 1: no dialog took the answer \"dialog open a.xml\"");
  }
  EXPECT_EQ(carbon::NavScript::Pending(), 0u) << "taken back";
  DisposeWindow(host.window);
}

// The editor of a plug-in hands a change on through message queues that its timers drain; a line
// that ran at the same instant as the one before acted on what the queues had not delivered yet
// (a preset saved at once kept the scale as it was before the click). Each gesture on the window is
// now followed by the settling time, counted as script time, so `at` still counts from the start.
// The settling also used to follow a press that a later line releases, holding the button a
// quarter of a second longer than the script said (five repeats of a held scroll arrow), and an
// `at` that the settling had passed ran late without a word. Now a gesture settles once the button
// is up, and a passed `at` is warned of.
TEST(EventScriptPlayerTest, EachWholeGestureIsFollowedByTheSettlingTimeAndAPassedAtIsWarnedOf) {
  carbon::HostWindowSpec spec;
  spec.content = Rect{100, 100, 160, 180};
  const carbon::HostWindow host = carbon::MakeHostWindow(spec);
  const struct {
    const char* what;
    std::string script;
    bool clicksRelease;
    std::vector<double> advanced;
    std::vector<std::string> warnings;
  } rows[] = {
      {"every action on the window settles", "click 5 5\nat 0.5\nmove 1 1\nwait 0.1\nat 1\nat 1\n", true,
       {0.25, 0.25, 0.25, 0.1, 0.15}, {}},
      {"a held press settles at its release", "click 5 5\ndrag 6 6\nwait 0.1\nrelease 6 6\nat 0.5\n", false,
       {0.1, 0.25, 0.15}, {}},
      {"a key while the button is held is part of the gesture", "click 5 5\nkey a\nrelease 5 5\nclick 7 7\n", false,
       {0.25}, {}},
      {"an at that the settling passed", "click 5 5\nat 0.1\nwait 0.5\nat 0.8\n", true, {0.25, 0.5, 0.05},
       {"script line 2: at 0.1 has passed: the lines before it took until 0.25 s, and it plays now"}},
      {"times added up from fractions", "wait 0.1\nwait 0.2\nat 0.3\n", true, {0.1, 0.2}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<double> advanced;
    std::vector<std::string> warnings;
    EventScriptPlayer::Hooks hooks;
    hooks.advance = [&](double seconds) { advanced.push_back(seconds); };
    hooks.warn = [&](const std::string& line) { warnings.push_back(line); };
    hooks.settle = 0.25;
    EventScriptPlayer(host.window, hooks).Play(EventScript::Read(row.script, Window(80, 60, row.clicksRelease)));
    ASSERT_EQ(advanced.size(), row.advanced.size());
    for (size_t i = 0; i < row.advanced.size(); ++i) EXPECT_NEAR(advanced[i], row.advanced[i], 1e-12) << i;
    EXPECT_EQ(warnings, row.warnings);
  }
  DisposeWindow(host.window);
}

}  // namespace
