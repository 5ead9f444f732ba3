// Core Foundation stand-in, test control: where the preference stores live on disk
// (corefoundation/CFPreferences.h), and a way to drop what is held in memory, so that tests and
// host programs can check the files and start again from them as a new process would.
//
// Thread rule: any thread.
#pragma once

#include <string>

#include "corefoundation/CFString.h"

namespace corefoundation {
// The folder of the preference files, as the setting and the environment give it now.
std::string PreferencesFolder();
// The file of a domain's store; empty for a domain that names no file.
std::string PreferencesPath(CFStringRef applicationID);
// Drops every store held in memory, so that the next access reads the files again.
void ForgetPreferences();
}  // namespace corefoundation
