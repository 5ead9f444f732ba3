// Whose the folder that holds a bundle is, who may write to it, and how the bundle is named: the
// whole programs, as root and as another user (through setpriv), loading a bundle in a folder of
// the user's, of another user's or of root's, of each mode, named by its full path, from inside its
// folder, through /proc/self/cwd, through a descriptor of its folder and through "..".
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <linux/posix_acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileAttributes.h"
#include "HostBundles.h"
#include "SharedFolderScene.h"
#include "TempFolder.h"
#include "UserDatabase.h"

namespace {
namespace trusted {

using namespace tarvo::test;

enum class Who { kSaver, kPlanter, kRoot };

// The group of a folder: the owner's usual one (below), one the database does not list, or one it
// lists with no member.
enum class Group { kUsual, kUnlisted, kMemberless };

// The component type a planted bundle's Info.ini gives: a view's for "CantorelView", else an effect's.
std::string ComponentType(const std::string& name) { return name == "CantorelView" ? "auvw" : "aufx"; }

// The folder "f" in the scene of `mode`, `owner`'s, holding "NAME.bundle" of `bundleOwner`'s, whose
// library says when its code runs and whose Info.ini names an Audio Unit (a view's for
// "CantorelView"). A folder of the user's is usually of the user's private group (as a user's own
// folder with umask 002 is: CastPrivateGroup, in a database with CastGroups), another user's of
// theirs, root's of a group another user is in.
std::string PlantFolder(const Scene& scene, const Cast& cast, mode_t mode, Who owner, Who bundleOwner,
                        const std::string& name, Group kind = Group::kUsual) {
  const auto uid = [&](Who who) { return who == Who::kSaver ? cast.saver : who == Who::kPlanter ? cast.planter : 0; };
  const gid_t group = kind == Group::kUnlisted     ? UnlistedGroup()
                      : kind == Group::kMemberless ? MemberlessGroup()
                      : owner == Who::kSaver       ? CastPrivateGroup(cast.saver)
                      : owner == Who::kPlanter     ? gid_t(cast.planter)
                                                   : GroupOfAnotherUser(cast.saver);
  const std::string folder = scene.root / "f", bundle = "f/" + name + ".bundle";
  EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (const std::string& made : {bundle, bundle + "/Contents", bundle + "/Contents/Linux"})
    EXPECT_EQ(mkdir((scene.root / made).c_str(), 0755), 0) << made;
  scene.root.Write(bundle + "/Contents/Linux/lib" + name + ".so", TempFolder::Read(NOENTRY_LIBRARY));
  scene.root.Write(bundle + "/Contents/Info.ini", "AudioComponentType=" + ComponentType(name) +
                                                      "\nAudioComponentSubType=cntl\nAudioComponentManufacturer=Trvo\n"
                                                      "AudioComponentEntry=NoEntryPresent\n");
  for (const std::string& part : {bundle, bundle + "/Contents", bundle + "/Contents/Linux",
                                  bundle + "/Contents/Info.ini", bundle + "/Contents/Linux/lib" + name + ".so"})
    EXPECT_EQ(chown((scene.root / part).c_str(), uid(bundleOwner), uid(bundleOwner)), 0) << part;
  EXPECT_EQ(chown(folder.c_str(), uid(owner), group), 0);
  EXPECT_EQ(chmod(folder.c_str(), mode), 0);
  return folder;
}

// `text` with {F} standing for the folder, {P} for the planter's uid, {U} for the folder owner's,
// {G} for its group.
std::string Placed(const std::string& text, const std::string& folder, const Cast& cast) {
  struct stat status {};
  stat(folder.c_str(), &status);
  return Replaced(text, {{"{F}", folder},
                         {"{P}", std::to_string(cast.planter)},
                         {"{U}", std::to_string(status.st_uid)},
                         {"{G}", std::to_string(status.st_gid)}});
}

// How a bundle in "f" is named, and from where ("f" or "work"); descriptor 9 holds "f".
struct Route {
  const char* what;
  const char* current;
  const char* name;  // {F} stands for the folder, NAME for the bundle's name
};
const Route kRoutes[] = {
    {"its full path", "work", "{F}/NAME.bundle"},
    {"from inside its folder", "f", "NAME.bundle"},
    {"the current folder's link", "f", "/proc/self/cwd/NAME.bundle"},
    {"a descriptor of its folder", "work", "/dev/fd/9/NAME.bundle"},
    {"\"..\"", "f", "../f/NAME.bundle"},
};

// Runs `program` (its words, NAMED standing for the bundle as named) as the saver from the route's
// folder, with TESTPLUGIN_LOADED set, and with `database` in place of the system's when given;
// checks status 1 and either the refusal `refused` (as Placed) or the bundle's code having run.
void ExpectLoadedOrRefused(const Scene& scene, const Cast& cast, const std::string& folder, const Route& route,
                           const std::string& bundle, const std::vector<std::string>& program,
                           const std::string& refused, const UserDatabase* database = nullptr) {
  std::string named = route.name;
  named.replace(named.find("NAME"), 4, bundle);
  named = Placed(named, folder, cast);
  SCOPED_TRACE(std::string(route.what) + ": " + named);
  std::vector<std::string> command;
  for (const std::string& word : program) command.push_back(word == "NAMED" ? named : word);
  const std::string loaded = scene.root / "work/loaded", errorsPath = scene.root / "work/stderr";
  unlink(loaded.c_str());
  setenv("TESTPLUGIN_LOADED", loaded.c_str(), 1);
  const std::vector<std::string> words = AsSaverIn(cast.saver, scene.root / route.current, folder, command);
  const int status = StatusWithErrorsIn(database ? database->Around(words) : words, errorsPath);
  unsetenv("TESTPLUGIN_LOADED");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  if (refused.empty()) {
    EXPECT_TRUE(TempFolder::Exists(loaded)) << "the bundle did not load: " << TempFolder::Read(errorsPath);
    return;
  }
  const std::string name = program.front().substr(program.front().rfind('/') + 1);
  EXPECT_EQ(TempFolder::Read(errorsPath), name + ": cannot load the bundle " + named + ": " +
                                              Placed(refused, folder, cast) + "; no code is loaded from there\n");
  EXPECT_FALSE(TempFolder::Exists(loaded)) << "the bundle's code ran";
}

const char kTheirFolder[] = "the folder '{F}' belongs to another user (uid {P})";
const char kAnyone[] = "the folder '{F}' of uid {U} may be written by other users: anyone may write to it";
const char kGroup[] =
    "the folder '{F}' of uid {U} may be written by other users: its group (gid {G}) has other members and may write "
    "to it";
const char kUnlisted[] =
    "the folder '{F}' of uid {U} may be written by other users: its group (gid {G}), which the group database does "
    "not list, may write to it";
const char kMemberless[] =
    "the folder '{F}' of uid {U} may be written by other users: its group (gid {G}), which the group database lists "
    "with no member, may write to it";

// A row of the table: a folder of a mode and owner holding a bundle of an owner, and the refusal
// (as Placed; empty: it loads).
struct Row {
  mode_t mode;
  Who folder, bundle;
  std::string refused;
  Group group = Group::kUsual;  // the folder's
};

// cantorel-host loading the bundle of each row by every route, as root and as another user.
void ExpectTheHostsAnswers(const std::vector<Row>& rows) {
  const char* const whose[] = {"the user's", "another user's", "root's"};
  const UserDatabase database({}, CastGroups());
  if (!database.Here()) return;
  ForEachCast([&](const Cast& cast) {
    for (const Row& row : rows) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", unsigned(row.mode));
      SCOPED_TRACE(std::string(whose[int(row.bundle)]) + " bundle in a folder " + mode + " of " +
                   whose[int(row.folder)] + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const std::string folder = PlantFolder(scene, cast, row.mode, row.folder, row.bundle, "Cantorel", row.group);
      for (const Route& route : kRoutes)
        ExpectLoadedOrRefused(scene, cast, folder, route, "Cantorel",
                              {CANTOREL_HOST_PROGRAM, "--bundle", "NAMED", "types"}, row.refused, &database);
    }
  });
}

// A bundle named from a folder the walk starts in (a relative name from inside another user's
// folder, /proc/self/cwd/, /dev/fd/N/, "..") used to be loaded and its code run as the user who
// named it, root included: only the names the walk took were judged, never the folder it started
// in; and another user's folder anywhere but in a sticky folder anyone may write to was never
// judged, nor the user's own folder that anyone may write to (where another user may put their
// bundle in place of the user's). Now every folder that holds the bundle, from the top down, and
// the bundle, is root's or the user's and nobody else may write to it, but a sticky folder: the
// same answer however it is named; a refusal is one line naming the folder and whose it is, status
// 1, before any of its code runs. The user's own bundles in their own folders of every mode but one
// anyone may write to, with a group the database lists with no one else in it, and in a home of
// mode 700, load. A folder whose group the database does not list counted as the user's alone,
// though any process holding that group may write to it: its rows are refused now.
TEST(CantorelHostBundleTrustTest, ABundleInAUsersFolderIsTrustedByWhoseTheFolderIsHoweverItIsNamed) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  ExpectTheHostsAnswers({
      {01777, Who::kSaver, Who::kSaver, ""},
      {01775, Who::kSaver, Who::kSaver, ""},
      {0777, Who::kSaver, Who::kSaver, kAnyone},
      {0775, Who::kSaver, Who::kSaver, ""},
      {0755, Who::kSaver, Who::kSaver, ""},
      {0700, Who::kSaver, Who::kSaver, ""},  // a home only its user may enter
      {0775, Who::kSaver, Who::kSaver, kUnlisted, Group::kUnlisted},
      {02775, Who::kSaver, Who::kSaver, kUnlisted, Group::kUnlisted},
      {01777, Who::kPlanter, Who::kPlanter, kTheirFolder},
      {01775, Who::kPlanter, Who::kPlanter, kTheirFolder},
      {0777, Who::kPlanter, Who::kPlanter, kTheirFolder},
      {0775, Who::kPlanter, Who::kPlanter, kTheirFolder},
      {0755, Who::kPlanter, Who::kPlanter, kTheirFolder},
  });
}

// A bundle in root's folder that others may write to loaded unless that folder was sticky and
// anyone might write to it: another user's in a folder root:B of mode 1775, 0777 or 0775 ran as the
// user who named it, root included, and the user's own in one of mode 0777 or 0775 could be another
// user's by the time it ran. Now such a folder that is not sticky gives no code, and in a sticky one
// the bundle must be the user's or root's; the user's own in root's sticky folders (as /tmp) and in
// root's folder only root may write to load. Root's own bundle in root's folder of a group the
// database does not list ran too: it is refused now.
TEST(CantorelHostRootFolderTrustTest, ABundleInRootsFolderIsTrustedByWhoMayWriteToItHoweverItIsNamed) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  ExpectTheHostsAnswers({
      {01777, Who::kRoot, Who::kPlanter,
       "the folder '{F}/Cantorel.bundle' belongs to another user (uid {P}), in a sticky folder that anyone may write "
       "to"},
      {01775, Who::kRoot, Who::kPlanter,
       "the folder '{F}/Cantorel.bundle' belongs to another user (uid {P}), in a sticky folder that others may write "
       "to"},
      {0777, Who::kRoot, Who::kPlanter, kAnyone},
      {0775, Who::kRoot, Who::kPlanter, kGroup},
      {0755, Who::kRoot, Who::kPlanter, "the folder '{F}/Cantorel.bundle' belongs to another user (uid {P})"},
      {01777, Who::kRoot, Who::kSaver, ""},
      {01775, Who::kRoot, Who::kSaver, ""},
      {0777, Who::kRoot, Who::kSaver, kAnyone},
      {0775, Who::kRoot, Who::kSaver, kGroup},
      {0755, Who::kRoot, Who::kSaver, ""},
      {0775, Who::kRoot, Who::kRoot, kUnlisted, Group::kUnlisted},
      {02775, Who::kRoot, Who::kRoot, kUnlisted, Group::kUnlisted},
  });
}

