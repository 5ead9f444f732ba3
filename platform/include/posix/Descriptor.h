// Descriptor: a descriptor held, and what the system says of what it stands for. Not a Mac
// interface: the bottom of the system's file service, beneath the trust rule (posix/Trust.h) and
// the walk (posix/PathWalk.h), which both reach folders and files through descriptors alone.
//
// Thread rule: any thread; a Descriptor is used by one thread at a time.
#pragma once

#include <string>
#include <sys/stat.h>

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

// A system error number in the programs' words: the system's own sentence, but for ESTALE
// ("another file has the name by now": a name that holds another file than when it was walked).
std::string Reason(int error);

// A path to what `descriptor` stands for that the system resolves through the descriptor itself,
// walking no name: its link /proc/self/fd/N; empty where the system shows no such links.
std::string DescriptorPath(int descriptor);
// The path the system gives what `descriptor` stands for (the text of its link /proc/self/fd/N), for
// messages: a description, never walked; empty where the system shows none.
std::string SystemPathOf(int descriptor);

// Whether two statuses are of one file: the same device and inode.
bool SameFile(const struct stat& a, const struct stat& b);
// Whether two descriptors refer to one file, pipe, socket or device.
bool SameFile(int first, int second);

// What a descriptor stands for and each folder above it, one at a time up to the top, reached
// through "..", through their descriptors and never by a name: for a question asked of every
// folder that holds something (the trust rule's), or of whether one folder lies inside another.
//   for (FoldersUp up(descriptor, holder); up.Ready(); up.Next()) ... up.At(), up.AtStatus() ...
class FoldersUp {
 public:
  // Starts at what `descriptor` stands for; `holder` is the folder that holds it when it is no
  // folder (a file has no ".." of its own: the folder its walk found it in), ignored for a folder.
  FoldersUp(int descriptor, int holder = -1);
  // Whether At() holds a folder or file: false past the top, and when what `descriptor` stands for
  // could not be reached at all (Error()).
  bool Ready() const { return bool(fAt) && !fDone; }
  // Goes up one folder: not Ready() after the top, or after a folder whose folder above could not
  // be reached.
  void Next();

  int At() const { return fAt.Get(); }
  const struct stat& AtStatus() const { return fAtStatus; }
  // The folder that holds At(), itself at the top; none, with Error() set, when it cannot be
  // reached (the process may not search At()).
  int Above() const { return fAbove.Get(); }
  const struct stat& AboveStatus() const { return fAboveStatus; }
  bool AtTop() const { return fTop; }
  // The system's error number of what could not be reached: the folder above At() while Ready(),
  // what `descriptor` stands for when never Ready(); 0 when none.
  int Error() const { return fError; }

 private:
  void ReachAbove(int holder);

  Descriptor fAt, fAbove;
  struct stat fAtStatus {}, fAboveStatus {};
  bool fTop = false, fDone = false;
  int fError = 0;
};

}  // namespace posix
