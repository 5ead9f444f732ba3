#include "AlertLog.h"

#include <algorithm>
#include <cstdlib>

#include "carbon/AlertRecorder.h"

namespace tarvo {
namespace host {

AlertLog::AlertLog(std::ostream& err, bool report)
    : fErr(err), fReport(report), fSeen(carbon::AlertRecorder::Alerts().size()) {}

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

void AlertLog::Report() {
  for (const std::string& line : TakeNew())
    if (fReport) fErr << "cantorel-host: alert " << line << "\n";
}

}  // namespace host
}  // namespace tarvo