// A group the database lists with no member (Debian's users and staff) counted as the user's private
// group of one, though whoever a login, a service manager or a container gave it as a supplementary
// group may write where it may: another user holding it put their bytes into the user's and root's
// group-writable bundles, and they ran as the user who named them, root included. Now such a
// group is others, wherever it may write: the bundle's folder (0775, 2775), the library by its
// group bits, by an ACL entry and by the default ACL its folder gave it. Each is refused in one
// line naming the folder or the library and why, status 1, before any of the bundle's code runs.
TEST(CantorelHostBundleTrustTest, AGroupTheDatabaseListsWithNoMemberIsNoOnesPrivateGroup) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  ExpectTheHostsAnswers({
      {0775, Who::kSaver, Who::kSaver, kMemberless, Group::kMemberless},
      {02775, Who::kSaver, Who::kSaver, kMemberless, Group::kMemberless},
      {0775, Who::kRoot, Who::kRoot, kMemberless, Group::kMemberless},
  });
  const gid_t memberless = MemberlessGroup();
  const std::vector<AclEntry> groupMayWrite = {
      {ACL_USER_OBJ, 7, 0}, {ACL_GROUP_OBJ, 5, 0}, {ACL_GROUP, 7, memberless}, {ACL_MASK, 7, 0}, {ACL_OTHER, 5, 0}};
  const struct {
    const char* what;
    // Lets the group write to the library `library`, made anew in its folder when need be: false
    // where the system cannot (no ACLs).
    std::function<bool(const std::string& library, uid_t owner)> place;
    const char* who;  // after "may be written by other users: "
  } rows[] = {
      {"the library's group bits",
       [&](const std::string& library, uid_t owner) {
         return chown(library.c_str(), owner, memberless) == 0 && chmod(library.c_str(), 0664) == 0;
       },
       "its group (gid {M}), which the group database lists with no member, may write to it"},
      {"an ACL entry of the library", [&](const std::string& library, uid_t) { return SetAcl(library, groupMayWrite); },
       "its ACL lets gid {M}, which the group database lists with no member, write to it"},
      {"the default ACL of the library's folder",
       [&](const std::string& library, uid_t owner) {
         const std::string bytes = TempFolder::Read(library), folder = library.substr(0, library.rfind('/'));
         if (!SetAcl(folder, groupMayWrite, true) || unlink(library.c_str()) != 0) return false;
         // Made as a linker makes a library: the mode a default ACL leaves whole, whatever the umask.
         const int made = open(library.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0777);
         const bool written = made >= 0 && write(made, bytes.data(), bytes.size()) == ssize_t(bytes.size());
         if (made >= 0) close(made);
         return written && chown(library.c_str(), owner, owner) == 0;
       },
       "its ACL lets gid {M}, which the group database lists with no member, write to it"},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const std::string folder = PlantFolder(scene, cast, 0755, Who::kSaver, Who::kSaver, "Cantorel");
      const std::string named = folder + "/Cantorel.bundle", library = named + "/Contents/Linux/libCantorel.so";
      if (!row.place(library, cast.saver)) {
        std::printf("  (not run here: %s, %s: no ACLs)\n", row.what, cast.what);
        continue;
      }
      const std::string loaded = scene.root / "work/loaded", errors = scene.root / "work/stderr";
      setenv("TESTPLUGIN_LOADED", loaded.c_str(), 1);
      std::vector<std::string> command = AsSaver(cast.saver);
      for (const std::string& word : {std::string(CANTOREL_HOST_PROGRAM), std::string("--bundle"), named,
                                      std::string("types")})
        command.push_back(word);
      const int status = StatusWithErrorsIn(command, errors);
      unsetenv("TESTPLUGIN_LOADED");
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_EQ(TempFolder::Read(errors),
                "cantorel-host: cannot load " + library + ": the file '" + library + "' of uid " +
                    std::to_string(cast.saver) + " may be written by other users: " +
                    Replaced(row.who, {{"{M}", std::to_string(memberless)}}) + "; no code is loaded from there\n");
      EXPECT_FALSE(TempFolder::Exists(loaded)) << "the bundle's code ran";
    }
  });
}

