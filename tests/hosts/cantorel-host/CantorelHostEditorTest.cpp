// cantorel-host editor with a script of user actions and a file played while the editor is open,
// each case checked afterwards through what the host saw: the saved chunk, the control gestures
// the plug-in reported and the picture.
#include <cairo.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelHost.h"
#include "ChildProcess.h"
#include "FileAttributes.h"
#include "HostBundles.h"
#include "TempFolder.h"
#include "SignalCleanup.h"
#include "SignalDispositions.h"
#include "ToneFile.h"
#include "carbon/FileFaults.h"
#include "corefoundation/CFRunLoop.h"

using tarvo::host::RunCantorelHost;
using tarvo::test::kBundle;
using tarvo::test::TempFolder;

namespace {

const std::string kPhrase = TARVO_SOURCE_DIR "/examples/vocal-phrase.wav";

// Points of the editor window (its layout in resources/morwick_rtas_view.xml).
const char* const kKeyD = "321 200";         // the scale keyboard's D, below the black keys
const char* const kKeepScale = "326 234";    // "Keep Scale"
const char* const kSaveB = "456 16";         // "Save B"
const char* const kRecallB = "456 38";       // "Recall B"
const char* const kSpeedDrag = "122 265 184 265";  // the speed slider's thumb at 50 ms, dragged right
const char* const kKeyMenu = "160 128";      // the Key popup
const char* const kScaleMenu = "160 156";    // the Scale popup
const char* const kLoadPreset = "684 16";    // "Load Preset"
const char* const kSavePreset = "684 38";    // "Save Preset"
// The pitch graph's frame below its legend and above the 100 Hz line (the engine's reading before
// any audio, which the graph shows as a short flat run at its right edge), and the correction
// meter's frame.
struct Area {
  int left, top, right, bottom;
};
const Area kGraphCurves{60, 410, 740, 505};
const Area kMeterFrame{696, 86, 714, 286};
// The graph's legend: its two colour boxes and their white texts, at the frame's top.
const Area kLegend{349, 380, 460, 397};

// The state of the element `name` in a preset's or a chunk's text, from its start tag to its end
// tag; empty when there is none.
std::string StateIn(const std::string& text, const std::string& name) {
  const size_t at = text.find("<element name=\"" + name + "\"");
  return at == std::string::npos ? std::string() : text.substr(at, text.find("</element>", at) - at);
}

class CantorelHostEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tarvo::test::KeptBundleCode::Keep(); }
  static void TearDownTestSuite() { tarvo::test::KeptBundleCode::Release(); }

  int Run(std::vector<std::string> arguments) {
    out.str("");
    err.str("");
    arguments.insert(arguments.begin(), "editor");
    return RunCantorelHost(arguments, kBundle, out, err);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return folder / name;
  }
  // The start tag of the element `name` in the saved chunk's text; empty when there is none.
  std::string Element(const std::string& name) {
    const std::string chunk = TempFolder::Read(folder / "settings.chunk");
    const size_t at = chunk.find("<element name=\"" + name + "\"");
    return at == std::string::npos ? std::string() : chunk.substr(at, chunk.find('>', at) - at + 1);
  }
  // The text from the element `name` up to its end tag.
  std::string ElementBody(const std::string& name) {
    const std::string chunk = TempFolder::Read(folder / "settings.chunk");
    const size_t at = chunk.find("<element name=\"" + name + "\"");
    return at == std::string::npos ? std::string() : chunk.substr(at, chunk.find("</element>", at) - at);
  }

  TempFolder folder;
  std::ostringstream out, err;
};

