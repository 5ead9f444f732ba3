#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileAttributes.h"
#include "carbon/Files.h"
#include "corefoundation/CoreFoundation.h"

namespace {

// A bundle directory in a fresh temporary folder.
class BundleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cfbundleXXXXXX";
    root = mkdtemp(pattern);
    bundle = root + "/Test.bundle";
    mkdir(bundle.c_str(), 0755);
    mkdir((bundle + "/Contents").c_str(), 0755);
    mkdir((bundle + "/Contents/Resources").c_str(), 0755);
    std::ofstream(bundle + "/Contents/Info.ini") << "CFBundleIdentifier=com.tarvo.test." << root.substr(13)
                                                 << "\nCFBundleVersion=1.2\n";
    std::ofstream(bundle + "/Contents/Resources/app.xml") << "<app />";
    std::ofstream(root + "/secret.xml") << "outside";
  }
  void TearDown() override { std::system(("rm -rf " + root).c_str()); }

  CFBundleRef Open() {
    CFStringRef path = CFStringCreateWithCString(nullptr, bundle.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    CFBundleRef b = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(path);
    return b;
  }

  std::string root, bundle;
};

TEST_F(BundleFixture, IsFoundByIdentifierAndAnswersItsVersion) {
  CFBundleRef b = Open();
  ASSERT_NE(b, nullptr);
  CFStringRef id = CFBundleGetIdentifier(b);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), b);
  auto version = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(b, CFSTR("CFBundleVersion")));
  EXPECT_EQ(__CFStringToUTF8(version), "1.2");
  CFRelease(b);
}

TEST_F(BundleFixture, ResourcesAreFoundByNameAndNeverOutsideTheBundle) {
  CFBundleRef b = Open();
  ASSERT_NE(b, nullptr);
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {{"app.xml", true}, {"missing.xml", false}, {"../../../secret.xml", false},
                        {"..", false},     {"a/app.xml", false}};
  for (const Case& c : cases) {
    CFURLRef url = CFBundleCopyResourceURL(b, CFSTR(c.name), nullptr, nullptr);
    EXPECT_EQ(url != nullptr, c.found) << c.name;
    if (url) {
      EXPECT_EQ(url->path, bundle + "/Contents/Resources/" + c.name);
      CFRelease(url);
    }
  }
  CFRelease(b);
}

// What a resource's URL leads the File Manager's fork to, read whole as a resource is loaded; ""
// when it reads nothing.
std::string ReadThroughFork(CFURLRef url) {
  FSRef ref;
  FSIORefNum fork = 0;
  if (!CFURLGetFSRef(url, &ref) || FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork) != noErr) return std::string();
  char bytes[256];
  UInt32 read = 0;
  FSReadFork(fork, fsFromStart, 0, sizeof bytes, bytes, &read);
  FSCloseFork(fork);
  return std::string(bytes, read);
}

// A bundle folder "NAME.bundle" in the fixture's folder whose Contents/Resources/app.xml holds
// `bytes`, opened; mode 1777 for each folder, as a bundle in a shared folder might be, when
// `shared`.
CFBundleRef MakeBundle(const std::string& root, const std::string& name, const std::string& bytes, bool shared) {
  const std::string bundle = root + "/" + name + ".bundle";
  for (const std::string& folder : {bundle, bundle + "/Contents", bundle + "/Contents/Resources"}) {
    mkdir(folder.c_str(), 0755);
    if (shared) chmod(folder.c_str(), 01777);
  }
  std::ofstream(bundle + "/Contents/Resources/app.xml") << bytes;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(bundle.c_str()),
                                                         CFIndex(bundle.size()), true);
  CFBundleRef made = CFBundleCreate(nullptr, url);
  CFRelease(url);
  return made;
}

