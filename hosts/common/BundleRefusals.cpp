#include "BundleRefusals.h"

#include "HostFailure.h"
#include "corefoundation/RefusedFiles.h"

namespace tarvo {
namespace host {

namespace {
// Refused files taken from the platform that no failure has said yet.
std::vector<std::string>& Unsaid() {
  static std::vector<std::string> unsaid;
  return unsaid;
}
}  // namespace

std::vector<std::string> TakeBundleRefusals() {
  std::vector<std::string> taken = corefoundation::TakeRefusedFiles();
  taken.insert(taken.begin(), Unsaid().begin(), Unsaid().end());
  Unsaid().clear();
  return taken;
}

void CheckBundleRefusals() {
  std::vector<std::string> refused = TakeBundleRefusals();
  if (refused.empty()) return;
  const std::string first = refused.front();
  Unsaid().assign(refused.begin() + 1, refused.end());
  throw HostFailure(kHostBundleError, first);
}

}  // namespace host
}  // namespace tarvo
