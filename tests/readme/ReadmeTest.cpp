// The commands README.md and the files of docs/ show, run as a reader runs them, and what they say
// the commands give checked against what they gave. Each file runs on its own, README.md first:
// a reader may open any of them first, so each makes what its commands need.
//
// Every fenced block is found, however far it is indented (ReadmeText.h), and says what it holds:
// a block of commands is marked sh (bash and shell are taken too) and runs; a block shown as it is
// (a program's output, a folder tree) is marked text. A block marked otherwise, or not at all,
// fails: a block of commands cannot go unrun by its marking.
//
// A block of commands runs in a new bash (-e -o pipefail, so any command that fails fails the
// block), in the file's order, in one folder laid out as the checkout is for them: examples/ and
// tools/ of the sources, and build/release, which is here the build these tests belong to. Files
// the blocks make (out/) stay for the blocks after them, as they do for a reader. Then what each
// command's comment says it gives is checked, as the block left it:
//   - a size, `# 300 x 140` (or 300 × 140): the PNG the command names has it;
//   - a key and scale, `# corrected in D major, as saved`: the settings file the command loads
//     (--preset, --load-chunk) holds that key and scale;
//   - `byte for byte`: the command is a cmp of the two files, whose status the run checks.
// A `make TARGET` line is not run: it would build the tree again. It is read as the prose's make
// commands are (MakeTarget, after the settings and wrappers a reader puts before it: `JOBS=3 make
// test`, `taskset -c 0,1 make run`); its target must be one the Makefile has, and `make run` is
// checked by what it runs once it has built: the example script, which must leave the two files
// the README points to. A make line that goes on to another command (`make build-release && ...`)
// is no make line: it runs, and fails where nothing is built. A command whose comment says it is "not
// run by the test", with how long it takes (`# about 40 minutes: not run by the test`), is not run
// and is reported: a test must not take minutes. A block whose first line is such a comment is not
// run at all: a loop over several lines is one piece.
//
// A command given in prose (a code span a reader would run as it stands) must be in a block too,
// where it is run; the few that are not yet are listed here by name (kAcceptedInProse).
#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "MorwickScales.h"
#include "ReadmeText.h"
#include "TempFolder.h"

using namespace tarvo::test;
using namespace tarvo::test::readme;