// A resource's URL used to be its path alone, which the reader opened again by name: another file
// renamed over the resource once it was looked up, or another folder put at the bundle's name once
// the bundle was opened, was what the bundle's code read. Now the bundle holds the folder its walk
// found, the URL the file its walk found, and the reader reads that file.
TEST_F(BundleFixture, AResourceIsReadThroughWhatItsWalksFoundWhateverHasItsNameByThen) {
  const struct {
    const char* what;
    const char* name;
    // Looks "app.xml" up in the bundle `name` and swaps something in on the way.
    std::function<CFURLRef(CFBundleRef, const std::string& bundle)> lookUp;
  } rows[] = {
      {"another file renamed over it once looked up", "renamed",
       [&](CFBundleRef b, const std::string& bundle) {
         CFURLRef url = CFBundleCopyResourceURL(b, CFSTR("app.xml"), nullptr, nullptr);
         std::ofstream(root + "/other.xml") << "<other />";
         std::rename((root + "/other.xml").c_str(), (bundle + "/Contents/Resources/app.xml").c_str());
         return url;
       }},
      {"another bundle folder put at its name once opened", "moved",
       [&](CFBundleRef b, const std::string& bundle) {
         std::rename(bundle.c_str(), (root + "/away").c_str());
         MakeBundle(root, "moved", "<other />", false);
         return CFBundleCopyResourceURL(b, CFSTR("app.xml"), nullptr, nullptr);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CFBundleRef b = MakeBundle(root, row.name, "<app />", false);
    ASSERT_NE(b, nullptr);
    CFURLRef url = row.lookUp(b, root + "/" + row.name + ".bundle");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(ReadThroughFork(url), "<app />");
    CFRelease(url);
    CFRelease(b);
  }
}

// Another user's link planted in a bundle's Resources folder that anyone may write to (a bundle in
// a shared folder) used to be followed by the system as the resource was looked up, at the end of
// its name or in the middle, and the bundle's code read what that user chose. Now each resource is
// walked from the bundle's folder by the programs' own rules: such a link is not followed, and the
// resource is not there; the user's own link there still leads to its file. What could keep a
// reader waiting (a FIFO) or a loop of links is no resource either.
TEST_F(BundleFixture, AResourceBehindAnotherUsersLinkInASharedBundleIsNotThere) {
  if (!tarvo::test::MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs root";
  CFBundleRef b = MakeBundle(root, "shared", "<app />", true);
  ASSERT_NE(b, nullptr);
  const std::string resources = root + "/shared.bundle/Contents/Resources";
  mkdir((root + "/elsewhere").c_str(), 0755);
  std::ofstream(root + "/elsewhere/app.xml") << "planted";
  const auto link = [&](const std::string& to, const std::string& name, uid_t owner) {
    ASSERT_EQ(symlink(to.c_str(), (resources + "/" + name).c_str()), 0);
    ASSERT_EQ(lchown((resources + "/" + name).c_str(), owner, owner), 0);
  };
  link(root + "/secret.xml", "planted.xml", tarvo::test::kOtherUser);
  link(root + "/elsewhere", "folder", tarvo::test::kOtherUser);
  link(root + "/secret.xml", "own.xml", geteuid());
  link("loop.xml", "loop.xml", geteuid());
  ASSERT_EQ(mkfifo((resources + "/fifo.xml").c_str(), 0644), 0);
  const struct {
    const char* name;
    const char* subFolder;
    std::string reads;  // "": not there
  } rows[] = {
      {"planted.xml", nullptr, ""},
      {"app.xml", "folder", ""},
      {"own.xml", nullptr, "outside"},
      {"app.xml", nullptr, "<app />"},
      {"loop.xml", nullptr, ""},
      {"fifo.xml", nullptr, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.subFolder ? row.subFolder : ".") + "/" + row.name);
    CFStringRef name = CFStringCreateWithCString(nullptr, row.name, kCFStringEncodingUTF8);
    CFStringRef sub = row.subFolder ? CFStringCreateWithCString(nullptr, row.subFolder, kCFStringEncodingUTF8) : nullptr;
    CFURLRef url = CFBundleCopyResourceURL(b, name, nullptr, sub);
    CFRelease(name);
    if (sub) CFRelease(sub);
    EXPECT_EQ(url != nullptr, !row.reads.empty());
    if (!url) continue;
    EXPECT_EQ(ReadThroughFork(url), row.reads);
    CFRelease(url);
  }
  CFRelease(b);
}

TEST(CFBundle, AMissingDirectoryIsNoBundle) {
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/nonexistent/X.bundle"), kCFURLPOSIXPathStyle, true);
  EXPECT_EQ(CFBundleCreate(nullptr, url), nullptr);
  CFRelease(url);
}

}  // namespace
