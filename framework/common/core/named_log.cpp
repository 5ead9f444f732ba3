/*
 * Connects a handle to its log and routes each message either to the registry's cache or straight
 * to the log.
 */
#include "named_log.h"

namespace tarvo {

named_log::named_log(const std::string& name) : named_log(name, log_registry::instance()) {
  inProcessRegistry = true;
}

named_log::named_log(const std::string& name, log_registry& registry)
    : logName(name), log(registry.find_or_create(name)), owner(&registry), inProcessRegistry(false), destroyed(false) {}

named_log::~named_log() {
  destroyed.store(true, std::memory_order_relaxed);
  log.reset();
}

bool named_log::is_enabled() const {
  if (destroyed.load(std::memory_order_relaxed)) return false;
  return log && log->is_enabled();
}

void write_message(const named_log& log, const std::string& text) {
  // The process's registry is tested through a static flag, so a destroyed object is not touched.
  // For another registry the flag is read from the object itself, which must therefore still
  // exist.
  if (log.in_process_registry() ? log_registry::instance_destroyed() : log.registry().is_destroyed()) return;
  log_registry& registry = log.registry();
  if (registry.is_caching()) {
    registry.cache_message(log, text);
    return;
  }
  if (log.is_enabled() && log.impl() && log.impl()->is_enabled()) log.impl()->write(text);
}

}  // namespace tarvo
