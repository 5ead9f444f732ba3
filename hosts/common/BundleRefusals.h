// BundleRefusals: the files of the bundles a host program loads that the platform refused to read
// (corefoundation/RefusedFiles.h: a resource, picture or signed description that the trust rule
// refuses, posix/Trust.h). The platform tells of each from the call that refused it to the one
// listener a host program has, here, which keeps them in the order refused. The bundle's code reads
// such a file as one that is not there and may go on without it (an editor drawn without its
// panel); the program does not: it fails with one line for each file, in the order refused, status
// kHostBundleError, before it writes anything the code made meanwhile.
//
// Thread rule: the host's main thread; the platform may tell of a file on any thread.
#pragma once

#include <ostream>
#include <string>

namespace tarvo {
namespace host {

// Raises HostFailure(kHostBundleError, "cannot read the resource 'P': WHY") for the first file
// refused that no failure has said yet; nothing when none was. Asked after each step that loads
// what a bundle reads (an instance, an editor, a script's actions) and before each output is
// written.
void CheckBundleRefusals();
// Writes the lines of a failed command to `err`, each after `program` as Say writes one: every file
// refused that no failure has said yet, in the order refused; then `more` when it is not empty (the
// resource key's trouble); then the failure's own line `failure`, unless it is one of the refused.
void SayFailure(std::ostream& err, const std::string& program, const std::string& failure,
                const std::string& more = std::string());

}  // namespace host
}  // namespace tarvo
