#include "NamedFiles.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "OutputFile.h"
#include "corefoundation/CFBundle.h"

namespace tarvo {
namespace host {
namespace {

using posix::PathEnd;
using posix::PathKind;
using posix::SameFile;

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Inode(const struct stat& status) {
  return "inode " + std::to_string(status.st_dev) + " " + std::to_string(status.st_ino);
}

// Where a name leads, from its walk: `identity` is "inode DEVICE INODE" for what exists (a
// descriptor's file, pipe, socket or device) or "name DEVICE INODE NAME" for a name that nothing
// has yet (its folder, and the name in it); `kind` the type bits of what exists; `folder` the
// folder that holds it, where one is known, and `status` what exists. All empty when it cannot be
// told (the walk was refused, or the descriptor is not open: the open that follows says why).
struct Place {
  std::string identity;
  mode_t kind = 0;
  posix::Descriptor folder;
  struct stat status {};
};

posix::Descriptor Copy(const posix::Descriptor& descriptor) {
  return posix::Descriptor(descriptor ? fcntl(descriptor.Get(), F_DUPFD_CLOEXEC, 0) : -1);
}

// What a descriptor refers to, whatever it is, as the walk `end` that ended at it found it. A
// file with a name is also placed in its folder, found by walking the text the walk read for it,
// taken only where that walk ends at the very file.
Place PlaceOfDescriptor(const PathEnd& end) {
  Place place;
  if (end.status.st_mode == 0) return place;
  place.status = end.status;
  place.identity = Inode(place.status);
  place.kind = place.status.st_mode & S_IFMT;
  if (!S_ISREG(place.status.st_mode) || place.status.st_nlink == 0 || end.held.empty() || end.held[0] != '/')
    return place;
  PathEnd found = posix::WalkPath(end.held);
  if (found.kind == PathKind::kFile && SameFile(found.status, place.status)) place.folder = std::move(found.folder);
  return place;
}

// The same for a descriptor no name was given for, as it is now: the text for it is read by a
// walk of its link in this process's descriptor folder, where the system shows such links.
Place PlaceOfDescriptor(int descriptor) {
  PathEnd end;
  if (descriptor < 0 || fstat(descriptor, &end.status) != 0) return Place();
  const std::string link = posix::DescriptorPath(descriptor);
  if (!link.empty()) end.held = posix::WalkPath(link).held;
  return PlaceOfDescriptor(end);
}

Place PlaceOfWalk(const WalkedName& walked) {
  const PathEnd& end = walked.End();
  Place place;
  switch (end.kind) {
    case PathKind::kRefused:
      return place;
    case PathKind::kDescriptor:
      return PlaceOfDescriptor(end);
    case PathKind::kProcessLink:
      // What the process holds, as the system follows the link to it.
      if (fstatat(end.folder.Get(), end.name.c_str(), &place.status, 0) != 0) return place;
      break;
    case PathKind::kNothing: {
      struct stat folder;
      if (fstat(end.folder.Get(), &folder) != 0) return place;
      place.identity = "name " + std::to_string(folder.st_dev) + " " + std::to_string(folder.st_ino) + " " + end.name;
      place.folder = Copy(end.folder);
      return place;
    }
    default:
      place.status = end.status;
      place.folder = Copy(end.folder);
      break;
  }
  place.identity = Inode(place.status);
  place.kind = place.status.st_mode & S_IFMT;
  return place;
}

// Where a name given in a role leads; `stream` is the descriptor "-" stands for there.
Place PlaceOfNamed(const std::shared_ptr<const WalkedName>& walked, const std::string& name, int stream) {
  if (name == "-") return PlaceOfDescriptor(stream);
  return PlaceOfWalk(*walked);
}

// Whether a place is the null device, by any name: what is written there is gone, so an output
// there destroys nothing, neither what the command reads nor another output, nor the lines the
// program prints (a shell's `>/dev/null 2>&1` beside OUT /dev/null).
bool KeepsNothing(const Place& place) {
  return S_ISCHR(place.kind) && major(place.status.st_rdev) == kNullDeviceMajor &&
         minor(place.status.st_rdev) == kNullDeviceMinor;
}

// Whether the folder `folder` is the folder of status `status`.
bool IsFolder(const posix::Descriptor& folder, const struct stat& status) {
  struct stat found;
  return folder && fstat(folder.Get(), &found) == 0 && SameFile(found, status);
}

// Whether the folder `folder` is the folder of status `outer` or lies inside it at any depth: the
// folders above it, one at a time, through their descriptors.
bool Within(const posix::Descriptor& folder, const struct stat& outer) {
  for (posix::FoldersUp up(folder.Get()); up.Ready(); up.Next())
    if (SameFile(up.AtStatus(), outer)) return true;
  return false;
}

// Whether an output placed at `output` lies inside the bundle placed at `bundle`, whose code reads
// what `reach` holds (corefoundation::BundleReach): it is the bundle folder, or lies in it at any
// depth, or in a folder the code reads from at any depth, or is a file the code reads, wherever the
// bundle's links lead.
bool InsideBundle(const Place& output, const Place& bundle, const std::vector<struct stat>& reach) {
  if (output.identity == bundle.identity || Within(output.folder, bundle.status)) return true;
  for (const struct stat& read : reach)
    if (output.identity == Inode(read) || (S_ISDIR(read.st_mode) && Within(output.folder, read))) return true;
  return false;
}

// The word for what two names that clash lead to.
std::string Noun(mode_t kind) {
  return S_ISFIFO(kind) ? "pipe" : S_ISSOCK(kind) ? "socket" : S_ISCHR(kind) ? "device" : "file";
}

// What the clash of an output with an input adds when the output is a descriptor the shell opened
// on an ordinary file that is empty now, not for appending: `render - - < x.wav > x.wav` and `render x.wav - > x.wav`, where
// the shell's '>' emptied x.wav before the program started, so the input is already lost. Empty
// otherwise (a `>>`, which keeps what the file held, or a file that still holds something).
std::string EmptiedByTheShell(const Place& output, int descriptor) {
  if (descriptor < 0 || !S_ISREG(output.kind) || output.status.st_size != 0) return std::string();
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) return std::string();
  return ", which the shell emptied before the program started ('>' empties the file it names): what it held is "
         "gone; give the output another name";
}

// True for a name that leads to no ordinary file, an empty one, or one that begins as a PNG does,
// and for one the save refuses, which is not opened.
bool HoldsPictureOrNothing(const WalkedName& walked) {
  if (!Unwritable(walked).empty()) return true;
  const PathEnd& end = walked.End();
  if (end.kind != PathKind::kFile || end.status.st_size == 0) return true;
  static const char kSignature[] = "\x89PNG\r\n\x1A\n";
  std::string first;
  // One that cannot be opened: the open that follows says why it cannot be written.
  if (!walked.Head(sizeof kSignature - 1, &first)) return true;
  return first == kSignature;
}

}  // namespace

void NamedFiles::Add(const std::string& role, const std::string& name, bool output, bool picture, bool folder,
                     bool stores) {
  fNamed.push_back({role, name, output, picture, folder, stores, Walked(name)});
}

std::shared_ptr<const WalkedName> NamedFiles::Walked(const std::string& name) const {
  for (const Named& named : fNamed)
    if (named.name == name) return named.walked;
  return std::make_shared<const WalkedName>(name);
}

void NamedFiles::Input(const std::string& role, const std::string& name) { Add(role, name, false, false, false); }

void NamedFiles::Output(const std::string& role, const std::string& name) { Add(role, name, true, false, false); }

void NamedFiles::Picture(const std::string& role, const std::string& name) { Add(role, name, true, true, false); }

void NamedFiles::InputFolder(const std::string& role, const std::string& path) { Add(role, path, false, false, true); }

void NamedFiles::StoreFolder(const std::string& role, const std::string& path) {
  Add(role, path, false, false, false, true);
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
  // For each bundle, what its code reads of its own, through its own links too.
  std::vector<std::vector<struct stat>> reaches;
  for (const Named& named : fNamed) {
    places.push_back(PlaceOfNamed(named.walked, named.name, named.output ? fStandardOutput : fStandardInput));
    reaches.push_back(named.folder ? corefoundation::BundleReach(named.walked->End()) : std::vector<struct stat>());
  }
  for (size_t i = 0; i < fNamed.size(); ++i) {
    if (!fNamed[i].output || places[i].identity.empty() || KeepsNothing(places[i])) continue;

    // Against every input, and every output named before it.
    for (size_t j = 0; j < fNamed.size(); ++j) {
      if (j == i || fNamed[j].folder || fNamed[j].stores || (fNamed[j].output && j > i) ||
          places[j].identity != places[i].identity)
        continue;
      const int written = fNamed[i].name == "-" ? fStandardOutput : fNamed[i].walked->NamedDescriptor();
      throw FileClash(describe(fNamed[i]) + " and " + describe(fNamed[j]) + " are the same " + Noun(places[i].kind) +
                      (fNamed[j].output ? std::string() : EmptiedByTheShell(places[i], written)));
    }
    for (size_t j = 0; j < fNamed.size(); ++j) {
      if (!S_ISDIR(places[j].kind)) continue;
      if (fNamed[j].folder && InsideBundle(places[i], places[j], reaches[j]))
        throw FileClash(describe(fNamed[i]) + " lies inside " + describe(fNamed[j]) + ", which the command reads");
      if (fNamed[j].stores && (places[i].identity == places[j].identity || IsFolder(places[i].folder, places[j].status)))
        throw FileClash(describe(fNamed[i]) + " lies inside " + describe(fNamed[j]) +
                        ", whose files the command reads and writes");
    }
  }
  for (const Named& named : fNamed)
    if (named.picture && named.name != "-" && !named.name.empty() && named.walked->NamedDescriptor() < 0 &&
        !HoldsPictureOrNothing(*named.walked))
      throw FileClash(named.role + " '" + named.name +
                      "' holds no PNG picture; a picture replaces only a PNG or makes a new file");
}

bool NamedFiles::Reaches(int descriptor, bool dash) const {
  struct stat status;
  const std::string stream = descriptor >= 0 && fstat(descriptor, &status) == 0 ? Inode(status) : std::string();
  for (const Named& named : fNamed) {
    if (!named.output || named.name.empty()) continue;
    if (named.name == "-") {
      if (dash) return true;
      continue;
    }
    if (stream.empty()) continue;
    const Place place = PlaceOfNamed(named.walked, named.name, -1);
    if (place.identity == stream && !KeepsNothing(place)) return true;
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