namespace {

const std::string kSource = TARVO_SOURCE_DIR;

// What a fence's word says of its block: commands, run; or text shown as it is, not run.
const char* const kShellWords[] = {"sh", "bash", "shell"};
const char* const kShownWords[] = {"text"};

// The commands README.md gives in prose that no block shows, each taken as it stands until a block
// shows it. A command named here that the prose no longer gives fails, so that the list only
// shrinks.
const char* const kAcceptedInProse[] = {
    "CANTOREL_RESOURCE_KEY=k.pem cantorel-host render in.wav k.pem",
    "openssl rsa -RSAPublicKey_out",
    "openssl genrsa 8192 | openssl rsa -pubout | wc -c",
    "bench/readme-figures.sh --clean",
    // docs/pitch-detector.md names the option its resampling took.
    "sox -D",
};

// The programs from outside the checkout the README asks a reader to run by their bare names, and
// the build's own, which a command names by their bare names only after settings of its
// environment (`CANTOREL_RESOURCE_KEY=k.pem cantorel-host render ...`): alone, such a name is the
// program's, mentioned (`cantorel-host controls` lists them).
const char* const kOutsidePrograms[] = {"openssl", "sox", "play", "python3", "cmp"};
const char* const kOwnPrograms[] = {"cantorel-host", "bayrender",     "cantorel-auhost", "tarvo-window",
                                    "tarvo-signxml", "tarvo-verifyxml", "tarvo-keygen",    "tarvo-artwork"};

// The key names in the order of their index (the element "key"), and the marker of a command the
// test does not run.
const char* const kKeyNames[] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
const char* const kNotRun = "not run by the test";

template <size_t N>
bool OneOf(const std::string& word, const char* const (&list)[N]) {
  for (const char* item : list)
    if (word == item) return true;
  return false;
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The words of a text with every run of white space made one space.
std::string Collapsed(const std::string& text) {
  std::string collapsed;
  for (const std::string& word : Words(text)) collapsed += (collapsed.empty() ? "" : " ") + word;
  return collapsed;
}

bool HasTarget(const std::string& makefile, const std::string& target) {
  return makefile.find("\n" + target + ":") != std::string::npos;
}

std::string At(const std::string& file, size_t line) { return file + " line " + std::to_string(line) + ": "; }

// The files whose commands are run and checked, by their names in the checkout: README.md, then
// every .md file of docs/ in the order of their names.
std::vector<std::string> DocumentNames() {
  std::vector<std::string> names;
  if (DIR* docs = opendir((kSource + "/docs").c_str())) {
    while (const dirent* entry = readdir(docs)) {
      const std::string name = entry->d_name;
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0) names.push_back("docs/" + name);
    }
    closedir(docs);
  }
  std::sort(names.begin(), names.end());
  names.insert(names.begin(), "README.md");
  return names;
}

struct Ran {
  int status = 0;
  std::string said;  // the standard output and error streams
};

Ran RunInFolder(const TempFolder& folder, const std::string& commands) {
  const std::string log = folder / "said.txt";
  const int said = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const ChildProcess::End end =
      ChildProcess({"/bin/bash", "-e", "-o", "pipefail", "-c", "cd '" + folder.Path() + "'\n" + commands}, -1, said,
                   said)
          .Wait();
  close(said);
  Ran ran;
  ran.status = end.status;
  ran.said = TempFolder::Read(log);
  unlink(log.c_str());
  return ran;
}

// The word after `option` among the command's words; empty when there is none.
std::string OptionValue(const std::vector<std::string>& words, const std::string& option) {
  for (size_t k = 0; k + 1 < words.size(); ++k)
    if (words[k] == option) return words[k + 1];
  return std::string();
}

// "# W x H": the picture the command names (its last word ending in .png) is W by H pixels.
std::string PictureSizeFailure(const ShellCommand& command, const std::smatch& claim, const TempFolder& folder) {
  std::string picture;
  for (const std::string& word : Words(command.words))
    if (word.size() > 4 && word.compare(word.size() - 4, 4, ".png") == 0) picture = word;
  if (picture.empty()) return "it says a size, " + claim.str() + ", and names no .png picture";
  const std::string png = TempFolder::Read(picture[0] == '/' ? picture : folder / picture);
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "'" + picture + "' is no PNG picture";
  auto bigEndian = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  const std::string size = std::to_string(bigEndian(16)) + " x " + std::to_string(bigEndian(20));
  if (size != claim[1].str() + " x " + claim[2].str())
    return "it says " + claim.str() + ", and '" + picture + "' is " + size;
  return std::string();
}

// "# corrected in D major": the settings the command loads hold that key and that scale.
std::string KeyFailure(const ShellCommand& command, const std::smatch& claim, const TempFolder& folder) {
  const std::vector<std::string> words = Words(command.words);
  const std::string preset = OptionValue(words, "--preset"), chunk = OptionValue(words, "--load-chunk");
  if (preset.empty() && chunk.empty())
    return "it says \"" + claim.str() + "\" and loads no settings (--preset, --load-chunk) to check it by";
  const std::string file = preset.empty() ? chunk : preset;
  std::string text = TempFolder::Read(file[0] == '/' ? file : folder / file);
  // A saved chunk is a preset's text after a header of 56 bytes.
  if (!chunk.empty()) text = text.size() > 56 ? text.substr(56) : std::string();
  std::smatch key, scale;
  const std::regex keyState("<element name=\"key\"[^>]*int32value=\"(\\d+)\"");
  const std::regex scaleState("<element name=\"currentScaleIndex\"[^>]*floatvalue=\"([-0-9.e+]+)\"");
  if (!std::regex_search(text, key, keyState) || !std::regex_search(text, scale, scaleState))
    return "'" + file + "' holds no key and scale";
  const size_t keyIndex = std::stoul(key[1]);
  const double scaleIndex = std::stod(scale[1]);
  const std::string keyName = keyIndex < std::size(kKeyNames) ? kKeyNames[keyIndex] : "key " + key[1].str();
  const std::string scaleName = scaleIndex >= 0 && scaleIndex < tarvo::kMorwickBuiltInScales
                                    ? tarvo::kMorwickBuiltInScaleNames[size_t(scaleIndex)]
                                    : "scale " + scale[1].str();
  if (keyName != claim[1].str() || Lower(scaleName) != Lower(claim[2].str()))
    return "it says \"" + claim.str() + "\", and '" + file + "' holds " + keyName + " " + scaleName;
  return std::string();
}

// What the comment of `command` says it gives, checked: a failure each.
std::vector<std::string> ClaimFailures(const std::string& file, const ShellCommand& command, const TempFolder& folder) {
  static const std::regex size("(\\d+) ?(?:x|\xC3\x97) ?(\\d+)");
  static const std::regex key("corrected in ([A-G]#?) ([A-Za-z]+)");
  std::vector<std::string> failures;
  std::smatch claim;
  if (std::regex_search(command.comment, claim, size)) failures.push_back(PictureSizeFailure(command, claim, folder));
  if (std::regex_search(command.comment, claim, key)) failures.push_back(KeyFailure(command, claim, folder));
  if (command.comment.find("byte for byte") != std::string::npos) {
    const std::vector<std::string> words = Words(command.words);
    if (words.empty() || words[0] != "cmp")
      failures.push_back("it says \"byte for byte\" and is no cmp of the two files, which the test would compare");
  }
  std::vector<std::string> found;
  for (const std::string& failure : failures)
    if (!failure.empty()) found.push_back(At(file, command.line) + failure);
  return found;
}

// Whether a word sets a variable, NAME=value: of the environment before a command, of make's after it.
bool IsSetting(const std::string& word) {
  static const std::regex setting("[A-Za-z_][A-Za-z0-9_]*=.*");
  return std::regex_match(word, setting);
}

// The words of a command with the settings (NAME=value) and wrappers (taskset -c LIST, env) before
// its program taken off; whether settings were there in `set`.
std::vector<std::string> CommandWords(const std::vector<std::string>& words, bool* set) {
  size_t at = 0;
  *set = false;
  while (at < words.size()) {
    if (IsSetting(words[at])) {
      *set = true;
      ++at;
    } else if (words[at] == "env") {
      ++at;
    } else if (words[at] == "taskset") {
      at += at + 1 < words.size() && words[at + 1] == "-c" ? 3 : 2;
    } else {
      break;
    }
  }
  return std::vector<std::string>(words.begin() + long(std::min(at, words.size())), words.end());
}

// The target of a make line, the one reading of it for blocks and prose alike: the words of a
// command (a block's command without its comment, or a code span), past the settings and wrappers
// before it (CommandWords), are `make TARGET` and nothing after but settings of make's (JOBS=3).
// Empty for any other command.
std::string MakeTarget(const std::string& command) {
  static const std::regex target("[A-Za-z][A-Za-z0-9_-]*");
  bool set = false;
  const std::vector<std::string> words = CommandWords(Words(command), &set);
  if (words.size() < 2 || words[0] != "make" || !std::regex_match(words[1], target)) return std::string();
  for (size_t k = 2; k < words.size(); ++k)
    if (!IsSetting(words[k])) return std::string();
  return words[1];
}

struct Outcome {
  std::vector<std::string> failures;
  std::vector<std::string> notRun;  // the commands marked so, each with its line and comment
};

// Runs the blocks of commands of `markdown`, the text of `file`, in `folder` and checks what they
// say they give.
Outcome RunBlocks(const std::string& file, const std::string& markdown, const std::string& makefile,
                  const TempFolder& folder) {
  Outcome outcome;
  static const std::regex time("\\d+(\\.\\d+)? *(seconds?|minutes?|hours?)\\b");
  for (const FencedBlock& block : FencedBlocks(markdown)) {
    if (OneOf(block.info, kShownWords)) continue;
    if (!OneOf(block.info, kShellWords)) {
      outcome.failures.push_back(At(file, block.line) +
                                 (block.info.empty() ? "a block marked as nothing"
                                                     : "a block marked \"" + block.info + "\"") +
                                 ": mark a block of commands sh (it is run), a block shown as it is text");
      continue;
    }
    const std::string first = block.body.substr(0, block.body.find('\n'));
    if (first.compare(0, 1, "#") == 0 && first.find(kNotRun) != std::string::npos) {
      outcome.notRun.push_back(At(file, block.line + 1) + "the block  " + first);
      if (!std::regex_search(first, time))
        outcome.failures.push_back(At(file, block.line + 1) + "\"" + kNotRun + "\" says not how long it takes");
      continue;
    }
    const std::vector<ShellCommand> commands = ShellCommands(block.body, block.line + 1);
    std::string script;
    bool makeRun = false;
    for (const ShellCommand& command : commands) {
      const std::string target = MakeTarget(command.words);
      if (command.comment.find(kNotRun) != std::string::npos) {
        outcome.notRun.push_back(At(file, command.line) + Collapsed(command.words) + "  # " + command.comment);
        if (!std::regex_search(command.comment, time))
          outcome.failures.push_back(At(file, command.line) + "\"" + kNotRun + "\" says not how long it takes");
      } else if (!target.empty()) {
        if (!HasTarget(makefile, target))
          outcome.failures.push_back(At(file, command.line) + "the Makefile has no target " + target);
        if (target == "run") makeRun = true;
      } else {
        script += command.text;
      }
    }
    if (makeRun) script = "tools/run-example.sh build/release\n" + script;
    const Ran ran = RunInFolder(folder, script);
    if (!WIFEXITED(ran.status) || WEXITSTATUS(ran.status) != 0) {
      outcome.failures.push_back(At(file, block.line) + "the block failed:\n" + block.body + "It said:\n" + ran.said);
      continue;
    }
    if (makeRun)
      for (const char* left : {"out/vocal-phrase-corrected.wav", "out/vocal-phrase-editor.png"})
        if (!TempFolder::Exists(folder / left))
          outcome.failures.push_back(At(file, block.line) + "make run left no " + left);
    for (const ShellCommand& command : commands)
      if (command.comment.find(kNotRun) == std::string::npos)
        for (const std::string& failure : ClaimFailures(file, command, folder)) outcome.failures.push_back(failure);
  }
  return outcome;
}

// Whether a path names a program: `path` as the prose gives it, of the system (from "/") or of the
// checkout (from its root).
using ProgramCheck = std::function<bool(const std::string& path)>;

bool ProgramOfTheCheckout(const std::string& path) {
  return access((path[0] == '/' ? path : kSource + "/" + path).c_str(), X_OK) == 0;
}

// Whether a code span of the prose is a command a reader would run as it stands: no placeholder
// in it (`...`, `[`, a word in capitals such as IN, OUT, FILE), at least one argument, and its
// program a path of the checkout or of the system (`isProgram`), one of kOutsidePrograms, or one of
// kOwnPrograms after settings of its environment (NAME=value).
bool IsCommandToRun(const std::vector<std::string>& command, bool set, const ProgramCheck& isProgram) {
  static const std::regex placeholder("[A-Z][A-Z0-9_]*");
  if (command.size() < 2) return false;
  for (const std::string& word : command)
    if (word.find("...") != std::string::npos || word.find('[') != std::string::npos ||
        std::regex_match(word, placeholder))
      return false;
  const std::string& program = command[0];
  if ((set && OneOf(program, kOwnPrograms)) || OneOf(program, kOutsidePrograms)) return true;
  if (program.find('/') == std::string::npos) return false;
  return program.compare(0, 6, "build/") == 0 || isProgram(program);
}

// The commands given in the prose of the files (name and text) that no block of theirs shows and
// `accepted` does not take, the names of `accepted` that took none (the prose no longer gives it, or
// a block shows it now), and a make line of the prose whose target the Makefile lacks.
std::vector<std::string> ProseFailures(const std::vector<std::pair<std::string, std::string>>& files,
                                       const std::string& makefile, const std::vector<std::string>& accepted,
                                       const ProgramCheck& isProgram) {
  std::string shown;  // every command of the blocks of commands, collapsed, a line each
  for (const auto& file : files)
    for (const FencedBlock& block : FencedBlocks(file.second))
      if (OneOf(block.info, kShellWords))
        for (const ShellCommand& command : ShellCommands(block.body, block.line + 1))
          shown += "\n" + Collapsed(command.words) + "\n";
  std::vector<std::string> failures;
  std::vector<std::string> taken;  // the names of `accepted` that took a span
  for (const auto& file : files)
    for (const std::string& span : CodeSpans(Prose(file.second))) {
      const std::string target = MakeTarget(span);
      if (!target.empty()) {
        if (!HasTarget(makefile, target))
          failures.push_back(file.first + ": `" + span + "`: the Makefile has no target " + target);
        continue;
      }
      bool set = false;
      const std::vector<std::string> command = CommandWords(Words(span), &set);
      if (!IsCommandToRun(command, set, isProgram)) continue;
      const std::string collapsed = Collapsed(span);
      if (shown.find(collapsed) != std::string::npos) continue;
      if (std::find(accepted.begin(), accepted.end(), collapsed) != accepted.end()) {
        taken.push_back(collapsed);
        continue;
      }
      failures.push_back(file.first + ": `" + span + "` is given in prose only: show it in a block of commands, " +
                         "where it is run (or marked \"" + kNotRun + "\" with how long it takes)");
    }
  for (const std::string& name : accepted)
    if (std::find(taken.begin(), taken.end(), name) == taken.end())
      failures.push_back("the prose no longer gives `" + name + "` without a block: take it out of kAcceptedInProse");
  return failures;
}

std::string Listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The README's examples used to be run by hand only, and some stopped working as shown; then every
// ```sh block ran, but what a block said it gave was never looked at (`# 999 x 999` passed), a
// ```bash block or one indented in a list was never run, and a block of no known marking passed.
// The reference moved from the README to docs/, whose blocks are run as the README's are.
TEST(ReadmeTest, EveryBlockOfCommandsItShowsRunsAndGivesWhatItSays) {
  const std::string makefile = TempFolder::Read(kSource + "/Makefile");
  ASSERT_GE(FencedBlocks(TempFolder::Read(kSource + "/README.md")).size(), 5u) << "the README's blocks";
  for (const std::string& file : DocumentNames()) {
    SCOPED_TRACE(file);
    TempFolder folder;
    ASSERT_EQ(symlink((kSource + "/examples").c_str(), (folder / "examples").c_str()), 0);
    ASSERT_EQ(symlink((kSource + "/tools").c_str(), (folder / "tools").c_str()), 0);
    ASSERT_EQ(mkdir((folder / "build").c_str(), 0755), 0);
    ASSERT_EQ(symlink(TARVO_BINARY_DIR, (folder / "build/release").c_str()), 0);

    const Outcome outcome = RunBlocks(file, TempFolder::Read(kSource + "/" + file), makefile, folder);
    EXPECT_TRUE(outcome.failures.empty()) << Listed(outcome.failures);
    std::cout << outcome.notRun.size() << " commands of " << file << " are marked \"" << kNotRun << "\":\n"
              << Listed(outcome.notRun);
  }
}

// Commands given in prose used to be run by no one: a reader met them first.
TEST(ReadmeTest, EveryCommandItGivesInProseIsShownInABlock) {
  const std::vector<std::string> accepted(std::begin(kAcceptedInProse), std::end(kAcceptedInProse));
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& file : DocumentNames()) files.emplace_back(file, TempFolder::Read(kSource + "/" + file));
  const std::vector<std::string> failures =
      ProseFailures(files, TempFolder::Read(kSource + "/Makefile"), accepted, ProgramOfTheCheckout);
  EXPECT_TRUE(failures.empty()) << Listed(failures);
  std::cout << accepted.size() << " commands are taken in prose without a block (kAcceptedInProse)\n";
}