TEST_F(CantorelHostEditorTest, ScriptedActionsReachTheInstanceAsAUserWouldMakeThem) {
  const std::string played = "Control   6 \"Pitch Correcton Time\": 1 touched, ";  // the correction time's host control
  struct Case {
    const char* what;
    std::string script;
    std::function<void()> check;
  } cases[] = {
      {"a click on a scale key sets the hand-made scale", std::string("click ") + kKeyD + "\n",
       [&] {
         EXPECT_NE(Element("currentScaleModified").find("int32value=\"1\""), std::string::npos);
         // C major without D: the flags 1 0 0 0 1 1 0 1 0 1 0 1, as float bits.
         EXPECT_NE(ElementBody("currentCustomScale")
                       .find("3f8000000000000000000000000000003f8000003f800000000000003f800000000000003f80000000"
                             "0000003f800000"),
                   std::string::npos);
       }},
      {"a drag on a published control is one gesture", std::string("drag ") + kSpeedDrag + " 5\n",
       [&] {
         // Seven values, the first of them the 50 ms the thumb stood at: six changes.
         EXPECT_NE(out.str().find(played + "6 changed, 1 released\n"), std::string::npos) << out.str();
         EXPECT_EQ(Element("pitchCorrectionTime").find("floatvalue=\"50\""), std::string::npos) << "it moved";
       }},
      // Mended: the recall told the host every control as changed, so the summary listed each with
      // "1 changed"; now only the control whose value the recall changed is told.
      {"recall B brings back what save to B kept and changes only what differed",
       std::string("click ") + kSaveB + "\ndrag " + kSpeedDrag + "\nclick " + kRecallB + "\n",
       [&] {
         EXPECT_NE(out.str().find(played), std::string::npos) << out.str();
         EXPECT_EQ(out.str().find("Control   "), out.str().rfind("Control   ")) << "one control: " << out.str();
         EXPECT_NE(Element("pitchCorrectionTime").find("floatvalue=\"50\""), std::string::npos);
       }},
      {"keep scale named Mine adds it and selects it",
       std::string("click ") + kKeyD + "\ndialog ok Mine\nclick " + kKeepScale + "\n",
       [&] {
         EXPECT_NE(ElementBody("CustomScaleNames").find("<discrete name=\"Mine\""), std::string::npos);
         EXPECT_NE(Element("currentScaleIndex").find("floatvalue=\"4\""), std::string::npos) << "after the built-in four";
       }},
      {"keep scale cancelled changes nothing",
       std::string("click ") + kKeyD + "\ndialog cancel\nclick " + kKeepScale + "\n",
       [&] {
         EXPECT_EQ(ElementBody("CustomScaleNames").find("<discrete"), std::string::npos);
         EXPECT_NE(Element("currentScaleIndex").find("floatvalue=\"1\""), std::string::npos) << "still Major";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = Write("script.txt", c.script);
    ASSERT_EQ(Run({folder / "editor.png", "--events", script, "--save-chunk", folder / "settings.chunk"}), 0)
        << err.str();
    c.check();
  }
}

struct Counts {
  int input = 0, output = 0, bar = 0;
  int legendInput = 0, legendOutput = 0, legendText = 0;
};

// Pixels near a colour (antialiased curves blend at their edges) in the areas of the picture.
Counts CountColours(const std::string& png) {
  Counts counts;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << png;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return counts;
  const auto near = [](uint32_t pixel, int r, int g, int b) {
    const int dr = int(pixel >> 16 & 255) - r, dg = int(pixel >> 8 & 255) - g, db = int(pixel & 255) - b;
    return dr * dr + dg * dg + db * db <= 12 * 12;
  };
  const auto each = [&](const Area& area, const std::function<void(uint32_t)>& look) {
    for (int y = area.top; y < area.bottom; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                              y * cairo_image_surface_get_stride(surface));
      for (int x = area.left; x < area.right; ++x) look(row[x]);
    }
  };
  each(kGraphCurves, [&](uint32_t p) {
    counts.input += near(p, 250, 201, 103);
    counts.output += near(p, 250, 142, 99);
  });
  each(kMeterFrame, [&](uint32_t p) { counts.bar += near(p, 255, 204, 102); });
  each(kLegend, [&](uint32_t p) {
    counts.legendInput += near(p, 250, 201, 103);
    counts.legendOutput += near(p, 250, 142, 99);
    counts.legendText += near(p, 255, 255, 255);
  });
  cairo_surface_destroy(surface);
  return counts;
}

// The meter shows the correction of the marks that hold a voice and goes back to none where the
// input holds none: after a file, whose end the host follows with the engine's latency of silence,
// it shows none (it used to keep the last voice's correction for good).
TEST_F(CantorelHostEditorTest, PlayingAFileLeavesItsLastSecondsInTheGraphAndNoCorrectionOnTheMeter) {
  const std::vector<std::string> correction = {"--set", "pitchCorrectionOnOff=On", "--set", "pitchCorrectionTime=0",
                                               "--element", "currentScaleIndex=1"};
  std::vector<std::string> rendered = {folder / "rendered.png", "--render", kPhrase};
  rendered.insert(rendered.end(), correction.begin(), correction.end());
  ASSERT_EQ(Run(rendered), 0) << err.str();
  EXPECT_NE(out.str().find("x real time, editor open\n"), std::string::npos) << out.str();
  const Counts seen = CountColours(folder / "rendered.png");
  EXPECT_GT(seen.input, 20);
  EXPECT_GT(seen.output, 20);
  EXPECT_EQ(seen.bar, 0) << "the file ends in silence";
  // The legend is painted into the graph's cached background once that is drawn, so it shows from
  // the graph's second redraw on. The host used to draw the editor once, when writing the picture,
  // and the legend never showed; now it updates its window between buffers as a host does.
  EXPECT_GE(seen.legendInput, 40) << "the input box, 9 x 6";
  EXPECT_GE(seen.legendOutput, 40) << "the output box";
  EXPECT_GT(seen.legendText, 20);

  std::vector<std::string> still = {folder / "still.png", "--type", "pmRT"};
  still.insert(still.end(), correction.begin(), correction.end());
  ASSERT_EQ(Run(still), 0) << err.str();
  const Counts none = CountColours(folder / "still.png");
  EXPECT_EQ(none.input, 0);
  EXPECT_EQ(none.output, 0);
  EXPECT_EQ(none.bar, 0);
  EXPECT_GE(none.legendInput, 40) << "the window was drawn once it opened";
}

// Besides a line that cannot be read: a file the script names that cannot be used is refused
// before the first line plays, and a line whose file dialog was answered with an alert, or an
// answer that no dialog took, ends the script. Each used to end with status 0: `dialog save` into
// a missing folder as "No file was chosen", `dialog open` of a missing file or of no preset with
// the alert "Invalid File", an answer before a click that opened no dialog silently. A snapshot
// into a missing folder failed only after the snapshots before it were written, without its line;
// `click -1 10` was said to lie outside a window of 32767 x 32767.
TEST_F(CantorelHostEditorTest, ABadScriptLineEndsWithItsNumberAndWritesNothing) {
  const std::string riff("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
  const std::string song = Write("song.wav", riff);
  const std::string notAPreset = Write("notes.xml", "<notes>\n</notes>\n");
  const std::string missing = folder / "missing.xml";
  const std::string first = folder / "first.png";
  const std::string fifo = folder / "preset.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string script;
    std::string line;
    std::string alerts;  // printed before the line
  } cases[] = {
      {"click 10 10\nclick 10\n", "script line 2: click needs y", ""},
      {"at 1\nclick 760 10\n", "script line 2: click: 760 10 is outside the window (760 x 548)", ""},
      {"click -1 10\n", "script line 1: click: -1 10 is outside the window (760 x 548)", ""},
      {"wheel 10 10 1e400\n", "script line 1: wheel: a delta \"1e400\" is not a number", ""},
      {"dialog ok Mine\nfly 1 2\n", "script line 2: unknown action \"fly\"", ""},
      {"dialog save " + (folder / "nodir/p.xml") + "\nclick " + kSavePreset + "\n",
       "script line 1: dialog save '" + (folder / "nodir/p.xml") + "': there is no folder '" + (folder / "nodir") + "'",
       ""},
      {"dialog open " + missing + "\nclick " + kLoadPreset + "\n",
       "script line 1: dialog open '" + missing + "': No such file or directory", ""},
      {"snapshot " + first + "\nsnapshot " + (folder / "no/second.png") + "\n",
       "script line 2: snapshot '" + (folder / "no/second.png") + "': there is no folder '" + (folder / "no") + "'", ""},
      {"dialog save " + song + "\nclick " + kSavePreset + "\n",
       "script line 1: dialog save '" + song +
           "': it holds no XML text; a save dialog's file (a preset) replaces only XML text or makes a new file",
       ""},
      {"snapshot " + first + "\ndialog open " + notAPreset + "\nclick " + kLoadPreset + "\n",
       "script line 3: opening '" + notAPreset + "' (dialog open, script line 2) failed: \"Invalid File\": Invalid "
                                                  "Preset File.",
       "cantorel-host: alert \"Invalid File\": Invalid Preset File.\n"},
      {"dialog ok Mine\nclick " + std::string(kKeyD) + "\n",
       "script line 1: no dialog took the answer \"dialog ok Mine\"", ""},
      // An answer of the other kind used to cancel the dialog and end with status 0; a FIFO to open
      // used to pass the check and hang Load Preset.
      {"dialog open " + notAPreset + "\nclick " + kSavePreset + "\n",
       "script line 2: a save dialog came, and its answer \"dialog open " + notAPreset +
           "\" (script line 1) is for an open dialog: nothing was saved",
       ""},
      {"dialog save " + missing + "\nclick " + kLoadPreset + "\n",
       "script line 2: an open dialog came, and its answer \"dialog save " + missing +
           "\" (script line 1) is for a save dialog: nothing was opened",
       ""},
      {"dialog open " + fifo + "\nclick " + kLoadPreset + "\n",
       "script line 1: dialog open '" + fifo + "': it is no ordinary file", ""},
      {"click " + std::string(kKeyD) + "\nsnapshot /dev/full\n",
       "script line 2: cannot write '/dev/full': No space left on device", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string script = Write("bad.txt", c.script);
    EXPECT_EQ(Run({folder / "bad.png", "--events", script, "--save-chunk", folder / "bad.chunk"}), 3);
    EXPECT_EQ(err.str(), c.alerts + "cantorel-host: '" + script + "': " + c.line + "\n");
    EXPECT_FALSE(std::ifstream(folder / "bad.png")) << "no picture";
    EXPECT_FALSE(std::ifstream(folder / "bad.chunk")) << "no chunk";
    std::remove(first.c_str());
  }
  EXPECT_EQ(TempFolder::Read(song), riff);
  EXPECT_EQ(TempFolder::Read(notAPreset), "<notes>\n</notes>\n");
  EXPECT_FALSE(TempFolder::Exists(missing));

  // A script saved with a byte order mark plays from its first line.
  const std::string marked = Write("marked.txt", "\xEF\xBB\xBF" "click " + std::string(kKeyD) + "\n");
  ASSERT_EQ(Run({folder / "marked.png", "--events", marked, "--save-chunk", folder / "settings.chunk"}), 0) << err.str();
  EXPECT_NE(Element("currentScaleModified").find("int32value=\"1\""), std::string::npos);
}

// A script line used to run at the instant the line before it ended, before the editor's change
// had reached the processing side through the plug-in's message queues: a preset saved at once
// after a click on a scale key, or after choosing the key and the scale, held the settings from
// before, and a scale just kept could not be chosen until a `wait`. Now each line runs once what
// the line before started has been delivered: the preset holds what the editor shows, as the
// chunk saved at the end does, and loads to the same settings.
TEST_F(CantorelHostEditorTest, APresetSavedAtOnceHoldsWhatTheEditorShows) {
  const std::string keep = std::string("click ") + kKeyD + "\ndialog ok Mine\nclick " + kKeepScale + "\n";
  const struct {
    const char* what;
    std::string actions;
  } cases[] = {
      {"a scale key clicked", std::string("click ") + kKeyD + "\n"},
      {"a scale kept, then key D and Minor chosen",
       keep + "choose " + kKeyMenu + " D\nchoose " + kScaleMenu + " Minor\n"},
      {"a scale kept and chosen again at once", keep + "choose " + kScaleMenu + " Major\nchoose " + kScaleMenu + " Mine\n"},
  };
  const char* const names[] = {"key", "currentScaleIndex", "currentScaleModified", "currentCustomScale",
                               "CustomScaleNames", "customScaleTones"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string preset = folder / "at-once.xml";
    const std::string script = Write("at-once.txt", c.actions + "dialog save " + preset + "\nclick " + kSavePreset + "\n");
    ASSERT_EQ(Run({folder / "editor.png", "--events", script, "--save-chunk", folder / "settings.chunk"}), 0)
        << err.str();
    const std::string saved = TempFolder::Read(preset), chunk = TempFolder::Read(folder / "settings.chunk");
    ASSERT_EQ(Run({folder / "loaded.png", "--preset", preset, "--save-chunk", folder / "loaded.chunk"}), 0)
        << err.str();
    const std::string loaded = TempFolder::Read(folder / "loaded.chunk");
    for (const char* name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(StateIn(saved, name), StateIn(chunk, name));
      EXPECT_EQ(StateIn(loaded, name), StateIn(chunk, name));
    }
  }
  EXPECT_NE(StateIn(TempFolder::Read(folder / "at-once.xml"), "currentScaleIndex").find("floatvalue=\"4\""),
            std::string::npos)
      << "the kept scale chosen";
}

// The scale is no host control and the chunk stores it as its number, "currentScaleIndex": `--set
// scale=Minor` and `--element scale=Minor` used to be refused without naming that element or its
// numbers, and `--element currentScaleIndex=Minor` with "takes a number" alone. Now each refusal
// lists the numbers of the scales, the custom ones the settings hold included, and names the
// number of the scale given.
TEST_F(CantorelHostEditorTest, AScaleGivenByItsNameIsRefusedWithTheNumbersOfTheScales) {
  const std::string scales = "the number of a scale, 0 \"Chromatic\", 1 \"Major\", 2 \"Minor\", 3 \"Blues\"";
  const std::string noControl =
      "type 'psRT' has no control named \"scale\", nor one that sets an element of that name; cantorel-host controls "
      "lists them, and --element sets any element the settings chunk stores; the scale is the element "
      "currentScaleIndex, ";
  const std::string keep =
      Write("keep.txt", std::string("click ") + kKeyD + "\ndialog ok Mine\nclick " + kKeepScale + "\n");
  ASSERT_EQ(Run({folder / "kept.png", "--events", keep, "--save-chunk", folder / "kept.chunk"}), 0) << err.str();
  const struct {
    std::vector<std::string> options;
    std::string line;
  } rows[] = {
      {{"--set", "scale=Minor"}, noControl + scales + "; --element currentScaleIndex=2 chooses \"Minor\""},
      {{"--element", "scale=Minor"},
       "chunk 'xmlC' of type 'psRT' stores no element \"scale\"; the scale is the element currentScaleIndex, " +
           scales + "; --element currentScaleIndex=2 chooses \"Minor\""},
      {{"--element", "currentScaleIndex=Minor"},
       "element \"currentScaleIndex\" takes a number, not \"Minor\": " + scales +
           "; --element currentScaleIndex=2 chooses \"Minor\""},
      {{"--element", "currentScaleIndex=Dorian"},
       "element \"currentScaleIndex\" takes a number, not \"Dorian\": " + scales},
      {{"--load-chunk", folder / "kept.chunk", "--set", "scale=Mine"},
       noControl + scales + ", 4 \"Mine\"; --element currentScaleIndex=4 chooses \"Mine\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.options.back());
    std::vector<std::string> arguments{folder / "editor.png"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    EXPECT_EQ(Run(arguments), 3);
    EXPECT_EQ(err.str(), "cantorel-host: " + row.line + "\n");
  }
}

// A preset named in Latin-1 passed the script's checks and then was not saved: the save dialog
// lost the name, and the script ended with status 3, "No file was chosen to save the preset in.".
// Now a name in any encoding is saved under its own bytes, and loads again.
TEST_F(CantorelHostEditorTest, APresetNamedInAnyEncodingIsSavedUnderThatName) {
  for (const std::string name : {"caf\xE9-p.xml", "caf\xC3\xA9-p.xml"}) {
    SCOPED_TRACE(name);
    const std::string preset = folder / name;
    const std::string script = Write("save.txt", "dialog save " + preset + "\nclick " + kSavePreset + "\n");
    ASSERT_EQ(Run({folder / "editor.png", "--events", script}), 0) << err.str();
    EXPECT_NE(TempFolder::Read(preset).find("<element name=\"currentScaleIndex\""), std::string::npos);
    EXPECT_EQ(Run({folder / "loaded.png", "--preset", preset}), 0) << err.str();
  }
}

// A preset saved in a folder whose path leaves room for the preset's name but not for the new file
// the save makes beside it (".p.xml.saving-XXXXXX") used to pass the script's check before line 1
// and fail at the line that saved ("The file could not be opened for writing.", status 3): the
// check made the new file through the folder's descriptor, the save then opened it by its whole
// path. Now the save writes the new file through its descriptor: saved, and nothing left beside it.
TEST_F(CantorelHostEditorTest, APresetIsSavedInAFolderTooDeepToNameItsNewFileByPath) {
  const size_t room = PATH_MAX - 1 - std::string("/p.xml").size() - 4;  // the folder's path, at most
  std::string deep = folder.Path();
  while (deep.size() + 202 < room) deep += "/" + std::string(200, 'd');
  deep += "/" + std::string(room - deep.size() - 1, 'e');
  ASSERT_TRUE(std::filesystem::create_directories(deep));
  ASSERT_GT(deep.size() + std::string("/.p.xml.saving-XXXXXX").size(), size_t(PATH_MAX - 1));
  const std::string script = Write("save.txt", std::string("dialog save p.xml\nclick ") + kSavePreset + "\n");
  char current[PATH_MAX];
  ASSERT_NE(getcwd(current, sizeof current), nullptr);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  const int status = Run({folder / "editor.png", "--events", script});
  ASSERT_EQ(chdir(current), 0);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_NE(TempFolder::Read(deep + "/p.xml").find("<element name=\"currentScaleIndex\""), std::string::npos);
  EXPECT_EQ(TempFolder::Entries(deep), std::set<std::string>{"p.xml"});
}

// Makes a folder whose path inside `folder` is `length` bytes long, one folder at a time from
// inside the one above (a path that long is no path to the system), and enters it; answers the
// names of the folders made, outermost first.
std::vector<std::string> EnterDeepFolder(const TempFolder& folder, size_t length) {
  std::vector<std::string> names;
  if (chdir(folder.Path().c_str()) != 0) return names;
  for (size_t made = folder.Path().size(); made < length;) {
    const size_t room = length - made - 1;
    names.push_back(std::string(room > 240 ? 200 : room, room > 240 ? 'd' : 'e'));
    made += 1 + names.back().size();
    if (mkdir(names.back().c_str(), 0755) != 0 || chdir(names.back().c_str()) != 0) break;
  }
  return names;
}

// Empties the folder EnterDeepFolder entered, removes the folders it made from the deepest up, and
// enters `back`.
void LeaveDeepFolder(const std::vector<std::string>& names, const char* back) {
  for (const std::string& name : TempFolder::Entries(".")) unlink(name.c_str());
  for (auto name = names.rbegin(); name != names.rend() && chdir("..") == 0; ++name) rmdir(name->c_str());
  EXPECT_EQ(chdir(back), 0);
}

// A preset whose path is as long as a path the system takes, or longer (its folder alone 4,090
// and 4,300 bytes), used to pass the script's check before line 1 and fail at the line that saved,
// with status 3: the save dialog's answer became a path again ("The file has no place to be saved
// in.", "No file was chosen to save the preset in."). Now the dialog answers through the folder
// the check walked (a descriptor of it): the preset is saved, and loaded back the same way.
TEST_F(CantorelHostEditorTest, APresetWhosePathIsLongerThanTheSystemTakesIsSavedAndLoaded) {
  const std::string save = Write("save.txt", std::string("choose ") + kKeyMenu + " D\ndialog save p.xml\nclick " +
                                                 kSavePreset + "\n");
  const std::string load = Write("load.txt", std::string("dialog open p.xml\nclick ") + kLoadPreset + "\n");
  char current[PATH_MAX];
  ASSERT_NE(getcwd(current, sizeof current), nullptr);
  for (const size_t length : {size_t(PATH_MAX) - 6, size_t(4300)}) {
    SCOPED_TRACE(std::to_string(length) + "-byte folder");
    const std::vector<std::string> made = EnterDeepFolder(folder, length);
    size_t deep = folder.Path().size();
    for (const std::string& name : made) deep += 1 + name.size();
    ASSERT_EQ(deep, length);
    const int saved = Run({folder / "editor.png", "--events", save});
    const int loaded = Run({folder / "loaded.png", "--events", load, "--save-chunk", folder / "loaded.chunk"});
    const std::string preset = TempFolder::Read("p.xml");
    const std::set<std::string> entries = TempFolder::Entries(".");
    LeaveDeepFolder(made, current);
    EXPECT_EQ(saved, 0) << err.str();
    EXPECT_EQ(loaded, 0) << err.str();
    EXPECT_NE(StateIn(preset, "key").find("int32value=\"5\""), std::string::npos) << "saved in key D";
    EXPECT_NE(StateIn(TempFolder::Read(folder / "loaded.chunk"), "key").find("int32value=\"5\""), std::string::npos)
        << "loaded in key D";
    EXPECT_EQ(entries, std::set<std::string>{"p.xml"});
  }
}

// A preset chosen with `dialog open` used to be checked before line 1 and opened again by its name
// when Load Preset came: another file put at the name meanwhile was read instead (a link to the
// user's private preset: status 0 and its settings loaded), and a FIFO put there held the editor
// until it was killed. Now Load Preset reads the very file the check walked, whatever has the name
// by then. The file is put in place by a timer of the host's main run loop, which first runs once
// the instance is made, after the check.
TEST_F(CantorelHostEditorTest, LoadPresetReadsTheFileTheScriptsCheckWalkedWhateverHasItsNameLater) {
  const auto withTime = [](std::string text, const std::string& time) {
    const std::string was = "floatvalue=\"50\" min=\"0\" max=\"400\"";
    for (size_t at = text.find(was); at != std::string::npos; at = text.find(was, at))
      text.replace(at, 14, "floatvalue=\"" + time + "\"");
    return text;
  };
  const std::string chunk = TempFolder::Read(TEST_DATA_DIR "/settings-chunk.xml");
  const std::string mine = Write("private.xml", withTime(chunk, "333"));
  const std::string shared = folder / "shared.xml";
  const std::string script = Write("load.txt", "dialog open " + shared + "\nclick " + kLoadPreset + "\n");
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;  // makes what is put at the name
  } rows[] = {
      {"a link to the user's private preset", [&](const std::string& path) { symlink(mine.c_str(), path.c_str()); }},
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    unlink(shared.c_str());
    Write("shared.xml", withTime(chunk, "250"));
    const std::string swapped = folder / "swapped";
    row.make(swapped);
    std::function<void()> swap = [&] { rename(swapped.c_str(), shared.c_str()); };
    CFRunLoopTimerContext context{0, &swap, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), 0, 0, 0,
        [](CFRunLoopTimerRef, void* info) { (*static_cast<std::function<void()>*>(info))(); }, &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    EXPECT_EQ(Run({folder / "editor.png", "--events", script, "--save-chunk", folder / "settings.chunk"}), 0)
        << err.str();
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
    EXPECT_FALSE(TempFolder::Exists(swapped)) << "put in place";
    EXPECT_NE(StateIn(TempFolder::Read(folder / "settings.chunk"), "pitchCorrectionTime").find("floatvalue=\"250\""),
              std::string::npos);
  }
}

// A scale name typed in Latin-1 in the naming dialog used to be dropped for "Major (copy)", with
// status 0 and no word. Now it keeps its bytes, in the settings as in the Scale popup, where the
// same bytes choose it again.
TEST_F(CantorelHostEditorTest, AScaleNamedInLatin1KeepsItsBytesAndIsChosenByThem) {
  const std::string name = "caf\xE9 one";
  const std::string script = Write("keep.txt", std::string("click ") + kKeyD + "\ndialog ok " + name + "\nclick " +
                                                   kKeepScale + "\nchoose " + kScaleMenu + " Major\nchoose " +
                                                   kScaleMenu + " " + name + "\n");
  ASSERT_EQ(Run({folder / "editor.png", "--events", script, "--save-chunk", folder / "settings.chunk"}), 0)
      << err.str();
  EXPECT_NE(ElementBody("CustomScaleNames").find("<discrete name=\"" + name + "\""), std::string::npos)
      << ElementBody("CustomScaleNames");
  EXPECT_NE(Element("currentScaleIndex").find("floatvalue=\"4\""), std::string::npos) << "chosen again";
}

// On a full disk Save Preset used to leave the preset it replaced empty, show an alert and end
// with status 0; later it did not say the disk was full. Now the preset stays byte for byte, the
// script ends at the line that saved, with status 3 and nothing after it written, and the alert
// says why.
TEST_F(CantorelHostEditorTest, APresetSaveThatFailsLeavesTheOldPresetAndEndsTheScript) {
  const std::string earlier = "<preset name=\"earlier\">\n</preset>\n";
  const std::string preset = Write("kept.xml", earlier);
  const std::string script = Write("save.txt", std::string("click ") + kKeyD + "\ndialog save " + preset + "\nclick " +
                                                   kSavePreset + "\nsnapshot " + (folder / "after.png") + "\n");
  carbon::FileFaults::Arm(carbon::FileCall::kWriteFork, dskFulErr);
  EXPECT_EQ(Run({folder / "editor.png", "--events", script, "--save-chunk", folder / "settings.chunk"}), 3);
  carbon::FileFaults::Clear();
  const std::string why = "\"Could not save preset\": Error writing data to file: the disk is full.";
  EXPECT_EQ(err.str(), "cantorel-host: alert " + why + "\ncantorel-host: '" + script + "': script line 3: saving '" +
                           preset + "' (dialog save, script line 2) failed: " + why + "\n");
  EXPECT_EQ(TempFolder::Read(preset), earlier);
  for (const char* name : {"editor.png", "settings.chunk", "after.png"})
    EXPECT_FALSE(TempFolder::Exists(folder / name)) << name;
}

// A dialog that no script line answered used to be cancelled without a word, and the script ended
// with status 0: `click 684 38` alone saved nothing and said nothing. Now it ends the script at the
// line that opened the dialog, with status 3. What the lines before it wrote stays as it is (a
// snapshot, a saved preset): a later failure never takes back what the user has got.
TEST_F(CantorelHostEditorTest, ADialogNoLineAnsweredEndsTheScriptAndWhatEarlierLinesWroteStays) {
  const std::string shot = folder / "first.png", preset = folder / "first.xml";
  const std::string before = "snapshot " + shot + "\ndialog save " + preset + "\nclick " + kSavePreset + "\n";
  const struct {
    std::string action;
    std::string line;
  } cases[] = {
      {std::string("click ") + kSavePreset,
       "script line 4: a save dialog came, and no \"dialog save\" line answered it: nothing was saved"},
      {std::string("click ") + kLoadPreset,
       "script line 4: an open dialog came, and no \"dialog open\" line answered it: nothing was opened"},
      {std::string("click ") + kKeyD + "\nclick " + kKeepScale,
       "script line 5: a dialog came, and no \"dialog ok\" or \"dialog cancel\" line answered it: it was cancelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const std::string script = Write("unanswered.txt", before + c.action + "\nsnapshot " + (folder / "last.png") + "\n");
    EXPECT_EQ(Run({folder / "editor.png", "--events", script, "--save-chunk", folder / "settings.chunk"}), 3);
    EXPECT_EQ(err.str(), "cantorel-host: '" + script + "': " + c.line + "\n");
    EXPECT_EQ(TempFolder::Read(shot).compare(1, 3, "PNG"), 0);
    EXPECT_NE(TempFolder::Read(preset).find("<preset "), std::string::npos);
    for (const char* name : {"editor.png", "settings.chunk", "last.png"})
      EXPECT_FALSE(TempFolder::Exists(folder / name)) << name;
    std::remove(shot.c_str());
    std::remove(preset.c_str());
  }
}

// With the scratch folder missing, a script used to play, saving its presets, and the command then
// failed on the editor's picture, which is drawn through a scratch file; without a script, a file
// given to --render was rendered to its end first, and the failure said only that "the window
// could not be drawn". Now the folder is tried before anything is loaded, and nothing is written.
TEST_F(CantorelHostEditorTest, AScratchFolderThatTakesNoFileEndsTheCommandBeforeTheScriptPlays) {
  const std::string preset = folder / "p.xml";
  const std::string script = Write("save.txt", "dialog save " + preset + "\nclick " + kSavePreset + "\n");
  const std::string nowhere = folder / "nowhere";
  const std::string says = "the editor's picture cannot be drawn: no temporary file in '" + nowhere +
                           "': No such file or directory\n";
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } rows[] = {{{folder / "editor.png", "--events", script}, "cantorel-host: '" + script + "': " + says},
              {{folder / "editor.png", "--render", kPhrase}, "cantorel-host: " + says}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.back());
    err.str("");
    setenv("TMPDIR", nowhere.c_str(), 1);
    const int status = Run(row.arguments);
    setenv("TMPDIR", folder.Path().c_str(), 1);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(err.str(), row.line);
    EXPECT_FALSE(TempFolder::Exists(preset));
    EXPECT_FALSE(TempFolder::Exists(folder / "editor.png"));
  }
}

// A picture named through another user's link in a sticky folder anyone may write to used to be
// opened and read before the save refused it: the editor said the file the link led to "holds no
// PNG picture". It is now refused as every save refuses it, with status 3, and never opened.
TEST_F(CantorelHostEditorTest, APictureThatIsAnotherUsersLinkInAStickyFolderIsRefusedUnopened) {
  if (!tarvo::test::MayActAsAnotherUser()) GTEST_SKIP() << "planting another user's link needs root";
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  const std::string shared = folder / "shared";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string notes = Write("notes.txt", "private notes");
  const std::string planted = shared + "/editor.png";
  ASSERT_EQ(symlink(notes.c_str(), planted.c_str()), 0);
  ASSERT_EQ(lchown(planted.c_str(), tarvo::test::kOtherUser, tarvo::test::kOtherGroup), 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, notes.c_str(), IN_OPEN | IN_ACCESS), 0);
  EXPECT_EQ(Run({planted}), 3);
  EXPECT_EQ(err.str(), "cantorel-host: cannot write '" + planted + "': the symbolic link '" + planted +
                           "' is another user's, in a sticky folder that anyone may write to; it is not followed\n");
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the file the link leads to was opened";
  close(watch);
  EXPECT_EQ(TempFolder::Read(notes), "private notes");
}

// An append-only TMPDIR (chattr +a) used to keep what each editor run made there: the check of its
// room before the script (tarvo-check-*, 4 MiB), the picture drawn (tarvo-picture-*), a snapshot's,
// and the copy of a piped FLAC played through it (cantorel-input-*, the whole input), none of
// which could go again. Now nothing is left there, and the pictures are written.
TEST_F(CantorelHostEditorTest, AnAppendOnlyTemporaryFolderIsLeftWithNothing) {
  if (!tarvo::test::MayLockFiles())
    GTEST_SKIP() << "no file can be made append-only here (a file system without the flag, or no "
                    "CAP_LINUX_IMMUTABLE)";
  tarvo::host::AudioFile flac = tarvo::test::ToneFile(0.1, 2, "flac16");
  flac.Write(folder / "in.flac");
  tarvo::test::Pipe input;
  ASSERT_TRUE(tarvo::test::WriteAll(input.write, TempFolder::Read(folder / "in.flac")));
  input.CloseWrite();
  const std::string scratch = folder / "tmp";
  ASSERT_EQ(mkdir(scratch.c_str(), 0700), 0);
  ASSERT_TRUE(tarvo::test::SetLockFlags(scratch, true, false));
  const std::string script = Write("shot.txt", "snapshot " + (folder / "shot.png") + "\n");
  setenv("TMPDIR", scratch.c_str(), 1);
  const int status = Run({folder / "editor.png", "--events", script, "--render", "/dev/fd/" + std::to_string(input.read)});
  setenv("TMPDIR", folder.Path().c_str(), 1);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(TempFolder::Entries(scratch), std::set<std::string>{});
  EXPECT_NE(out.str().find("Rendered  4410 frames"), std::string::npos) << out.str();
  for (const char* picture : {"editor.png", "shot.png"})
    EXPECT_EQ(TempFolder::Read(folder / picture).compare(0, 4, "\x89PNG"), 0) << picture;
  tarvo::test::SetLockFlags(scratch, false, false);
}

// A signal that ended cantorel-host during a script's Save Preset used to leave the plug-in's new
// file beside the preset for good; then the program lent its signal table to the bundle through an
// exported symbol. Now the plug-in takes no signal and the program exports nothing: the preset is
// left as it was, and the next save of its name, by any program, removes the new file left beside
// it, wherever the save had got to.
TEST_F(CantorelHostEditorTest, ASignalDuringAScriptsSavePresetLeavesTheEarlierPresetAndTheNextSaveClearsUp) {
  using carbon::FileCall;
  const std::string earlier = "<preset name=\"earlier\">\n</preset>\n";
  const std::string script = Write("save.txt", "dialog save " + (folder / "p.xml") + "\nclick " + kSavePreset + "\n");
  for (const FileCall step : {FileCall::kReplacementFlush, FileCall::kReplacementRename}) {
    SCOPED_TRACE(int(step));
    Write("p.xml", earlier);
    const int status = tarvo::test::StatusOfForkedTest([&] {
      tarvo::host::SignalCleanup::InstallForProcess();
      carbon::FileFaults::Interrupt(step, SIGTERM);
      Run({folder / "editor.png", "--events", script});
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(TempFolder::Read(folder / "p.xml"), earlier);
    EXPECT_LE(TempFolder::Entries(folder.Path()).size(), 3u) << "the preset, the script, at most the new file";
    ASSERT_EQ(Run({folder / "editor.png", "--events", script}), 0) << err.str();
    EXPECT_EQ(TempFolder::Read(folder / "p.xml").compare(0, 8, "<preset "), 0);
    EXPECT_EQ(TempFolder::Entries(folder.Path()), (std::set<std::string>{"save.txt", "p.xml", "editor.png"}));
    std::remove((folder / "editor.png").c_str());
  }
}

// What the host's handler of SIGWINCH saw at each step of the plug-in's save.
const int kMostLooks = 8;
tarvo::test::SignalDispositions gLooks[kMostLooks];
std::atomic<int> gLookCount{0};
void LookAtTheSignals(int) {
  const int at = gLookCount++;
  if (at < kMostLooks) tarvo::test::TakeDispositions(&gLooks[at]);
}
void TheHostsOwnHandler(int) {}
// SIGINT as the host found it when it set it aside, as system() does while its command runs.
struct sigaction gSetAside;
void SetSigintAside(int) {
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &gSetAside);
}

// A plug-in that saved a preset while its host had set SIGINT aside (system() does so, and puts it
// back when its command ends) used to leave its own handler installed: the save took SIGINT, the
// host set the plug-in's handler aside and put it back after the save had ended, and once the
// bundle was unloaded, Ctrl-C ended the host with SIGSEGV (status 139) instead of SIGINT (130).
// Now the bundle touches no signal: in a host that handles, ignores or leaves at its default each
// signal that ends a process, every disposition is the host's before the save, at each step of
// it, and after it and the unload; and Ctrl-C after the unload ends the host as Ctrl-C does.
TEST_F(CantorelHostEditorTest, TheBundleLeavesEverySignalAsItsHostSetItAndCtrlCAfterTheUnloadEndsTheHost) {
  using carbon::FileCall;
  const std::string script = Write("save.txt", "dialog save " + (folder / "p.xml") + "\nclick " + kSavePreset + "\n");
  Write("p.xml", "<preset name=\"earlier\">\n</preset>\n");
  // Each copy lets the suite's kept code go first, so that the command loads and unloads it.
  const int chosen = tarvo::test::StatusOfForkedTest([&] {
    tarvo::test::KeptBundleCode::Release();
    tarvo::test::SetHostDispositions(TheHostsOwnHandler);
    struct sigaction look;
    std::memset(&look, 0, sizeof look);
    look.sa_handler = LookAtTheSignals;
    look.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &look, nullptr);
    tarvo::test::SignalDispositions before, after;
    tarvo::test::TakeDispositions(&before);
    for (const FileCall step : {FileCall::kReplacementCreate, FileCall::kWriteFork, FileCall::kReplacementFlush,
                                FileCall::kReplacementRename})
      carbon::FileFaults::Interrupt(step, SIGWINCH);
    if (Run({folder / "editor.png", "--events", script}) != 0) throw std::runtime_error(err.str());
    tarvo::test::TakeDispositions(&after);  // the bundle unloaded
    std::string fault = gLookCount.load() == 4 ? std::string() : "steps seen: " + std::to_string(gLookCount.load());
    for (int at = 0; at < std::min(gLookCount.load(), kMostLooks) && fault.empty(); ++at)
      fault = tarvo::test::FirstDifference(before, gLooks[at]);
    if (fault.empty()) fault = tarvo::test::FirstDifference(before, after);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s\n", fault.c_str());
      _exit(1);
    }
  });
  EXPECT_TRUE(WIFEXITED(chosen) && WEXITSTATUS(chosen) == 0) << chosen;

  // The host saves nothing of its own meanwhile (its picture goes to a device), so that whatever
  // handles SIGINT during the plug-in's save is the plug-in's or the host's alone.
  const int ctrlC = tarvo::test::StatusOfForkedTest([&] {
    tarvo::test::KeptBundleCode::Release();
    struct sigaction aside;
    std::memset(&aside, 0, sizeof aside);
    aside.sa_handler = SetSigintAside;
    aside.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &aside, nullptr);
    carbon::FileFaults::Interrupt(FileCall::kWriteFork, SIGWINCH);  // the plug-in writing its preset
    if (Run({"/dev/null", "--events", script}) != 0) throw std::runtime_error(err.str());
    sigaction(SIGINT, &gSetAside, nullptr);  // the host's command has ended, the bundle is unloaded
    raise(SIGINT);                           // Ctrl-C
  });
  EXPECT_TRUE(WIFSIGNALED(ctrlC) && WTERMSIG(ctrlC) == SIGINT) << "status " << ctrlC;
  EXPECT_EQ(TempFolder::Read(folder / "p.xml").compare(0, 8, "<preset "), 0);
}

