// The pointers of the documents, and of the programs' --help into them, lead to what they name: a
// file, a heading's anchor, a section named after a document or in the document itself
// (DocumentLinks.h).
#include <fcntl.h>
#include <unistd.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "DocumentLinks.h"
#include "TempFolder.h"

using namespace tarvo::test;
using namespace tarvo::test::readme;

namespace {

const std::string kCheckout = TARVO_SOURCE_DIR;

// Every program the build makes, whose --help may point into the documents: their paths, joined
// by ':'.
std::vector<std::string> HelpedPrograms() {
  std::vector<std::string> programs;
  std::istringstream joined(HELPED_PROGRAMS);
  for (std::string program; std::getline(joined, program, ':');) programs.push_back(program);
  return programs;
}

// README.md, every .md file of docs/ and examples/README.md, by their paths in the checkout.
std::map<std::string, std::string> TheDocuments() {
  std::map<std::string, std::string> documents;
  for (const char* name : {"README.md", "examples/README.md"})
    documents[name] = TempFolder::Read(kCheckout + "/" + name);
  for (const std::string& name : TempFolder::Entries(kCheckout + "/docs"))
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0)
      documents["docs/" + name] = TempFolder::Read(kCheckout + "/docs/" + name);
  return documents;
}

// What `program --help` says, both streams.
std::string HelpOf(const std::string& program) {
  TempFolder folder;
  const int said = open((folder / "help.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ChildProcess({program, "--help"}, -1, said, said).Wait();
  close(said);
  return TempFolder::Read(folder / "help.txt");
}

std::string FailureLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Nothing checked the documents' links and anchors, nor a program's pointers into them: after the
// README's reference moved to docs/, docs/pitch-detector.md pointed to "the README's section 'The
// pitch detector'" and three programs' --help to `README, "Scripts of user actions"`, both now in
// docs/, and a renamed heading would have broken any of them unseen.
TEST(DocumentLinksTest, EveryPointerOfTheDocumentsAndOfTheProgramsHelpLeadsToWhatItNames) {
  const std::map<std::string, std::string> documents = TheDocuments();
  ASSERT_GE(documents.size(), 4u);
  const auto exists = [](const std::string& path) { return access((kCheckout + "/" + path).c_str(), F_OK) == 0; };
  std::vector<std::string> failures;
  for (const auto& document : documents)
    for (const std::string& failure : PointerFailures(document.first, document.second, true, documents, exists))
      failures.push_back(failure);
  const std::vector<std::string> programs = HelpedPrograms();
  ASSERT_GE(programs.size(), 8u);
  for (const std::string& program : programs) {
    const std::string help = HelpOf(program);
    EXPECT_NE(help.find("usage"), std::string::npos) << program << " --help said: " << help;
    const std::string name = program.substr(program.rfind('/') + 1) + " --help";
    for (const std::string& failure : PointerFailures(name, help, false, documents, exists))
      failures.push_back(failure);
  }
  EXPECT_TRUE(failures.empty()) << FailureLines(failures);
}

// Each kind of pointer on small documents: it passes while what it names is there, and fails once
// the heading is renamed or the file is gone.
TEST(DocumentLinksTest, APointerFailsOnceTheHeadingOrFileItNamesIsGone) {
  const std::string readme = "# Cantorel\n\n## The first result\n\ntext\n\n## Settings\n\n## Settings\n";
  const std::string scripts = "# Scripts of user actions\n\n```sh\n# A comment, not a heading\n```\n\n## A script\n";
  const std::string files = "# Files\n\n## What a save keeps, and what becomes of one that never ended\n";
  const std::map<std::string, std::string> documents = {
      {"README.md", readme}, {"docs/scripts.md", scripts}, {"docs/files.md", files}};
  // The same documents with the README's heading renamed.
  std::map<std::string, std::string> renamed = documents;
  renamed["README.md"] = "# Cantorel\n\n## The first results\n";
  const auto exists = [](const std::string& path) { return path == "tools/run-example.sh"; };
  const struct {
    const char* from;
    std::string text;
    bool renamed;         // read against the documents with the heading renamed
    std::string failure;  // a part of the one failure; empty for none
  } rows[] = {
      {"docs/x.md", "[the result](../README.md#the-first-result)", false, ""},
      {"docs/x.md", "[the result](../README.md#the-first-result)", true,
       "README.md has no heading whose anchor is #the-first-result"},
      {"docs/x.md", "the README's section \"The first result\"", false, ""},
      {"docs/x.md", "the README's section 'The first result'", true, "`README's section 'The first result'`"},
      {"docs/x.md", "[README.md](../README.md), \"The first result\"", true, "README.md has no such section"},
      {"docs/x.md", "[the second](../README.md#settings-1)", false, ""},
      {"docs/x.md", "[a third](../README.md#settings-2)", false, "no heading whose anchor is #settings-2"},
      {"README.md", "[scripts](docs/scripts.md#a-script) and [the tool](tools/run-example.sh)", false, ""},
      {"README.md", "[gone](docs/gone.md)", false, "leads to docs/gone.md, which is not there"},
      {"README.md", "see `docs/gone.md`", false, "leads to docs/gone.md, which is not there"},
      {"README.md", "[out](https://example.org/a.md#nothing)", false, ""},
      {"docs/scripts.md", "under \"A script\", below", false, ""},
      {"docs/scripts.md", "under \"The script\", below", false, "docs/scripts.md has no section \"The script\""},
      {"docs/scripts.md", "(see \"A comment, not a heading\" above)", false, "has no section"},
      {"docs/files.md", "(above, \"What a save keeps\")", false, ""},
      {"docs/files.md", "(above: \"What a read keeps\")", false, "has no section \"What a read keeps\""},
      {"docs/files.md", "a figure<!-- figure engine: \"Nothing\" below -->", false, ""},
      {"tarvo-window --help", "(docs/scripts.md, \"Scripts of user actions\")", false, ""},
      {"tarvo-window --help", "(docs/scripts.md,\n\"Scripts of user\nactions\")", false, ""},
      {"tarvo-window --help", "(README, \"Scripts of user actions\")", false,
       "tarvo-window --help line 1: `README, \"Scripts of user actions\"`: README.md has no such section"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.from) + ": " + row.text);
    const bool markdown = std::string(row.from).find("--help") == std::string::npos;
    const std::vector<std::string> failures =
        PointerFailures(row.from, row.text, markdown, row.renamed ? renamed : documents, exists);
    if (row.failure.empty()) {
      EXPECT_TRUE(failures.empty()) << FailureLines(failures);
    } else {
      ASSERT_EQ(failures.size(), 1u) << FailureLines(failures);
      EXPECT_NE(failures[0].find(row.failure), std::string::npos) << failures[0];
    }
  }
  EXPECT_EQ(Anchor("Key and scale: which notes the voice is moved to"),
            "key-and-scale-which-notes-the-voice-is-moved-to");
  EXPECT_EQ(Anchor("The editor's read-outs"), "the-editors-read-outs");
  EXPECT_EQ(Headings(scripts), (std::vector<std::string>{"Scripts of user actions", "A script"}));
}

}  // namespace
