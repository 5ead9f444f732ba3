#include "SignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace tarvo {
namespace host {

namespace {

// An entry's folder and name are written while its flag is clear and the flag is set afterwards,
// so the handler reads whole entries only.
struct Entry {
  std::atomic<bool> used{false};
  int folder = -1;  // the file's folder (O_PATH), the entry's own
  char name[NAME_MAX + 1] = {};
};

std::mutex gLock;  // guards the entries' making and forgetting, and gTaken, outside the handler
Entry gEntries[SignalCleanup::kMostFiles];
// Which signals the handler holds; their earlier action was the default.
bool gTaken[NSIG] = {};

// Whose default action ends the process and that come from outside the program's instructions.
const int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

// Only async-signal-safe calls: unlinkat, sigaction and raise.
void Clean(int signal) {
  const int saved = errno;
  for (Entry& entry : gEntries)
    if (entry.used.load()) unlinkat(entry.folder, entry.name, 0);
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
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int opened = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return;
  Take(opened, path.substr(slash == std::string::npos ? 0 : slash + 1));
}

SignalCleanup::SignalCleanup(int folder, const std::string& name) : fSlot(-1) {
  const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy >= 0) Take(copy, name);
}

void SignalCleanup::Take(int folder, const std::string& name) {
  if (name.size() > NAME_MAX || name.empty()) {
    close(folder);
    return;
  }
  std::lock_guard<std::mutex> guard(gLock);
  for (int i = 0; i < kMostFiles; ++i) {
    Entry& entry = gEntries[i];
    if (entry.used.load()) continue;
    entry.folder = folder;
    std::memcpy(entry.name, name.c_str(), name.size() + 1);
    entry.used.store(true);
    fSlot = i;
    return;
  }
  close(folder);
}

SignalCleanup::~SignalCleanup() {
  if (fSlot < 0) return;
  std::lock_guard<std::mutex> guard(gLock);
  gEntries[fSlot].used.store(false);
  close(gEntries[fSlot].folder);
  gEntries[fSlot].folder = -1;
}

}  // namespace host
}  // namespace tarvo
