/*
 * Exercises the cantorel-host command line from end to end: the arguments go in, and the exit
 * status and the exact text of both output streams are compared. Most tests call RunCantorelHost
 * in this process through the fixture's Run, which empties the two shared string streams first, so
 * they hold the text of the latest call only. One test starts the built program through the shell
 * instead and compares its output with the in-process result. The editor tests also look at the
 * files written to a temporary folder, reading the picture's size straight from its PNG header.
 */
#include <cstdlib>
#include <fstream>
#include <utility>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelHost.h"
#include "HostBundles.h"
#include "TempFolder.h"

using tarvo::host::kCantorelHostUsage;
using tarvo::host::RunCantorelHost;
using namespace tarvo::test;

namespace {

// GoogleTest builds a new fixture object for each test, so the streams are shared between the
// calls within one test but not between tests.
class CantorelHostTest : public ::testing::Test {
 protected:
  // Returns the exit status and leaves the text in out and err. Check both before the next Run,
  // which empties them. defaultBundle stands in for the bundle used when the arguments have no
  // --bundle.
  int Run(const std::vector<std::string>& arguments, const std::string& defaultBundle = kBundle) {
    out.str("");
    err.str("");
    return RunCantorelHost(arguments, defaultBundle, out, err);
  }

  std::ostringstream out;
  std::ostringstream err;
};

// No arguments used to pour the whole usage onto the error stream; now they give the one line of
// the forms and where the rest is, and --help gives the whole text as output.
TEST_F(CantorelHostTest, NoArgumentsShowTheUsageLineAsAnErrorAndHelpShowsTheWholeUsageAsOutput) {
  const std::string usageLine =
      "usage: cantorel-host [--bundle PATH] types | controls [--type ID] | render IN OUT [OPTIONS] | editor OUT\n"
      "cantorel-host --help lists the commands and the options.\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    // The expected texts, reached as c.out and c.err below; the plain names out and err there are
    // still the fixture's streams.
    std::string out, err;
  } cases[] = {
      {{}, 2, "", usageLine},
      {{"--help"}, 0, kCantorelHostUsage, ""},
      {{"types", "--help"}, 0, kCantorelHostUsage, ""},
      {{"render", "in", "out", "-h"}, 0, kCantorelHostUsage, ""},
  };
  for (const auto& c : cases) {
    // back() on an empty vector is undefined behaviour, so the row without arguments needs its own
    // label.
    SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments.back());
    EXPECT_EQ(Run(c.arguments), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
  EXPECT_NE(std::string(kCantorelHostUsage).find("usage: cantorel-host [--bundle PATH] COMMAND\n"), std::string::npos);
}

TEST_F(CantorelHostTest, ABadCommandLineEndsWithOneLineAndStatus2) {
  // Rows cover a missing argument, one too many, an option of another command, a malformed value
  // and options that clash. For example, --buffer 0 falls just below the range of 1 to 65536, and
  // --element =1 has an '=' but no name before it.
  const struct {
    std::vector<std::string> arguments;
    const char* line;
  } cases[] = {
      {{"play"}, "cantorel-host: unknown command \"play\"; cantorel-host --help lists them\n"},
      {{"render"}, "cantorel-host: render takes IN and OUT\n"},
      {{"render", "in", "out", "more"}, "cantorel-host: render takes IN and OUT only\n"},
      {{"types", "--type", "pmAS"}, "cantorel-host: types takes no option --type\n"},
      {{"controls", "--set", "a=b"}, "cantorel-host: controls takes no option --set\n"},
      {{"editor"}, "cantorel-host: editor takes OUT\n"},
      {{"editor", "a.png", "b.png"}, "cantorel-host: editor takes OUT only\n"},
      {{"editor", "a.png", "--bypass"}, "cantorel-host: editor takes no option --bypass\n"},
      {{"render", "in", "out", "--type", "pmA"},
       "cantorel-host: --type takes a 4-character code (pmAS), not \"pmA\"\n"},
      {{"render", "in", "out", "--type", "pmAS", "--type", "psAS"}, "cantorel-host: --type is given twice\n"},
      {{"render", "in", "out", "--set", "Level"}, "cantorel-host: --set takes NAME=VALUE, not \"Level\"\n"},
      {{"render", "in", "out", "--element", "=1"}, "cantorel-host: --element takes NAME=VALUE, not \"=1\"\n"},
      {{"render", "in", "out", "--buffer", "0"},
       "cantorel-host: --buffer takes a number of frames from 1 to 65536, not \"0\"\n"},
      {{"render", "in", "out", "--buffer", "512.5"},
       "cantorel-host: --buffer takes a number of frames from 1 to 65536, not \"512.5\"\n"},
      {{"render", "in", "out", "--midi"}, "cantorel-host: --midi needs NOTE@SECONDS[+SECONDS]\n"},
      {{"render", "in", "out", "--midi", "60"},
       "cantorel-host: --midi takes NOTE@SECONDS[+SECONDS] (60@1.5, C4@0+0.5), not \"60\": no '@' before the start\n"},
      {{"render", "in", "out", "--preset", "p.xml", "--load-chunk", "c"},
       "cantorel-host: --preset and --load-chunk both say where to start; give one of them\n"},
      {{"types", "extra"}, "cantorel-host: types takes no arguments, not \"extra\"\n"},
      {{"types", "--bundle"}, "cantorel-host: --bundle needs a path\n"},
      {{"--bundle", kBundle}, "cantorel-host: no command given; cantorel-host --help lists them\n"},
      {{"--verbose", "types"}, "cantorel-host: unknown option \"--verbose\"; cantorel-host --help lists them\n"},
      {{"render", "in", "-", "--save-chunk", "-"},
       "cantorel-host: OUT and --save-chunk cannot both be the standard output\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Run(c.arguments), 2);
    // The whole stream is compared, so a second message or the usage text after the line would
    // fail the row too.
    EXPECT_EQ(err.str(), c.line);
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(CantorelHostTest, TypesListsTheGroupAndTheFourTypesInTheGroupsOrder) {
  // Neighbouring literals are joined before + is applied, so this is one long text with kBundle
  // inserted in its first line. Spacing and the order of the types count, because the output is
  // compared as a whole.
  const std::string expected =
      "Bundle        " + kBundle + "\n"
      "Identifier    com.tarvo.cantorel-rtas, version 1.0\n"
      "Manufacturer  \"Tarvo, Inc.\", \"tarvo\", code 'TRVO'\n"
      "Group         \"Tarvo Cantorel\", \"Cantorel\", \"CLT\"\n"
      "MIDI input    yes\n"
      "Types         4\n"
      "\n"
      "'pmAS'  AudioSuite\n"
      "  names       \"Tarvo Cantorel Mono\", \"Cantorel M\", \"CLM\"\n"
      "  product     'TRCN'\n"
      "  category    6\n"
      "  channels    input mono, output mono, side chain mono\n"
      "  page table  none\n"
      "\n"
      "'psAS'  AudioSuite\n"
      "  names       \"Tarvo Cantorel Stereo\", \"Cantorel S\", \"CLS\"\n"
      "  product     'TRCN'\n"
      "  category    6\n"
      "  channels    input stereo, output stereo, side chain mono\n"
      "  page table  none\n"
      "\n"
      "'pmRT'  RTAS\n"
      "  names       \"Tarvo Cantorel\", \"Cantorel\", \"CL\"\n"
      "  product     'TRCN'\n"
      "  category    6\n"
      "  channels    input mono, output mono, side chain mono\n"
      "  page table  \"MonoPageTables\"\n"
      "\n"
      "'psRT'  RTAS\n"
      "  names       \"Tarvo Cantorel\", \"Cantorel\", \"CL\"\n"
      "  product     'TRCN'\n"
      "  category    6\n"
      "  channels    input stereo, output stereo, side chain mono\n"
      "  page table  \"StereoPageTables\"\n";
  EXPECT_EQ(Run({"types"}), 0);
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(err.str(), "");

  // The default names a different path, so a match shows that --bundle won. The slash added to the
  // path must not appear in the output, since expected has kBundle without it.
  EXPECT_EQ(Run({"--bundle", kBundle + "/", "types"}, "/nowhere/Cantorel.bundle"), 0) << err.str();
  EXPECT_EQ(out.str(), expected) << "a bundle named on the command line replaces the default";
}

TEST_F(CantorelHostTest, ABundleThatCannotBeLoadedIsNamedAndEndsWithStatus1) {
  TempFolder folder;
  const std::string missing = folder / "Cantorel.bundle";
  // The missing path comes in as the default here, and the message adds the hint about building or
  // using --bundle. When the same path is given with --bundle below, the hint is absent.
  EXPECT_EQ(Run({"types"}, missing), 1);
  EXPECT_EQ(err.str(), "cantorel-host: no bundle at " + missing +
                           " (build the project first, or name a bundle with --bundle PATH)\n");
  EXPECT_EQ(out.str(), "");

  EXPECT_EQ(Run({"--bundle", missing, "types"}), 1);
  EXPECT_EQ(err.str(), "cantorel-host: no bundle at " + missing + "\n");
}

TEST_F(CantorelHostTest, ControlsListsEveryControlWithItsNamesIdKindRangeAndDefault) {
  // Shared by both listings below: the mono and the stereo type differ only in the heading line.
  const std::string controls =
      "\n"
      "1  \"Master Bypass\", \"Bypass\"\n"
      "   id 'bypa', on/off, takes \"Off\", \"On\" or an index 0 to 1, default \"Off\", the master bypass\n"
      "\n"
      "2  \"Level\", \"Lvl\"\n"
      "   id 'levl', continuous, 0 to 100 in steps of 0.1, default 100 (shown \"100.0\")\n"
      "\n"
      "3  \"Mode\", \"Md\"\n"
      "   id 'mode', discrete, takes an index 0 to 4, default \"0\"\n";
  EXPECT_EQ(Run({"--bundle", kTestGain, "controls"}), 0) << err.str();
  EXPECT_EQ(out.str(), "Controls of 'tmAS' \"Test Gain Mono\": 3\n" + controls) << "the first type by default";
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Run({"--bundle", kTestGain, "controls", "--type", "tsRT"}), 0) << err.str();
  EXPECT_EQ(out.str(), "Controls of 'tsRT' \"Test Gain\": 3\n" + controls);
  // "none" has four characters, so it is a well-formed code that the bundle lacks, which ends with
  // status 3. A code of the wrong length, such as "pmA", is a command line error with status 2.
  EXPECT_EQ(Run({"--bundle", kTestGain, "controls", "--type", "none"}), 3);
  EXPECT_EQ(err.str(), "cantorel-host: the bundle has no type 'none'; cantorel-host types lists them\n");
}

// The program, started from anywhere, finds the bundle of the build it belongs to.
TEST_F(CantorelHostTest, TheProgramLoadsTheBundleBuiltWithIt) {
  TempFolder folder;
  // The cd makes the temporary folder the working directory, so a bundle path that depended on
  // where the tests were started would not be found. The redirections belong to the program alone,
  // and && keeps it from running if cd fails.
  const std::string command = "cd " + folder.Path() + " && " + CANTOREL_HOST_PROGRAM + " types >" + (folder / "stdout") +
                              " 2>" + (folder / "stderr");
  int status = std::system(command.c_str());
  // system() returns a wait status, not the exit code. WEXITSTATUS has a meaning only after a
  // normal exit, so this check must stop the test first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << TempFolder::Read(folder / "stderr");
  ASSERT_EQ(Run({"types"}), 0);
  // The listing starts with the bundle's path, so equality also shows that the program found the
  // same path as kBundle.
  EXPECT_EQ(TempFolder::Read(folder / "stdout"), out.str());
}

// The PNG's width and height from its header; 0 x 0 for a file that is no PNG.
std::pair<uint32_t, uint32_t> PNGSize(const std::string& bytes) {
  // A PNG starts with an 8-byte signature, then the header chunk's length and type, 4 bytes each;
  // width and height follow at 16 and 20, ending at byte 24. The size test must come first to keep
  // the reads in range. The comparison starts at 1 because the letters follow one non-text byte.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  // PNG numbers are big-endian: the bytes 00 00 02 F8 give 2 * 256 + 248 = 760. The cast to
  // uint8_t comes first because char may be signed, and F8 would then widen to FFFFFFF8 and spoil
  // the higher bytes.
  auto word = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST_F(CantorelHostTest, EditorWritesTheHostWindowWithTheEditorAsPNG) {
  TempFolder folder;
  ASSERT_EQ(Run({"editor", folder / "editor.png", "--set", "Pitch Correcton Time=300"}), 0) << err.str();
  // With no --type the editor opens for 'psRT', not for the first type of the listing, 'pmAS'.
  EXPECT_EQ(out.str(), "Editor    'psRT' 760 x 548 written to " + (folder / "editor.png") + "\n");
  // The u suffixes give make_pair the same element types as PNGSize returns; pairs of int and of
  // uint32_t may not compare.
  EXPECT_EQ(PNGSize(TempFolder::Read(folder / "editor.png")), std::make_pair(760u, 548u)) << "the window's declared size";
  // A stream that could not open its file converts to false, which serves here as the test that
  // the file is absent.
  EXPECT_FALSE(std::ifstream(folder / "editor.png.part")) << "nothing is left beside it";
}

TEST_F(CantorelHostTest, AnEditorThatCannotBeOpenedOrWrittenEndsWithOneLineAndLeavesNoPicture) {
  TempFolder folder;
  const struct {
    std::vector<std::string> arguments;
    std::string bundle;
    int status;
    std::string line;
  } cases[] = {
      {{"editor", folder / "gain.png"}, kTestGain, 1,
       "cantorel-host: the plug-in opened no editor for 'tsRT' (status -7208)\n"},
      {{"editor", folder / "no/e.png"}, kBundle, 3,
       "cantorel-host: cannot write '" + (folder / "no/e.png") + "': there is no folder '" + (folder / "no") + "'\n"},
      {{"editor", folder / "x.png", "--type", "zzzz"}, kBundle, 3,
       "cantorel-host: the bundle has no type 'zzzz'; cantorel-host types lists them\n"},
  };
  for (const auto& c : cases) {
    // The output path must stay the second argument in each row: it labels the case here and is
    // the file checked for absence below.
    SCOPED_TRACE(c.arguments[1]);
    // The bundle goes in as the default, so the rows need no --bundle. Status 1 is expected where
    // the plug-in opens no editor, and 3 where the output folder or the type does not exist.
    EXPECT_EQ(Run(c.arguments, c.bundle), c.status);
    EXPECT_EQ(err.str(), c.line);
    EXPECT_FALSE(std::ifstream(c.arguments[1]));
  }
}

}  // namespace
