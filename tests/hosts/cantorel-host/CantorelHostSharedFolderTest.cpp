// The host program's files (OUT, the saved chunk, the editor's picture) where another user planted
// a link in the sticky temporary folder that the user's own scratch link leads into: the whole
// program, as root and as another user (through setpriv), as a user starts it from a shell.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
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
#include "SharedFolderScene.h"
#include "TempFolder.h"

namespace {
namespace shared {

using namespace tarvo::test;

const std::string kHost = CANTOREL_HOST_PROGRAM;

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

// A user who may rename names in the folders of ALinkInAFolderOthersMayWriteTo...: neither the saver,
// the planter nor root in any cast, by a number no account has.
const uid_t kMover = 4323;

// A save asks of the folder it writes in whether others may write to it, and whose a link there
// is. In such a folder that is not sticky, anyone who may write there may rename any name in it:
// root's link to the user's "home/take.txt", the user's own or the folder owner's, moved by a third
// user to the name the user renders to, was followed, and the render replaced the take (status 0;
// last round's rule had root's link followed as the user's own there). Now no link is followed
// there, whoever's it is: status 3, one line naming the link, the take as it was. In a sticky
// folder the system lets no third user rename it, and the owner's link is followed as before. A
// folder whose group the database does not list, or lists with no member, counted as the user's
// alone, so another user's link there was followed too: it is a folder others may write to now.
TEST(CantorelHostSharedFolderTest, ALinkInAFolderOthersMayWriteToIsFollowedOnlyWhereNoOneElseMayRenameIt) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  enum class Whose { kRoot, kSaver, kPlanter };  // the folder and the link
  enum class Group { kPrivate, kShared, kUnlisted, kMemberless };  // the folder's group
  const struct {
    const char* what;
    mode_t mode;
    Whose folder, link;
    Group group;
    bool moved;  // kMover renames the link "proj/link" to "proj/out.wav" first; else it is made there
    bool followed;
  } rows[] = {
      {"root's link moved in the user's folder anyone may write to", 0777, Whose::kSaver, Whose::kRoot,
       Group::kPrivate, true, false},
      {"the user's link, the same", 0777, Whose::kSaver, Whose::kSaver, Group::kPrivate, true, false},
      {"root's link in the user's folder anyone may write to, made at the name", 0777, Whose::kSaver, Whose::kRoot,
       Group::kPrivate, false, false},
      {"the folder owner's link moved in their folder a shared group may write to", 02775, Whose::kPlanter,
       Whose::kPlanter, Group::kShared, true, false},
      {"root's link, the same", 02775, Whose::kPlanter, Whose::kRoot, Group::kShared, true, false},
      {"the user's link moved in root's folder a shared group may write to", 02775, Whose::kRoot, Whose::kSaver,
       Group::kShared, true, false},
      {"root's link in the user's sticky folder anyone may write to, which no third user may move", 01777,
       Whose::kSaver, Whose::kRoot, Group::kPrivate, true, true},
      {"the user's link in that sticky folder", 01777, Whose::kSaver, Whose::kSaver, Group::kPrivate, true, true},
      {"the folder owner's link in their sticky folder a shared group may write to", 03775, Whose::kPlanter,
       Whose::kPlanter, Group::kShared, true, true},
      {"another user's link in the user's folder of a group the database does not list", 0775, Whose::kSaver,
       Whose::kPlanter, Group::kUnlisted, false, false},
      {"the same, its folders taking that group", 02775, Whose::kSaver, Whose::kPlanter, Group::kUnlisted, false,
       false},
      {"another user's link in the user's folder of a group the database lists with no member", 0775, Whose::kSaver,
       Whose::kPlanter, Group::kMemberless, false, false},
      {"the same, its folders taking the group with no member", 02775, Whose::kSaver, Whose::kPlanter,
       Group::kMemberless, false, false},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      const auto uid = [&](Whose who) { return who == Whose::kRoot ? 0 : who == Whose::kSaver ? cast.saver : cast.planter; };
      const gid_t group = row.group == Group::kPrivate    ? GroupNoOneElseIsIn(cast.saver)
                          : row.group == Group::kShared   ? GroupOfAnotherUser(cast.saver)
                          : row.group == Group::kUnlisted ? UnlistedGroup()
                                                          : MemberlessGroup();
      Scene scene(cast.saver, cast.planter);
      const std::string proj = scene.root / "proj", out = proj + "/out.wav";
      const std::string take = scene.root.Write("home/take.txt", "the user's take\n");
      ASSERT_EQ(chown(take.c_str(), cast.saver, cast.saver), 0);
      ASSERT_EQ(mkdir(proj.c_str(), 0700), 0);
      ASSERT_EQ(chown(proj.c_str(), uid(row.folder), group), 0);
      ASSERT_EQ(chmod(proj.c_str(), row.mode), 0);
      std::string link = row.moved ? proj + "/link" : out;
      ASSERT_EQ(symlink(take.c_str(), link.c_str()), 0);
      ASSERT_EQ(lchown(link.c_str(), uid(row.link), uid(row.link)), 0);
      if (row.moved) {
        // The mover holds the folder's group, as a member of it may.
        const std::string moved = AnswerAsUser(kMover, group, [&] {
          return std::string(rename(link.c_str(), out.c_str()) == 0 ? "moved" : std::strerror(errno));
        });
        const bool sticky = row.mode & S_ISVTX;
        ASSERT_EQ(moved, sticky ? std::strerror(EPERM) : "moved");
        if (!sticky) link = out;
      }
      std::vector<std::string> arguments = AsSaver(cast.saver);
      for (const std::string& word : {kHost, std::string("--bundle"), std::string(kTestGain), std::string("render"),
                                      scene.root / "pub/in.wav", link})
        arguments.push_back(word);
      const std::string errorsPath = scene.root / "work/stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      if (row.followed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << TempFolder::Read(errorsPath);
        EXPECT_EQ(TempFolder::Read(take).compare(0, 4, "RIFF"), 0) << "the render did not go where the link leads";
        continue;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
      const bool anotherUsers = row.link == Whose::kPlanter && row.folder != Whose::kPlanter;
      EXPECT_EQ(TempFolder::Read(errorsPath),
                "cantorel-host: cannot write '" + link + "': the symbolic link '" + link + "' " +
                    (anotherUsers ? "is another user's, in a folder that others may write to; "
                                  : "is in a folder that others may write to and that is not sticky, where any of "
                                    "them may have given it that name; ") +
                    "it is not followed\n");
      EXPECT_EQ(TempFolder::Read(take), "the user's take\n");
    }
  });
}

