// What a signal that ends the process does to the files of a save under way (ZSignalCleanup).
#include <atomic>
#include <csignal>
#include <cstring>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "ZSignalCleanup.h"

using tarvo::ZSignalCleanup;
using namespace tarvo::test;

namespace {

typedef std::map<std::string, std::string> Contents;

Contents FolderContents(const TempFolder& folder) {
  Contents contents;
  for (const std::string& name : TempFolder::Entries(folder.Path())) contents[name] = TempFolder::Read(folder / name);
  return contents;
}

std::atomic<int> gSeen{0};
void Count(int) { ++gSeen; }

struct sigaction ActionOf(int signal) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigaction(signal, nullptr, &action);
  return action;
}

// A SIGTERM or SIGHUP during a preset save used to leave its hidden file behind: the framework
// took no signal, and the host programs' clean-up cannot see into a bundle. Now the save's files
// are looked after: wherever the save had got to, the target holds the earlier bytes or the new
// ones and nothing is left beside it, and the process ends as the signal would have ended it.
TEST(ZSignalCleanupTest, ASignalLeavesTheEarlierFileOrTheNewOneAndEndsTheProcessAsBefore) {
  struct Case {
    const char* what;
    int signal;
    bool forProcess;  // the program owns its process and installed the clean-up at its start
    Contents before, after;
  };
  const Case cases[] = {
      {"new file written beside", SIGTERM, false,
       {{"take.xml", "earlier"}, {".take.xml.saving", "new"}}, {{"take.xml", "earlier"}}},
      {"earlier file moved aside", SIGHUP, false,
       {{".take.xml.old", "earlier"}, {".take.xml.saving", "new"}}, {{"take.xml", "earlier"}}},
      {"new file moved in", SIGINT, false, {{".take.xml.old", "earlier"}, {"take.xml", "new"}}, {{"take.xml", "new"}}},
      {"a real-time signal", SIGRTMIN + 2, false,
       {{".take.xml.old", "earlier"}, {".take.xml.saving", "new"}}, {{"take.xml", "earlier"}}},
      {"a program that installed the clean-up for its process", SIGTERM, true,
       {{".take.xml.old", "earlier"}, {".take.xml.saving", "new"}}, {{"take.xml", "earlier"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const auto& file : c.before) folder.Write(file.first, file.second);
    const int status = StatusOfForkedTest([&] {
      if (c.forProcess) ZSignalCleanup::InstallForProcess();
      ZSignalCleanup beside(folder / ".take.xml.saving");
      ZSignalCleanup aside(folder / ".take.xml.old", folder / "take.xml");
      raise(c.signal);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_EQ(FolderContents(folder), c.after);
  }
}

// A signal the program handled used to be taken over for the save and handed to the program's
// handler afterwards, its SA_ONSTACK, SA_NODEFER and SA_RESETHAND dropped, after the save's files
// were removed: a timer's handler that returns lost the save. Now only a signal whose action is
// the default is taken, while a file is looked after, and given back as it was; one the program
// handles or ignores keeps its action, flags and mask throughout, and comes to the program alone.
TEST(ZSignalCleanupTest, OnlySignalsStillAtTheirDefaultAreTakenAndOnlyWhileAFileIsLookedAfter) {
  struct sigaction handle {}, ignore {}, savedTerm, savedUsr1, savedHup;
  handle.sa_handler = Count;
  handle.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESTART;
  sigaddset(&handle.sa_mask, SIGUSR2);
  ignore.sa_handler = SIG_IGN;
  ignore.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &handle, &savedTerm);
  sigaction(SIGUSR1, &ignore, &savedUsr1);
  sigaction(SIGHUP, nullptr, &savedHup);
  const struct sigaction term = ActionOf(SIGTERM), usr1 = ActionOf(SIGUSR1), hup = ActionOf(SIGHUP);
  ASSERT_EQ(hup.sa_handler, SIG_DFL) << "the test starts with SIGHUP at its default";
  // The handler, the mask and the flags a program chooses (the C library adds one of its own to
  // any action it sets).
  const auto same = [](const struct sigaction& a, const struct sigaction& b) {
    const int chosen = SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND | SA_SIGINFO;
    for (int signal = 1; signal < NSIG; ++signal)
      if (sigismember(&a.sa_mask, signal) != sigismember(&b.sa_mask, signal)) return false;
    return a.sa_handler == b.sa_handler && (a.sa_flags & chosen) == (b.sa_flags & chosen);
  };
  TempFolder folder;
  const std::string saving = folder.Write(".take.xml.saving", "new");
  gSeen = 0;
  {
    ZSignalCleanup cleanup(saving);
    EXPECT_TRUE(same(ActionOf(SIGTERM), term));
    EXPECT_TRUE(same(ActionOf(SIGUSR1), usr1));
    EXPECT_FALSE(same(ActionOf(SIGHUP), hup)) << "taken while the file is looked after";
    raise(SIGUSR1);
    raise(SIGTERM);
    EXPECT_EQ(gSeen.load(), 1);
    EXPECT_TRUE(TempFolder::Exists(saving)) << "the program's signals leave the save alone";
  }
  EXPECT_TRUE(same(ActionOf(SIGTERM), term));
  EXPECT_TRUE(same(ActionOf(SIGUSR1), usr1));
  EXPECT_TRUE(same(ActionOf(SIGHUP), hup)) << "given back";
  sigaction(SIGTERM, &savedTerm, nullptr);
  sigaction(SIGUSR1, &savedUsr1, nullptr);
  sigaction(SIGHUP, &savedHup, nullptr);
}

}  // namespace