// An `at` line less than the settling time after a click used to play late without a word; it
// still plays at once, and the program says that its time had passed.
TEST_F(CantorelHostEditorTest, AnAtWhoseTimeHasPassedIsWarnedOf) {
  const std::string script = Write("late.txt", std::string("click ") + kKeyD + "\nat 0.1\nclick " + kKeyD + "\nat 1\n");
  ASSERT_EQ(Run({folder / "editor.png", "--events", script}), 0) << err.str();
  EXPECT_EQ(err.str(), "cantorel-host: warning: '" + script +
                           "': script line 2: at 0.1 has passed: the lines before it took until 0.25 s, and it plays "
                           "now\n");
}

TEST_F(CantorelHostEditorTest, ASnapshotIsTheWindowAtThatPointOfTheScript) {
  const std::string script = Write("shots.txt", "snapshot " + (folder / "before.png") + "\nclick " + kKeyD +
                                                    "\nsnapshot " + (folder / "after.png") + "\n");
  ASSERT_EQ(Run({folder / "editor.png", "--events", script}), 0) << err.str();
  const std::string before = TempFolder::Read(folder / "before.png"), after = TempFolder::Read(folder / "after.png");
  EXPECT_EQ(before.compare(1, 3, "PNG"), 0);
  EXPECT_EQ(after.compare(1, 3, "PNG"), 0);
  EXPECT_TRUE(before != after) << "the click shows in the second";
}

