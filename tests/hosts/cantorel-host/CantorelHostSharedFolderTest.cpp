// The host program's files (OUT, the saved chunk, the editor's picture) where another user planted
// a link in the sticky temporary folder that the user's own scratch link leads into: the whole
// program, as root and as another user (through setpriv), as a user starts it from a shell.
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FifoReader.h"
#include "FileAttributes.h"
#include "HostBundles.h"
#include "TempFolder.h"
#include "ToneFile.h"

namespace {
namespace shared {

using namespace tarvo::test;

const std::string kHost = CANTOREL_HOST_PROGRAM;
const char kSetpriv[] = "/usr/bin/setpriv";

// Who runs the program, and who plants in the shared folder.
struct Cast {
  const char* what;
  uid_t saver, planter;
};

// Runs `body` as root (a second user plants) and as a second user (a third plants), where setpriv
// is here to start the program as another user; a cast left out says so.
void ForEachCast(const std::function<void(const Cast&)>& body) {
  const Cast casts[] = {{"as root", 0, kOtherUser}, {"as another user", kOtherUser, kThirdUser}};
  for (const Cast& cast : casts) {
    if (cast.saver != 0 && access(kSetpriv, X_OK) != 0) {
      std::printf("  (not run %s: no %s here)\n", cast.what, kSetpriv);
      continue;
    }
    body(cast);
  }
}

// The words that start a program as `saver`: none for root, setpriv for another user.
std::vector<std::string> AsSaver(uid_t saver) {
  if (saver == 0) return {};
  return {kSetpriv, "--reuid=" + std::to_string(saver), "--regid=" + std::to_string(saver), "--clear-groups", "--"};
}

// Runs `arguments` (a program, as AsSaver starts it) with its error stream in the file `errors`,
// and answers its end as waitpid gives it; -1 when that file cannot be made.
int StatusWithErrorsIn(const std::vector<std::string>& arguments, const std::string& errors) {
  const int descriptor = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return -1;
  ChildProcess child(arguments, -1, -1, descriptor);
  close(descriptor);
  return child.Wait().status;
}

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
  ForEachCast([&](const Cast& cast) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const std::string scratch = scene.root / "home/scratch";
      const auto place = [&](std::string text) {
        if (text == "IN") return scene.root / "pub/in.wav";
        if (text.compare(0, 7, "SCRATCH") == 0) text.replace(0, 7, scratch);
        return text;
      };
      std::vector<std::string> arguments = AsSaver(cast.saver);
      arguments.push_back(kHost);
      for (const std::string& argument : row.arguments) arguments.push_back(place(argument));
      const std::string errorsPath = scene.root / "stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
      EXPECT_EQ(TempFolder::Read(errorsPath),
                "cantorel-host: cannot write '" + place(row.named) + "': the symbolic link '" +
                    (scene.root / "tmp/scratch") +
                    "' is another user's, in a sticky folder that anyone may write to; it is not followed\n");
      EXPECT_EQ(TempFolder::Read(scene.victim), "private bytes");
      EXPECT_EQ(TempFolder::Entries(scene.root / "private"), std::set<std::string>{"victim.wav"});
      EXPECT_EQ(TempFolder::Entries(scene.root / "tmp"), std::set<std::string>{"scratch"});
    }
  });
}

