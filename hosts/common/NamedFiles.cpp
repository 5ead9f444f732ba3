#include "NamedFiles.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "DescriptorName.h"
#include "OutputFile.h"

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

std::string Inode(const struct stat& status) {
  return "inode " + std::to_string(status.st_dev) + " " + std::to_string(status.st_ino);
}

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// Where a name leads: `identity` is "inode DEVICE INODE" for what exists (links followed, a
// descriptor's file, pipe, socket or device) or "path P" for a file that does not exist yet; `path`
// the real path of a file, or of where it will be made (after the links of a dangling chain);
// `kind` the type bits of what exists. All empty when it cannot be told (the open that follows
// will fail).
struct Place {
  std::string identity;
  std::string path;
  mode_t kind = 0;
};

// What a descriptor refers to, whatever it is; a file by its real path where it has one.
Place PlaceOfDescriptor(int descriptor) {
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0) return {};
  const bool named = S_ISREG(status.st_mode) && status.st_nlink > 0;
  return {Inode(status), named ? RealPath("/proc/self/fd/" + std::to_string(descriptor)) : std::string(),
          status.st_mode & S_IFMT};
}

Place PlaceOfName(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) == 0) return {Inode(status), RealPath(name), status.st_mode & S_IFMT};
  if (errno != ENOENT) return {};
  std::string target = name;
  for (int links = 0; links < kMostLinks; ++links) {
    if (lstat(target.c_str(), &status) != 0) break;  // the end of the chain: nothing there
    if (!S_ISLNK(status.st_mode)) return {};
    char link[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
    if (length <= 0) return {};
    const std::string points(link, size_t(length));
    target = points[0] == '/' ? points : FolderOf(target) + "/" + points;
  }
  const std::string folder = RealPath(FolderOf(target));
  if (folder.empty()) return {};
  const std::string path = (folder == "/" ? folder : folder + "/") + BaseOf(target);
  return {"path " + path, path};
}

// Where a name given in a role leads; `stream` is the descriptor "-" stands for there.
Place PlaceOfNamed(const std::string& name, bool folder, int stream) {
  if (name.empty()) return {};
  if (folder) return {std::string(), RealPath(name)};
  if (name == "-") return PlaceOfDescriptor(stream);
  const int descriptor = NamedDescriptor(name);
  return descriptor >= 0 ? PlaceOfDescriptor(descriptor) : PlaceOfName(name);
}

// The word for what two names that clash lead to.
std::string Noun(mode_t kind) {
  return S_ISFIFO(kind) ? "pipe" : S_ISSOCK(kind) ? "socket" : S_ISCHR(kind) ? "device" : "file";
}

// True for a name that leads to no ordinary file, an empty one, or one that begins as a PNG does,
// and for one the save refuses, which is not opened.
bool HoldsPictureOrNothing(const std::string& name) {
  if (!Unwritable(name).empty()) return true;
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
  fNamed.push_back({role, name, false, false, false});
}

void NamedFiles::Output(const std::string& role, const std::string& name) {
  fNamed.push_back({role, name, true, false, false});
}

void NamedFiles::Picture(const std::string& role, const std::string& name) {
  fNamed.push_back({role, name, true, true, false});
}

void NamedFiles::InputFolder(const std::string& role, const std::string& path) {
  fNamed.push_back({role, path, false, false, true});
}

void NamedFiles::SetStandardStreams(int input, int output, int error) {
  fStandardInput = input;
  fStandardOutput = output;
  fStandardError = error;
}

void NamedFiles::Check() const {
  const auto describe = [](const Named& named) {
    if (named.name != "-") return named.role + " '" + named.name + "'";
    return named.role + (named.output ? " (the standard output)" : " (the standard input)");
  };
  std::vector<Place> places;
  for (const Named& named : fNamed)
    places.push_back(PlaceOfNamed(named.name, named.folder, named.output ? fStandardOutput : fStandardInput));
  for (size_t i = 0; i < fNamed.size(); ++i) {
    if (!fNamed[i].output || places[i].identity.empty()) continue;

    // Against every input, and every output named before it.
    for (size_t j = 0; j < fNamed.size(); ++j) {
      if (j == i || fNamed[j].folder || (fNamed[j].output && j > i) || places[j].identity != places[i].identity)
        continue;
      throw FileClash(describe(fNamed[i]) + " and " + describe(fNamed[j]) + " are the same " + Noun(places[i].kind));
    }
    // Inside a folder read whole.
    const std::string& path = places[i].path;
    for (size_t j = 0; j < fNamed.size(); ++j) {
      const std::string& folder = places[j].path;
      if (!fNamed[j].folder || folder.empty() || path.empty()) continue;
      const std::string within = folder == "/" ? folder : folder + "/";
      if (path == folder || path.compare(0, within.size(), within) == 0)
        throw FileClash(describe(fNamed[i]) + " lies inside " + describe(fNamed[j]) + ", which the command reads");
    }
  }
  for (const Named& named : fNamed)
    if (named.picture && named.name != "-" && !named.name.empty() && NamedDescriptor(named.name) < 0 &&
        !HoldsPictureOrNothing(named.name))
      throw FileClash(named.role + " '" + named.name +
                      "' holds no PNG picture; a picture replaces only a PNG or makes a new file");
}

bool NamedFiles::Reaches(int descriptor, bool dash) const {
  const Place stream = PlaceOfDescriptor(descriptor);
  for (const Named& named : fNamed) {
    if (!named.output || named.name.empty()) continue;
    if (named.name == "-") {
      if (dash) return true;
      continue;
    }
    if (!stream.identity.empty() && PlaceOfNamed(named.name, false, -1).identity == stream.identity) return true;
  }
  return false;
}

bool NamedFiles::WritesStandardOutput() const { return Reaches(fStandardOutput, true); }

bool NamedFiles::WritesErrorStream() const { return Reaches(fStandardError, false); }

std::ostream& RouteMessages(const NamedFiles& files, std::ostream& out, std::ostream& err) {
  const bool standardOutput = files.WritesStandardOutput();
  if (!files.WritesErrorStream()) return standardOutput ? err : out;
  if (standardOutput)
    throw FileClash("the standard output and the error stream are both outputs, and the program's messages would "
                    "go into one of them; leave one for the messages");
  err.rdbuf(out.rdbuf());
  return out;
}

std::string PictureNameWarning(const std::string& name) {
  const std::string base = BaseOf(name);
  const size_t dot = base.rfind('.');
  if (name == "-" || dot == std::string::npos || dot == 0) return std::string();
  std::string extension = base.substr(dot);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return std::string();
  return "'" + name + "' is written as a PNG picture, though its name ends in '" + base.substr(dot) + "'";
}

}  // namespace host
}  // namespace tarvo
