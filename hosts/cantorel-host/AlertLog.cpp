#include "AlertLog.h"

#include <algorithm>

#include "carbon/Alerts.h"

namespace tarvo {
namespace host {

AlertLog::AlertLog(std::ostream& err) : fErr(err), fSeen(carbon::AlertRecorder::Alerts().size()) {}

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
  for (const std::string& line : TakeNew()) fErr << "cantorel-host: alert " << line << "\n";
}

}  // namespace host
}  // namespace tarvo