// The runner itself: it finds the blocks and tells a failing one.
TEST(ReadmeTest, TheBlocksAreFoundAndAFailingCommandFailsItsBlock) {
  const std::vector<FencedBlock> blocks =
      FencedBlocks("text\n```sh\ntrue\nmake run   # builds\n```\n```text\nnot run\n```\n```sh\nfalse\necho after\n```\n");
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].line, 2u);
  EXPECT_EQ(blocks[2].body, "false\necho after\n");
  const std::vector<ShellCommand> first = ShellCommands(blocks[0].body, blocks[0].line + 1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].words, "make run");
  TempFolder folder;
  EXPECT_EQ(RunInFolder(folder, first[0].text).status, 0);
  const Ran failed = RunInFolder(folder, blocks[2].body);
  EXPECT_NE(failed.status, 0);
  EXPECT_EQ(failed.said.find("after"), std::string::npos) << "a block stops at its first failure";
  EXPECT_NE(RunInFolder(folder, "false | true\n").status, 0) << "a pipeline fails with its first command";
}

// The reading of the text: blocks at any indentation and of either fence, a longer fence holding a
// shorter one, commands across continuation lines, here-documents whose `#` is text, comments after
// quotes that hold a `#`, and code spans across a line break and in a table's cell.
TEST(ReadmeTest, BlocksCommandsAndSpansAreReadAsMarkdownAndTheShellReadThem) {
  const std::vector<FencedBlock> blocks = FencedBlocks(
      "text\n```sh\ntrue\n```\n- item\n\n  ```bash\n  echo indented\n  ```\n~~~\nplain\n~~~\n"
      "````text\n```sh\nnot a fence of its own\n```\n````\n`code` ```spans``` are no fence\n```sh\nleft open\n");
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0].line, 2u);
  EXPECT_EQ(blocks[0].info, "sh");
  EXPECT_EQ(blocks[1].info, "bash");
  EXPECT_EQ(blocks[1].body, "echo indented\n");
  EXPECT_EQ(blocks[2].info, "");
  EXPECT_EQ(blocks[3].body, "```sh\nnot a fence of its own\n```\n");
  EXPECT_EQ(blocks[4].body, "left open\n");

  const std::vector<ShellCommand> commands = ShellCommands(
      "# a comment alone\nhost=x   # the host\n$host render a.wav \\\n    b.wav --set \"Key=C#\"  # 3 x 4\n"
      "cat > s.txt <<'END'\n# text, no comment\nEND\necho 'a # b' \"c # d\" # said\n",
      10);
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].line, 11u);
  EXPECT_EQ(commands[0].comment, "the host");
  EXPECT_EQ(commands[1].line, 12u);
  EXPECT_EQ(commands[1].words, "$host render a.wav b.wav --set \"Key=C#\"");
  EXPECT_EQ(commands[1].comment, "3 x 4");
  EXPECT_EQ(Words(commands[1].words), (std::vector<std::string>{"$host", "render", "a.wav", "b.wav", "--set", "Key=C#"}));
  EXPECT_EQ(commands[2].text, "cat > s.txt <<'END'\n# text, no comment\nEND\n");
  EXPECT_EQ(commands[2].comment, "");
  EXPECT_EQ(commands[3].comment, "said");

  EXPECT_EQ(CodeSpans(Prose("a `b\nc` d\n```sh\n`not prose`\n```\n| `x \\| y` |\n")),
            (std::vector<std::string>{"b c", "x | y"}));
}

