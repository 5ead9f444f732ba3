#include "ZSignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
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
  std::mutex lock;  // guards `living`, `held`, `previous` and `handler` outside the handler
  int living = 0;   // objects alive
  Entry entries[ZSignalCleanup::kMostFiles];
  // What each signal had before it was taken: written only while the signal is not taken, read by
  // the handler to pass the signal on.
  struct sigaction previous[NSIG] = {};
  Held held[NSIG] = {};
  // The handler set for each taken signal: the Clean of the copy of the framework that took it.
  void (*handler[NSIG])(int) = {};
};

// The layout of a table: the copies of the framework that share one are of one build.
constexpr unsigned kLayout = 1u << 24 | unsigned(sizeof(Table));

Table gOwnTable;
// The table this copy keeps its files in, the process's or its own; found once, before this copy
// sets any handler, which reads it.
Table* gTable = nullptr;
std::once_flag gTableFound;

// Whose default action ends the process and that come from outside the program's instructions.
const int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

bool IsDefault(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

Table& TheTable() {
  std::call_once(gTableFound, [] {
    using Lookup = void* (*)(unsigned);
    const Lookup lookup = reinterpret_cast<Lookup>(dlsym(RTLD_DEFAULT, "tarvo_ZSignalCleanupTable"));
    void* const found = lookup ? lookup(kLayout) : nullptr;
    gTable = found ? static_cast<Table*>(found) : &gOwnTable;
  });
  return *gTable;
}

// Only async-signal-safe calls: fstatat, rename, unlink, sigaction and raise.
void Clean(int signal) {
  Table& table = *gTable;
  const int saved = errno;
  for (Entry& entry : table.entries) {
    if (!entry.used.load()) continue;
    struct stat status;
    if (entry.name[0] != '\0' && fstatat(AT_FDCWD, entry.name, &status, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT && std::rename(entry.path, entry.name) == 0)
      continue;
    unlink(entry.path);
  }
  // Passed on as it came: the earlier action, flags and mask included, then the signal again,
  // pending until this handler returns (it is blocked while the handler runs) and then acted on.
  sigaction(signal, &table.previous[signal], nullptr);
  raise(signal);
  errno = saved;
}

// Takes, as `how`, every ending signal that is not taken yet and whose action is still the default.
// Called with the lock held.
void TakeDefaultSignals(Table& table, Held how) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = Clean;
  action.sa_mask = ZSignalCleanup::EndingSignals();  // one handler at a time
  for (int signal = 1; signal < NSIG; ++signal) {
    if (table.held[signal] != kNotTaken || sigismember(&action.sa_mask, signal) != 1) continue;
    struct sigaction& previous = table.previous[signal];
    if (sigaction(signal, nullptr, &previous) != 0 || !IsDefault(previous)) continue;
    if (sigaction(signal, &action, nullptr) != 0) continue;
    table.held[signal] = how;
    table.handler[signal] = Clean;
  }
}

// Gives back what was lent, unless the program has set another action since. Called with the
// lock held.
void GiveLentSignalsBack(Table& table) {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (table.held[signal] != kLent) continue;
    table.held[signal] = kNotTaken;
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == table.handler[signal])
      sigaction(signal, &table.previous[signal], nullptr);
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
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  for (Held& held : table.held)
    if (held == kLent) held = kForProcess;
  TakeDefaultSignals(table, kForProcess);
}

ZSignalCleanup::ZSignalCleanup(const std::string& path) : slot(-1) { Register(path, std::string()); }

ZSignalCleanup::ZSignalCleanup(const std::string& aside, const std::string& path) : slot(-1) {
  Register(aside, path);
}

ZSignalCleanup::~ZSignalCleanup() {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  table.entries[slot].used.store(false);
  if (--table.living == 0) GiveLentSignalsBack(table);
}

void ZSignalCleanup::Register(const std::string& path, const std::string& name) {
  if (path.size() >= PATH_MAX || name.size() >= PATH_MAX) ZTHROW(-1, "The file's path is too long.");
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  for (int i = 0; i < kMostFiles; ++i) {
    Entry& entry = table.entries[i];
    if (entry.used.load()) continue;
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    std::memcpy(entry.name, name.c_str(), name.size() + 1);
    if (table.living++ == 0) TakeDefaultSignals(table, kLent);
    entry.used.store(true);
    slot = i;
    return;
  }
  ZTHROW(-1, "Too many files are being saved at once.");
}

}  // namespace tarvo

// The process's table, for the copies of the framework a program loads (ZSignalCleanup.h): found
// by this name only where the program's link exports it; the table of this copy when `layout` is
// this build's.
extern "C" __attribute__((visibility("default"))) void* tarvo_ZSignalCleanupTable(unsigned layout) {
  return layout == tarvo::kLayout ? &tarvo::gOwnTable : nullptr;
}
