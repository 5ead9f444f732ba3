#include "carbon/ATSFont.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "carbon/ActiveFonts.h"
#include "carbon/FilePaths.h"
#include "posix/PathWalk.h"

namespace {
std::mutex gLock;
ATSFontContainerRef gNext = 1;

std::vector<carbon::ActiveFont>& Fonts() {
  static auto* fonts = new std::vector<carbon::ActiveFont>;
  return *fonts;
}

// Reads the ordinary file `path` names whole into `bytes`, and `described`, the system's text for
// what the descriptor it read through refers to (the file's path however it was named: a
// bundle's resource is named through the descriptor its walk opened). A FIFO or a device is not
// waited on: notAFileErr. A path that is neither a walked descriptor's link nor one of the
// system's fonts is refused unopened: permErr.
OSErr ReadFontFile(const std::string& path, std::string* described, std::string* bytes) {
  if (posix::DescriptorOfPath(path) < 0 && !carbon::IsSystemFont(path)) return permErr;
  const posix::Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status;
  if (!file || fstat(file.Get(), &status) != 0) return errno == EACCES || errno == EPERM ? permErr : fnfErr;
  if (!S_ISREG(status.st_mode)) return notAFileErr;
  if (!posix::ReadAll(file.Get(), size_t(status.st_size), bytes)) return ioErr;
  std::vector<char> text(PATH_MAX);
  const ssize_t length = readlink(posix::DescriptorPath(file.Get()).c_str(), text.data(), text.size());
  *described = length > 0 && size_t(length) < text.size() ? std::string(text.data(), size_t(length)) : path;
  return noErr;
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
  std::string described;
  auto bytes = std::make_shared<std::string>();
  if (OSErr err = ReadFontFile(carbon::PathOfFSRef(ref), &described, bytes.get())) return err;
  std::lock_guard<std::mutex> guard(gLock);
  *container = gNext++;
  Fonts().push_back({*container, described, context, std::move(bytes)});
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

const char* const kSystemFontFolders[2] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/liberation/"};

bool IsSystemFont(const std::string& path) {
  for (const char* folder : kSystemFontFolders) {
    const size_t length = std::strlen(folder);
    const std::string name = path.compare(0, length, folder) == 0 ? path.substr(length) : std::string();
    if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos) return true;
  }
  return false;
}

std::vector<ActiveFont> ActiveFonts::List() {
  std::lock_guard<std::mutex> guard(gLock);
  return Fonts();
}

}  // namespace carbon
