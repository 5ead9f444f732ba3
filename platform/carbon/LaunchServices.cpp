/*
 * Records URLs instead of launching anything: LSOpenCFURLRef appends the text of each URL that has
 * a scheme to a list, which OpenedURLs copies out or clears under the same mutex.
 */
#include "carbon/LaunchServices.h"

#include <cstdio>
#include <mutex>

#include "carbon/OpenedURLs.h"
#include "corefoundation/CFURLParts.h"

namespace {
std::mutex gLock;
bool gPrint = false;

std::vector<std::string>& Opened() {
  // The list is never freed, so it remains usable while other static objects are being destroyed
  // at exit.
  static auto* opened = new std::vector<std::string>;
  return *opened;
}
}  // namespace

OSStatus LSOpenCFURLRef(CFURLRef url, CFURLRef* outLaunchedURL) {
  if (outLaunchedURL) *outLaunchedURL = nullptr;
  if (!url) return paramErr;
  CFStringRef scheme = CFURLCopyScheme(url);
  if (!scheme) return kLSApplicationNotFoundErr;
  CFRelease(scheme);
  std::string text = __CFStringToUTF8(CFURLGetString(url));
  std::lock_guard<std::mutex> guard(gLock);
  Opened().push_back(text);
  if (gPrint) std::fprintf(stderr, "open URL: %s\n", text.c_str());
  return noErr;
}

namespace carbon {

std::vector<std::string> OpenedURLs::List() {
  std::lock_guard<std::mutex> guard(gLock);
  return Opened();
}

void OpenedURLs::Clear() {
  std::lock_guard<std::mutex> guard(gLock);
  Opened().clear();
}

void OpenedURLs::SetPrintToStderr(bool print) {
  std::lock_guard<std::mutex> guard(gLock);
  gPrint = print;
}

}  // namespace carbon
