#include "posix/BundleCode.h"

#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <utility>

#include "posix/Trust.h"

namespace posix {

namespace {

// The descriptor of each library file loaded, by its device and inode, open for the rest of the
// process (BundleCode.h).
std::mutex gHeldLock;
std::map<std::pair<dev_t, ino_t>, int>& Held() {
  static auto* held = new std::map<std::pair<dev_t, ino_t>, int>;
  return *held;
}

// The descriptor `opened` of the file of status `status` held for the process; one held for that
// file already takes its place.
int Hold(int opened, const struct stat& status) {
  std::lock_guard<std::mutex> guard(gHeldLock);
  const auto found = Held().emplace(std::make_pair(status.st_dev, status.st_ino), opened);
  if (!found.second) close(opened);
  return found.first->second;
}

}  // namespace

bool BundleCode::Fail(const std::string& why) {
  fWhy = why;
  return false;
}

namespace {
// Why no code may be loaded, from what the trust rule said (posix/Trust.h); empty when it may.
std::string NoCodeFrom(const std::string& untrusted) {
  return untrusted.empty() ? untrusted : untrusted + "; no code is loaded from there";
}
std::string NoCodeFrom(const PathEnd& end) { return NoCodeFrom(Untrusted(end)); }
}  // namespace

std::string BundleCode::Unregistered(const std::string& untrusted) const {
  if (untrusted.empty()) return "no bundle at " + fGiven;
  return "cannot load the bundle " + fGiven + ": " + NoCodeFrom(untrusted);
}

void* BundleCode::Entry(const std::string& name) {
  void* found = fHandle ? dlsym(fHandle, name.c_str()) : nullptr;
  // dlsym searches the library's dependencies too: the object that holds what it found must be the
  // library itself.
  struct link_map *own = nullptr, *holder = nullptr;
  Dl_info where;
  if (!found || dlinfo(fHandle, RTLD_DI_LINKMAP, &own) != 0 ||
      !dladdr1(found, &where, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || holder != own)
    return Fail(fLibraryName + ": no entry " + name), nullptr;
  return found;
}

bool BundleCode::Find(const std::string& given, const PathEnd& end) {
  fGiven = given;
  while (fGiven.size() > 1 && fGiven.back() == '/') fGiven.pop_back();
  fLibrary = PathEnd();
  fWhy.clear();
  if (end.kind == PathKind::kRefused && !IsMissing(end))
    return Fail("cannot load the bundle " + fGiven + ": " + Unreached(end));
  if (end.kind != PathKind::kFolder) return Fail("no bundle at " + fGiven);
  const std::string untrusted = NoCodeFrom(end);
  if (!untrusted.empty()) return Fail("cannot load the bundle " + fGiven + ": " + untrusted);
  std::string name = fGiven.substr(fGiven.rfind('/') + 1);
  if (name.size() > 7 && name.compare(name.size() - 7, 7, ".bundle") == 0) name.resize(name.size() - 7);
  const std::string library = "Contents/Linux/lib" + name + ".so";
  fLibraryName = fGiven + "/" + library;
  fLibrary = WalkPath(library, end);
  if (fLibrary.kind == PathKind::kRefused && !IsMissing(fLibrary))
    return Fail("cannot load " + fLibraryName + ": " + Unreached(fLibrary));
  if (fLibrary.kind != PathKind::kFile) return Fail("bundle " + fGiven + " has no library " + library);
  const std::string libraryUntrusted = NoCodeFrom(fLibrary);
  if (!libraryUntrusted.empty()) return Fail("cannot load " + fLibraryName + ": " + libraryUntrusted);
  return true;
}

void* BundleCode::Load() {
  const int opened = OpenEnd(fLibrary, O_RDONLY);
  if (opened < 0) return Fail("cannot load " + fLibraryName + ": " + Reason(errno)), nullptr;
  const int held = Hold(opened, fLibrary.status);
  const std::string through = DescriptorPath(held);
  if (through.empty())
    return Fail("cannot load " + fLibraryName + ": the system shows no link to a descriptor (/proc) to load it through"),
           nullptr;
  void* library = dlopen(through.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    return Fail("cannot load " + fLibraryName + ": " + (why ? why : "the loader refused it")), nullptr;
  }
  fHandle = library;
  return library;
}

}  // namespace posix
