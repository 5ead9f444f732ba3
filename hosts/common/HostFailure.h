// How cantorel-host and cantorel-auhost end when they cannot do what they were asked: one line for
// the error stream and the exit status. Every part of a program raises it, the scripted-editor
// session they share among them (EditorScriptSession.h); only the program's entry point
// (RunCantorelHost, RunCantorelAUHost) catches it.
#pragma once

#include <stdexcept>
#include <string>

namespace tarvo {
namespace host {

// Exit statuses.
enum CantorelHostStatus {
  kHostDone = 0,
  kHostBundleError = 1,  // the bundle did not load, or the plug-in refused an instance or failed a call
  kHostUsageError = 2,   // the command line itself is wrong
  kHostInputError = 3,   // a file, name or value that was named cannot be used, or OUT cannot be written
};

class HostFailure : public std::runtime_error {
 public:
  // `line`: the message without the program's prefix and without a line feed.
  HostFailure(CantorelHostStatus status, const std::string& line) : std::runtime_error(line), fStatus(status) {}
  CantorelHostStatus Status() const { return fStatus; }

 private:
  CantorelHostStatus fStatus;
};

}  // namespace host
}  // namespace tarvo
