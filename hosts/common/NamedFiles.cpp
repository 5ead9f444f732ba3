#include "NamedFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {
namespace host {
namespace {

constexpr int kMostLinks = 40;  // as the system's own limit

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a name leads to: "inode DEVICE INODE" for a file that exists (links followed), "path P" for
// one that does not yet (P: the real path of its folder and its own name, after the links of a
// dangling chain), or empty when it cannot be told (the open that follows will fail).
std::string IdentityOf(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) == 0)
    return "inode " + std::to_string(status.st_dev) + " " + std::to_string(status.st_ino);
  if (errno != ENOENT) return std::string();
  std::string target = name;
  for (int links = 0; links < kMostLinks; ++links) {
    if (lstat(target.c_str(), &status) != 0) break;  // the end of the chain: nothing there
    if (!S_ISLNK(status.st_mode)) return std::string();
    char link[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
    if (length <= 0) return std::string();
    const std::string points(link, size_t(length));
    target = points[0] == '/' ? points : FolderOf(target) + "/" + points;
  }
  char folder[PATH_MAX];
  if (!realpath(FolderOf(target).c_str(), folder)) return std::string();
  return "path " + std::string(folder) + "/" + BaseOf(target);
}

// True for a name that leads to no ordinary file, an empty one, or one that begins as a PNG does.
bool HoldsPictureOrNothing(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return true;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char first[8] = {};
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return true;  // the open that follows says why it cannot be written
  const size_t got = std::fread(first, 1, sizeof first, file);
  std::fclose(file);
  return got == sizeof first && std::memcmp(first, kSignature, sizeof first) == 0;
}

}  // namespace

void NamedFiles::Input(const std::string& role, const std::string& name) {
  fNamed.push_back({role, name, false, false});
}

void NamedFiles::Output(const std::string& role, const std::string& name) {
  fNamed.push_back({role, name, true, false});
}

void NamedFiles::Picture(const std::string& role, const std::string& name) {
  fNamed.push_back({role, name, true, true});
}

void NamedFiles::Check() const {
  std::vector<std::string> identities;
  for (const Named& named : fNamed)
    identities.push_back(named.name == "-" || named.name.empty() ? std::string() : IdentityOf(named.name));
  for (size_t i = 0; i < fNamed.size(); ++i) {
    if (!fNamed[i].output || identities[i].empty()) continue;

    // Against every input, and every output named before it.
    for (size_t j = 0; j < fNamed.size(); ++j) {
      if (j == i || (fNamed[j].output && j > i) || identities[j] != identities[i]) continue;
      throw FileClash(fNamed[i].role + " '" + fNamed[i].name + "' and " + fNamed[j].role + " '" + fNamed[j].name +
                      "' are the same file");
    }
  }
  for (const Named& named : fNamed)
    if (named.picture && named.name != "-" && !named.name.empty() && !HoldsPictureOrNothing(named.name))
      throw FileClash(named.role + " '" + named.name +
                      "' holds no PNG picture; a picture replaces only a PNG or makes a new file");
}

}  // namespace host
}  // namespace tarvo
