// WalkedName: a name a command was given, walked once (posix/PathWalk.h) when it is named, and what
// the host programs say of what the walk found. Everything a command asks of a name (whether it
// names a descriptor, whether it is the same file as another name, whether it may be read or
// saved) is answered from that one walk, and the file is then opened through the descriptors the
// walk holds, never by its name again: read, saved, loaded as a bundle, or answered to a file
// dialog (Load Preset reads the very file the walk found). Which files the programs open, each
// under which rule, posix/PathWalk.h says in one list.
//
// A read refuses what a save refuses on the way: another user's link planted in a folder that
// others may write to (/tmp, posix/Trust.h), wherever the walk meets it (Unreached), for an input,
// a preset, a script, a bundle or what a script names to open.
//
// A name of a descriptor (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, and a
// name of the user's own whose links lead to one: a link to /dev/stdout, a shell's `>(...)`) is the
// descriptor itself, whatever it refers to: a pipe, a terminal, a file with a name or one with none
// any more. What the descriptor refers to is reached through the descriptor alone. Links met on the
// way are held to the walk's rules: another user's link in a folder that others may write to is
// refused, whether it leads to a file or to a descriptor.
//
// The programs take "-" for a standard stream themselves, before they ask its walk anything.
//
// Thread rule: a value, read by any thread once made.
#pragma once

#include <string>

#include "posix/PathWalk.h"

namespace tarvo {
namespace host {

class WalkedName {
 public:
  explicit WalkedName(const std::string& given);
  WalkedName(const WalkedName&) = delete;
  WalkedName& operator=(const WalkedName&) = delete;

  // As the user gave it.
  const std::string& Given() const { return fGiven; }
  const posix::PathEnd& End() const { return fEnd; }
  // The descriptor the name stands for, open or not; -1 for a name that stands for none.
  int NamedDescriptor() const { return fEnd.kind == posix::PathKind::kDescriptor ? fEnd.descriptor : -1; }
  // Why that descriptor cannot be used the way `access` says (DescriptorRefusal): not open when
  // the name was walked counts, whatever has its number now; empty when it can.
  std::string DescriptorUnusable(int access) const;
  // A copy of that descriptor, for `access`, while it refers to what it did when the name was
  // walked; -1 with `reason` set when it cannot be used.
  int CopyDescriptor(int access, std::string* reason) const;
  // Why the walk reached nothing to open ("No such file or directory", "the symbolic link 'L' is
  // another user's, ..."); empty when it reached a file, a folder, a descriptor or one of /proc's
  // links.
  std::string Unreached() const;
  // Opens it for reading (O_RDONLY): a name of a descriptor as a copy of that descriptor, anything
  // else as the walk found it. -1 with `reason` set when it cannot (Unreached, "descriptor 1 is not
  // open for reading", the system's reason).
  int OpenForReading(std::string* reason) const;
  // The first `bytes` bytes of the file the walk found, or as many as it holds, in `head` (empty
  // when they cannot be read); opened as the walk found it, without waiting on a FIFO or taking a
  // terminal. False when it cannot be opened.
  bool Head(size_t bytes, std::string* head) const;

 private:
  std::string fGiven;
  posix::PathEnd fEnd;
};

// Why `descriptor` cannot be used the way `access` says (O_RDONLY: read from, O_WRONLY: written
// through): "descriptor 7 is not open", "descriptor 0 is not open for writing"; empty when it can.
std::string DescriptorRefusal(int descriptor, int access);

}  // namespace host
}  // namespace tarvo
