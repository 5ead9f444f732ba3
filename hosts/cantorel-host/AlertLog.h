// The alerts the plug-in shows, as the program sees them: the platform records every alert (a host
// program has no screen to show them on), and the program takes the new ones after each step, to
// report them on the error stream or to count a step as failed. A command that fails reports what
// is left, so an alert that explains the failure is read before the failure's own line.
//
// Threads: the host's main thread.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tarvo {
namespace host {

class AlertLog {
 public:
  // Alerts recorded before this are not the program's; Report writes to `err`, or nowhere when
  // `report` is false (TakeNew still takes them). The platform's own printing of alerts is switched
  // off: the log shows each alert once.
  AlertLog(std::ostream& err, bool report);
  // Whether the environment lets alerts be reported: not when CANTOREL_PRINT_ALERTS is "0".
  static bool ReportingWanted();

  // The alerts recorded since the last call, each as one line: "Title": explanation.
  std::vector<std::string> TakeNew();
  // Writes each new alert as one line "cantorel-host: alert "Title": explanation"; answers how many
  // there were.
  size_t Report();
  // Writes the program's own line "cantorel-host: warning: LINE" on what came of an alert, whether
  // or not alerts are reported.
  void Warn(const std::string& line);

 private:
  std::ostream& fErr;
  bool fReport;
  size_t fSeen;
};

}  // namespace host
}  // namespace tarvo
