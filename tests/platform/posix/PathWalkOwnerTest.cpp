// What the walk notes of the names it takes (posix/PathWalk.h), and what the trust rule makes of it
// (posix/Trust.h): another user's folder or file in a sticky folder that anyone may write to, on the
// way or at the end, is that user's to fill, and no code is loaded from it (posix::Untrusted); the
// user's own and root's are not; another user's anywhere, in a folder anyone may write to that is
// not sticky, is no more trusted.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileAttributes.h"
#include "TempFolder.h"
#include "posix/PathWalk.h"
#include "posix/Trust.h"

namespace {
namespace owner {

using tarvo::test::kOtherUser;
using tarvo::test::TempFolder;

// Another user's bundle folder in /tmp, or one in their folder there, used to be loaded as the user
// who named it: the walk held links alone to the sticky-folder rule. Now every name it takes there
// is held to it: the first of another user's is noted, whatever the walk goes on to. Another user's
// folder in a folder anyone may write to that is not sticky ("own/theirs") used to pass, as did a
// name of theirs walked from a folder of theirs: now the folder anyone may write to is named, and
// every name of another user's the walk takes is noted.
TEST(PathWalkOwnerTest, TheFirstNameOfAnotherUsersInAStickyFolderIsNotedWhereverTheWalkGoesOn) {
  if (!tarvo::test::MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs root";
  TempFolder folder;
  const std::string shared = folder / "shared", own = folder / "own";
  for (const std::string& made : {shared, own, shared + "/theirs", shared + "/theirs/inner", shared + "/mine",
                                  shared + "/roots", own + "/theirs"})
    ASSERT_EQ(mkdir(made.c_str(), 0755), 0) << made;
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(own.c_str(), 0777), 0);  // anyone may write to it, but it is not sticky
  for (const std::string& theirs : {shared + "/theirs", shared + "/theirs/inner", own + "/theirs"})
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chown((shared + "/roots").c_str(), 0, 0), 0);
  const std::string file = folder.Write("shared/theirs.so", "ELF");
  ASSERT_EQ(chown(file.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(symlink("theirs", (shared + "/my-link").c_str()), 0);  // the user's own link to their folder
  const std::string uid = std::to_string(kOtherUser), sticky = ", in a sticky folder that anyone may write to";
  const struct {
    std::string path;
    std::string untrusted;  // "" for none
  } rows[] = {
      {shared + "/theirs", "the folder '" + shared + "/theirs' belongs to another user (uid " + uid + ")" + sticky},
      {shared + "/theirs/inner/x.so",
       "the folder '" + shared + "/theirs' belongs to another user (uid " + uid + ")" + sticky},
      {shared + "/theirs/../mine",
       "the folder '" + shared + "/theirs' belongs to another user (uid " + uid + ")" + sticky},
      {shared + "/my-link/inner",
       "the folder '" + shared + "/theirs' belongs to another user (uid " + uid + ")" + sticky},
      {shared + "/theirs.so", "the file '" + shared + "/theirs.so' belongs to another user (uid " + uid + ")" + sticky},
      {shared + "/mine", ""},
      {shared + "/roots", ""},
      {shared + "/new.so", ""},
      {own + "/theirs", "the folder '" + own + "' of uid 0 may be written by other users: anyone may write to it"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const posix::PathEnd end = posix::WalkPath(row.path);
    EXPECT_NE(end.kind, posix::PathKind::kRefused);
    EXPECT_EQ(posix::Untrusted(end), row.untrusted);
  }
  // The same names walked from a folder the walk found are noted the same way.
  const posix::PathEnd top = posix::WalkPath(folder.Path());
  EXPECT_EQ(posix::WalkPath("shared/theirs/inner", top).others, shared + "/theirs");
  EXPECT_EQ(posix::WalkPath("inner", posix::WalkPath(shared + "/theirs")).others, shared + "/theirs/inner");
}

}  // namespace owner
}  // namespace
