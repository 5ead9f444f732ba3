#include "SignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace tarvo {
namespace host {

namespace {

// An entry's path is written while its flag is clear and the flag is set afterwards, so the
// handler reads whole paths only.
struct Entry {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};

std::mutex gLock;  // guards the entries' making and forgetting, and gTaken, outside the handler
Entry gEntries[SignalCleanup::kMostFiles];
// Which signals the handler holds; their earlier action was the default.
bool gTaken[NSIG] = {};

// Whose default action ends the process and that come from outside the program's instructions.
const int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

// Only async-signal-safe calls: unlink, sigaction and raise.
void Clean(int signal) {
  const int saved = errno;
  for (Entry& entry : gEntries)
    if (entry.used.load()) unlink(entry.path);
  // Passed on as it came: the default action again, then the signal, pending until this handler
  // returns (it is blocked while the handler runs) and then acted on.
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  raise(signal);
  errno = saved;
}

}  // namespace

sigset_t SignalCleanup::EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  // The real-time signals end a process too; the C library keeps the lowest few for itself and
  // starts SIGRTMIN above them.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

void SignalCleanup::InstallForProcess() {
  std::lock_guard<std::mutex> guard(gLock);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = Clean;
  action.sa_mask = EndingSignals();  // one handler at a time
  for (int signal = 1; signal < NSIG; ++signal) {
    if (gTaken[signal] || sigismember(&action.sa_mask, signal) != 1) continue;
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) ||
        previous.sa_handler != SIG_DFL)
      continue;
    gTaken[signal] = sigaction(signal, &action, nullptr) == 0;
  }
}

SignalCleanup::SignalCleanup(const std::string& path) : fSlot(-1) {
  if (path.size() >= PATH_MAX) return;
  std::lock_guard<std::mutex> guard(gLock);
  for (int i = 0; i < kMostFiles; ++i) {
    Entry& entry = gEntries[i];
    if (entry.used.load()) continue;
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    entry.used.store(true);
    fSlot = i;
    return;
  }
}

SignalCleanup::~SignalCleanup() {
  if (fSlot < 0) return;
  std::lock_guard<std::mutex> guard(gLock);
  gEntries[fSlot].used.store(false);
}

}  // namespace host
}  // namespace tarvo
