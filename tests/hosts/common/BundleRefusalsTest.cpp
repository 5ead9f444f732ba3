#include <unistd.h>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BundleRefusals.h"
#include "FileAttributes.h"
#include "HostFailure.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "corefoundation/CFBundle.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Two files of a bundle refused in one command were printed the last first: the check raised the
// first and kept the rest, which the failed command printed before the failure's own line. Now the
// platform tells of each file from the call that refused it, and a failed command says them in the
// order refused, each once; a file looked up again is not told of again.
TEST(BundleRefusalsTest, TheFilesRefusedAreSaidInTheOrderRefusedEachOnce) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: giving files away needs root";
  TempFolder folder;
  const TestBundle bundle(folder, "refusals");
  const std::string first = bundle.AddResource("first.png", "1"), second = bundle.AddResource("second.png", "2");
  for (const std::string& file : {first, second}) ASSERT_EQ(chown(file.c_str(), kOtherUser, kOtherGroup), 0);
  CFURLRef url = bundle.CopyURL();
  CFBundleRef opened = CFBundleCreate(nullptr, url);
  CFRelease(url);
  ASSERT_NE(opened, nullptr);
  const auto lookUp = [&] {
    for (const char* name : {"first", "second"})
      EXPECT_EQ(CFBundleCopyResourceURL(opened, CFSTR(name), CFSTR("png"), nullptr), nullptr) << name;
  };
  lookUp();
  const auto refused = [](const std::string& file) {
    return "p: cannot read the resource '" + file + "': the file '" + file + "' belongs to another user (uid " +
           std::to_string(kOtherUser) + ")\n";
  };
  std::ostringstream err;
  try {
    host::CheckBundleRefusals();
    ADD_FAILURE() << "no file refused";
  } catch (const host::HostFailure& failure) {
    EXPECT_EQ(failure.Status(), host::kHostBundleError);
    host::SayFailure(err, "p: ", failure.what());
  }
  EXPECT_EQ(err.str(), refused(first) + refused(second));
  lookUp();
  EXPECT_NO_THROW(host::CheckBundleRefusals());
  CFRelease(opened);
}

}  // namespace
