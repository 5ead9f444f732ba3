#include "ZSignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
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
// handler reads whole paths only. Every member has its initial value: the table is zeroed memory,
// set up at compile time.
struct Entry {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
  char name[PATH_MAX] = {};  // empty: `path` is removed; else `path` is put back at `name`
};
Entry gEntries[ZSignalCleanup::kMostFiles];

// What each signal had before it was taken. Written only while no entry is used and the signal is
// not yet taken; the handler reads it.
struct sigaction gPrevious[NSIG];
bool gTaken[NSIG];

std::mutex gLock;  // guards the number of living objects, the taking and the giving back
int gLiving = 0;

// Whose default action ends the process and that come from outside the program's instructions;
// the faults of its own instructions, SIGABRT, SIGKILL and SIGSTOP are not among them.
bool EndsTheProcess(int signal) {
  switch (signal) {
    case SIGHUP: case SIGINT: case SIGQUIT: case SIGUSR1: case SIGUSR2: case SIGPIPE: case SIGALRM: case SIGTERM:
    case SIGSTKFLT: case SIGXCPU: case SIGXFSZ: case SIGVTALRM: case SIGPROF: case SIGIO: case SIGPWR:
      return true;
    default:
      return signal >= SIGRTMIN && signal <= SIGRTMAX;
  }
}

bool IsHandler(const struct sigaction& action, void (*handler)(int, siginfo_t*, void*)) {
  return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == handler;
}

// Only async-signal-safe calls: fstatat, rename, unlink, sigaction, raise and the handler that was
// there before.
void Clean(int signal, siginfo_t* info, void* context) {
  const int saved = errno;
  for (Entry& entry : gEntries) {
    if (!entry.used.load()) continue;
    struct stat status;
    if (entry.name[0] != '\0' && fstatat(AT_FDCWD, entry.name, &status, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT && std::rename(entry.path, entry.name) == 0)
      continue;
    unlink(entry.path);
  }
  errno = saved;
  const struct sigaction& previous = gPrevious[signal];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) return previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    return previous.sa_handler(signal);
  }
  // The default action: pending until this handler returns (the signal is blocked while it runs),
  // then it ends the process as the signal would have.
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

void TakeSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = Clean;
  sigemptyset(&action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal)
    if (EndsTheProcess(signal)) sigaddset(&action.sa_mask, signal);  // one handler at a time
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction& previous = gPrevious[signal];
    if (!EndsTheProcess(signal) || sigaction(signal, nullptr, &previous) != 0) continue;
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    action.sa_flags = SA_SIGINFO | (previous.sa_flags & SA_RESTART);
    gTaken[signal] = sigaction(signal, &action, nullptr) == 0;
  }
}

void GiveSignalsBack() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!gTaken[signal]) continue;
    gTaken[signal] = false;
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) == 0 && IsHandler(current, Clean))
      sigaction(signal, &gPrevious[signal], nullptr);
  }
}

}  // namespace

ZSignalCleanup::ZSignalCleanup(const std::string& path) : slot(-1) { Register(path, std::string()); }

ZSignalCleanup::ZSignalCleanup(const std::string& aside, const std::string& path) : slot(-1) {
  Register(aside, path);
}

ZSignalCleanup::~ZSignalCleanup() {
  std::lock_guard<std::mutex> guard(gLock);
  gEntries[slot].used.store(false);
  if (--gLiving == 0) GiveSignalsBack();
}

void ZSignalCleanup::Register(const std::string& path, const std::string& name) {
  if (path.size() >= PATH_MAX || name.size() >= PATH_MAX) ZTHROW(-1, "The file's path is too long.");
  std::lock_guard<std::mutex> guard(gLock);
  for (int i = 0; i < kMostFiles; ++i) {
    Entry& entry = gEntries[i];
    if (entry.used.load()) continue;
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    std::memcpy(entry.name, name.c_str(), name.size() + 1);
    if (gLiving++ == 0) TakeSignals();
    entry.used.store(true);
    slot = i;
    return;
  }
  ZTHROW(-1, "Too many files are being saved at once.");
}

}  // namespace tarvo
