// Private to the platform library: where a path leads, found one name at a time, for the file
// replacement (posix/FileReplacement.h).
//
// The system is never left to follow a symbolic link: each name is opened on its own beneath the
// folder reached so far (openat, O_PATH | O_NOFOLLOW), and a link met is read and its text walked in
// its place, however it was reached: a name of the path, a link at its end, a link inside the
// target of another link, at any depth. Every link met is held to the sticky-folder rule before it
// is followed: in a sticky folder that anyone may write to, only the process user's links and the
// folder owner's are followed, whatever the system's own fs.protected_symlinks says. At most
// kMostLinks links are followed, as the system's own bound, so that links that go round in a loop
// end. What the walk ends at is then reached through the descriptor of its folder, never by its
// path again: a link planted on the way after the walk changes nothing.
//
// A link in /proc's file system outside its root (/proc/PID/fd/N, which /dev/stdout and /dev/fd/N
// lead to; /proc/PID/cwd, exe, root, ns/...) stands for what a process holds, not for a name: the
// system follows it to the open file itself, and its text only describes that ("pipe:[N]",
// "/x.wav (deleted)", "/memfd:x (deleted)", a path that may name another file by now). Such a link
// is never followed, wherever the walk meets it: the walk is refused (kDescriptorLink). The links
// in /proc itself (self, thread-self) are ordinary and followed.
//
// Thread rule: any thread; a PathEnd is used by one thread at a time.
#pragma once

#include <string>
#include <sys/stat.h>

#include "posix/FileReplacement.h"

namespace posix {

// A descriptor, closed with its holder.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : fDescriptor(descriptor) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fDescriptor(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fDescriptor; }
  explicit operator bool() const { return fDescriptor >= 0; }
  int Release();
  void Reset(int descriptor = -1);

 private:
  int fDescriptor = -1;
};

// Where a walk ended.
struct PathEnd {
  Descriptor folder;       // the folder that holds the last name (O_PATH)
  std::string folderPath;  // that folder as a path with no symbolic link in it; "" the current folder
  std::string name;        // the last name in it
  // Where the walk ended: the folder path and the name. After a refusal, what it names: the link
  // refused (kPlantedLink, kDescriptorLink), the path whose folder is missing (kNoFolder), the
  // name that could not be reached or read.
  std::string path;
  bool exists = false;    // something has the name
  Descriptor file;        // what has it, opened as it is (O_PATH, a link not followed)
  struct stat status {};  // what it is, a link not followed
};

// Links followed before the walk counts as a loop, as the system's own limit.
const int kMostLinks = 40;

// The path of `name` in `folder` (a folder path as PathEnd gives it).
std::string Join(const std::string& folder, const std::string& name);

// Walks `path` (not empty) as above. False with `failure` set, and `end.path` what it names, when
// the walk is refused (kPlantedLink, kDescriptorLink, kLinkLoop) or cannot go on (kNoFolder for a
// missing folder or a name on the way that is not one, kUnreachable, kLinkUnreadable). A missing
// last name is no failure: `end.exists` is then false. A path that ends in a folder ("x/..", "/")
// ends with `end.name` "." and the folder's status.
bool WalkPath(const std::string& path, PathEnd& end, ReplaceFailure& failure);

// Whether a symbolic link of status `link` in a folder of status `folder` may be followed, by the
// rule above.
bool MayFollowIn(const struct stat& folder, const struct stat& link);

}  // namespace posix
