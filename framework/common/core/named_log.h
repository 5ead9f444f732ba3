// named_log: the handle through which code writes to a log of the process's registry (or of a
// registry of its own). A caller tests is_enabled and only then formats its message, so a log
// that is off costs one flag test:
//
//   TARVO_LOG(PluginErrorLog(), "cannot process block of " << frames << " frames");
//
// Thread rule: any thread may write through a handle; the handle outlives its writers.
#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <sstream>
#include <string>

#include "log_registry.h"
#include "logger_impl.h"

namespace tarvo {

class named_log {
 public:
  explicit named_log(const std::string& name);  // in the process's registry
  named_log(const std::string& name, log_registry& registry);
  // Marks the handle destroyed and drops its reference to the log.
  ~named_log();
  named_log(const named_log&) = delete;
  named_log& operator=(const named_log&) = delete;

  // False once the handle is destroyed, else whether the log is on.
  bool is_enabled() const;
  const std::string& name() const { return logName; }
  const boost::shared_ptr<logger_impl>& impl() const { return log; }
  log_registry& registry() const { return *owner; }
  // Whether the log lives in the process's registry, which may be gone at exit.
  bool in_process_registry() const { return inProcessRegistry; }

 private:
  std::string logName;
  boost::shared_ptr<logger_impl> log;
  log_registry* owner;
  bool inProcessRegistry;
  std::atomic<bool> destroyed;
};

// Caches the text while the registry caches, else writes it when the log is on; nothing once the
// registry is gone.
void write_message(const named_log& log, const std::string& text);

}  // namespace tarvo

// Formats and writes a message only when the log is on.
#define TARVO_LOG(log, message)                       \
  do {                                                \
    const ::tarvo::named_log& tarvoLog_ = (log);      \
    if (tarvoLog_.is_enabled()) {                     \
      std::ostringstream tarvoStream_;                \
      tarvoStream_ << message;                        \
      ::tarvo::write_message(tarvoLog_, tarvoStream_.str()); \
    }                                                 \
  } while (0)
