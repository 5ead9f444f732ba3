/*
 * Records each help tag accepted by HMDisplayTag and counts HMHideTag calls without drawing
 * anything; HelpTagRecorder reads or clears both records under the same lock.
 */
#include "carbon/HelpManager.h"

#include <mutex>

#include "carbon/HelpTagRecorder.h"

namespace {
std::mutex gLock;
std::vector<carbon::RecordedHelpTag> gTags;
int gHides = 0;

void CopyContent(const HMHelpContent& content, HMTagDataType& type, std::string& text) {
  type = content.contentType;
  // Only CFString content with a non-null string yields text; for other content the type alone is
  // recorded and text stays as it was.
  if (type == kHMCFStringContent && content.u.tagCFString) text = __CFStringToUTF8(content.u.tagCFString);
}
}  // namespace

OSStatus HMDisplayTag(const HMHelpContentRec* inContent) {
  if (!inContent || inContent->version != kMacHelpVersion) return paramErr;
  carbon::RecordedHelpTag tag;
  tag.hotRect = inContent->absHotRect;
  tag.side = inContent->tagSide;
  CopyContent(inContent->content[kHMMinimumContentIndex], tag.firstType, tag.first);
  CopyContent(inContent->content[kHMMaximumContentIndex], tag.secondType, tag.second);
  // The tag is filled in before the lock is taken, so the lock covers just the append.
  std::lock_guard<std::mutex> guard(gLock);
  gTags.push_back(tag);
  return noErr;
}

OSStatus HMHideTag() {
  std::lock_guard<std::mutex> guard(gLock);
  ++gHides;
  return noErr;
}

namespace carbon {
std::vector<RecordedHelpTag> HelpTagRecorder::Tags() {
  std::lock_guard<std::mutex> guard(gLock);
  return gTags;
}
int HelpTagRecorder::HideCount() {
  std::lock_guard<std::mutex> guard(gLock);
  return gHides;
}
void HelpTagRecorder::Clear() {
  std::lock_guard<std::mutex> guard(gLock);
  gTags.clear();
  gHides = 0;
}
}  // namespace carbon
