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
    std::vector<std::string> arguments;  // SCRATCH stands for "~/scratch", HOME for "~", WORK for "work"
    std::string says;                    // after "PROGRAM: ", before the walk's words
  } rows[] = {
      {"the key folder", {KEYGEN_PROGRAM, "SCRATCH/keys", "WORK/source.cpp"}, "could not write the keys to SCRATCH/keys"},
      {"the key source", {KEYGEN_PROGRAM, "HOME/keys", "SCRATCH/source.cpp"}, "could not write SCRATCH/source.cpp"},
      {"the picture folder", {ARTWORK_PROGRAM, "SCRATCH", "WORK/sheet.png"}, "cannot write SCRATCH"},
      {"the contact sheet", {ARTWORK_PROGRAM, "WORK", "SCRATCH/sheet.png"}, "cannot write SCRATCH/sheet.png"},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const auto place = [&](std::string text) {
        for (const auto& word : {std::make_pair("SCRATCH", "home/scratch"), std::make_pair("HOME", "home"),
                                 std::make_pair("WORK", "work")}) {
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

// A key pair decides what a build trusts, as a library decides what runs. tarvo-keygen used to take
// the pair in a key folder another user made (in the sticky temporary folder, or in a folder
// anyone may write to), and wrote that user's public key into the user's source with status 0: the
// user's build then trusted what they signed. Now the key folder and its keys are held to the trust
// rule before any key is read or made, however the folder is named: status 1, one line saying which
// folder and whose, and the source is not written; nothing is made in a folder others may write to.
// The user's own key folder in the sticky folder, and in the user's home, is used as before.
TEST(ToolSharedFolderTest, TheKeyGeneratorTakesNoKeyFromAFolderOthersMayHaveFilled) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const struct {
    const char* what;
    std::string folder;          // the key folder made for the row, in the scene; empty: none
    uid_t Cast::*owner;          // whose it and its keys are
    std::string current, named;  // where the tool is started, and KEYDIR as named there
    std::string refused;         // the folder or file named in the refusal, "OWNER" its owner's uid
  } rows[] = {
      {"another user's key folder", "tmp/keys", &Cast::planter, "work", "ROOT/tmp/keys", "the folder 'ROOT/tmp/keys' "
       "belongs to another user (uid OWNER), in a sticky folder that anyone may write to"},
      {"the same from inside it", "tmp/keys", &Cast::planter, "tmp/keys", ".", "the folder 'ROOT/tmp/keys' belongs to "
       "another user (uid OWNER), in a sticky folder that anyone may write to"},
      {"the same as the current folder", "tmp/keys", &Cast::planter, "tmp/keys", "/proc/self/cwd",
       "the folder 'ROOT/tmp/keys' belongs to another user (uid OWNER), in a sticky folder that anyone may write to"},
      {"the same through a descriptor", "tmp/keys", &Cast::planter, "work", "/dev/fd/9",
       "the folder 'ROOT/tmp/keys' belongs to another user (uid OWNER), in a sticky folder that anyone may write to"},
      {"another user's key in the user's own folder", "home/keys", &Cast::saver, "work", "ROOT/home/keys",
       "the file 'ROOT/home/keys/resource_private.pem' belongs to another user (uid PLANTER)"},
      {"the user's key folder in a folder anyone may write to", "work/keys", &Cast::saver, "home", "ROOT/work/keys",
       "the folder 'ROOT/work' of uid OWNER may be written by other users: anyone may write to it"},
      {"a key folder yet to be made there", "", &Cast::saver, "home", "ROOT/work/keys",
       "the folder 'ROOT/work' of uid OWNER may be written by other users: anyone may write to it"},
      {"the user's own key folder in the sticky folder", "tmp/keys", &Cast::saver, "work", "ROOT/tmp/keys", ""},
      {"the user's own key folder, made in the home", "", &Cast::saver, "work", "ROOT/home/keys", ""},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const uid_t owner = cast.*row.owner;
      const auto place = [&](std::string text) {
        for (const auto& word : {std::make_pair(std::string("ROOT"), scene.root.Path()),
                                 std::make_pair(std::string("PLANTER"), std::to_string(cast.planter)),
                                 std::make_pair(std::string("OWNER"), std::to_string(owner))})
          for (size_t at = 0; (at = text.find(word.first, at)) != std::string::npos; at += word.second.size())
            text.replace(at, word.first.size(), word.second);
        return text;
      };
      const std::string keys = scene.root / row.folder;
      if (!row.folder.empty()) {
        ASSERT_EQ(mkdir(keys.c_str(), 0755), 0);
        ASSERT_EQ(chown(keys.c_str(), owner, owner), 0);
        for (const char* key : {"resource_private.pem", "resource_public.pem"}) {
          const std::string file = scene.root.Write(row.folder + "/" + key, "their key\n");
          const uid_t keyOwner = row.folder == "home/keys" ? cast.planter : owner;
          ASSERT_EQ(chown(file.c_str(), keyOwner, keyOwner), 0);
        }
      }
      const std::string source = scene.root / "home/source.cpp";
      const std::vector<std::string> arguments =
          AsSaverIn(cast.saver, scene.root / row.current, row.folder.empty() ? scene.root.Path() : keys,
                    {KEYGEN_PROGRAM, place(row.named), source});
      const std::string errorsPath = scene.root / "stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      if (row.refused.empty()) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << TempFolder::Read(errorsPath);
        EXPECT_TRUE(TempFolder::Exists(source));
        continue;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_EQ(TempFolder::Read(errorsPath), "tarvo-keygen: cannot use the keys in " + place(row.named) + ": " +
                                                  place(row.refused) + "; no key is taken from there\n");
      EXPECT_FALSE(TempFolder::Exists(source));
      EXPECT_FALSE(TempFolder::Exists(scene.root / "work/keys") && row.folder.empty()) << "a key folder was made";
    }
  });
}

}  // namespace
