// What a bundle's code reads of its own, found as its reads find it (corefoundation::BundleReach):
// through the bundle's own links, and nothing beyond the folders it reads from.
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "corefoundation/CFBundle.h"
#include "posix/PathWalk.h"

namespace {
namespace reach {

using tarvo::test::TempFolder;

// A program kept its outputs out of the bundle it loads by asking whether an output's folder lay
// beneath the bundle's: a bundle whose Contents/Linux and Contents/Resources are links to folders
// beside it had its library and resources overwritten. What the code reads is now found by walking
// from the bundle folder, so the folders and files behind its links are among it, wherever they lie;
// what it never reads (a folder of Contents other than Linux, a folder inside a resource's folder)
// is not.
TEST(CFBundleReachTest, WhatTheCodeReadsIsFoundThroughTheBundlesOwnLinks) {
  namespace fs = std::filesystem;
  TempFolder folder;
  for (const char* made : {"b/X.bundle/Contents/Other", "lin", "res/fonts/deeper", "elsewhere"})
    fs::create_directories(folder / made);
  for (const char* written : {"b/X.bundle/Contents/Info.ini", "b/X.bundle/Contents/Other/o.txt", "lin/libX.so",
                              "res/app.xml", "res/fonts/f.ttf", "res/fonts/deeper/d.txt", "elsewhere/logo.png",
                              "elsewhere/unread.png"})
    folder.Write(written, written);
  fs::create_directory_symlink("../../../lin", folder / "b/X.bundle/Contents/Linux");
  fs::create_directory_symlink("../../../res", folder / "b/X.bundle/Contents/Resources");
  fs::create_symlink("../elsewhere/logo.png", folder / "res/logo.png");

  std::set<std::string> found;
  const auto name = [&](const struct stat& status) {
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
      struct stat seen;
      if (lstat(entry.path().c_str(), &seen) == 0 && posix::SameFile(seen, status))
        return entry.path().string().substr(folder.Path().size() + 1);
    }
    return std::string("(elsewhere)");
  };
  for (const struct stat& status : corefoundation::BundleReach(posix::WalkPath(folder / "b/X.bundle")))
    found.insert(name(status));
  EXPECT_EQ(found, (std::set<std::string>{"b/X.bundle", "b/X.bundle/Contents", "b/X.bundle/Contents/Info.ini", "lin",
                                           "lin/libX.so", "res", "res/app.xml", "res/fonts", "res/fonts/f.ttf",
                                           "elsewhere/logo.png"}));
  EXPECT_TRUE(corefoundation::BundleReach(posix::WalkPath(folder / "lin/libX.so")).empty()) << "no folder, no bundle";
}

}  // namespace reach
}  // namespace
