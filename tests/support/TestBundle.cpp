/*
 * Lays out a bundle folder on disk, with an information file and a resources folder, and opens it
 * once through Core Foundation. One counter for the process numbers both the folder and the
 * identifier, so two bundles made from the same stem stay apart.
 */
#include "TestBundle.h"

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace tarvo {
namespace test {

namespace {
std::atomic<int> gBundles{0};
}  // namespace

TestBundle::TestBundle(const TempFolder& folder, const std::string& stem, const std::string& version) {
  const int number = ++gBundles;
  // The third bundle of a process, with the stem "org.tarvo.test.skins", becomes
  // "org.tarvo.test.skins.3" in bundle3.bundle.
  identifier = stem + "." + std::to_string(number);
  path = folder / ("bundle" + std::to_string(number) + ".bundle");
  if (mkdir(path.c_str(), 0755) != 0 || mkdir((path + "/Contents").c_str(), 0755) != 0 ||
      mkdir((path + "/Contents/Resources").c_str(), 0755) != 0)
    throw std::runtime_error("cannot make the bundle folder " + path);
  std::ofstream info(path + "/Contents/Info.ini");
  info << "CFBundleIdentifier=" << identifier << "\n";
  if (!version.empty()) info << "CFBundleVersion=" << version << "\n";
  // Closed here so that the buffered text is in the file before CFBundleCreate opens the bundle.
  info.close();
  CFURLRef url = CopyURL();
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  if (!bundle) throw std::runtime_error("cannot open the bundle " + path);
  CFRelease(bundle);
}

std::string TestBundle::AddResource(const std::string& name, const std::string& bytes) const {
  const std::string file = path + "/Contents/Resources/" + name;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  return file;
}

CFURLRef TestBundle::CopyURL() const {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(path.c_str()),
                                                 CFIndex(path.size()), true);
}

}  // namespace test
}  // namespace tarvo
