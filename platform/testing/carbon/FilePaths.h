// Carbon stand-in, test control: the POSIX paths behind the File Manager's references
// (carbon/Files.h), and the folder that stands for the desktop.
//
// Tests read which file a reference, an alias or an FSSpec names without going through the File
// Manager's own calls; the font and drag stand-ins read the same paths. SetDesktopFolder points
// FindFolder's kDesktopFolderType at a folder of the test's.
//
// Thread rule: any thread.
#pragma once

#include <string>

#include "carbon/Files.h"

namespace carbon {

// The POSIX path of a reference, empty for one this stand-in did not make.
std::string PathOfFSRef(const FSRef& ref);
// The path an alias record names; empty for one this stand-in did not make.
std::string PathOfAlias(const AliasRecord& alias);
// The path an FSSpec names (the file need not exist); empty when its folder does not exist.
std::string PathOfFSSpec(const FSSpec& spec);
// The folder FindFolder answers for kDesktopFolderType; empty: $HOME/Desktop.
void SetDesktopFolder(const std::string& path);

}  // namespace carbon
