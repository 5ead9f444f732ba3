// Who owns a bundle that a program loads from a sticky folder anyone may write to: the whole
// programs, as root and as another user (through setpriv), with another user's bundle folder, a
// bundle in another user's folder there, and another user's library in the user's own shared
// bundle, beside the user's own bundle and root's there.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SharedFolderScene.h"
#include "TempFolder.h"

namespace {
namespace owners {

using namespace tarvo::test;

// Who a part of a planted bundle belongs to.
enum class Owner { kSaver, kPlanter, kRoot };

// A bundle "NAME.bundle" at `path` in the scene's sticky folder, with a library that says when its
// code runs (NoEntry) and the identity of an Audio Unit: every folder made for it and the bundle
// folder belong to `folder`, the library to `library`, in a Contents/Linux that anyone may write
// to when `sharedLinux`.
void PlantBundle(const Scene& scene, const Cast& cast, const std::string& path, Owner folder, Owner library,
                 bool sharedLinux) {
  const auto uid = [&](Owner owner) {
    return owner == Owner::kSaver ? cast.saver : owner == Owner::kPlanter ? cast.planter : 0;
  };
  const std::string tmp = scene.root / "tmp";
  std::string made = tmp;
  for (const auto& name : std::filesystem::path(path + "/Contents/Linux")) {
    made += "/" + name.string();
    ASSERT_EQ(mkdir(made.c_str(), 0755), 0) << made;
    ASSERT_EQ(chown(made.c_str(), uid(folder), uid(folder)), 0);
  }
  if (sharedLinux) {
    ASSERT_EQ(chmod(made.c_str(), 01777), 0);
  }
  const std::string name = std::filesystem::path(path).stem().string();
  const std::string lib =
      scene.root.Write("tmp/" + path + "/Contents/Linux/lib" + name + ".so", TempFolder::Read(NOENTRY_LIBRARY));
  ASSERT_EQ(chown(lib.c_str(), uid(library), uid(library)), 0);
  const std::string info = scene.root.Write("tmp/" + path + "/Contents/Info.ini",
                                            "AudioComponentType=aufx\nAudioComponentSubType=cntl\n"
                                            "AudioComponentManufacturer=Trvo\nAudioComponentEntry=NoEntryPresent\n");
  ASSERT_EQ(chown(info.c_str(), uid(folder), uid(folder)), 0);
}

// A bundle folder another user made in the sticky temporary folder, or one in a folder of theirs
// there, used to be loaded, and that user's library ran as the user who named it, root included:
// only another user's link there was refused. Now the walk holds every name it takes there to the
// links' rule: another user's folder or library is refused with status 1 and one line saying whose
// it is and where, before any of its code runs; the user's own bundle there, and root's (the
// folder owner's), load.
TEST(CantorelHostBundleOwnerTest, AnotherUsersBundleInAStickyFolderIsRefusedBeforeItsCodeRunsAndOnesOwnLoads) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const std::string host = CANTOREL_HOST_PROGRAM, auHost = CANTOREL_AUHOST_PROGRAM;
  struct Row {
    const char* what;
    std::string program;
    std::string bundle;  // in the sticky folder
    Owner folder, library;
    bool sharedLinux;
    std::string refused;  // the name refused and its kind, in the sticky folder; empty: loaded
  };
  const Row rows[] = {
      {"another user's bundle folder", host, "Cantorel.bundle", Owner::kPlanter, Owner::kPlanter, false,
       "folder 'Cantorel.bundle"},
      {"another user's unit", auHost, "CantorelAU.bundle", Owner::kPlanter, Owner::kPlanter, false,
       "folder 'CantorelAU.bundle"},
      {"a bundle in another user's folder", host, "c/Cantorel.bundle", Owner::kPlanter, Owner::kSaver, false,
       "folder 'c"},
      {"another user's library in the user's shared bundle", host, "Cantorel.bundle", Owner::kSaver, Owner::kPlanter,
       true, "file 'Cantorel.bundle/Contents/Linux/libCantorel.so"},
      {"the user's own bundle", host, "Cantorel.bundle", Owner::kSaver, Owner::kSaver, false, ""},
      {"root's bundle", host, "Cantorel.bundle", Owner::kRoot, Owner::kRoot, false, ""},
  };
  ForEachCast([&](const Cast& cast) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      PlantBundle(scene, cast, row.bundle, row.folder, row.library, row.sharedLinux);
      // The folder of "c/Cantorel.bundle" is another user's, the bundle folder the user's own.
      if (row.bundle == "c/Cantorel.bundle") {
        ASSERT_EQ(chown((scene.root / "tmp/c/Cantorel.bundle").c_str(), cast.saver, cast.saver), 0);
      }
      const std::string loaded = scene.root / "work/loaded";
      setenv("TESTPLUGIN_LOADED", loaded.c_str(), 1);
      const std::string named = scene.root / ("tmp/" + row.bundle);
      std::vector<std::string> arguments = AsSaver(cast.saver);
      for (const std::string& word : row.program == host
                                         ? std::vector<std::string>{host, "--bundle", named, "types"}
                                         : std::vector<std::string>{auHost, "parameters", "--unit", named})
        arguments.push_back(word);
      const std::string errorsPath = scene.root / "work/stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      unsetenv("TESTPLUGIN_LOADED");
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      if (row.refused.empty()) {
        EXPECT_TRUE(TempFolder::Exists(loaded)) << "the user's own or root's bundle loads";
        continue;
      }
      const std::string program = row.program.substr(row.program.rfind('/') + 1);
      const bool library = row.refused.rfind("file", 0) == 0;
      EXPECT_EQ(TempFolder::Read(errorsPath),
                program + ": cannot load " +
                    (library ? named + "/Contents/Linux/libCantorel.so" : "the bundle " + named) + ": the " +
                    row.refused.substr(0, row.refused.find('\'') + 1) + (scene.root / "tmp/") +
                    row.refused.substr(row.refused.find('\'') + 1) + "' belongs to another user (uid " +
                    std::to_string(cast.planter) +
                    "), in a sticky folder that anyone may write to; no code is loaded from there\n");
      EXPECT_FALSE(TempFolder::Exists(loaded)) << "the planted bundle's code ran";
    }
  });
}

}  // namespace owners
}  // namespace
