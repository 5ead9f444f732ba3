// Core Foundation stand-in, host control: the files of bundles that the bundle registry refused to
// read (corefoundation/CFBundle.h: a resource the trust rule refuses, posix/Trust.h, or one behind a
// link its walk refuses). The bundle's code reads a refused resource as one that is not there and
// may go on without it; the host program, which shares the registry through the platform library,
// asks here, to refuse the command in one line naming the file before it writes anything.
//
// Thread rule: any thread.
#pragma once

#include <string>
#include <vector>

namespace corefoundation {

// Each file refused since the last call, once, in the programs' words: "cannot read the resource
// 'P': the file 'P' belongs to another user (uid N), in a sticky folder that anyone may write to".
std::vector<std::string> TakeRefusedFiles();

}  // namespace corefoundation
