// BundleRefusals: the files of the bundles a host program loads that the platform refused to read
// (corefoundation/RefusedFiles.h: a resource, picture or signed description that the trust rule
// refuses, posix/Trust.h). The bundle's code reads such a file as one that is not there and may go
// on without it (an editor drawn without its panel); the program does not: it fails with one line
// naming the file, status kHostBundleError, before it writes anything the code made meanwhile.
//
// Thread rule: the host's main thread.
#pragma once

#include <string>
#include <vector>

namespace tarvo {
namespace host {

// Raises HostFailure(kHostBundleError, "cannot read the resource 'P': WHY") for the first file the
// platform refused since the last call; nothing when none was. Asked after each step that loads
// what a bundle reads (an instance, an editor, a script's actions) and before each output is
// written.
void CheckBundleRefusals();
// The lines of the files refused that no failure has said yet, for a failed command to print
// before its own line.
std::vector<std::string> TakeBundleRefusals();

}  // namespace host
}  // namespace tarvo
