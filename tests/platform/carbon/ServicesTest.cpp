// Launch Services and font activation: the two services that only record what they are asked.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "carbon/ATSFont.h"
#include "carbon/ActiveFonts.h"
#include "carbon/LaunchServices.h"
#include "carbon/OpenedURLs.h"
#include "corefoundation/CFURLParts.h"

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

TEST(FontActivation, AnExistingFileGetsAContainerUntilDeactivated) {
  TempFolder folder;
  std::string path = folder.Write("face.ttf", "not really a font");
  FSSpec spec = SpecOf(path);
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

}  // namespace
