#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelAUHost.h"
#include "FileAttributes.h"
#include "TempFolder.h"

using tarvo::test::TempFolder;

namespace {

// What a refusal of a parameter's name ends with: every name the test unit takes.
const std::string kEveryName =
    "; it takes 'pitchCorrectionOnOff', 'transposeOnOff', 'key', 'sourceType', 'pitchCorrectionTime', "
    "'pitchTranspose' or 'formantTranspose' (cantorel-auhost parameters lists their values)\n";

struct HostRun {
  int status;
  std::string out, err;
};

HostRun Host(std::vector<std::string> args) {
  args.insert(args.begin(), {"--unit", CANTOREL_AU_BUNDLE, "--view", CANTOREL_VIEW_BUNDLE});
  std::ostringstream out, err;
  int status = tarvo::host::RunCantorelAUHost(args, CANTOREL_AUHOST_PROGRAM, out, err);
  return {status, out.str(), err.str()};
}

// The PNG's width and height from its header; 0 x 0 for a file that is no PNG.
std::pair<uint32_t, uint32_t> PNGSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

// The unit's whole editor opens in a host window fitted to it and takes the settings; a scripted
// drag of the speed slider's thumb is one gesture on the parameter the slider shows, and one of
// the detune slider's, an element the unit shares, none. With or without compositing the editor
// sits where cantorel-host puts its own, at the content's top-left (it used to sit at (10, 10)
// without compositing, so a script made for cantorel-host missed its controls); --at moves it.
// The line that names the picture written, which cantorel-host editor prints, was missing here;
// now it comes first, with the unit's subtype and the picture's size.
TEST(CantorelAUHostTest, WritesTheUnitsEditorAndPrintsTheGesturesOfADrag) {
  TempFolder folder;
  const std::string speedGesture = "Gesture   begin pitchCorrectionTime\nGesture   end pitchCorrectionTime\n";
  struct Row {
    bool compositing;
    int inset;  // --at inset,inset when not 0
    int x, y;   // the thumb's centre in the editor
    std::string gestures;
  } rows[] = {{true, 0, 136, 270, speedGesture},  // speed at 100 ms
              {false, 0, 136, 270, speedGesture},
              {false, 10, 136, 270, speedGesture},
              {true, 0, 166, 318, ""}};  // detune at 0 cents
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + " " + std::to_string(row.y) + (row.compositing ? " compositing" : " at a location") +
                 " inset " + std::to_string(row.inset));
    const int x = row.x + row.inset, y = row.y + row.inset;
    std::string events = folder.Write("drag.txt", "wait 0.2  # the editor settles\ndrag " + std::to_string(x) + " " +
                                                      std::to_string(y) + " " + std::to_string(x + 40) + " " +
                                                      std::to_string(y) + " 4\n");
    std::vector<std::string> args{"editor", folder / "editor.png", "--set", "pitchCorrectionTime=100", "--events", events};
    if (row.compositing) args.push_back("--compositing");
    if (row.inset) args.insert(args.end(), {"--at", std::to_string(row.inset) + "," + std::to_string(row.inset)});
    HostRun run = Host(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Editor    'cntl' " + std::to_string(760 + row.inset) + " x " + std::to_string(548 + row.inset) +
                           " written to " + (folder / "editor.png") + "\n" + row.gestures + "Presets   0\n");
    EXPECT_EQ(PNGSize(TempFolder::Read(folder / "editor.png")),
              std::make_pair(760u + row.inset, 548u + row.inset));
  }
}

