// The host program's files (OUT, the saved chunk, the editor's picture) where another user planted
// a link in the sticky temporary folder that the user's own scratch link leads into: the whole
// program, as root and as another user (through setpriv), as a user starts it from a shell.
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FileAttributes.h"
#include "HostBundles.h"
#include "TempFolder.h"
#include "ToneFile.h"

namespace {
namespace shared {

using namespace tarvo::test;

const std::string kHost = CANTOREL_HOST_PROGRAM;
const char kSetpriv[] = "/usr/bin/setpriv";

// "~/scratch -> TMP/scratch", the user's scratch space in the sticky temporary folder, and
// "TMP/scratch -> private", another user's link to the user's private folder, which holds the
// user's private file "victim.wav". The input "pub/in.wav" anyone may read; the program's own
// temporary files go to "work", where anyone may write.
struct Scene {
  explicit Scene(uid_t saver, uid_t planter) {
    chmod(root.Path().c_str(), 0755);
    for (const auto& made : {std::make_pair("tmp", 01777), std::make_pair("home", 0700),
                             std::make_pair("private", 0700), std::make_pair("pub", 0755),
                             std::make_pair("work", 0777)}) {
      const std::string folder = root / made.first;
      mkdir(folder.c_str(), mode_t(made.second));
      chmod(folder.c_str(), mode_t(made.second));
      const uid_t owner = made.first == std::string("tmp") ? 0 : saver;
      chown(folder.c_str(), owner, owner);
    }
    victim = root.Write("private/victim.wav", "private bytes");
    chown(victim.c_str(), saver, saver);
    ToneFile(0.1, 1).Write(root / "pub/in.wav");
    chmod((root / "pub/in.wav").c_str(), 0644);
    symlink((root / "tmp/scratch").c_str(), (root / "home/scratch").c_str());
    lchown((root / "home/scratch").c_str(), saver, saver);
    symlink((root / "private").c_str(), (root / "tmp/scratch").c_str());
    lchown((root / "tmp/scratch").c_str(), planter, planter);
    setenv("TMPDIR", (root / "work").c_str(), 1);  // until the root folder goes
  }
  TempFolder root;
  std::string victim;
};

// A link planted beyond the user's own, one row for each file the program makes: each is refused
// with one line naming the planted link, status 3, and the private folder is as it was. Before,
// the system followed the link inside the target of "~/scratch" itself, and the private file took
// the render.
TEST(CantorelHostSharedFolderTest, EveryFileTheProgramMakesRefusesALinkPlantedBeyondTheUsersOwnScratchLink) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  struct Row {
    const char* what;
    std::vector<std::string> arguments;  // after the program; SCRATCH stands for "~/scratch"
    std::string named;                   // the file refused, in SCRATCH
  };
  const Row rows[] = {
      {"a render's OUT", {"--bundle", kTestGain, "render", "IN", "SCRATCH/victim.wav"}, "SCRATCH/victim.wav"},
      {"a saved chunk",
       {"--bundle", kTestGain, "render", "IN", "-", "--chunk", "tgst", "--save-chunk", "SCRATCH/victim.wav"},
       "SCRATCH/victim.wav"},
      // A new name: what an existing picture's name leads to is read before the save is asked.
      {"the editor's picture", {"--bundle", kBundle, "editor", "SCRATCH/snapshot.png"}, "SCRATCH/snapshot.png"},
  };
  const struct {
    const char* what;
    uid_t saver, planter;
  } casts[] = {{"as root", 0, kOtherUser}, {"as another user", kOtherUser, kThirdUser}};
  for (const auto& cast : casts) {
    if (cast.saver != 0 && access(kSetpriv, X_OK) != 0) {
      std::printf("  (not run %s: no %s here)\n", cast.what, kSetpriv);
      continue;
    }
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const std::string scratch = scene.root / "home/scratch";
      const auto place = [&](std::string text) {
        if (text == "IN") return scene.root / "pub/in.wav";
        if (text.compare(0, 7, "SCRATCH") == 0) text.replace(0, 7, scratch);
        return text;
      };
      std::vector<std::string> arguments;
      if (cast.saver != 0)
        arguments = {kSetpriv, "--reuid=" + std::to_string(cast.saver), "--regid=" + std::to_string(cast.saver),
                     "--clear-groups", "--"};
      arguments.push_back(kHost);
      for (const std::string& argument : row.arguments) arguments.push_back(place(argument));
      const std::string errorsPath = scene.root / "stderr";
      const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ASSERT_GE(errors, 0);
      ChildProcess child(arguments, -1, -1, errors);
      close(errors);
      const int status = child.Wait().status;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
      EXPECT_EQ(TempFolder::Read(errorsPath),
                "cantorel-host: cannot write '" + place(row.named) + "': the symbolic link '" +
                    (scene.root / "tmp/scratch") +
                    "' is another user's, in a sticky folder that anyone may write to; it is not followed\n");
      EXPECT_EQ(TempFolder::Read(scene.victim), "private bytes");
      EXPECT_EQ(TempFolder::Entries(scene.root / "private"), std::set<std::string>{"victim.wav"});
      EXPECT_EQ(TempFolder::Entries(scene.root / "tmp"), std::set<std::string>{"scratch"});
    }
  }
}

}  // namespace shared
}  // namespace
