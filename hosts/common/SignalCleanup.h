// SignalCleanup: a host program's own temporary files, removed when a signal ends the program
// while they exist (a render's new output file beside its target, a scratch file). A host program
// owns its process, so it may take signals; the framework, which a plug-in's bundle holds a copy
// of, never does, and a bundle's saves are left to the next save of their name
// (posix/FileReplacement.h), as are a host program's files past kMostFiles.
//
// The signals are those whose default action ends a process and that come from outside the
// program's own instructions (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
// SIGUSR2, SIGXCPU, SIGXFSZ, SIGPROF, the real-time signals, ...); the faults of the program's own
// instructions (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS) and SIGABRT are left alone: the
// state of a program that faulted is not to be trusted, and the checked build's sanitizers report
// them.
//
// InstallForProcess, called from main before anything is saved, takes every such signal whose
// action is the default at that moment, for the rest of the process. One ignored or handled when
// the program starts keeps what it had (a shell's background job ignores SIGINT, `nohup` SIGHUP, a
// profiler or a sanitizer may have its own handler). A signal taken removes the files looked after
// and is then passed on unchanged: its default action is set again and the signal raised, so the
// process ends as the signal itself would have ended it (the status a shell expects, 129, 130,
// 143, ..., and a core where the signal dumps one). Without InstallForProcess nothing is taken and
// the files are only noted.
//
// The handler only unlinks and sets the signal's action again (async-signal-safe calls); an
// object's folder and name are whole before the handler can see them. A file is removed by its
// name in its folder's descriptor, which the object holds: its path is never walked again, however
// long it is.
//
// Thread rule: objects are made and destroyed on any thread (a lock keeps the table); the handler
// runs on whichever thread takes the signal.
#pragma once

#include <csignal>
#include <string>

namespace tarvo {
namespace host {

class SignalCleanup {
 public:
  static constexpr int kMostFiles = 32;

  // Looks after the file `path` (which need not exist yet): removed on a signal. A file past
  // kMostFiles is not looked after.
  explicit SignalCleanup(const std::string& path);
  // Looks after the file `name` in the folder `folder` (a descriptor; a copy of it is held).
  SignalCleanup(int folder, const std::string& name);
  // Forgets the file; a signal no longer touches it.
  ~SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  // From main, once: takes every signal of the set whose action is the default now, for the rest
  // of the process.
  static void InstallForProcess();
  // The signals that end the process from outside its instructions (above).
  static sigset_t EndingSignals();

 private:
  // Puts the file in the table, which then owns `folder` (closed here when there is no room).
  void Take(int folder, const std::string& name);

  int fSlot;  // the entry in the process's table; -1 when not looked after
};

}  // namespace host
}  // namespace tarvo