// A script used to have no way to choose a popup's item or to answer a file dialog: the popups
// and the preset buttons did nothing. Now `choose` picks an item by its text and `dialog open` /
// `dialog save` answer the next file dialog, so a script loads a preset, chooses the key and the
// scale, and saves a preset, which holds each.
TEST_F(CantorelHostEditorTest, ThePopupsAndThePresetButtonsTakeTheirAnswersFromTheScript) {
  ASSERT_EQ(Run({folder / "start.png", "--set", "pitchCorrectionTime=250", "--set", "key=E", "--save-chunk",
                 folder / "start.chunk"}),
            0)
      << err.str();
  const std::string preset = Write("start.xml", TempFolder::Read(folder / "start.chunk").substr(56));
  const std::string script =
      Write("presets.txt", "dialog open " + preset + "\nclick " + kLoadPreset + "\nchoose " + kKeyMenu + " D\nchoose " +
                               kScaleMenu + " Minor\ndialog save " + (folder / "saved.xml") + "\nclick " + kSavePreset +
                               "\n");
  ASSERT_EQ(Run({folder / "editor.png", "--events", script, "--save-chunk", folder / "settings.chunk"}), 0) << err.str();
  const std::string saved = TempFolder::Read(folder / "saved.xml");
  for (const std::string& text : {TempFolder::Read(folder / "settings.chunk"), saved}) {
    EXPECT_NE(text.find("<element name=\"pitchCorrectionTime\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"250\""),
              std::string::npos)
        << "the loaded preset's time";
    EXPECT_NE(text.find("<element name=\"key\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"5\""),
              std::string::npos)
        << "key D";
    EXPECT_NE(text.find("<element name=\"currentScaleIndex\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"2\""),
              std::string::npos)
        << "scale Minor";
  }
  EXPECT_EQ(saved.compare(0, 8, "<preset "), 0) << saved.substr(0, 40);
}

