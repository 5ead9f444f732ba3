#include "InterruptCleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace tarvo {
namespace host {
namespace InterruptCleanup {
namespace {

// A slot's path is written while its flag is clear and with the signals blocked, and the flag
// set afterwards: a handler reads only whole paths. Every member has its initial value, so the
// slots are set up at compile time (in zeroed memory) instead of by a start-up function that
// touched a page of each at every program's start.
struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};
Slot gSlots[kMostFiles];

// Whose default action ends the process; the faults of the program's own instructions and
// SIGABRT are not among them (InterruptCleanup.h).
const int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

// Blocks the caught signals for its life.
class Blocked {
 public:
  Blocked() {
    const sigset_t set = CaughtSignals();
    pthread_sigmask(SIG_BLOCK, &set, &fSaved);
  }
  ~Blocked() { pthread_sigmask(SIG_SETMASK, &fSaved, nullptr); }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigset_t fSaved;
};

// Only async-signal-safe calls: unlink, signal, raise.
void Remove(int signal) {
  for (Slot& slot : gSlots)
    if (slot.used.load()) unlink(slot.path);
  std::signal(signal, SIG_DFL);
  // Pending until the handler returns (the signal is blocked while it runs), then it ends the
  // process as the signal would have.
  raise(signal);
}

}  // namespace

sigset_t CaughtSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  // The real-time signals end a process too; the C library keeps the lowest few for itself and
  // starts SIGRTMIN above them.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

void InstallSignalHandlers() {
  const sigset_t caught = CaughtSignals();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = Remove;
  action.sa_mask = caught;  // one handler at a time
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&caught, signal) != 1) continue;
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
    sigaction(signal, &action, nullptr);
  }
}

void Add(const std::string& path) {
  if (path.size() >= PATH_MAX) throw std::runtime_error("the temporary file's name is too long: " + path);
  Blocked blocked;
  for (Slot& slot : gSlots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true);
    return;
  }
  throw std::runtime_error("too many temporary files at once");
}

void Forget(const std::string& path) {
  Blocked blocked;
  for (Slot& slot : gSlots)
    if (slot.used.load() && path == slot.path) {
      slot.used.store(false);
      return;
    }
}

}  // namespace InterruptCleanup
}  // namespace host
}  // namespace tarvo
