// Carbon stand-in, test control: the recorder behind the standard alerts (carbon/Alerts.h), which
// the headless host and the tests read.
//
// - RunStandardAlert records each alert it runs, in order: its type, message and explanation.
// - ExitToShell marks the last recorded alert fatal, then calls the exit hook (by default the
//   process ends with exit status 1).
// - With printing on (at start when CANTOREL_PRINT_ALERTS is set and not "0"), each alert is also
//   printed to stderr as it is recorded.
//
// Thread rule: any thread; the recorder takes its own lock.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace carbon {
struct RecordedAlert {
  int type = 0;
  std::string message;      // UTF-8
  std::string explanation;  // UTF-8
  bool fatal = false;
};
class AlertRecorder {
 public:
  static std::vector<RecordedAlert> Alerts();
  static void Clear();
  static void SetPrintToStderr(bool print);
  // The hook that ExitToShell calls; an empty function restores the default (exit status 1).
  static void SetExitHook(std::function<void()> hook);
};
}  // namespace carbon
