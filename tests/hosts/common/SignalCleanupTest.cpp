// What a signal that ends a host program does to its own temporary files (SignalCleanup).
#include <atomic>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "SignalCleanup.h"
#include "TempFolder.h"

using tarvo::host::SignalCleanup;
using namespace tarvo::test;

namespace {

std::atomic<int> gSeen{0};
void Count(int) { ++gSeen; }

struct sigaction ActionOf(int signal) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigaction(signal, nullptr, &action);
  return action;
}

// Every file the program looks after goes, and the process ends as the signal would have ended it;
// a program that did not install the clean-up keeps its files (the next save of their name removes
// a save's), and so do files past the table's room, which is no refusal.
TEST(SignalCleanupTest, ASignalRemovesTheProgramsFilesAndEndsTheProcessAsBefore) {
  const struct {
    const char* what;
    int signal;
    bool installed;
    int files;
  } cases[] = {
      {"SIGTERM", SIGTERM, true, 2},
      {"SIGHUP", SIGHUP, true, 1},
      {"a real-time signal", SIGRTMIN + 2, true, 1},
      {"more files than the table holds", SIGINT, true, SignalCleanup::kMostFiles + 3},
      {"a program that took no signal", SIGTERM, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    std::vector<std::string> files;
    for (int i = 0; i < c.files; ++i) files.push_back(folder.Write(".out" + std::to_string(i) + ".wav.saving", "new"));
    const int status = StatusOfForkedTest([&] {
      if (c.installed) SignalCleanup::InstallForProcess();
      std::vector<std::unique_ptr<SignalCleanup>> cleanups;
      for (const std::string& file : files) cleanups.emplace_back(new SignalCleanup(file));
      raise(c.signal);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    const size_t looked = c.installed ? std::min(c.files, SignalCleanup::kMostFiles) : 0;
    EXPECT_EQ(TempFolder::Entries(folder.Path()).size(), files.size() - looked);
  }
}

// Only a signal whose action is the default when the program installs the clean-up is taken; one
// the program handles or ignores keeps its handler, flags and mask, and comes to the program alone,
// its files left as they are. Looking after a file changes no signal.
TEST(SignalCleanupTest, OnlySignalsAtTheirDefaultWhenInstalledAreTakenAndAFileChangesNone) {
  const int status = StatusOfForkedTest([] {
    struct sigaction handle {
    }, ignore{};
    handle.sa_handler = Count;
    handle.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESTART;
    sigaddset(&handle.sa_mask, SIGUSR2);
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &handle, nullptr);
    sigaction(SIGUSR1, &ignore, nullptr);
    const struct sigaction term = ActionOf(SIGTERM), usr1 = ActionOf(SIGUSR1);
    const auto same = [](const struct sigaction& a, const struct sigaction& b) {
      const int chosen = SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND | SA_SIGINFO;
      for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&a.sa_mask, signal) != sigismember(&b.sa_mask, signal)) return false;
      return a.sa_handler == b.sa_handler && (a.sa_flags & chosen) == (b.sa_flags & chosen);
    };
    TempFolder folder;
    const std::string saving = folder.Write(".take.xml.saving", "new");
    {
      SignalCleanup cleanup(saving);
      if (ActionOf(SIGHUP).sa_handler != SIG_DFL) throw std::runtime_error("a file took SIGHUP");
    }
    SignalCleanup::InstallForProcess();
    if (!same(ActionOf(SIGTERM), term) || !same(ActionOf(SIGUSR1), usr1))
      throw std::runtime_error("a signal the program chose was taken");
    if (ActionOf(SIGHUP).sa_handler == SIG_DFL) throw std::runtime_error("SIGHUP, at its default, was not taken");
    SignalCleanup cleanup(saving);
    raise(SIGUSR1);
    raise(SIGTERM);
    if (gSeen.load() != 1 || !TempFolder::Exists(saving))
      throw std::runtime_error("the program's signals reached the clean-up");
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
