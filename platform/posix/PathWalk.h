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
// A link of the system's that names no path (/proc/self/fd/N of a pipe says "pipe:[N]") ends the
// walk at that link when what it stands for is a FIFO or a character device: it is opened through
// the link.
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
  // refused (kPlantedLink), the path whose folder is missing (kNoFolder), the name that could not
  // be reached or read.
  std::string path;
  bool exists = false;      // something has the name
  Descriptor file;          // what has it, opened as it is (O_PATH, a link not followed); none for a system link
  struct stat status {};    // what it is, a link not followed; for a system link, what the link stands for
  bool systemLink = false;  // the name is a system link to a FIFO or device that names no path
};

// Links followed before the walk counts as a loop, as the system's own limit.
const int kMostLinks = 40;

// The path of `name` in `folder` (a folder path as PathEnd gives it).
std::string Join(const std::string& folder, const std::string& name);

// Walks `path` (not empty) as above. False with `failure` set, and `end.path` what it names, when
// the walk is refused (kPlantedLink, kLinkLoop) or cannot go on (kNoFolder for a missing folder or
// a name on the way that is not one, kUnreachable, kLinkUnreadable). A missing last name is no
// failure: `end.exists` is then false. A path that ends in a folder ("x/..", "/") ends with
// `end.name` "." and the folder's status.
bool WalkPath(const std::string& path, PathEnd& end, ReplaceFailure& failure);

// Whether a symbolic link of status `link` in a folder of status `folder` may be followed, by the
// rule above.
bool MayFollowIn(const struct stat& folder, const struct stat& link);

}  // namespace posix