// Another user's link in the sticky temporary folder to a name of a descriptor (/proc/self/fd/3,
// /dev/stdout, /dev/stderr) used to be taken for the descriptor by the program's own resolver
// before the save's walk held it to the sticky-folder rule: status 0, "Wrote", and the render went
// into the user's notes on descriptor 3, the log the standard output appended to, or root's error
// file, where the same link to a file was refused. Now it is refused as any planted link is, with
// status 3 and one line naming it, before anything is written to the saver's descriptors; a name of
// a descriptor the user types is still written through.
TEST(CantorelHostSharedFolderTest, APlantedLinkToADescriptorsNameIsRefusedAndTheSaversDescriptorsGetNothing) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  struct Row {
    const char* what;
    std::vector<std::string> arguments;  // after "render IN" (through the test's gain plug-in)
    std::string planted;                 // the link refused, in "tmp"; empty: written through
  };
  const Row rows[] = {
      {"OUT a planted link to /proc/self/fd/3", {"TMP/o3.wav"}, "o3.wav"},
      {"OUT a planted link to /dev/stdout", {"TMP/out.wav"}, "out.wav"},
      {"--save-chunk a planted link to /dev/stderr", {"/dev/null", "--save-chunk", "TMP/c.chunk"}, "c.chunk"},
      {"OUT /proc/self/fd/3 as the user typed it", {"/proc/self/fd/3"}, ""},
  };
  ForEachCast([&](const Cast& cast) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const std::string tmp = scene.root / "tmp";
      for (const auto& planted : {std::make_pair("o3.wav", "/proc/self/fd/3"), std::make_pair("out.wav", "/dev/stdout"),
                                  std::make_pair("c.chunk", "/dev/stderr")}) {
        ASSERT_EQ(symlink(planted.second, (tmp + "/" + planted.first).c_str()), 0);
        ASSERT_EQ(lchown((tmp + "/" + planted.first).c_str(), cast.planter, cast.planter), 0);
      }
      // The saver's own files behind descriptors 1, 2 (where the program's lines go) and 3.
      std::string held[4];
      for (int n : {1, 2, 3}) {
        held[n] = scene.root.Write("home/held" + std::to_string(n), "the user's own\n");
        chown(held[n].c_str(), cast.saver, cast.saver);
      }
      std::vector<std::string> arguments = AsSaver(cast.saver);
      // Descriptor 3 as a shell gives it: `3>> held3`.
      for (const std::string& word :
           std::vector<std::string>{"/bin/sh", "-c", "exec \"$@\" 3>>'" + held[3] + "'", "sh", kHost, "--bundle",
                                    kTestGain, "render", scene.root / "pub/in.wav"})
        arguments.push_back(word);
      for (std::string argument : row.arguments) {
        if (argument.compare(0, 3, "TMP") == 0) argument.replace(0, 3, tmp);
        arguments.push_back(argument);
      }
      const int out = open(held[1].c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      const int err = open(held[2].c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ASSERT_GE(out, 0);
      ASSERT_GE(err, 0);
      ChildProcess child(arguments, -1, out, err);
      close(out);
      close(err);
      const int status = child.Wait().status;
      if (row.planted.empty()) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(TempFolder::Read(held[3]).compare(0, 19, "the user's own\nRIFF"), 0) << "written through";
        continue;
      }
      const std::string link = tmp + "/" + row.planted;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
      EXPECT_EQ(TempFolder::Read(held[2]), "the user's own\ncantorel-host: cannot write '" + link +
                                                "': the symbolic link '" + link +
                                                "' is another user's, in a sticky folder that anyone may write to; "
                                                "it is not followed\n");
      for (int n : {1, 3}) EXPECT_EQ(TempFolder::Read(held[n]), "the user's own\n") << "descriptor " << n;
    }
  });
}


// Another user's bundles, "B/Cantorel.bundle" and "B/CantorelAU.bundle" (a library that says when
// its code runs), and their links in the sticky temporary folder: "TMP/Cantorel.bundle" and
// "TMP/CantorelAU.bundle" to them, "TMP/c" to the folder that holds them.
void PlantBundles(const Scene& scene, uid_t planter) {
  const std::string b = scene.root / "b";
  for (const char* name : {"Cantorel", "CantorelAU"}) {
    const std::string linux = b + "/" + name + ".bundle/Contents/Linux";
    ASSERT_TRUE(std::filesystem::create_directories(linux));
    scene.root.Write(std::string("b/") + name + ".bundle/Contents/Linux/lib" + name + ".so",
                     TempFolder::Read(NOENTRY_LIBRARY));
  }
  scene.root.Write("b/CantorelAU.bundle/Contents/Info.ini",
                   "AudioComponentType=aufx\nAudioComponentSubType=cntl\nAudioComponentManufacturer=Trvo\n"
                   "AudioComponentEntry=NoEntryPresent\nAudioComponentName=Planted\n");
  for (const auto& planted : {std::make_pair("Cantorel.bundle", b + "/Cantorel.bundle"),
                              std::make_pair("CantorelAU.bundle", b + "/CantorelAU.bundle"), std::make_pair("c", b)}) {
    const std::string link = scene.root / (std::string("tmp/") + planted.first);
    ASSERT_EQ(symlink(planted.second.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), planter, planter), 0);
  }
}

// A bundle named through another user's link in the sticky temporary folder, at the end of its
// name or in the middle, used to be loaded, and that user's code ran as the user who named it, root
// included, before the program failed (the link was walked, but nothing asked whether the walk
// refused it; the library was then loaded by its path). Now the walk's refusal ends the command
// with status 1 and the walk's words, before any of the bundle's code runs.
TEST(CantorelHostSharedFolderTest, ABundleBehindAnotherUsersPlantedLinkIsRefusedBeforeAnyOfItsCodeRuns) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const std::string auHost = CANTOREL_AUHOST_PROGRAM;
  struct Row {
    std::vector<std::string> arguments;  // TMP stands for the sticky temporary folder, WORK for "work"
    std::string link;                    // the link refused, in TMP
  };
  const Row rows[] = {
      {{kHost, "--bundle", "TMP/Cantorel.bundle", "types"}, "Cantorel.bundle"},
      {{kHost, "--bundle", "TMP/c/Cantorel.bundle", "types"}, "c"},
      {{kHost, "--bundle", "TMP/c/Cantorel.bundle", "render", "IN", "WORK/out.wav"}, "c"},
      {{auHost, "parameters", "--unit", "TMP/CantorelAU.bundle"}, "CantorelAU.bundle"},
      {{auHost, "editor", "WORK/out.png", "--unit", "TMP/CantorelAU.bundle"}, "CantorelAU.bundle"},
  };
  ForEachCast([&](const Cast& cast) {
    for (const Row& row : rows) {
      Scene scene(cast.saver, cast.planter);
      PlantBundles(scene, cast.planter);
      const std::string loaded = scene.root / "work/loaded";
      setenv("TESTPLUGIN_LOADED", loaded.c_str(), 1);
      std::vector<std::string> arguments = AsSaver(cast.saver);
      std::string named;  // the bundle as the command names it
      for (std::string argument : row.arguments) {
        if (argument == "IN") argument = scene.root / "pub/in.wav";
        if (argument.compare(0, 3, "TMP") == 0) named = argument.replace(0, 3, scene.root / "tmp");
        if (argument.compare(0, 4, "WORK") == 0) argument.replace(0, 4, scene.root / "work");
        arguments.push_back(argument);
      }
      SCOPED_TRACE(row.arguments.front() + " " + named + ", " + cast.what);
      const std::string errorsPath = scene.root / "work/stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      unsetenv("TESTPLUGIN_LOADED");
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      const std::string program = row.arguments.front().substr(row.arguments.front().rfind('/') + 1);
      EXPECT_EQ(TempFolder::Read(errorsPath), program + ": cannot load the bundle " + named + ": the symbolic link '" +
                                                  (scene.root / "tmp/" + row.link) +
                                                  "' is another user's, in a sticky folder that anyone may write "
                                                  "to; it is not followed\n");
      EXPECT_FALSE(TempFolder::Exists(loaded)) << "the planted bundle's code ran";
    }
  });
}


