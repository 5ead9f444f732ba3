#include "corefoundation/CFBundle.h"

#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "corefoundation/MainBundle.h"
#include "posix/PathWalk.h"

namespace {
// The most bytes of Contents/Info.ini read: more is no bundle's identity, and none of it is read.
const size_t kMostInfoBytes = 64 * 1024;

std::mutex gLock;
std::vector<CFBundleRef>& OpenBundles() {
  static auto* bundles = new std::vector<CFBundleRef>;
  return *bundles;
}

bool IsDirectory(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

CFBundleRef OpenLocked(const std::string& rootIn) {
  std::string root = rootIn;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  for (CFBundleRef b : OpenBundles())
    if (b->root == root) return b;
  if (!IsDirectory(root)) return nullptr;
  auto* bundle = new __CFBundle;
  bundle->root = root;
  if (IsDirectory(root + "/Contents/Resources"))
    bundle->resourcesPath = root + "/Contents/Resources";
  else if (IsDirectory(root + "/Resources"))
    bundle->resourcesPath = root + "/Resources";
  else
    bundle->resourcesPath = root;
  // Read through the one walk, as every file a program opens; an identity is a few lines.
  std::string text;
  posix::ReadWhole(posix::WalkPath(root + "/Contents/Info.ini"), kMostInfoBytes, &text);
  std::istringstream ini(text);
  std::string line;
  while (std::getline(ini, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || Trim(line).empty() || Trim(line)[0] == '#') continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    bundle->info[key] = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
  }
  OpenBundles().push_back(bundle);
  return bundle;
}

bool SafeComponent(const std::string& s) {
  return s.find('/') == std::string::npos && s != ".." && s.find("..") == std::string::npos;
}
}  // namespace

__CFBundle::~__CFBundle() {
  for (auto& kv : info) CFRelease(kv.second);
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  if (!bundleURL) return nullptr;
  std::lock_guard<std::mutex> guard(gLock);
  CFBundleRef b = OpenLocked(bundleURL->path);
  if (b) CFRetain(b);
  return b;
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
  std::lock_guard<std::mutex> guard(gLock);
  gMainOverride = url ? OpenLocked(url->path) : nullptr;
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
    std::lock_guard<std::mutex> guard(gLock);
    return OpenLocked(root.empty() ? "/" : root);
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
  std::string path = bundle->resourcesPath + "/";
  if (subDir && CFStringGetLength(subDir) > 0) {
    std::string sub = __CFStringToUTF8(subDir);
    if (!SafeComponent(sub)) return nullptr;
    path += sub + "/";
  }
  path += file;
  if (!IsFile(path)) return nullptr;
  auto* url = new __CFURL;
  url->path = path;
  return url;
}