// A folder's name in a folder others may write to that is not sticky is anyone's choice too: a third
// user renamed the user's "proj/sub" away and the user's "proj/docs" to "sub", and a render to
// "proj/sub/out.wav" replaced what had been "docs/out.wav" (status 0), a file that user could not
// otherwise touch. Now no save goes through such a folder: status 3, one line naming the folder
// and what to make of the folder that holds it, both files as they were. In a sticky folder the
// system lets no third user rename the user's folders, and the save goes where the user meant. A
// file read through such a folder is read, as before.
TEST(CantorelHostSharedFolderTest, NoSaveGoesThroughAFolderAnyoneThereMayHaveRenamed) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const struct {
    const char* what;
    mode_t mode;
    bool sharedGroup;  // proj's group has another user in it; else the user's private group
    bool read;         // IN is read through proj/sub, OUT written elsewhere
  } rows[] = {
      {"the user's folder anyone may write to", 0777, false, false},
      {"the user's folder a shared group may write to", 02775, true, false},
      {"the user's sticky folder anyone may write to", 01777, false, false},
      {"the user's sticky folder a shared group may write to", 03775, true, false},
      {"IN read through the folder anyone may write to", 0777, false, true},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      const gid_t group = row.sharedGroup ? GroupOfAnotherUser(cast.saver) : GroupNoOneElseIsIn(cast.saver);
      Scene scene(cast.saver, cast.planter);
      const std::string proj = scene.root / "proj";
      ASSERT_EQ(mkdir(proj.c_str(), 0700), 0);
      ASSERT_EQ(chown(proj.c_str(), cast.saver, group), 0);
      ASSERT_EQ(chmod(proj.c_str(), row.mode), 0);
      for (const char* folder : {"sub", "docs"}) {
        const std::string made = proj + "/" + folder;
        ASSERT_EQ(mkdir(made.c_str(), 0755), 0);
        ASSERT_EQ(chown(made.c_str(), cast.saver, cast.saver), 0);
        const std::string file =
            scene.root.Write(std::string("proj/") + folder + "/out.wav", std::string(folder) + "\n");
        ASSERT_EQ(chown(file.c_str(), cast.saver, cast.saver), 0);
      }
      const std::string in = row.read ? proj + "/sub/in.wav" : scene.root / "pub/in.wav";
      if (row.read) {
        ASSERT_EQ(rename((scene.root / "pub/in.wav").c_str(), in.c_str()), 0);
      }
      const bool sticky = row.mode & S_ISVTX;
      if (!row.read) {
        const std::string moved = AnswerAsUser(kMover, group, [&] {
          return std::string(rename((proj + "/sub").c_str(), (proj + "/sub-old").c_str()) == 0 &&
                                     rename((proj + "/docs").c_str(), (proj + "/sub").c_str()) == 0
                                 ? "moved"
                                 : std::strerror(errno));
        });
        ASSERT_EQ(moved, sticky ? std::strerror(EPERM) : "moved");
      }
      const std::string meant = proj + (sticky ? "/sub/out.wav" : "/sub-old/out.wav");
      const std::string other = proj + (sticky ? "/docs/out.wav" : "/sub/out.wav");
      const std::string out = row.read ? scene.root / "work/out.wav" : proj + "/sub/out.wav";
      std::vector<std::string> arguments = AsSaver(cast.saver);
      for (const std::string& word :
           {kHost, std::string("--bundle"), std::string(kTestGain), std::string("render"), in, out})
        arguments.push_back(word);
      const std::string errorsPath = scene.root / "work/stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      if (row.read || sticky) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << TempFolder::Read(errorsPath);
        EXPECT_EQ(TempFolder::Read(out).compare(0, 4, "RIFF"), 0) << "the render did not go where the user meant";
        EXPECT_EQ(TempFolder::Read(proj + "/docs/out.wav"), "docs\n");
        continue;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
      EXPECT_EQ(TempFolder::Read(errorsPath),
                "cantorel-host: cannot write '" + out + "': the folder '" + proj +
                    "/sub' is in a folder that others may write to and that is not sticky, where any of them may "
                    "have given it that name; nothing is saved through it (make '" +
                    proj + "' sticky, or the user's own)\n");
      EXPECT_EQ(TempFolder::Read(meant), "sub\n");
      EXPECT_EQ(TempFolder::Read(other), "docs\n");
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


// The product's bundle shared in the sticky temporary folder, "TMP/Cantorel.bundle": the saver's,
// it and its Contents/Resources world-writable and sticky, as a shared bundle's folder might be,
// its files the saver's links to the build's but its resource `resource`: a copy of the build's
// that `copyOwner` owns ("pub/NAME"), and in Resources `linkOwner`'s link to it, or with no link
// owner (-1) the copy itself.
void ShareBundle(const Scene& scene, uid_t saver, const std::string& resource, long linkOwner, uid_t copyOwner) {
  const std::string shared = scene.root / "tmp/Cantorel.bundle";
  // The build's bundle, where the saver can reach it.
  const std::string built = saver == 0 ? kBundle : CopiesForAnotherUser::Reachable(kBundle);
  const auto made = [&](const std::string& folder, mode_t mode) {
    ASSERT_EQ(mkdir(folder.c_str(), mode), 0);
    ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    ASSERT_EQ(chown(folder.c_str(), saver, saver), 0);
  };
  const auto link = [&](const std::string& to, const std::string& name, uid_t owner) {
    ASSERT_EQ(symlink(to.c_str(), (shared + "/" + name).c_str()), 0);
    ASSERT_EQ(lchown((shared + "/" + name).c_str(), owner, owner), 0);
  };
  made(shared, 01777);
  made(shared + "/Contents", 0755);
  made(shared + "/Contents/Linux", 0755);
  made(shared + "/Contents/Resources", 01777);
  link(built + "/Contents/Info.ini", "Contents/Info.ini", saver);
  link(built + "/Contents/Linux/libCantorel.so", "Contents/Linux/libCantorel.so", saver);
  for (const std::string& name : TempFolder::Entries(built + "/Contents/Resources"))
    if (name != resource) link(built + "/Contents/Resources/" + name, "Contents/Resources/" + name, saver);
  // A resource the bundle does not ship (its font) is a font of the system's, as a user would put one.
  const std::string shipped = kBundle + "/Contents/Resources/" + resource;
  const std::string bytes = TempFolder::Read(
      TempFolder::Exists(shipped) ? shipped : "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
  const bool linked = linkOwner >= 0;
  const std::string copy = scene.root.Write((linked ? "pub/" : "tmp/Cantorel.bundle/Contents/Resources/") + resource, bytes);
  ASSERT_EQ(chown(copy.c_str(), copyOwner, copyOwner), 0);
  if (linked) link(copy, "Contents/Resources/" + resource, uid_t(linkOwner));
}

// A shared bundle's resource used to be looked up by the system, which followed another user's
// link planted in the bundle's Resources folder that anyone may write to: the render used that
// user's application resource, with status 0. Then each resource was walked from the bundle's
// folder by the programs' own rules, and the planted link was not followed; but another user's file
// was taken, through the user's own link, or put in the sticky Resources where the bundle has none
// of that name: another user's signed description was read as the bundle's, and their picture
// drawn as its panel, status 0 (and their font made the editor's). Now each resource is asked the
// trust rule before it is read, as the bundle's code is: the bundle reads none of those, and the
// program fails with one line naming the file and why, status 1, before anything is written (a
// failed instance's alert and line after it). The user's own link to their own copy, and the
// user's own picture and font there, are taken.
TEST(CantorelHostSharedFolderTest, ABundlesResourceOrPictureAnotherUserChoseIsNotRead) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  enum class Whose { kNone, kSaver, kPlanter };
  const struct {
    const char* what;
    const char* resource;
    Whose link, copy;
    std::string refused;  // after "cannot read the resource 'RESOURCE': "; empty: taken
  } rows[] = {
      {"another user's link to their copy of the signed description", "morwick_rtas.xml", Whose::kPlanter,
       Whose::kPlanter,
       "the symbolic link 'RESOURCE' is another user's, in a sticky folder that anyone may write to; it is not "
       "followed"},
      {"the user's link to another user's copy of it", "morwick_rtas.xml", Whose::kSaver, Whose::kPlanter,
       "the file 'ROOT/pub/morwick_rtas.xml' belongs to another user (uid PLANTER)"},
      {"the user's link to their own copy", "morwick_rtas.xml", Whose::kSaver, Whose::kSaver, ""},
      {"another user's picture put where the bundle has none", "morwick_panel.png", Whose::kNone, Whose::kPlanter,
       "the file 'RESOURCE' belongs to another user (uid PLANTER), in a sticky folder that anyone may write to"},
      {"the user's own picture there", "morwick_panel.png", Whose::kNone, Whose::kSaver, ""},
      {"another user's font put where the bundle has none", "ZBitmapFont.ttf", Whose::kNone, Whose::kPlanter,
       "the file 'RESOURCE' belongs to another user (uid PLANTER), in a sticky folder that anyone may write to"},
      {"the user's own font there", "ZBitmapFont.ttf", Whose::kNone, Whose::kSaver, ""},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      const auto uid = [&](Whose who) { return who == Whose::kSaver ? cast.saver : cast.planter; };
      Scene scene(cast.saver, cast.planter);
      ShareBundle(scene, cast.saver, row.resource, row.link == Whose::kNone ? -1L : long(uid(row.link)), uid(row.copy));
      const bool render = std::string(row.resource) == "morwick_rtas.xml";
      const std::string out = scene.root / (render ? "work/out.wav" : "work/out.png");
      std::vector<std::string> arguments = AsSaver(cast.saver);
      for (const std::string& word : {kHost, std::string("--bundle"), scene.root / "tmp/Cantorel.bundle"})
        arguments.push_back(word);
      for (const std::string& word : render ? std::vector<std::string>{"render", scene.root / "pub/in.wav", out, "--bypass"}
                                            : std::vector<std::string>{"editor", out})
        arguments.push_back(word);
      const std::string errorsPath = scene.root / "work/stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      const bool refused = !row.refused.empty();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (refused ? 1 : 0)) << status;
      const std::string resource = scene.root / "tmp/Cantorel.bundle/Contents/Resources/" + row.resource;
      const std::string line = "cantorel-host: cannot read the resource '" + resource + "': " +
                               Replaced(row.refused, {{"RESOURCE", resource},
                                                      {"ROOT", scene.root.Path()},
                                                      {"PLANTER", std::to_string(cast.planter)}}) +
                               "\n";
      const std::string failedInstance =
          "cantorel-host: alert \"An exception has occurred\": Failed to load resource. Code -1. You should close the "
          "plugin and remove it from any inserts before trying to use it again\n" +
          line + "cantorel-host: the plug-in could not initialise its instance of 'pmAS' (status -7054)\n";
      EXPECT_EQ(TempFolder::Read(errorsPath), !refused ? "" : render ? failedInstance : line);
      EXPECT_EQ(TempFolder::Exists(out), !refused);
    }
  });
}

