/*
 * Keeps each log as a function-local static, so concurrent first calls still construct it once.
 */
#include "PluginLogs.h"

namespace tarvo {

named_log& PluginLog() {
  static named_log log("plugin");
  return log;
}

named_log& PluginErrorLog() {
  static named_log log("plugin.err");
  return log;
}

void InitLogs(const char*, const char*) { log_registry::instance().add_disable_rule("*"); }

}  // namespace tarvo
