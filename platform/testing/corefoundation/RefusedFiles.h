// Core Foundation stand-in, host control: the files of bundles that the bundle registry refused to
// read (corefoundation/CFBundle.h: a resource the trust rule refuses, posix/Trust.h, or one behind a
// link its walk refuses). The bundle's code reads a refused resource as one that is not there and
// may go on without it; the host program, which shares the registry through the platform library,
// hears of each from the call that refused it, to refuse the command in one line naming the file
// before it writes anything.
//
// Thread rule: any thread; the listener is called on the thread of the call that refused the file.
#pragma once

#include <functional>
#include <string>

namespace corefoundation {

// What hears of a file refused: its line in the programs' words, "cannot read the resource 'P':
// the file 'P' belongs to another user (uid N), in a sticky folder that anyone may write to".
typedef std::function<void(const std::string& line)> RefusedFileListener;
// Sets the one listener (null: none). It is told of each file once, in the order refused, as the
// call that refused it returns, with no lock of the registry's held.
void ListenForRefusedFiles(RefusedFileListener listener);

}  // namespace corefoundation
