// What a signal that ends the process does to the files of a save under way (ZSignalCleanup).
#include <atomic>
#include <csignal>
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

// A program's own handler that ends the process its own way.
void EndWithStatus42(int) { _exit(42); }

std::atomic<int> gTermsSeen{0};
void CountTerm(int) { ++gTermsSeen; }

void (*HandlerOf(int signal))(int) {
  struct sigaction action;
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

// A SIGTERM or SIGHUP during a preset save used to leave its hidden file behind: the framework
// took no signal, and the host programs' clean-up cannot see into a bundle. Now the save's files
// are looked after: wherever the save had got to, the target holds the earlier bytes or the new
// ones and nothing is left beside it, and the process ends as the signal (or the program's own
// handler) would have ended it.
TEST(ZSignalCleanupTest, ASignalLeavesTheEarlierFileOrTheNewOneAndEndsTheProcessAsBefore) {
  struct Case {
    const char* what;
    int signal;
    bool programHandler;  // the program has a handler of its own, which ends with status 42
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
      {"the program's own handler", SIGTERM, true,
       {{".take.xml.old", "earlier"}, {".take.xml.saving", "new"}}, {{"take.xml", "earlier"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const auto& file : c.before) folder.Write(file.first, file.second);
    const int status = StatusOfForkedTest([&] {
      if (c.programHandler) std::signal(c.signal, EndWithStatus42);
      ZSignalCleanup beside(folder / ".take.xml.saving");
      ZSignalCleanup aside(folder / ".take.xml.old", folder / "take.xml");
      raise(c.signal);
    });
    if (c.programHandler) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    EXPECT_EQ(FolderContents(folder), c.after);
  }
}

TEST(ZSignalCleanupTest, SignalsAreTakenOnlyWhileAFileIsLookedAfterAndIgnoredOnesStayIgnored) {
  struct sigaction count {}, ignore {}, savedTerm, savedUsr1;
  count.sa_handler = CountTerm;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &count, &savedTerm);
  sigaction(SIGUSR1, &ignore, &savedUsr1);
  TempFolder folder;
  const std::string saving = folder.Write(".take.xml.saving", "new");
  gTermsSeen = 0;
  {
    ZSignalCleanup cleanup(saving);
    EXPECT_NE(HandlerOf(SIGTERM), CountTerm);
    EXPECT_EQ(HandlerOf(SIGUSR1), SIG_IGN);
    raise(SIGUSR1);
    EXPECT_TRUE(TempFolder::Exists(saving));
    // The program's handler, which lets the process go on, still hears of the signal.
    raise(SIGTERM);
    EXPECT_EQ(gTermsSeen.load(), 1);
    EXPECT_FALSE(TempFolder::Exists(saving));
  }
  EXPECT_EQ(HandlerOf(SIGTERM), CountTerm);
  EXPECT_EQ(HandlerOf(SIGUSR1), SIG_IGN);
  sigaction(SIGTERM, &savedTerm, nullptr);
  sigaction(SIGUSR1, &savedUsr1, nullptr);
}

}  // namespace