// A choice the popup cannot take ends the command with the line's number and the items there
// are; a script's `size` line changes the picture and the size printed (which used to stay the
// declared 760 x 548).
TEST_F(CantorelHostEditorTest, AChoiceThePopupLacksFailsAndASizeLineIsTheSizePrinted) {
  const std::string bad = Write("bad.txt", std::string("choose ") + kKeyMenu + " H\n");
  EXPECT_EQ(Run({folder / "bad.png", "--events", bad}), 3);
  EXPECT_EQ(err.str(), "cantorel-host: '" + bad +
                           "': script line 1: choose: the popup menu has no item \"H\" (it has \"A\", \"A#\", \"B\", "
                           "\"C\", \"C#\", \"D\", \"D#\", \"E\", \"F\", \"F#\", \"G\", \"G#\")\n");
  EXPECT_FALSE(std::ifstream(folder / "bad.png")) << "no picture";
  const std::string notAPopup = Write("none.txt", std::string("choose ") + kKeyD + " D\n");
  EXPECT_EQ(Run({folder / "bad.png", "--events", notAPopup}), 3);
  EXPECT_EQ(err.str(), "cantorel-host: '" + notAPopup + "': script line 1: choose: the click at " + kKeyD +
                           " opened no popup menu\n");

  const std::string sized = Write("size.txt", "size 700 500\n");
  ASSERT_EQ(Run({folder / "sized.png", "--events", sized}), 0) << err.str();
  EXPECT_EQ(out.str(), "Editor    'psRT' 700 x 500 written to " + (folder / "sized.png") + "\n");
  cairo_surface_t* picture = cairo_image_surface_create_from_png((folder / "sized.png").c_str());
  EXPECT_EQ(cairo_image_surface_get_width(picture), 700);
  EXPECT_EQ(cairo_image_surface_get_height(picture), 500);
  cairo_surface_destroy(picture);
}

