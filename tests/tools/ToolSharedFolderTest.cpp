// The build's tools where another user planted a link in the sticky temporary folder that the
// user's own scratch link leads into (SharedFolderScene.h): the key generator's folder and source,
// the artwork's folder and contact sheet. Each tool as a user starts it, as root and as another
// user.
#include <cstring>
#include <set>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FileAttributes.h"
#include "SharedFolderScene.h"
#include "TempFolder.h"

namespace {

using namespace tarvo::test;

// The tools used to write where the system's links led them: through the planted link, the key
// pair, the generated source, the pictures and the contact sheet landed in the user's private
// folder, with status 0. Now each name is walked once by the programs' own rules and written
// through the walk's descriptors: the planted link is refused in the walk's words, status 1, and
// the private folder is as it was.
TEST(ToolSharedFolderTest, ABuildToolWritesNothingThroughAnotherUsersPlantedLink) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const struct {
    const char* what;
    std::vector<std::string> arguments;  // SCRATCH stands for "~/scratch", WORK for "work"
    std::string says;                    // after "PROGRAM: ", before the walk's words
  } rows[] = {
      {"the key folder", {KEYGEN_PROGRAM, "SCRATCH/keys", "WORK/source.cpp"}, "could not write the keys to SCRATCH/keys"},
      {"the key source", {KEYGEN_PROGRAM, "WORK/keys", "SCRATCH/source.cpp"}, "could not write SCRATCH/source.cpp"},
      {"the picture folder", {ARTWORK_PROGRAM, "SCRATCH", "WORK/sheet.png"}, "cannot write SCRATCH"},
      {"the contact sheet", {ARTWORK_PROGRAM, "WORK", "SCRATCH/sheet.png"}, "cannot write SCRATCH/sheet.png"},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const auto place = [&](std::string text) {
        for (const auto& word : {std::make_pair("SCRATCH", "home/scratch"), std::make_pair("WORK", "work")}) {
          const size_t at = text.find(word.first);
          if (at != std::string::npos) text.replace(at, std::strlen(word.first), scene.root / word.second);
        }
        return text;
      };
      std::vector<std::string> arguments = AsSaver(cast.saver);
      for (const std::string& argument : row.arguments) arguments.push_back(place(argument));
      const std::string errorsPath = scene.root / "stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      const std::string program = row.arguments.front().substr(row.arguments.front().rfind('/') + 1);
      EXPECT_EQ(TempFolder::Read(errorsPath), program + ": " + place(row.says) + ": the symbolic link '" +
                                                  (scene.root / "tmp/scratch") +
                                                  "' is another user's, in a sticky folder that anyone may write "
                                                  "to; it is not followed\n");
      EXPECT_EQ(TempFolder::Entries(scene.root / "private"), std::set<std::string>{"victim.wav"});
      EXPECT_EQ(TempFolder::Read(scene.victim), "private bytes");
    }
  });
}

}  // namespace
