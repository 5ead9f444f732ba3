// Launch Services and font activation: the two services that only record what they are asked.
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "carbon/ATSFont.h"
#include "carbon/ActiveFonts.h"
#include "carbon/LaunchServices.h"
#include "carbon/OpenedURLs.h"
#include "corefoundation/CFURLParts.h"
#include "posix/PathWalk.h"

using tarvo::test::TempFolder;

namespace {

TEST(LaunchServices, OpensOnlyURLsWithASchemeAndRecordsThem) {
  carbon::OpenedURLs::Clear();
  CFURLRef web = CFURLCreateWithString(nullptr, CFSTR("https://example.org/help?page=1"), nullptr);
  CFURLRef relative = CFURLCreateWithString(nullptr, CFSTR("help/index.html"), nullptr);
  ASSERT_NE(web, nullptr);
  ASSERT_NE(relative, nullptr);
  EXPECT_EQ(LSOpenCFURLRef(web, nullptr), noErr);
  EXPECT_EQ(LSOpenCFURLRef(relative, nullptr), kLSApplicationNotFoundErr);
  EXPECT_EQ(LSOpenCFURLRef(nullptr, nullptr), paramErr);
  EXPECT_EQ(carbon::OpenedURLs::List(), std::vector<std::string>{"https://example.org/help?page=1"});
  CFRelease(web);
  CFRelease(relative);
  carbon::OpenedURLs::Clear();
}

FSSpec SpecOf(const std::string& path) {
  FSRef ref;
  FSSpec spec{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
    FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
  return spec;
}

// A file as a bundle hands a font over: walked, and named by the system's link to the descriptor
// the walk holds, for as long as the object lives.
struct WalkedFile {
  explicit WalkedFile(const std::string& path) : end(posix::WalkPath(path)), link(posix::DescriptorPath(end.file.Get())) {}
  posix::PathEnd end;
  std::string link;
};

TEST(FontActivation, AnExistingFileGetsAContainerUntilDeactivated) {
  TempFolder folder;
  std::string path = folder.Write("face.ttf", "not really a font");
  const WalkedFile walked(path);
  FSSpec spec = SpecOf(walked.link);
  ATSFontContainerRef container = 0;
  ASSERT_EQ(ATSFontActivateFromFileSpecification(&spec, kATSFontContextLocal, kATSFontFormatUnspecified, nullptr,
                                                 kATSOptionFlagsDefault, &container),
            noErr);
  EXPECT_NE(container, 0u);
  bool listed = false;
  for (const auto& font : carbon::ActiveFonts::List())
    listed = listed || (font.container == container && font.path == path && font.context == kATSFontContextLocal);
  EXPECT_TRUE(listed);
  EXPECT_EQ(ATSFontDeactivate(container, nullptr, kATSOptionFlagsDefault), noErr);
  EXPECT_EQ(ATSFontDeactivate(container, nullptr, kATSOptionFlagsDefault), kATSInvalidFontContainerAccess);

  spec.name[0] = 7;
  std::memcpy(spec.name + 1, "nothere", 7);
  ATSFontContainerRef none = 99;
  EXPECT_EQ(ATSFontActivateFromFileSpecification(&spec, kATSFontContextLocal, kATSFontFormatUnspecified, nullptr,
                                                 kATSOptionFlagsDefault, &none),
            fnfErr);
  EXPECT_EQ(none, 0u);
}

// Font activation used to open whatever name the file specification gave, the system walking it
// and following every link. Now the file is read only through a descriptor a walk holds, named
// by the system's link to it, or from the system's fonts by their fixed names; any other name is
// refused unopened (permErr), a link to a system font and a name that climbs into their folder
// among them.
TEST(FontActivation, AFontIsReadOnlyThroughAWalkedDescriptorOrFromTheSystemsFonts) {
  TempFolder folder;
  const std::string serif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
  const std::string path = folder.Write("face.ttf", "not really a font");
  ASSERT_EQ(symlink(serif.c_str(), (folder / "serif.ttf").c_str()), 0);
  const WalkedFile walked(path);
  const struct {
    std::string name;
    OSStatus status;
  } rows[] = {
      {walked.link, noErr},
      {serif, noErr},
      {path, permErr},
      {folder / "serif.ttf", permErr},
      {"/usr/share/fonts/truetype/dejavu/../liberation/LiberationSerif-Regular.ttf", permErr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FSSpec spec = SpecOf(row.name);
    ATSFontContainerRef container = 99;
    EXPECT_EQ(ATSFontActivateFromFileSpecification(&spec, kATSFontContextLocal, kATSFontFormatUnspecified, nullptr,
                                                   kATSOptionFlagsDefault, &container),
              row.status);
    EXPECT_EQ(container != 0, row.status == noErr);
    if (container) ATSFontDeactivate(container, nullptr, kATSOptionFlagsDefault);
  }
}

}  // namespace
