// The commands README.md shows, run as a reader runs them: every block of shell commands (a ```sh
// block) in the file's order, each in a new bash (-e -o pipefail, so any command that fails fails
// the block) in one folder laid out as the checkout is for them: examples/ and tools/ of the
// sources, and build/release, which is here the build these tests belong to. Files the blocks make
// (out/) stay for the blocks after them, as they do for a reader.
//
// A `make TARGET` line is not run: it would build the tree again. Its target must be one the
// Makefile has, and `make run` is checked by what it runs once it has built: the example script,
// which must leave the two files the README points to.
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TempFolder.h"

using namespace tarvo::test;

namespace {

const std::string kSource = TARVO_SOURCE_DIR;

struct ShellBlock {
  size_t line;  // of its opening fence, from 1
  std::string commands;
};

// Every ```sh block of a Markdown text, in order.
std::vector<ShellBlock> ShellBlocks(const std::string& text) {
  std::vector<ShellBlock> blocks;
  std::istringstream lines(text);
  std::string line;
  size_t number = 0;
  bool inside = false;
  bool shell = false;
  while (std::getline(lines, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (!inside) {
        shell = line == "```sh";
        if (shell) blocks.push_back({number, ""});
      }
      inside = !inside;
    } else if (inside && shell) {
      blocks.back().commands += line + "\n";
    }
  }
  return blocks;
}

// The targets a `make` line names, and the block without such lines.
std::string WithoutMakeLines(const std::string& commands, std::vector<std::string>* targets) {
  std::istringstream lines(commands);
  std::string line, rest;
  const std::regex make("^make +([A-Za-z-]+)( .*)?$");
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_match(line, match, make))
      targets->push_back(match[1]);
    else
      rest += line + "\n";
  }
  return rest;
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

// The README's examples used to be run by hand only, and some stopped working as shown; now every
// block runs in the tests.
TEST(ReadmeTest, EveryBlockOfCommandsItShowsRunsAsShown) {
  const std::string readme = TempFolder::Read(kSource + "/README.md");
  const std::string makefile = TempFolder::Read(kSource + "/Makefile");
  const std::vector<ShellBlock> blocks = ShellBlocks(readme);
  ASSERT_GE(blocks.size(), 5u) << "the README's blocks of commands";

  TempFolder folder;
  ASSERT_EQ(symlink((kSource + "/examples").c_str(), (folder / "examples").c_str()), 0);
  ASSERT_EQ(symlink((kSource + "/tools").c_str(), (folder / "tools").c_str()), 0);
  ASSERT_EQ(mkdir((folder / "build").c_str(), 0755), 0);
  ASSERT_EQ(symlink(TARVO_BINARY_DIR, (folder / "build/release").c_str()), 0);

  for (const ShellBlock& block : blocks) {
    SCOPED_TRACE("README.md line " + std::to_string(block.line) + ":\n" + block.commands);
    std::vector<std::string> targets;
    std::string commands = WithoutMakeLines(block.commands, &targets);
    for (const std::string& target : targets) {
      EXPECT_NE(makefile.find("\n" + target + ":"), std::string::npos) << "the Makefile has no target " << target;
      if (target == "run") commands = "tools/run-example.sh build/release\n" + commands;
    }
    const Ran ran = RunInFolder(folder, commands);
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0) << ran.said;
    for (const std::string& target : targets)
      if (target == "run") {
        for (const char* left : {"out/vocal-phrase-corrected.wav", "out/vocal-phrase-editor.png"})
          EXPECT_TRUE(TempFolder::Exists(folder / left)) << left;
      }
  }
}

// The runner itself: it finds the blocks and tells a failing one.
TEST(ReadmeTest, TheBlocksAreFoundAndAFailingCommandFailsItsBlock) {
  const std::vector<ShellBlock> blocks = ShellBlocks(
      "text\n```sh\ntrue\nmake run   # builds\n```\n```text\nnot run\n```\n```sh\nfalse\necho after\n```\n");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].line, 2u);
  EXPECT_EQ(blocks[1].commands, "false\necho after\n");
  std::vector<std::string> targets;
  const std::string first = WithoutMakeLines(blocks[0].commands, &targets);
  EXPECT_EQ(first, "true\n");
  EXPECT_EQ(targets, std::vector<std::string>{"run"});
  TempFolder folder;
  EXPECT_EQ(RunInFolder(folder, first).status, 0);
  const Ran failed = RunInFolder(folder, blocks[1].commands);
  EXPECT_NE(failed.status, 0);
  EXPECT_EQ(failed.said.find("after"), std::string::npos) << "a block stops at its first failure";
  EXPECT_NE(RunInFolder(folder, "false | true\n").status, 0) << "a pipeline fails with its first command";
}

}  // namespace