// A group counted as the user's private group when the first entry the database gave for its
// number named no one but the user or root: another user holding gid 0 (a container's arbitrary
// user, root:x:0:), a group whose entry names root alone, or a gid whose second line names another
// user, wrote into the user's bundle or library in a folder of that group, and it ran as the user
// (status 0 from cantorel-host types); a render followed root's link out of such a folder onto the
// user's take. Now such a group is others: the folder, the library by its group bits or by an ACL
// entry, are refused in one line naming them and the group, status 1, before any of the bundle's
// code runs, and the link is not followed, status 3, the take as it was. A gid whose every entry
// names the user alone is still the user's. Each row as user 2001 of a database of the test's own.
TEST(CantorelHostBundleTrustTest, AGroupIsTheUsersOwnOnlyWhenEveryEntryOfItsNumberNamesTheUserAlone) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const UserDatabase database(kSharingUsers, kSharingGroups);
  if (!database.Here()) return;
  enum class Place { kFolder, kLibrary, kAcl, kLink };
  const std::string rootListed = "which the group database lists with root as a member";
  const struct {
    const char* what;
    Place place;
    gid_t group;
    std::string who;  // after "may be written by other users: "; empty: loaded, or the link followed
  } rows[] = {
      {"a folder of gid 0", Place::kFolder, 0, "its group (gid 0), " + rootListed + ", may write to it"},
      {"a folder of a group whose entry names root alone", Place::kFolder, kRootAloneGroup,
       "its group (gid 3105), " + rootListed + ", may write to it"},
      {"a folder of a gid whose second entry names another user", Place::kFolder, kTwoEntriesGroup,
       "its group (gid 3106) has other members and may write to it"},
      {"the same, the entries the other way round", Place::kFolder, kTwoEntriesReversedGroup,
       "its group (gid 3107) has other members and may write to it"},
      {"a folder of a gid whose two entries each name the user alone", Place::kFolder, kTwoPrivateEntriesGroup, ""},
      {"the library by gid 0's group bits", Place::kLibrary, 0,
       "its group (gid 0), " + rootListed + ", may write to it"},
      {"the library by the root-alone group's bits", Place::kLibrary, kRootAloneGroup,
       "its group (gid 3105), " + rootListed + ", may write to it"},
      {"the library by an ACL entry of gid 0", Place::kAcl, 0, "its ACL lets gid 0, " + rootListed + ", write to it"},
      {"the library by an ACL entry of the root-alone group", Place::kAcl, kRootAloneGroup,
       "its ACL lets gid 3105, " + rootListed + ", write to it"},
      {"root's link in a folder of gid 0", Place::kLink, 0, "refused"},
      {"root's link in a folder of the root-alone group", Place::kLink, kRootAloneGroup, "refused"},
      {"root's link in a folder of a gid of two entries", Place::kLink, kTwoEntriesGroup, "refused"},
      {"root's link in a folder of the user's private group", Place::kLink, kSharingUser, ""},
  };
  const Cast cast{"as user 2001", kSharingUser, kSharingOther};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Scene scene(cast.saver, cast.planter);
    const std::string loaded = scene.root / "work/loaded", errors = scene.root / "work/stderr";
    std::vector<std::string> command = AsSaver(cast.saver);
    if (row.place == Place::kLink) {
      const std::string proj = scene.root / "proj", out = proj + "/out.wav";
      const std::string take = scene.root.Write("home/take.txt", "the user's take\n");
      ASSERT_EQ(chown(take.c_str(), cast.saver, cast.saver), 0);
      ASSERT_EQ(mkdir(proj.c_str(), 0700), 0);
      ASSERT_EQ(chown(proj.c_str(), 0, row.group), 0);
      ASSERT_EQ(chmod(proj.c_str(), 02775), 0);
      ASSERT_EQ(symlink(take.c_str(), out.c_str()), 0);
      for (const std::string& word : {std::string(CANTOREL_HOST_PROGRAM), std::string("--bundle"),
                                      std::string(kTestGain), std::string("render"), scene.root / "pub/in.wav", out})
        command.push_back(word);
      const int status = StatusWithErrorsIn(database.Around(command), errors);
      if (row.who.empty()) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << TempFolder::Read(errors);
        EXPECT_EQ(TempFolder::Read(take).compare(0, 4, "RIFF"), 0) << "the render did not go where the link leads";
        continue;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
      EXPECT_EQ(TempFolder::Read(errors), "cantorel-host: cannot write '" + out + "': the symbolic link '" + out +
                                              "' is in a folder that others may write to and that is not sticky, "
                                              "where any of them may have given it that name; it is not followed\n");
      EXPECT_EQ(TempFolder::Read(take), "the user's take\n");
      continue;
    }
    const std::string folder =
        PlantFolder(scene, cast, row.place == Place::kFolder ? 02775 : 0755, Who::kSaver, Who::kSaver, "Cantorel");
    const std::string named = folder + "/Cantorel.bundle", library = named + "/Contents/Linux/libCantorel.so";
    if (row.place == Place::kFolder) {
      ASSERT_EQ(chown(folder.c_str(), 0, row.group), 0);
      ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
    }
    if (row.place == Place::kLibrary) {
      ASSERT_EQ(chown(library.c_str(), cast.saver, row.group), 0);
      ASSERT_EQ(chmod(library.c_str(), 0664), 0);
    }
    if (row.place == Place::kAcl && !SetAcl(library, {{ACL_USER_OBJ, 7, 0},
                                                      {ACL_GROUP_OBJ, 5, 0},
                                                      {ACL_GROUP, 7, row.group},
                                                      {ACL_MASK, 7, 0},
                                                      {ACL_OTHER, 5, 0}})) {
      std::printf("  (not run here: %s: no ACLs)\n", row.what);
      continue;
    }
    for (const std::string& word :
         {std::string(CANTOREL_HOST_PROGRAM), std::string("--bundle"), named, std::string("types")})
      command.push_back(word);
    setenv("TESTPLUGIN_LOADED", loaded.c_str(), 1);
    const int status = StatusWithErrorsIn(database.Around(command), errors);
    unsetenv("TESTPLUGIN_LOADED");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    if (row.who.empty()) {
      EXPECT_TRUE(TempFolder::Exists(loaded)) << "the bundle did not load: " << TempFolder::Read(errors);
      continue;
    }
    const std::string refused =
        row.place == Place::kFolder
            ? "cannot load the bundle " + named + ": the folder '" + folder + "' of uid 0"
            : "cannot load " + library + ": the file '" + library + "' of uid " + std::to_string(cast.saver);
    EXPECT_EQ(TempFolder::Read(errors), "cantorel-host: " + refused + " may be written by other users: " + row.who +
                                            "; no code is loaded from there\n");
    EXPECT_FALSE(TempFolder::Exists(loaded)) << "the bundle's code ran";
  }
}