// The editor's compare buttons reach the unit through its commands: saving to slot B tells the
// host nothing, recalling it is one preset change.
TEST(CantorelAUHostTest, RecallingACompareSlotIsOnePresetChange) {
  TempFolder folder;
  std::string events = folder.Write("compare.txt", "click 456 16  # Save B\nclick 456 38  # Recall B\n");
  HostRun run = Host({"editor", folder / "editor.png", "--events", events, "--compositing"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Editor    'cntl' 760 x 548 written to " + (folder / "editor.png") + "\nPresets   1\n");
}

// The same save dialog as cantorel-host's: a preset named in Latin-1 used to end with status 3,
// "No file was chosen to save the preset in."; now it is saved under that name.
TEST(CantorelAUHostTest, APresetNamedInLatin1IsSavedUnderThatName) {
  TempFolder folder;
  const std::string preset = folder / "caf\xE9-p.xml";
  std::string events = folder.Write("save.txt", "dialog save " + preset + "\nclick 684 38  # Save Preset\n");
  HostRun run = Host({"editor", folder / "editor.png", "--events", events});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(TempFolder::Read(preset).find("<element name=\"currentScaleIndex\""), std::string::npos);
}

TEST(CantorelAUHostTest, FailuresAreOneLineWithTheirStatus) {
  TempFolder folder;
  std::string badEvents = folder.Write("bad.txt", "click 10 10\nhover 1 2\n");
  std::string outside = folder.Write("outside.txt", "click 10 10\ndrag 100 100 761 100\n");
  std::string notANumber = folder.Write("nan.txt", "wait nan\n");
  // A snapshot that could not be written used to end with status 1, as if a component had failed.
  std::string full = folder.Write("full.txt", "snapshot /dev/full\n");
  std::string noFolder = folder.Write("nofolder.txt", "snapshot " + (folder / "no/a.png") + "\n");
  // An answer for an open dialog before Save Preset used to cancel the save and end with status 0.
  std::string notes = folder.Write("notes.xml", "<notes>\n</notes>\n");
  std::string openBeforeSave = folder.Write("open-save.txt", "dialog open " + notes + "\nclick 684 38\n");
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;
  } rows[] = {
      // A command line of the wrong shape is followed by the usage line; every other failure is
      // one line.
      {{"editor"}, 2,
       "cantorel-auhost: editor needs OUT\nusage: cantorel-auhost [--unit PATH] [--view PATH] editor OUT.png "
       "[--set NAME=VALUE]... [--events FILE] [--compositing | --at X,Y]\n       cantorel-auhost [--unit PATH] "
       "parameters\ncantorel-auhost --help lists the options.\n"},
      {{"editor", folder / "a.png", "--set", "nowhere=1"},
       3,
       "cantorel-auhost: the unit has no parameter named 'nowhere'" + kEveryName},
      {{"editor", folder / "a.png", "--set", "pitchCorrectionTime=fast"}, 3,
       "cantorel-auhost: 'pitchCorrectionTime' takes a number, not 'fast'\n"},
      // H, as some countries name B, used to be refused with the list alone.
      {{"editor", folder / "a.png", "--set", "key=H"}, 3,
       "cantorel-auhost: 'key' takes \"A\", \"A#\", \"B\", \"C\", \"C#\", \"D\", \"D#\", \"E\", \"F\", \"F#\", "
       "\"G\", \"G#\" or an index from 0 to 11, not 'H'; \"H\" is \"B\": a note is named by a letter from A to G or "
       "its sharp\n"},
      // A key in lower case used to be refused with the list alone.
      {{"editor", folder / "a.png", "--set", "key=d"}, 3,
       "cantorel-auhost: 'key' takes \"A\", \"A#\", \"B\", \"C\", \"C#\", \"D\", \"D#\", \"E\", \"F\", \"F#\", \"G\", \"G#\" or an index from 0 to 11, not 'd'; \"d\" is spelt \"D\"\n"},
      // --at used to be taken and dropped with --compositing, which puts the view at 0,0.
      {{"editor", folder / "a.png", "--compositing", "--at", "10,10"}, 2,
       "cantorel-auhost: --at places the view in a window without compositing; with --compositing it sits at the "
       "content's top-left\n"},
      {{"editor", folder / "a.png", "--events", badEvents}, 3,
       "cantorel-auhost: '" + badEvents + "': script line 2: unknown action \"hover\"\n"},
      // The editor is 760 wide in a compositing window: a point at 761 lies outside it.
      {{"editor", folder / "a.png", "--compositing", "--events", outside}, 3,
       "cantorel-auhost: '" + outside + "': script line 2: drag: 761 100 is outside the window (760 x 548)\n"},
      {{"editor", folder / "a.png", "--events", notANumber}, 3,
       "cantorel-auhost: '" + notANumber + "': script line 1: wait: seconds \"nan\" is not a number\n"},
      {{"editor", folder / "a.png", "--events", full}, 3,
       "cantorel-auhost: '" + full + "': script line 1: cannot write '/dev/full': No space left on device\n"},
      {{"editor", folder / "a.png", "--events", noFolder}, 3,
       "cantorel-auhost: '" + noFolder + "': script line 1: snapshot '" + (folder / "no/a.png") +
           "': there is no folder '" + (folder / "no") + "'\n"},
      {{"editor", folder / "a.png", "--events", openBeforeSave}, 3,
       "cantorel-auhost: '" + openBeforeSave + "': script line 2: a save dialog came, and its answer \"dialog open " +
           notes + "\" (script line 1) is for an open dialog: nothing was saved\n"},
      {{"editor", folder / "a.png", "--set", "pitchCorrectionTime=1" + std::string(400, '0')}, 2,
       "cantorel-auhost: --set pitchCorrectionTime=1" + std::string(400, '0') + ": it is beyond the range of a number (at most 1.79769e+308 either way)\n"},
      {{"editor", folder / "a.png", "--events", folder / "none.txt"}, 3,
       "cantorel-auhost: '" + (folder / "none.txt") + "': cannot read " + (folder / "none.txt") +
           ": No such file or directory\n"},
      // A folder used to run as an empty script.
      {{"editor", folder / "a.png", "--events", folder.Path()}, 3,
       "cantorel-auhost: '" + folder.Path() + "': cannot read " + folder.Path() + ": it is a folder\n"},
      {{"editor", folder / "a.png", "--set", "pitchCorrectionTime=nan"}, 2,
       "cantorel-auhost: --set pitchCorrectionTime=nan: NaN and infinities are no value\n"},
      {{"editor", folder / "a.png", "--set", "key=inf"}, 2, "cantorel-auhost: --set key=inf: NaN and infinities are no value\n"},
      {{"editor", badEvents, "--events", badEvents}, 2,
       "cantorel-auhost: OUT '" + badEvents + "' and --events '" + badEvents + "' are the same file\n"},
      {{"editor", folder / "a.png", "--at", "10"}, 2,
       "cantorel-auhost: --at takes X,Y, two whole numbers of pixels from 0 to 1000, not '10'\n"},
      {{"editor", folder / "a.png", "--unit", folder / "Missing.bundle"}, 1,
       "cantorel-auhost: no bundle at " + (folder / "Missing.bundle") + "\n"},
  };
  for (const Row& row : rows) {
    HostRun run = Host(row.args);
    EXPECT_EQ(run.status, row.status) << row.err;
    EXPECT_EQ(run.err, row.err);
  }
  // The bundles of the build used to be named through the program's folder in a clash
  // (".../hosts/cantorel-auhost/../../CantorelAU.bundle"); now by their own path.
  std::ostringstream out, err;
  const std::string inside = std::string(CANTOREL_AU_BUNDLE) + "/x.png";
  EXPECT_EQ(tarvo::host::RunCantorelAUHost({"editor", inside}, CANTOREL_AUHOST_PROGRAM, out, err), 2);
  EXPECT_EQ(err.str(), "cantorel-auhost: OUT '" + inside + "' lies inside the unit's bundle '" CANTOREL_AU_BUNDLE
                       "', which the command reads\n");
}

// The component's type was never compared with the option that named its bundle: the view's
// bundle as --unit listed "Parameters of 'cntl': 0" with status 0, and the editor forms ended in a
// bare status (-10875, -2147450878) naming neither bundle's kind. Now a bundle of the wrong kind is
// refused in one line naming it and its kind, status 1, before any of its code is loaded.
TEST(CantorelAUHostTest, ABundleOfTheWrongKindIsRefusedNamingItsKind) {
  TempFolder folder;
  const std::string view = CANTOREL_VIEW_BUNDLE, unit = CANTOREL_AU_BUNDLE;
  const std::string aView = ": its Contents/Info.ini describes a view (AudioComponentType 'auvw'), not an Audio Unit\n";
  const std::string aUnit = ": its Contents/Info.ini describes an Audio Unit (AudioComponentType 'aufx'), not a view\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"--unit", view, "parameters"}, "cantorel-auhost: " + view + aView},
      {{"--unit", view, "--view", view, "editor", folder / "a.png"}, "cantorel-auhost: " + view + aView},
      {{"--unit", unit, "--view", unit, "editor", folder / "a.png"}, "cantorel-auhost: " + unit + aUnit},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.err);
    std::ostringstream out, err;
    EXPECT_EQ(tarvo::host::RunCantorelAUHost(row.args, CANTOREL_AUHOST_PROGRAM, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), row.err);
    EXPECT_FALSE(TempFolder::Exists(folder / "a.png"));
  }
}

