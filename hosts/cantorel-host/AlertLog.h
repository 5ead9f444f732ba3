// The alerts the plug-in shows, as the program sees them: the platform records every alert (a host
// program has no screen to show them on), and the program takes the new ones after each step, to
// report them on the error stream or to count a step as failed.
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
  // Alerts recorded before this are not the program's; Report writes to `err`.
  explicit AlertLog(std::ostream& err);

  // The alerts recorded since the last call, each as one line: "Title": explanation.
  std::vector<std::string> TakeNew();
  // Writes each new alert as one line "cantorel-host: alert "Title": explanation".
  void Report();

 private:
  std::ostream& fErr;
  size_t fSeen;
};

}  // namespace host
}  // namespace tarvo