// The plug-in's log file (CANTOREL_LOG_FILE) used to be opened by its name for every line, the
// system following every link: through another user's link in the sticky temporary folder to the
// user's private file, the file grew by the log's lines, with status 0; and a FIFO there, or the
// user's own FIFO with no reader, stopped the program until it was killed. Now the name is walked
// once and the file opened through the walk when the instance is made: a planted link or FIFO is
// refused with one line on the error stream, the program going on with status 0; the user's own
// FIFO is written through to its reader, and one without a reader holds nothing up.
TEST(CantorelHostSharedFolderTest, ThePlugInsLogFileIsOpenedThroughTheWalkAndNeverWaits) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const std::string lines = "plugin: plugin log started\nplugin: plugin log ended\n";
  struct Row {
    const char* what;
    const char* log;    // in the scene's root
    std::string says;   // after "the log file 'LOG' takes no lines: "; empty: nothing said
    std::string reads;  // what a reader of a FIFO at LOG gets
  };
  const std::string planted = "' is another user's, in a sticky folder that anyone may write to; it is not followed";
  const Row rows[] = {
      {"a planted link to the user's private file", "tmp/root.log", "the symbolic link 'ROOT/tmp/root.log" + planted, ""},
      {"a planted FIFO", "tmp/log.fifo",
       "the FIFO is another user's, in a sticky folder that others may write to; it is not written", ""},
      {"the user's own FIFO, read", "home/log.fifo", "", lines},
      {"the user's own FIFO, not read", "home/unread.fifo", "", ""},
  };
  ForEachCast([&](const Cast& cast) {
    for (const Row& row : rows) {
      // The user's own FIFOs are the same for anyone: once, as root.
      if (cast.saver != 0 && std::string(row.log).compare(0, 4, "home") == 0) continue;
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      ASSERT_EQ(symlink(scene.victim.c_str(), (scene.root / "tmp/root.log").c_str()), 0);
      ASSERT_EQ(lchown((scene.root / "tmp/root.log").c_str(), cast.planter, cast.planter), 0);
      for (const auto& fifo : {std::make_pair("tmp/log.fifo", cast.planter), std::make_pair("home/log.fifo", cast.saver),
                               std::make_pair("home/unread.fifo", cast.saver)}) {
        ASSERT_EQ(mkfifo((scene.root / fifo.first).c_str(), 0666), 0);
        ASSERT_EQ(chown((scene.root / fifo.first).c_str(), fifo.second, fifo.second), 0);
      }
      const std::string log = scene.root / row.log;
      std::unique_ptr<FifoReader> reader(row.reads.empty() && row.log != std::string("tmp/log.fifo")
                                             ? nullptr
                                             : new FifoReader(log));
      setenv("CANTOREL_LOGS", "plugin*", 1);
      setenv("CANTOREL_LOG_FILE", log.c_str(), 1);
      std::vector<std::string> arguments = AsSaver(cast.saver);
      for (const char* word : {kHost.c_str(), "controls"}) arguments.push_back(word);
      const std::string errorsPath = scene.root / "work/stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      unsetenv("CANTOREL_LOGS");
      unsetenv("CANTOREL_LOG_FILE");
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      std::string says = row.says;
      if (says.find("ROOT") != std::string::npos) says.replace(says.find("ROOT"), 4, scene.root.Path());
      EXPECT_EQ(TempFolder::Read(errorsPath),
                says.empty() ? std::string() : "Cantorel: the log file '" + log + "' takes no lines: " + says + "\n");
      if (reader) {
        EXPECT_EQ(reader->Finish(), row.reads);
      }
      EXPECT_EQ(TempFolder::Read(scene.victim), "private bytes");
    }
  });
}

}  // namespace shared
}  // namespace
