#include "corefoundation/CFBundle.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "corefoundation/MainBundle.h"
#include "corefoundation/RefusedFiles.h"
#include "posix/BundleCode.h"
#include "posix/PathWalk.h"

namespace {
// The most bytes of Contents/Info.ini read: more is no bundle's identity, and none of it is read.
const size_t kMostInfoBytes = 64 * 1024;

std::mutex gLock;
std::vector<CFBundleRef>& OpenBundles() {
  static auto* bundles = new std::vector<CFBundleRef>;
  return *bundles;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// What the walk of `path` beneath the bundle folder found.
posix::PathEnd WalkIn(CFBundleRef bundle, const std::string& path) {
  return posix::WalkPath(path, bundle->folder, bundle->root);
}

// Where the resources of the bundle at `folder` (its path `root`) lie beneath it:
// Contents/Resources, else Resources, else the folder itself. One whose walk is refused is still
// the one taken: its resources are refused too.
std::string ResourcesOf(int folder, const std::string& root) {
  for (const char* resources : {"Contents/Resources", "Resources"}) {
    const posix::PathEnd end = posix::WalkPath(resources, folder, root);
    if (end.kind == posix::PathKind::kFolder || (end.kind == posix::PathKind::kRefused && !posix::IsMissing(end)))
      return resources;
  }
  return ".";
}

// The names in the folder a walk found (kFolder), read through what the walk holds; none when it
// cannot be read.
std::vector<std::string> NamesIn(const posix::PathEnd& folder) {
  std::vector<std::string> names;
  const int opened = posix::OpenEnd(folder, O_RDONLY | O_DIRECTORY);
  DIR* listing = opened >= 0 ? fdopendir(opened) : nullptr;
  if (!listing) {
    if (opened >= 0) close(opened);
    return names;
  }
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  return names;
}

// Reads the bundle's Contents/Info.ini, held to the trust rule as its code is (posix/Trust.h): what
// it says chooses the code's entry. Empty when read or there is none; else why it is not taken,
// in the trust rule's words, and nothing of it is read.
std::string ReadInfo(CFBundleRef bundle) {
  const posix::PathEnd walked = WalkIn(bundle, "Contents/Info.ini");
  if (posix::IsMissing(walked) && walked.kind != posix::PathKind::kNothing) return std::string();
  const std::string refused = walked.kind == posix::PathKind::kRefused ? posix::Unreached(walked) : posix::Untrusted(walked);
  if (!refused.empty() || walked.kind == posix::PathKind::kNothing) return refused;
  // Read through the one walk, as every file a program opens; an identity is a few lines.
  std::string text;
  posix::ReadWhole(walked, kMostInfoBytes, &text);
  std::istringstream ini(text);
  std::string line;
  while (std::getline(ini, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || Trim(line).empty() || Trim(line)[0] == '#') continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    bundle->info[key] = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
  }
  return std::string();
}

// The bundle at the folder the walk `walked` found: the one open there already, else a new one
// holding a copy of the walk's descriptor of it. Null when the walk found no folder, or its
// Info.ini may not be taken (`refused`, when given, says why).
CFBundleRef OpenLocked(const posix::PathEnd& walked, std::string* refused = nullptr) {
  if (walked.kind != posix::PathKind::kFolder) return nullptr;
  for (CFBundleRef b : OpenBundles())
    if (posix::SameFile(b->status, walked.status)) return b;
  const int folder = fcntl(walked.file.Get(), F_DUPFD_CLOEXEC, 0);
  if (folder < 0) return nullptr;
  auto* bundle = new __CFBundle;
  bundle->folder = folder;
  bundle->status = walked.status;
  bundle->root = posix::FolderPath(walked);
  bundle->resources = ResourcesOf(bundle->folder, bundle->root);
  const std::string untrusted = ReadInfo(bundle);
  if (!untrusted.empty()) {
    if (refused) *refused = untrusted;
    CFRelease(bundle);
    return nullptr;
  }
  OpenBundles().push_back(bundle);
  return bundle;
}

// Who hears of the resources refused (corefoundation/RefusedFiles.h), and every path refused once,
// so that a resource looked up again is told of once.
std::mutex gRefusedLock;
corefoundation::RefusedFileListener gRefusedListener;
std::set<std::string> gRefusedPaths;

// Tells that the resource at `path` is not read, and why, in the trust rule's or the walk's words.
void Refuse(const std::string& path, const std::string& why) {
  corefoundation::RefusedFileListener listener;
  {
    std::lock_guard<std::mutex> guard(gRefusedLock);
    if (!gRefusedPaths.insert(path).second) return;
    listener = gRefusedListener;
  }
  if (listener) listener("cannot read the resource '" + path + "': " + why);
}

bool SafeComponent(const std::string& s) {
  return s.find('/') == std::string::npos && s != ".." && s.find("..") == std::string::npos;
}
}  // namespace

__CFBundle::~__CFBundle() {
  for (auto& kv : info) CFRelease(kv.second);
  if (folder >= 0) close(folder);
}

CFBundleRef corefoundation::CreateBundle(const posix::PathEnd& folder, std::string* refused) {
  std::lock_guard<std::mutex> guard(gLock);
  CFBundleRef b = OpenLocked(folder, refused);
  if (b) CFRetain(b);
  return b;
}

bool corefoundation::LoadBundleEntries(const std::string& given, const posix::PathEnd& walked, const EntryNames& names,
                                       BundleEntries* loaded, std::string* why) {
  const auto fail = [&](const std::string& reason) {
    if (loaded->library) dlclose(loaded->library);
    if (loaded->bundle) CFRelease(loaded->bundle);
    *loaded = BundleEntries();
    *why = reason;
    return false;
  };
  *loaded = BundleEntries();
  posix::BundleCode code;
  if (!code.Find(given, walked)) return fail(code.Why());
  loaded->given = code.Given();
  std::string untrusted;
  loaded->bundle = CreateBundle(walked, &untrusted);
  if (!loaded->bundle) return fail(code.Unregistered(untrusted));
  std::vector<std::string> entries;
  std::string missing;
  if (!names(loaded->bundle, &entries, &missing)) return fail(code.Given() + ": " + missing);
  loaded->library = code.Load();
  if (!loaded->library) return fail(code.Why());
  for (const std::string& entry : entries) {
    loaded->entries.push_back(code.Entry(entry));
    if (!loaded->entries.back()) return fail(code.Why());
  }
  return true;
}

std::vector<struct stat> corefoundation::BundleReach(const posix::PathEnd& folder) {
  std::vector<struct stat> reach;
  if (folder.kind != posix::PathKind::kFolder) return reach;
  const int at = folder.file.Get();
  const std::string root = posix::FolderPath(folder);
  const std::string resources = ResourcesOf(at, root);
  std::vector<std::string> read = {".", "Contents", "Contents/Linux"};
  if (resources != ".") read.push_back(resources);
  // The folders read grow by the folders in the resources' folder as they are met.
  for (size_t i = 0; i < read.size(); ++i) {
    const posix::PathEnd end = posix::WalkPath(read[i], at, root);
    if (end.kind != posix::PathKind::kFolder) continue;
    reach.push_back(end.status);
    for (const std::string& name : NamesIn(end)) {
      const posix::PathEnd entry = posix::WalkPath(name, end);
      if (entry.kind == posix::PathKind::kFile) reach.push_back(entry.status);
      if (entry.kind == posix::PathKind::kFolder && read[i] == resources) read.push_back(posix::Join(resources, name));
    }
  }
  return reach;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  if (!bundleURL) return nullptr;
  return corefoundation::CreateBundle(posix::WalkPath(bundleURL->path));
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) {
  if (!identifier) return nullptr;
  std::lock_guard<std::mutex> guard(gLock);
  for (CFBundleRef b : OpenBundles()) {
    auto it = b->info.find("CFBundleIdentifier");
    if (it != b->info.end() && CFStringCompare(it->second, identifier, 0) == kCFCompareEqualTo) return b;
  }
  return nullptr;
}

namespace {
CFBundleRef gMainOverride = nullptr;  // guarded by gLock
}  // namespace

void corefoundation::SetMainBundleURL(CFURLRef url) {
  const posix::PathEnd walked = url ? posix::WalkPath(url->path) : posix::PathEnd();
  std::lock_guard<std::mutex> guard(gLock);
  gMainOverride = url ? OpenLocked(walked) : nullptr;
}

CFBundleRef CFBundleGetMainBundle() {
  {
    std::lock_guard<std::mutex> guard(gLock);
    if (gMainOverride) return gMainOverride;
  }
  static CFBundleRef main = [] {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, size_t(n)) : std::string(".");
    std::string dir = path.substr(0, path.rfind('/'));
    std::string root = dir;
    for (std::string p = dir; !p.empty(); p = p.substr(0, p.rfind('/'))) {
      if ((p.size() > 7 && p.compare(p.size() - 7, 7, ".bundle") == 0) ||
          (p.size() > 4 && p.compare(p.size() - 4, 4, ".app") == 0)) {
        root = p;
        break;
      }
      if (p.find('/') == std::string::npos) break;
    }
    const posix::PathEnd walked = posix::WalkPath(root.empty() ? "/" : root);
    std::lock_guard<std::mutex> guard(gLock);
    return OpenLocked(walked);
  }();
  return main;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  return static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleIdentifier")));
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  if (!bundle || !key) return nullptr;
  auto it = bundle->info.find(__CFStringToUTF8(key));
  return it == bundle->info.end() ? nullptr : it->second;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  if (!bundle) return nullptr;
  auto* url = new __CFURL;
  url->path = bundle->root;
  url->isDirectory = true;
  return url;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subDir) {
  if (!bundle || !name) return nullptr;
  std::string file = __CFStringToUTF8(name);
  if (file.empty() || !SafeComponent(file)) return nullptr;
  if (type && CFStringGetLength(type) > 0) {
    std::string ext = __CFStringToUTF8(type);
    if (!SafeComponent(ext)) return nullptr;
    file += "." + ext;
  }
  std::string path = bundle->resources + "/";
  if (subDir && CFStringGetLength(subDir) > 0) {
    std::string sub = __CFStringToUTF8(subDir);
    if (!SafeComponent(sub)) return nullptr;
    path += sub + "/";
  }
  const posix::PathEnd end = WalkIn(bundle, path + file);
  // Held to the trust rule before it is read, as the bundle's Info.ini and code are: a resource
  // chooses what the code shows and does, and a signed one is read as the bundle's own.
  const std::string refused = end.kind == posix::PathKind::kFile                                ? posix::Untrusted(end)
                              : end.kind == posix::PathKind::kRefused && !posix::IsMissing(end) ? posix::Unreached(end)
                                                                                                : std::string();
  if (!refused.empty()) Refuse(posix::Join(bundle->root, path + file), refused);
  if (end.kind != posix::PathKind::kFile || !refused.empty()) return nullptr;
  const int held = fcntl(end.file.Get(), F_DUPFD_CLOEXEC, 0);
  if (held < 0) return nullptr;
  auto* url = new __CFURL;
  url->path = end.path;
  url->held = held;
  return url;
}

void corefoundation::ListenForRefusedFiles(RefusedFileListener listener) {
  std::lock_guard<std::mutex> guard(gRefusedLock);
  gRefusedListener = std::move(listener);
}
