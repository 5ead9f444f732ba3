#include "AlertLog.h"

#include <algorithm>
#include <cstdlib>

#include "PrintableText.h"
#include "carbon/AlertRecorder.h"

namespace tarvo {
namespace host {

AlertLog::AlertLog(std::ostream& err, bool report)
    : fErr(err), fReport(report), fSeen(carbon::AlertRecorder::Alerts().size()) {
  // The log reports each alert itself, in its place among the program's lines: the platform's own
  // printing (CANTOREL_PRINT_ALERTS) would show each a second time.
  carbon::AlertRecorder::SetPrintToStderr(false);
}

bool AlertLog::ReportingWanted() {
  const char* setting = std::getenv("CANTOREL_PRINT_ALERTS");
  return !setting || std::string(setting) != "0";
}

std::vector<std::string> AlertLog::TakeNew() {
  const std::vector<carbon::RecordedAlert> alerts = carbon::AlertRecorder::Alerts();
  if (alerts.size() < fSeen) fSeen = 0;  // someone cleared the record: all it holds is new
  std::vector<std::string> lines;
  for (size_t i = fSeen; i < alerts.size(); ++i) {
    std::string line = "\"" + alerts[i].message + "\"";
    if (!alerts[i].explanation.empty()) line += ": " + alerts[i].explanation;
    std::replace(line.begin(), line.end(), '\n', ' ');
    lines.push_back(line);
  }
  fSeen = alerts.size();
  return lines;
}

size_t AlertLog::Report() {
  const std::vector<std::string> lines = TakeNew();
  for (const std::string& line : lines)
    if (fReport) fErr << "cantorel-host: alert " << PrintableText(line) << "\n";
  return lines.size();
}

void AlertLog::Warn(const std::string& line) { fErr << "cantorel-host: warning: " << PrintableText(line) << "\n"; }

}  // namespace host
}  // namespace tarvo
