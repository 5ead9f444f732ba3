// DescriptorName: the names by which a program reaches a descriptor it holds: /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, /proc/PID/fd/N
// with the program's own PID, and any name whose links lead to one of those (a link to
// /dev/stdout, a shell's `>(...)`). Such a name is the descriptor itself, whatever it refers to: a
// pipe, a terminal, a file with a name, or one with none any more (removed after it was opened,
// made with O_TMPFILE, a memfd). Its link in /proc reads "pipe:[N]" or "/x.wav (deleted)", text
// that names no file to make or replace: what the descriptor refers to is reached through the
// descriptor alone.
//
// Thread rule: free functions without state; any thread.
#pragma once

#include <string>

namespace tarvo {
namespace host {

// The descriptor `name` stands for (open or not), or -1 for a name that stands for none. "-" is
// none: the programs take it for a standard stream themselves.
int NamedDescriptor(const std::string& name);
// Why `descriptor` cannot be written through ("descriptor 7 is not open", "descriptor 0 is not
// open for writing"); empty when it can.
std::string DescriptorUnwritable(int descriptor);
// Why `descriptor` cannot be read from; empty when it can.
std::string DescriptorUnreadable(int descriptor);
// Whether two descriptors refer to one file, pipe, socket or device: the same device and inode.
bool SameFile(int first, int second);

}  // namespace host
}  // namespace tarvo