// The Audio Unit host's unit and view the same way: another user's, named from inside their folder,
// through the current folder's link, a descriptor or "..", or in root's folder that a group with
// another user in it may write to, used to be loaded; the user's own loads.
TEST(CantorelHostRootFolderTrustTest, TheAudioUnitHostsUnitAndViewAreTrustedTheSameWay) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const std::string auHost = CANTOREL_AUHOST_PROGRAM;
  const struct {
    Who folder, bundle;
    mode_t mode;
    std::vector<int> routes;  // of kRoutes
    std::string refused;
  } rows[] = {
      {Who::kPlanter, Who::kPlanter, 0755, {1, 2, 3, 4}, kTheirFolder},
      {Who::kRoot, Who::kPlanter, 0775, {0}, kGroup},
      {Who::kSaver, Who::kSaver, 0755, {0, 1}, ""},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows)
      for (const auto& program :
           {std::make_pair("CantorelAU", std::vector<std::string>{auHost, "parameters", "--unit", "NAMED"}),
            std::make_pair("CantorelView", std::vector<std::string>{auHost, "editor", "OUT", "--view", "NAMED"})}) {
        SCOPED_TRACE(std::string(program.first) + ", " + cast.what);
        Scene scene(cast.saver, cast.planter);
        const std::string folder = PlantFolder(scene, cast, row.mode, row.folder, row.bundle, program.first);
        std::vector<std::string> words = program.second;
        for (std::string& word : words)
          if (word == "OUT") word = scene.root / "work/out.png";
        for (int route : row.routes)
          ExpectLoadedOrRefused(scene, cast, folder, kRoutes[route], program.first, words, row.refused);
      }
  });
}

