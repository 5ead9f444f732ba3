// InterruptCleanup: the temporary files a host program has made and not yet renamed or removed,
// removed when a signal ends the program. SIGINT (Ctrl-C), SIGTERM and SIGPIPE (the reader of
// the standard output went away) then end it as the signal itself would, so the shell sees the
// status it expects (130, 143, 141) and an output's target is left as it was: only the temporary
// file beside it held the new bytes.
//
// A program installs the handlers once, from main; the files are registered by whoever makes them
// (OutputFile, the scratch pictures) whether or not the handlers are installed, so code run inside
// a test process registers alike and changes nothing there.
//
// Thread rule: Add and Forget on one thread at a time (the host's main thread); the handlers run
// on whichever thread takes the signal and only unlink and re-raise.
#pragma once

#include <string>

namespace tarvo {
namespace host {
namespace InterruptCleanup {

// The most files registered at once.
constexpr int kMostFiles = 32;

// Sets the handlers of SIGINT, SIGTERM and SIGPIPE (a signal that was ignored when the program
// started stays ignored, as a shell's background job expects).
void InstallSignalHandlers();
// Registers a temporary file to be removed if a signal ends the program. Raises std::runtime_error
// when kMostFiles are registered already or the path is longer than the system's limit.
void Add(const std::string& path);
// Forgets a file renamed onto its target or removed; an unknown path is ignored.
void Forget(const std::string& path);

}  // namespace InterruptCleanup
}  // namespace host
}  // namespace tarvo
