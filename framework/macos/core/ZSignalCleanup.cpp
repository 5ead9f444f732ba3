#include "ZSignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "ZException.h"

namespace tarvo {

namespace {

// An entry's paths are written while its flag is clear and the flag is set afterwards, so the
// handler reads whole paths only.
struct Entry {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
  char name[PATH_MAX] = {};  // empty: `path` is removed; else `path` is put back at `name`
};

// How a signal is held: not at all, lent by the program while files are looked after (given back
// when the last goes), or for the rest of the process (InstallForProcess).
enum Held : unsigned char { kNotTaken = 0, kLent, kForProcess };

// Every member has its initial value: the table is zeroed memory, set up at compile time.
struct Table {
  std::mutex lock;  // guards `living`, `held` and `previous` outside the handler
  int living = 0;   // objects alive
  Entry entries[ZSignalCleanup::kMostFiles];
  // What each signal had before it was taken: written only while the signal is not taken, read by
  // the handler to pass the signal on.
  struct sigaction previous[NSIG] = {};
  Held held[NSIG] = {};
};
Table gTable;

// Whose default action ends the process and that come from outside the program's instructions.
const int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

bool IsDefault(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

void Clean(int signal);

bool IsClean(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == Clean;
}

// Only async-signal-safe calls: fstatat, rename, unlink, sigaction and raise.
void Clean(int signal) {
  const int saved = errno;
  for (Entry& entry : gTable.entries) {
    if (!entry.used.load()) continue;
    struct stat status;
    if (entry.name[0] != '\0' && fstatat(AT_FDCWD, entry.name, &status, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT && std::rename(entry.path, entry.name) == 0)
      continue;
    unlink(entry.path);
  }
  // Passed on as it came: the earlier action, flags and mask included, then the signal again,
  // pending until this handler returns (it is blocked while the handler runs) and then acted on.
  sigaction(signal, &gTable.previous[signal], nullptr);
  raise(signal);
  errno = saved;
}

// Takes, as `how`, every ending signal that is not taken yet and whose action is still the default.
// Called with the lock held.
void TakeDefaultSignals(Held how) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = Clean;
  action.sa_mask = ZSignalCleanup::EndingSignals();  // one handler at a time
  for (int signal = 1; signal < NSIG; ++signal) {
    if (gTable.held[signal] != kNotTaken || sigismember(&action.sa_mask, signal) != 1) continue;
    struct sigaction& previous = gTable.previous[signal];
    if (sigaction(signal, nullptr, &previous) != 0 || !IsDefault(previous)) continue;
    if (sigaction(signal, &action, nullptr) == 0) gTable.held[signal] = how;
  }
}

// Gives back what was lent, unless the program has set another action since. Called with the
// lock held.
void GiveLentSignalsBack() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (gTable.held[signal] != kLent) continue;
    gTable.held[signal] = kNotTaken;
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) == 0 && IsClean(current))
      sigaction(signal, &gTable.previous[signal], nullptr);
  }
}

}  // namespace

sigset_t ZSignalCleanup::EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  // The real-time signals end a process too; the C library keeps the lowest few for itself and
  // starts SIGRTMIN above them.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

void ZSignalCleanup::InstallForProcess() {
  std::lock_guard<std::mutex> guard(gTable.lock);
  for (Held& held : gTable.held)
    if (held == kLent) held = kForProcess;
  TakeDefaultSignals(kForProcess);
}

ZSignalCleanup::ZSignalCleanup(const std::string& path) : slot(-1) { Register(path, std::string()); }

ZSignalCleanup::ZSignalCleanup(const std::string& aside, const std::string& path) : slot(-1) {
  Register(aside, path);
}

ZSignalCleanup::~ZSignalCleanup() {
  std::lock_guard<std::mutex> guard(gTable.lock);
  gTable.entries[slot].used.store(false);
  if (--gTable.living == 0) GiveLentSignalsBack();
}

void ZSignalCleanup::Register(const std::string& path, const std::string& name) {
  if (path.size() >= PATH_MAX || name.size() >= PATH_MAX) ZTHROW(-1, "The file's path is too long.");
  std::lock_guard<std::mutex> guard(gTable.lock);
  for (int i = 0; i < kMostFiles; ++i) {
    Entry& entry = gTable.entries[i];
    if (entry.used.load()) continue;
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    std::memcpy(entry.name, name.c_str(), name.size() + 1);
    if (gTable.living++ == 0) TakeDefaultSignals(kLent);
    entry.used.store(true);
    slot = i;
    return;
  }
  ZTHROW(-1, "Too many files are being saved at once.");
}

}  // namespace tarvo
