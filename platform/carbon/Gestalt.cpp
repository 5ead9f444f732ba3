/*
 * Answers Gestalt queries from a table that callers fill through GestaltAnswers, and counts the
 * queries made for each selector. One mutex guards both maps, so setting, querying and resetting
 * may come from different threads.
 */
#include "carbon/Gestalt.h"

#include <map>
#include <mutex>

#include "carbon/GestaltAnswers.h"

namespace {

struct Answer {
  SInt32 value;
  OSErr error;
};

std::mutex gLock;
std::map<OSType, Answer> gSet;
std::map<OSType, int> gCalls;

const Answer kSystemVersion{0x1049, noErr};

}  // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
  std::lock_guard<std::mutex> guard(gLock);
  ++gCalls[selector];
  auto found = gSet.find(selector);
  Answer answer{0, gestaltUndefSelectorErr};
  // An entry in gSet wins even for gestaltSystemVersion, so the built-in value serves only until a
  // caller sets another value or an error for it.
  if (found != gSet.end()) answer = found->second;
  else if (selector == gestaltSystemVersion) answer = kSystemVersion;
  if (answer.error != noErr) return answer.error;
  if (!response) return paramErr;
  *response = answer.value;
  return noErr;
}

namespace carbon {

void GestaltAnswers::Set(OSType selector, SInt32 value, OSErr error) {
  std::lock_guard<std::mutex> guard(gLock);
  gSet[selector] = Answer{value, error};
}

void GestaltAnswers::Reset() {
  std::lock_guard<std::mutex> guard(gLock);
  gSet.clear();
  gCalls.clear();
}

int GestaltAnswers::Calls(OSType selector) {
  std::lock_guard<std::mutex> guard(gLock);
  auto found = gCalls.find(selector);
  return found == gCalls.end() ? 0 : found->second;
}

}  // namespace carbon
