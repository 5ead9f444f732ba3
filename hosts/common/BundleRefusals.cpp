#include "BundleRefusals.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "HostFailure.h"
#include "PrintableText.h"
#include "corefoundation/RefusedFiles.h"

namespace tarvo {
namespace host {

namespace {

std::mutex gHeardLock;
// The files the platform refused that no failure has said yet, in the order refused.
std::vector<std::string> gHeard;

void Hear(const std::string& line) {
  std::lock_guard<std::mutex> guard(gHeardLock);
  gHeard.push_back(line);
}

// The program listens from its start, before any bundle is loaded: a program that links these
// lines is one that loads bundles.
[[maybe_unused]] const bool gListening = (corefoundation::ListenForRefusedFiles(Hear), true);

}  // namespace

void CheckBundleRefusals() {
  std::lock_guard<std::mutex> guard(gHeardLock);
  if (!gHeard.empty()) throw HostFailure(kHostBundleError, gHeard.front());
}

void SayFailure(std::ostream& err, const std::string& program, const std::string& failure, const std::string& more) {
  std::vector<std::string> refused;
  {
    std::lock_guard<std::mutex> guard(gHeardLock);
    refused.swap(gHeard);
  }
  for (const std::string& line : refused) Say(err, program, line);
  if (!more.empty()) Say(err, program, more);
  if (std::find(refused.begin(), refused.end(), failure) == refused.end()) Say(err, program, failure);
}

}  // namespace host
}  // namespace tarvo