// A view that cannot verify its resources creates no editor, and cantorel-auhost said only "the view
// could not create its editor (status -10875)" where cantorel-host names the key file
// CANTOREL_RESOURCE_KEY names. Now it names it as cantorel-host does: why an unusable one verifies
// nothing, and for one that holds a PEM public key, that the resources were checked against that
// file and not the key built into the program.
TEST(CantorelAUHostTest, AFailedViewNamesTheResourceKeyItWasCheckedAgainst) {
  TempFolder folder;
  folder.Write("words.pem", "a key file\n");
  ASSERT_EQ(mkfifo((folder / "fifo.pem").c_str(), 0600), 0);
  folder.Write("other.pem", TempFolder::Read(std::string(TARVO_SOURCE_DIR) + "/tests/framework/common/core/data/other_public.pem"));
  folder.Write("empty.pem", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
  const std::string bound =
      " (a key file is an ordinary file of at most 16384 bytes holding a PEM public key, \"-----BEGIN PUBLIC "
      "KEY-----\" or \"-----BEGIN RSA PUBLIC KEY-----\")";
  const std::string checked = ": the resources were checked against the key in that file, not against the key built "
                              "into the program";
  const struct {
    const char* key;  // in the folder
    std::string says;  // after "CANTOREL_RESOURCE_KEY names 'KEY'"
  } rows[] = {
      {"missing.pem", ", which verifies no resource: No such file or directory" + bound},
      {"words.pem", ", which verifies no resource: it holds no PEM public key" + bound},
      {"fifo.pem", ", which verifies no resource: it is no ordinary file" + bound},
      {"other.pem", checked},
      {"empty.pem", checked},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    const std::string command = "CANTOREL_RESOURCE_KEY=" + (folder / row.key) + " " CANTOREL_AUHOST_PROGRAM
                                " --unit " CANTOREL_AU_BUNDLE " --view " CANTOREL_VIEW_BUNDLE " editor " +
                                (folder / "a.png") + " 2>" + (folder / "stderr");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(TempFolder::Read(folder / "stderr"), "cantorel-auhost: CANTOREL_RESOURCE_KEY names '" +
                                                        (folder / row.key) + "'" + row.says +
                                                        "\ncantorel-auhost: the view could not create its editor "
                                                        "(status -10875)\n");
    EXPECT_FALSE(TempFolder::Exists(folder / "a.png"));
  }
}

// A picture that another user put in the unit's bundle, in a Contents/Resources anyone may write to
// (sticky) where the bundle has none of that name, was drawn as the unit's own panel, status 0.
// Now the platform asks the trust rule of it before it is read, and cantorel-auhost fails with one
// line naming it, status 1, and writes no picture.
TEST(CantorelAUHostTest, APictureAnotherUserPutInTheUnitsBundleIsNotDrawn) {
  if (!tarvo::test::MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: giving files away needs root";
  TempFolder folder;
  const std::string built = CANTOREL_AU_BUNDLE, bundle = folder / "CantorelAU.bundle";
  for (const std::string& made : {bundle, bundle + "/Contents", bundle + "/Contents/Linux"})
    ASSERT_EQ(mkdir(made.c_str(), 0755), 0);
  const std::string resources = bundle + "/Contents/Resources", picture = resources + "/morwick_panel.png";
  ASSERT_EQ(mkdir(resources.c_str(), 01777), 0);
  ASSERT_EQ(chmod(resources.c_str(), 01777), 0);
  for (const std::string& name : {std::string("Info.ini"), std::string("Linux/libCantorelAU.so")})
    ASSERT_EQ(symlink((built + "/Contents/" + name).c_str(), (bundle + "/Contents/" + name).c_str()), 0);
  for (const std::string& name : TempFolder::Entries(built + "/Contents/Resources")) {
    if (name == "morwick_panel.png") continue;
    ASSERT_EQ(symlink((built + "/Contents/Resources/" + name).c_str(), (resources + "/" + name).c_str()), 0);
  }
  folder.Write("CantorelAU.bundle/Contents/Resources/morwick_panel.png",
               TempFolder::Read(built + "/Contents/Resources/morwick_panel.png"));
  ASSERT_EQ(chown(picture.c_str(), tarvo::test::kOtherUser, tarvo::test::kOtherGroup), 0);
  // A program of its own: this one registered the build's unit under the same identifier already.
  const std::string command = CANTOREL_AUHOST_PROGRAM " --unit " + bundle + " editor " + (folder / "a.png") + " 2>" +
                              (folder / "stderr");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(TempFolder::Read(folder / "stderr"), "cantorel-auhost: cannot read the resource '" + picture +
                                                     "': the file '" + picture + "' belongs to another user (uid " +
                                                     std::to_string(tarvo::test::kOtherUser) +
                                                     "), in a sticky folder that anyone may write to\n");
  EXPECT_FALSE(TempFolder::Exists(folder / "a.png"));
}

// A name the unit has no parameter of used to be refused with nothing more: the user had to guess
// the names, which neither --help nor anything else listed. Now the refusal offers the nearest
// names and lists every name the unit takes, --help names them, and `parameters` lists each with
// the values it takes and its default, as cantorel-host controls lists its controls.
TEST(CantorelAUHostTest, TheNamesTheUnitTakesAreListedAndTheNearestOfferedForAWrongOne) {
  TempFolder folder;
  const struct {
    const char* name;
    std::string line;
  } rows[] = {
      {"pitchcorrectiontime", ": the nearest is 'pitchCorrectionTime'"},
      {"Pitch Correction Time", ": the nearest is 'pitchCorrectionTime'"},
      {"transposeOnOf", ": the nearest is 'transposeOnOff'"},
      {"foo", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HostRun run = Host({"editor", folder / "a.png", "--set", std::string(row.name) + "=1"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "cantorel-auhost: the unit has no parameter named '" + std::string(row.name) + "'" + row.line +
                           kEveryName);
    EXPECT_FALSE(TempFolder::Exists(folder / "a.png"));
  }

  HostRun listed = Host({"parameters"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.out.substr(0, listed.out.find("\npitchTranspose\n")),
            "Parameters of 'cntl': 7\n\n"
            "pitchCorrectionOnOff\n   takes \"Bypass\", \"On\" or an index from 0 to 1, default \"Bypass\"\n\n"
            "transposeOnOff\n   takes \"Bypass\", \"On\" or an index from 0 to 1, default \"Bypass\"\n\n"
            "key\n   takes \"A\", \"A#\", \"B\", \"C\", \"C#\", \"D\", \"D#\", \"E\", \"F\", \"F#\", \"G\", "
            "\"G#\" or an index from 0 to 11, default \"C\"\n\n"
            "sourceType\n   takes \"Normal (D2 - E6)\", \"Male (D2 - B4)\", \"Female (E3 - E6)\", "
            "\"Lower Register (E0 - E4)\", \"Upper Register (E4 - D#7)\" or an index from 0 to 4, default "
            "\"Normal (D2 - E6)\"\n\n"
            "pitchCorrectionTime\n   takes a number from 0 to 400, default 50\n");
  for (const char* name : {"\nformantTranspose\n   takes \"Smallest\"", ", default \"Natural\"\n"})
    EXPECT_NE(listed.out.find(name), std::string::npos) << name;

  std::ostringstream out, err;
  EXPECT_EQ(tarvo::host::RunCantorelAUHost({"--help"}, CANTOREL_AUHOST_PROGRAM, out, err), 0);
  EXPECT_NE(out.str().find("The test unit takes pitchCorrectionOnOff, transposeOnOff, key,\n"
                           "                   sourceType, pitchCorrectionTime, pitchTranspose and formantTranspose\n"),
            std::string::npos)
      << out.str();
  HostRun misused = Host({"parameters", "--set", "key=D"});
  EXPECT_EQ(misused.status, 2);
  EXPECT_EQ(misused.err.substr(0, misused.err.find('\n')),
            "cantorel-auhost: parameters takes none of --set, --events, --compositing and --at");
}

// A value out of the parameter's range or list used to be taken as given (a speed of -50 drew the
// slider's thumb off its end); now the unit takes the nearest value it can hold and the host
// prints the value taken. A value name, as cantorel-host takes it, used to be refused as "not a
// number": key=D and pitchCorrectionOnOff=On are taken as they are. A number too small for a
// double was taken as 0 without a word. A key taken was said as its index ("took 11"), where the
// other host programs say the note.
TEST(CantorelAUHostTest, ValuesAreTakenAsTheUnitNormalisesThemAndPrinted) {
  TempFolder folder;
  HostRun run = Host({"editor", folder / "a.png", "--compositing", "--set", "pitchCorrectionTime=-50", "--set", "key=99",
                      "--set", "key=2.6", "--set", "pitchCorrectionOnOff=1", "--set", "key=D", "--set",
                      "pitchCorrectionOnOff=On", "--set", "pitchCorrectionTime=1e-400"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Set       pitchCorrectionTime=-50 took 0\nSet       key=99 took G#\nSet       key=2.6 took C\n"
                     "Set       pitchCorrectionTime=1e-400 took 0\nEditor    'cntl' 760 x 548 written to " +
                         (folder / "a.png") + "\nPresets   0\n");
}

}  // namespace
