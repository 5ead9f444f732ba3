// InterruptCleanup: the temporary files a host program has made and not yet renamed or removed,
// removed when a signal ends the program. Every signal whose default action ends a process and
// that comes from outside the program's own instructions is caught: the terminal closing
// (SIGHUP), Ctrl-C and Ctrl-\ (SIGINT, SIGQUIT), kill's signals (SIGTERM, SIGUSR1, SIGUSR2,
// SIGALRM, the real-time signals, ...), the reader of the standard output going away (SIGPIPE) and
// the limits a shell sets (SIGXFSZ for `ulimit -f`, SIGXCPU for `ulimit -t`). The program then ends
// as the signal itself would have ended it, so the shell sees the status it expects (129, 130,
// 131, 143, 141, 153, ...) and a core is dumped where the signal dumps one, and an output's
// target is left as it was: only the temporary file beside it held the new bytes.
//
// The faults of the program's own instructions (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS)
// and SIGABRT are left alone: the state of a program that faulted is not to be trusted, and the
// checked build's sanitizers report them.
//
// A program installs the handlers once, from main; the files are registered by whoever makes them
// (OutputFile, the scratch pictures) whether or not the handlers are installed, so code run inside
// a test process registers alike and changes nothing there.
//
// Thread rule: Add and Forget on one thread at a time (the host's main thread); the handlers run
// on whichever thread takes the signal and only unlink and re-raise.
#pragma once

#include <csignal>
#include <string>

namespace tarvo {
namespace host {
namespace InterruptCleanup {

// The most files registered at once.
constexpr int kMostFiles = 32;

// The signals the handlers catch (see above).
sigset_t CaughtSignals();
// Sets the handlers of the caught signals. A signal that was ignored or already handled when the
// program started keeps what it had: a shell's background job ignores SIGINT, `nohup` SIGHUP,
// and a profiler or sanitizer may have its own handler.
void InstallSignalHandlers();
// Registers a temporary file to be removed if a signal ends the program. Raises std::runtime_error
// when kMostFiles are registered already or the path is longer than the system's limit.
void Add(const std::string& path);
// Forgets a file renamed onto its target or removed; an unknown path is ignored.
void Forget(const std::string& path);

}  // namespace InterruptCleanup
}  // namespace host
}  // namespace tarvo