// The Audio Unit host read a bundle's Contents/Info.ini without asking whose it was, and looked the
// entry it names up in every library the process held: another user's Info.ini in the sticky
// Contents of the user's own bundle, naming libc's "abort", made --unit and --view call it (status
// 134). Now Info.ini is held to the rule as the library is, and refused before any entry is looked
// up; and an entry is looked up in the bundle's own library alone, so the user's own Info.ini
// naming "abort" names no entry.
TEST(CantorelHostRootFolderTrustTest, ABundlesInfoIniIsTrustedAsItsCodeIsAndNamesAnEntryOfItsOwnLibrary) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const std::string auHost = CANTOREL_AUHOST_PROGRAM;
  ForEachCast([&](const Cast& cast) {
    for (const auto& program :
         {std::make_pair("CantorelAU", std::vector<std::string>{auHost, "parameters", "--unit", "NAMED"}),
          std::make_pair("CantorelView", std::vector<std::string>{auHost, "editor", "OUT", "--view", "NAMED"})})
      for (const uid_t Cast::*writer : {&Cast::planter, &Cast::saver}) {
        const bool theirs = writer == &Cast::planter;
        SCOPED_TRACE(std::string(program.first) + (theirs ? ", another user's Info.ini, " : ", the user's, ") + cast.what);
        Scene scene(cast.saver, cast.planter);
        const std::string folder = PlantFolder(scene, cast, 0755, Who::kSaver, Who::kSaver, program.first);
        const std::string contents = folder + "/" + program.first + ".bundle/Contents", info = contents + "/Info.ini";
        ASSERT_EQ(chmod(contents.c_str(), 01777), 0);
        ASSERT_EQ(unlink(info.c_str()), 0);
        scene.root.Write(
            info.substr(scene.root.Path().size() + 1),
            "AudioComponentType=" + ComponentType(program.first) +
                "\nAudioComponentSubType=cntl\nAudioComponentManufacturer=Trvo\nAudioComponentEntry=abort\n");
        ASSERT_EQ(chown(info.c_str(), cast.*writer, cast.*writer), 0);
        std::vector<std::string> words = program.second;
        for (std::string& word : words)
          if (word == "OUT") word = scene.root / "work/out.png";
        if (theirs) {
          ExpectLoadedOrRefused(scene, cast, folder, kRoutes[0], program.first, words,
                                "the file '{F}/" + std::string(program.first) + ".bundle/Contents/Info.ini' belongs to "
                                "another user (uid {P}), in a sticky folder that anyone may write to");
          continue;
        }
        const std::string named = folder + "/" + program.first + ".bundle", errors = scene.root / "work/stderr";
        for (std::string& word : words)
          if (word == "NAMED") word = named;
        std::vector<std::string> command = AsSaver(cast.saver);
        command.insert(command.end(), words.begin(), words.end());
        const int ended = StatusWithErrorsIn(command, errors);
        EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 1) << ended;
        EXPECT_EQ(TempFolder::Read(errors), "cantorel-auhost: " + named + "/Contents/Linux/lib" + program.first +
                                                ".so: no entry abort\n");
      }
  });
}

}  // namespace trusted
}  // namespace
