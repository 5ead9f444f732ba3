#include "carbon/ATSFont.h"

#include <mutex>
#include <sys/stat.h>

#include "carbon/ActiveFonts.h"
#include "carbon/FilePaths.h"

namespace {
std::mutex gLock;
ATSFontContainerRef gNext = 1;

std::vector<carbon::ActiveFont>& Fonts() {
  static auto* fonts = new std::vector<carbon::ActiveFont>;
  return *fonts;
}
}  // namespace

OSStatus ATSFontActivateFromFileSpecification(const FSSpec* file, ATSFontContext context, ATSFontFormat, void*,
                                              ATSOptionFlags, ATSFontContainerRef* container) {
  if (!file || !container) return paramErr;
  *container = 0;
  FInfo info;
  if (OSErr err = FSpGetFInfo(file, &info)) return err;
  FSRef ref;
  if (OSErr err = FSpMakeFSRef(file, &ref)) return err;
  std::lock_guard<std::mutex> guard(gLock);
  *container = gNext++;
  Fonts().push_back({*container, carbon::PathOfFSRef(ref), context});
  return noErr;
}

OSStatus ATSFontDeactivate(ATSFontContainerRef container, void*, ATSOptionFlags) {
  std::lock_guard<std::mutex> guard(gLock);
  auto& fonts = Fonts();
  for (auto it = fonts.begin(); it != fonts.end(); ++it) {
    if (it->container == container) {
      fonts.erase(it);
      return noErr;
    }
  }
  return kATSInvalidFontContainerAccess;
}

namespace carbon {

std::vector<ActiveFont> ActiveFonts::List() {
  std::lock_guard<std::mutex> guard(gLock);
  return Fonts();
}

}  // namespace carbon
