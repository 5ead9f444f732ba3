#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "CopiesForAnotherUser.h"
#include "FileAttributes.h"
#include "TempFolder.h"

namespace {

using namespace tarvo::test;

// A clone in a folder only its owner may enter (a home of mode 700) used to fail every test that
// runs a program of the build as another user: "exec: ...: Permission denied". Here the command
// cannot reach the build folder at all (an empty folder of root's is mounted over it, in a mount
// namespace of the command's own) and still runs: the program, the bundle it finds beside itself
// and the library both load are copies that user can reach.
TEST(CopiesForAnotherUserTest, AProgramOfTheBuildRunsAsAnotherUserWhoCannotReachTheBuildFolder) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: running as another user needs root";
  const std::string unshare = "/usr/bin/unshare";
  if (access(unshare.c_str(), X_OK) != 0 || system((unshare + " -m true 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no mount namespace here (" << unshare << " -m is missing or not permitted)";
  const struct {
    std::vector<std::string> command;
    std::string said;  // a part of what it prints
  } rows[] = {
      {{KEYGEN_PROGRAM, "--help"}, "usage: tarvo-keygen"},
      {{CANTOREL_HOST_PROGRAM, "types"}, "pmRT"},
  };
  TempFolder folder;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command.front());
    // An empty folder over the build folder ($0), then the command as another user.
    const std::string hideTheBuild = "mount -t tmpfs -o mode=700 none \"$0\" && exec \"$@\"";
    std::vector<std::string> command = {unshare, "-m", "/bin/sh", "-c", hideTheBuild, TARVO_BINARY_DIR, kSetpriv};
    for (const std::string& word : {"--reuid=" + std::to_string(kOtherUser), "--regid=" + std::to_string(kOtherGroup),
                                    std::string("--clear-groups"), std::string("--")})
      command.push_back(word);
    command.insert(command.end(), row.command.begin(), row.command.end());
    const int said = open((folder / "said").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int status = ChildProcess(command, -1, said, said).Wait().status;
    close(said);
    const std::string text = TempFolder::Read(folder / "said");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << text;
    EXPECT_NE(text.find(row.said), std::string::npos) << text;
  }
}

}  // namespace
