/*
 * Gives a test its own folder and points TMPDIR at it until the object goes, when the old value
 * comes back and the tree is removed. TMPDIR belongs to the whole process, so folders that overlap
 * must be destroyed in the reverse order of their making. A walked folder is instead reached
 * through a descriptor it holds open.
 */
#include "TempFolder.h"

#include "ZFile.h"
#include "posix/PathWalk.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {
namespace test {

namespace {
int RemoveEntry(const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }
}  // namespace

TempFolder::TempFolder() : hadTmpdir(false) {
  const char* base = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is passed over for /tmp, yet still saved below to be put back.
  std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/tarvotestXXXXXX";
  if (base) {
    hadTmpdir = true;
    savedTmpdir = base;
  }
  if (!mkdtemp(&pattern[0])) throw std::runtime_error("cannot make a temporary folder");
  path = pattern;
  setenv("TMPDIR", path.c_str(), 1);
}

WalkedFolder::WalkedFolder(const std::string& path) {
  const posix::PathEnd end = posix::WalkFolder(path);
  // The object needs a descriptor of its own, because the walk's result goes when this constructor
  // ends and the link is good only while the descriptor it names is open.
  descriptor = end.kind == posix::PathKind::kFolder ? fcntl(end.file.Get(), F_DUPFD_CLOEXEC, 0) : -1;
  link = descriptor >= 0 ? posix::DescriptorPath(descriptor) : std::string();
  if (link.empty()) throw std::runtime_error("cannot walk the folder " + path);
}

WalkedFolder::~WalkedFolder() {
  if (descriptor >= 0) close(descriptor);
}

TempFolder::~TempFolder() {
  if (hadTmpdir)
    setenv("TMPDIR", savedTmpdir.c_str(), 1);
  else
    unsetenv("TMPDIR");
  RemoveAll(path);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string p = path + "/" + name;
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  return p;
}

std::string TempFolder::Read(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolder::Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

void TempFolder::RemoveAll(const std::string& p) {
  // Depth first, since a folder must be empty to be removed; symbolic links are removed
  // themselves, not followed out of the tree.
  if (!p.empty()) nftw(p.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

boost::shared_ptr<ZFile> FileAt(const std::string& path) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(path.data()),
                                                         CFIndex(path.size()), false);
  boost::shared_ptr<ZFile> file(new ZFile(url));
  CFRelease(url);
  return file;
}

std::set<std::string> TempFolder::Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
    closedir(dir);
  }
  return names;
}

}  // namespace test
}  // namespace tarvo