// Each check fails on a README changed to say what the block does not give, and passes on the
// same block saying what it gives: a table of small READMEs and the failure each must bring.
TEST(ReadmeTest, EachCheckFailsOnABlockThatSaysWhatItDoesNotGive) {
  // A PNG's signature and header chunk, for a picture of 300 x 140 pixels.
  const std::string picture =
      "printf '\\x89PNG\\r\\n\\x1a\\n\\0\\0\\0\\rIHDR\\0\\0\\x01\\x2c\\0\\0\\0\\x8c' > p.png";
  // A preset saved in D major (key index 5, scale 1), as the plug-in stores them.
  const std::string preset =
      "printf '<preset>\\n<element name=\"key\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"5\">\\n"
      "<element name=\"currentScaleIndex\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"1\" min=\"-1\" "
      "max=\"1\">\\n</preset>\\n' > p.xml";
  const struct {
    std::string markdown;
    std::string failure;  // a part of the one failure; empty for none
  } rows[] = {
      {"```sh\n" + picture + "\ntrue p.png   # 300 x 140\n```\n", ""},
      {"```sh\n" + picture + "\ntrue p.png   # 300 × 140\n```\n", ""},
      {"```sh\n" + picture + "\ntrue p.png   # 999 x 999\n```\n", "it says 999 x 999, and 'p.png' is 300 x 140"},
      {"```sh\n" + picture + "\ntrue   # 300 x 140\n```\n", "names no .png picture"},
      {"```sh\n" + preset + "\ntrue --preset p.xml   # corrected in D major, as saved\n```\n", ""},
      {"```sh\n" + preset + "\ntrue --preset p.xml   # corrected in E major, as saved\n```\n",
       "it says \"corrected in E major\", and 'p.xml' holds D Major"},
      {"```sh\n" + preset + "\ntrue --preset p.xml   # corrected in D minor\n```\n", "holds D Major"},
      {"```sh\n" + preset + "\ntrue   # corrected in D major\n```\n", "loads no settings"},
      {"```sh\necho a > a\necho a > b\ncmp a b   # byte for byte\n```\n", ""},
      {"```sh\necho a > a\necho b > b\ncmp a b   # byte for byte\n```\n", "the block failed"},
      {"```sh\necho a > a\ntrue a b   # byte for byte\n```\n", "is no cmp"},
      {"```bash\nfalse\n```\n", "README.md line 1: the block failed"},
      {"- a step\n\n  ```sh\n  false\n  ```\n", "README.md line 3: the block failed"},
      {"```shell\nfalse | true\n```\n", "the block failed"},
      {"```console\n$ true\n```\n", "a block marked \"console\""},
      {"```\ntrue\n```\n", "a block marked as nothing"},
      {"```text\nfalse\n```\n", ""},
      {"```sh\nfalse   # about 40 minutes: not run by the test\n```\n", ""},
      {"```sh\nfalse   # not run by the test\n```\n", "says not how long it takes"},
      {"```sh\n# a loop, 8 seconds: not run by the test\nfor x in a; do\n  false\ndone\n```\n", ""},
      {"```sh\n# a loop: not run by the test\nfalse\n```\n", "README.md line 2: \"not run by the test\" says not how long"},
      {"```sh\ntrue\n# 8 seconds: not run by the test\nfalse\n```\n", "the block failed"},
      {"```sh\nmake nothing\n```\n", "the Makefile has no target nothing"},
      {"```sh\nmake test   # builds\n```\n", ""},
      // A make line after settings or a wrapper used to run as any command (and so build, or fail
      // with "No rule to make target"), while the prose read it as a make line: one reading now.
      {"```sh\ntaskset -c 0,1 make test   # on two processors\n```\n", ""},
      {"```sh\nJOBS=3 make test\n```\n", ""},
      {"```sh\nmake test JOBS=3\n```\n", ""},
      {"```sh\ntaskset -c 0,1 make nothing\n```\n", "the Makefile has no target nothing"},
      // A make line that goes on to run something else is run as the reader runs it, and fails
      // where nothing was built: it used to be checked as a make line and the rest never ran.
      {"```sh\nmake test && true\n```\n", "the block failed"},
      {"```sh\nmake test; true\n```\n", "the block failed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.markdown);
    TempFolder folder;
    const Outcome outcome = RunBlocks("README.md", row.markdown, "\ntest:\n", folder);
    if (row.failure.empty()) {
      EXPECT_TRUE(outcome.failures.empty()) << Listed(outcome.failures);
    } else {
      ASSERT_EQ(outcome.failures.size(), 1u) << Listed(outcome.failures);
      EXPECT_NE(outcome.failures[0].find(row.failure), std::string::npos) << outcome.failures[0];
    }
  }
}

// A command in prose fails until a block shows it or the list takes it; a usage line, a fragment
// and a name are no commands; a name on the list that the prose no longer gives fails too.
TEST(ReadmeTest, ACommandGivenInProseFailsUntilABlockShowsIt) {
  const struct {
    std::string markdown;
    std::vector<std::string> accepted;
    std::string failure;  // a part of the one failure; empty for none
  } rows[] = {
      {"Run `bench/measure-hosts.sh --runs 3` to see.\n", {},
       "docs/x.md: `bench/measure-hosts.sh --runs 3` is given in prose"},
      {"`bench/gone.sh --runs 3` went\n", {}, ""},
      {"`/usr/bin/python3 tools/measure/x.py --y`\n", {}, "is given in prose"},
      {"Run `bench/measure-hosts.sh --runs 3`:\n```sh\nbench/measure-hosts.sh --runs 3 --install\n```\n", {}, ""},
      {"Run `bench/measure-hosts.sh\n--runs 3`.\n", {"bench/measure-hosts.sh --runs 3"}, ""},
      {"`CANTOREL_RESOURCE_KEY=k.pem cantorel-host render in.wav k.pem` is refused\n", {}, "is given in prose"},
      {"| `openssl genrsa 8192 \\| openssl rsa -pubout \\| wc -c` |\n", {}, "is given in prose"},
      {"`taskset -c 7 tools/run-example.sh build/release`\n", {}, "is given in prose"},
      {"`bayrender IN OUT [NAME=VALUE ...]`, `cantorel-host controls`, `render in.wav in.wav`, `taskset -c 0,1`, "
       "`sox ... -t wav -`, `cat in.wav | render - /dev/stdin`\n",
       {},
       ""},
      {"`taskset -c 0,1 make run`\n", {}, ""},
      {"a line such as `key=99 took G#` says the value\n", {}, ""},
      {"`make nothing`\n", {}, "the Makefile has no target nothing"},
      {"nothing\n", {"openssl rsa -RSAPublicKey_out"}, "no longer gives `openssl rsa -RSAPublicKey_out`"},
      {"`bench/measure-hosts.sh --runs 3`\n```sh\nbench/measure-hosts.sh --runs 3\n```\n",
       {"bench/measure-hosts.sh --runs 3"},
       "no longer gives"},
  };
  // The programs of a checkout, for the rows: the table reads no file of this one.
  const ProgramCheck isProgram = [](const std::string& path) {
    return path == "bench/measure-hosts.sh" || path == "tools/run-example.sh" || path == "/usr/bin/python3";
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.markdown);
    const std::vector<std::string> failures =
        ProseFailures({{"docs/x.md", row.markdown}}, "\nrun:\n", row.accepted, isProgram);
    if (row.failure.empty()) {
      EXPECT_TRUE(failures.empty()) << Listed(failures);
    } else {
      ASSERT_EQ(failures.size(), 1u) << Listed(failures);
      EXPECT_NE(failures[0].find(row.failure), std::string::npos) << failures[0];
    }
  }
  EXPECT_TRUE(ProseFailures({{"README.md", "Run `bench/measure-hosts.sh --runs 3`.\n"},
                             {"docs/m.md", "```sh\nbench/measure-hosts.sh --runs 3\n```\n"}},
                            "\nrun:\n", {}, isProgram)
                  .empty())
      << "a block of another file shows the command";
}

}  // namespace
