// Core Foundation stand-in, test control: a bundle of the test's in place of the program's own
// (corefoundation/CFBundle.h), so that CFBundleGetMainBundle and the resource lookups that start
// from it find the test's resources.
//
// Thread rule: any thread; set it before the code under test looks the main bundle up.
#pragma once

#include "corefoundation/CFBundle.h"

namespace corefoundation {
// Makes the bundle at the URL (opened as CFBundleCreate does) the main bundle; null gives the
// program's own bundle back.
void SetMainBundleURL(CFURLRef url);
}  // namespace corefoundation
