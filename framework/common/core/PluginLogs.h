// The two logs of the plug-in: "plugin" (instances made and destroyed) and "plugin.err"
// (failures on the audio path). Nothing in the programs gives them an appender or switches them on,
// so they write nothing anywhere; InitLogs switches every log off. A test that reads a log's lines
// adds its appender and its rule through the registry (log_registry.h).
//
// Thread rule: any thread.
#pragma once

#include "named_log.h"

namespace tarvo {

named_log& PluginLog();       // "plugin", made on first use, destroyed at exit
named_log& PluginErrorLog();  // "plugin.err", the same way
// Adds the rule that switches every log off; the arguments (product name, bundle identifier) are
// not used. Each call adds one more such rule.
void InitLogs(const char* productName = nullptr, const char* bundleIdentifier = nullptr);

}  // namespace tarvo