// The pixels of an area of a picture, row by row.
std::vector<uint32_t> AreaPixels(const std::string& png, const Area& area) {
  std::vector<uint32_t> pixels;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << png;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return pixels;
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                            y * cairo_image_surface_get_stride(surface));
    pixels.insert(pixels.end(), row + area.left, row + area.right);
  }
  cairo_surface_destroy(surface);
  return pixels;
}

// The editor is built when it opens, after the settings: its views must read them as they are
// built. (Built late, the keyboard's label once read the key's host control as 0 before the
// editor could ask the host, and showed "A Major" for the key E.) An editor opened after key E and
// scale Minor were set shows the label of one in which they were chosen.
TEST_F(CantorelHostEditorTest, AnEditorOpenedAfterTheSettingsShowsThem) {
  const Area label{276, 82, 516, 98};  // the keyboard's label: "E Minor ->"
  ASSERT_EQ(Run({folder / "set.png", "--set", "key=E", "--element", "currentScaleIndex=2"}), 0) << err.str();
  const std::string script =
      Write("choose.txt", std::string("choose ") + kKeyMenu + " E\nchoose " + kScaleMenu + " Minor\n");
  ASSERT_EQ(Run({folder / "chosen.png", "--events", script}), 0) << err.str();
  ASSERT_EQ(Run({folder / "default.png"}), 0) << err.str();
  const std::vector<uint32_t> set = AreaPixels(folder / "set.png", label);
  EXPECT_EQ(set, AreaPixels(folder / "chosen.png", label));
  EXPECT_NE(set, AreaPixels(folder / "default.png", label)) << "the label shows the key and the scale";
}

}  // namespace
