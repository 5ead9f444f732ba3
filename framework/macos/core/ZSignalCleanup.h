// ZSignalCleanup: what becomes of the files of a save that is under way when a signal ends the
// process. While an object lives, its file is looked after:
//   removed     a temporary file (the new contents written beside their target) is unlinked
//   put back    a file moved aside from its name is renamed to that name again when nothing has
//               taken the name meanwhile, and unlinked when the new file already has
// so that a signal leaves the target with its old contents or its new ones, and no file beside it.
//
// The signals are those whose default action ends a process and that come from outside the
// program's own instructions (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
// SIGUSR2, SIGXCPU, SIGXFSZ, SIGPROF, the real-time signals, ...); the faults of the program's own
// instructions (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS) and SIGABRT are left alone: the
// state of a program that faulted is not to be trusted, and the checked build's sanitizers report
// them.
//
// Who takes them:
//   a guest     the framework inside a program it did not write (a plug-in in its host) takes,
//               while the first object lives, only the signals whose action is still the default,
//               the ones that would end the process anyway, and gives each back when the last
//               object goes, unless the program has set another action since. A signal the
//               program ignores or handles is the program's: it is never taken, and its handler
//               and flags stay exactly as the program set them (a profiler's or a timer's handler
//               that returns goes on returning, and the save goes on)
//   the owner   a program that owns its process (a host program) calls InstallForProcess from main
//               before it saves anything: every such signal whose action is the default at that
//               moment is taken for the rest of the process. One ignored or handled when the
//               program starts keeps what it had (a shell's background job ignores SIGINT, `nohup`
//               SIGHUP, a profiler or a sanitizer may have its own handler)
// One table for the process: a program that owns its process exports its copy's table (its link
// names the symbol tarvo_ZSignalCleanupTable with --export-dynamic-symbol), and every copy of the
// framework the program loads (a plug-in's bundle has one of its own) keeps its files there, so
// the handlers the program installed at its start clean a plug-in's saves too. A copy that finds
// no such table, as in a host that knows nothing of it, keeps its own.
// A signal taken cleans the whole table and is then passed on unchanged: its earlier action (the
// default, with the flags and mask it had) is set again and the signal raised, so the process ends
// as the signal itself would have ended it (the status a shell expects, 129, 130, 143, ..., and a
// core where the signal dumps one).
//
// A handler only renames, unlinks, looks a name up and sets the signal's action again
// (async-signal-safe calls); an object's paths are whole before the handler can see them. At most
// kMostFiles objects live at once.
//
// Thread rule: objects are made and destroyed on any thread (a lock keeps the table); the handler
// runs on whichever thread takes the signal.
#pragma once

#include <csignal>
#include <string>

namespace tarvo {

class ZSignalCleanup {
 public:
  static constexpr int kMostFiles = 32;

  // Looks after the temporary file `path` (which need not exist yet): removed on a signal.
  // Raises ZException -1 when kMostFiles are looked after already or a path is too long.
  explicit ZSignalCleanup(const std::string& path);
  // Looks after `aside`, the file moved (or about to be moved) out of the name `path`: put back.
  ZSignalCleanup(const std::string& aside, const std::string& path);
  // Forgets the file; a signal no longer touches it.
  ~ZSignalCleanup();
  ZSignalCleanup(const ZSignalCleanup&) = delete;
  ZSignalCleanup& operator=(const ZSignalCleanup&) = delete;

  // For the owner of the process, from main, once: takes every signal of the set whose action is
  // the default now, for the rest of the process.
  static void InstallForProcess();
  // The signals that end the process from outside its instructions (above).
  static sigset_t EndingSignals();

 private:
  void Register(const std::string& path, const std::string& name);

  int slot;  // the entry in the process-wide table
};

}  // namespace tarvo
