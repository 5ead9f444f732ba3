/*
 * Tracks the live applications of the process in one vector, guarded together with the application
 * identifier by one mutex. The constructor appends an entry with the application, its services and
 * a new serial; lookups walk the vector, and its last entry is the current application. Leaving
 * erases by services pointer, so when the list was left early the destructor's second call finds
 * nothing to erase. Alerts go to the current application's virtual ShowAlert, or straight to the
 * standard alert when the vector is empty.
 */
#include "ZAppServices.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "ZStandardAlert.h"

namespace tarvo {

namespace {

// The process-wide state. Applications join in construction order, so the current one is the
// last entry; one that goes leaves the list and the one before it is current again.
std::mutex& ProcessLock() {
  static std::mutex lock;
  return lock;
}

struct LiveApplication {
  ZApp* app;
  ZAppServices* services;
  uint64_t serial;
};

uint64_t lastSerial = 0;  // the serial given last, under the process lock

std::vector<LiveApplication>& LiveApplications() {
  static std::vector<LiveApplication> applications;
  return applications;
}

ZString& Identifier() {
  static ZString identifier;
  return identifier;
}

}  // namespace

ZAppServices::ZAppServices(ZApp* app) {
  std::lock_guard<std::mutex> guard(ProcessLock());
  // The increment comes before the use, so the first serial is 1 and 0 stays free to mean no
  // application.
  LiveApplications().push_back(LiveApplication{app, this, ++lastSerial});
}

ZAppServices::~ZAppServices() { LeaveProcessList(); }

void ZAppServices::LeaveProcessList() {
  std::lock_guard<std::mutex> guard(ProcessLock());
  std::vector<LiveApplication>& live = LiveApplications();
  // Order is kept: with A, B and C live, removing B leaves C current, and removing C then makes A
  // current.
  live.erase(std::remove_if(live.begin(), live.end(), [this](const LiveApplication& a) { return a.services == this; }),
             live.end());
}

ZAppServices* ZAppServices::Of(ZApp* app) {
  if (!app) return nullptr;
  std::lock_guard<std::mutex> guard(ProcessLock());
  for (const LiveApplication& a : LiveApplications())
    if (a.app == app) return a.services;
  return nullptr;
}

uint64_t ZAppServices::SerialOf(ZApp* app) {
  if (!app) return 0;
  std::lock_guard<std::mutex> guard(ProcessLock());
  for (const LiveApplication& a : LiveApplications())
    if (a.app == app) return a.serial;
  return 0;
}

ZAppServices* ZAppServices::OfSerial(uint64_t serial) {
  if (!serial) return nullptr;
  std::lock_guard<std::mutex> guard(ProcessLock());
  for (const LiveApplication& a : LiveApplications())
    if (a.serial == serial) return a.services;
  return nullptr;
}

ZLooper* ZAppServices::LooperOf(ZApp* app) {
  ZAppServices* services = Of(app);
  return services ? services->AsLooper() : nullptr;
}

ZApp* ZAppServices::GetCurrentApp() {
  std::lock_guard<std::mutex> guard(ProcessLock());
  const std::vector<LiveApplication>& live = LiveApplications();
  return live.empty() ? nullptr : live.back().app;
}

bool ZAppServices::ShowAlert(int kind, bool fatal, const ZString& message, const ZString& explanation) {
  return ShowStandardAlert(kind, fatal, message, explanation);
}

bool ZAppServices::Alert(int kind, bool fatal, const ZString& message, const ZString& explanation) {
  ZAppServices* current = nullptr;
  {
    // Held only for the lookup. The mutex is not recursive, so an alert shown under it would
    // deadlock on any call back into the list and would block other threads until dismissed.
    std::lock_guard<std::mutex> guard(ProcessLock());
    if (!LiveApplications().empty()) current = LiveApplications().back().services;
  }
  if (current) return current->ShowAlert(kind, fatal, message, explanation);
  return ShowStandardAlert(kind, fatal, message, explanation);
}

void ZAppServices::SetIdentifier(const ZString& identifier) {
  std::lock_guard<std::mutex> guard(ProcessLock());
  Identifier() = identifier;
}

ZString ZAppServices::GetApplicationIdentifier() {
  std::lock_guard<std::mutex> guard(ProcessLock());
  return Identifier();
}

}  // namespace tarvo