// The key file CANTOREL_RESOURCE_KEY names was read whatever folder held it and whoever had put it
// there: another user's key in the sticky temporary folder, or one a third user moved over the
// user's in a folder a shared group may write to, verified the resources (status 0), so the plug-in
// took what that user signed; with a key of their own they could keep it from loading. Now the file
// is asked the trust rule before it is read, as the bundle's code is: status 1, the host's line
// names the setting, the file and why, and nothing is written. The user's own key is taken.
TEST(CantorelHostSharedFolderTest, AResourceKeyAnotherUserMayHaveChosenIsRefusedBeforeItIsRead) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const std::string publicKey = TempFolder::Read(std::string(TARVO_BINARY_DIR) + "/keys/resource_public.pem");
  const struct {
    const char* what;
    const char* key;      // in the scene: "tmp" is sticky, "proj" root's of mode 2775 and a shared group
    bool planters;        // the key is the planter's, else the user's
    std::string refused;  // the trust rule's words, ROOT the scene, PLANTER and GROUP; empty: taken
  } rows[] = {
      {"another user's key in the sticky folder", "tmp/k.pem", true,
       "the file 'ROOT/tmp/k.pem' belongs to another user (uid PLANTER), in a sticky folder that anyone may write to"},
      {"a key moved over the user's in a folder a shared group may write to", "proj/k.pem", true,
       "the folder 'ROOT/proj' of uid 0 may be written by other users: its group (gid GROUP) has other members and "
       "may write to it"},
      {"the user's own key there", "proj/k.pem", false,
       "the folder 'ROOT/proj' of uid 0 may be written by other users: its group (gid GROUP) has other members and "
       "may write to it"},
      {"the user's own key in the sticky folder", "tmp/k.pem", false, ""},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const std::string proj = scene.root / "proj", out = scene.root / "work/out.wav";
      const gid_t shared = GroupOfAnotherUser(cast.saver);
      ASSERT_EQ(mkdir(proj.c_str(), 0700), 0);
      ASSERT_EQ(chown(proj.c_str(), 0, shared), 0);
      ASSERT_EQ(chmod(proj.c_str(), 02775), 0);
      const std::string key = scene.root.Write(row.key, publicKey);
      const uid_t owner = row.planters ? cast.planter : cast.saver;
      ASSERT_EQ(chown(key.c_str(), owner, owner), 0);
      std::vector<std::string> arguments = AsSaver(cast.saver);
      for (const std::string& word : {kHost, std::string("--bundle"), kBundle, std::string("render"),
                                      scene.root / "pub/in.wav", out, std::string("--bypass")})
        arguments.push_back(word);
      const std::string errorsPath = scene.root / "work/stderr";
      setenv("CANTOREL_RESOURCE_KEY", key.c_str(), 1);
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      unsetenv("CANTOREL_RESOURCE_KEY");
      const std::string said = TempFolder::Read(errorsPath);
      if (row.refused.empty()) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << said;
        EXPECT_TRUE(TempFolder::Exists(out));
        continue;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      const std::string ending =
          "cantorel-host: CANTOREL_RESOURCE_KEY names '" + key + "', which verifies no resource: " +
          Replaced(row.refused, {{"ROOT", scene.root.Path()},
                                 {"PLANTER", std::to_string(cast.planter)},
                                 {"GROUP", std::to_string(shared)}}) +
          " (a key file is an ordinary file of at most 16384 bytes holding a PEM public key, \"-----BEGIN PUBLIC "
          "KEY-----\" or \"-----BEGIN RSA PUBLIC KEY-----\")\n"
          "cantorel-host: the plug-in could not initialise its instance of 'pmAS' (status -7054)\n";
      EXPECT_EQ(said.substr(said.size() - std::min(said.size(), ending.size())), ending) << said;
      EXPECT_FALSE(TempFolder::Exists(out));
    }
  });
}

}  // namespace shared
}  // namespace
