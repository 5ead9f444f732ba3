// cantorel-host: drives the Cantorel plug-in bundle from the command line as a Pro Tools host
// does: it loads the bundle with dlopen and reaches it only through its exported entry point.
//
//   cantorel-host [--bundle PATH] COMMAND
//
// Commands:
//   types   the plug-in group (maker, names) and its effect types in the group's order: id, kind,
//           every form of the name, product id, category, input, output and side-chain formats,
//           page table
//
// Without --bundle the program loads the Cantorel.bundle of the build it belongs to. No arguments
// or --help show the usage; a bad command line ends with one line on the error stream.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tarvo {
namespace host {

extern const char* const kCantorelHostUsage;

// Exit statuses.
enum CantorelHostStatus { kHostDone = 0, kHostBundleError = 1, kHostUsageError = 2 };

// The Cantorel.bundle that belongs to the program at `programPath` (a path to the executable):
// where the build puts it, relative to the program.
std::string DefaultBundlePath(const std::string& programPath);

// Runs the program with its arguments (without the program name); `defaultBundle` is loaded when
// no --bundle is given. Results go to `out`, messages to `err`. Answers a CantorelHostStatus.
int RunCantorelHost(const std::vector<std::string>& arguments, const std::string& defaultBundle, std::ostream& out,
                    std::ostream& err);

}  // namespace host
}  // namespace tarvo
