// Core Foundation stand-in: preferences, one typed store per domain (an application identifier).
//
// Values are property lists: strings, numbers, booleans, and arrays and dictionaries of them (with
// string keys). A value is copied when stored and copied again when read, so neither side sees the
// other's later changes. Synchronising writes the domain's whole store to its file at once,
// through the system's file replacement (posix/FileReplacement.h): a reader never sees half a
// store, a link to the file is followed, and the file keeps its mode, owner, ACL and attributes.
//
// The files live in the folder named by the setting CANTOREL_PREFERENCES_DIR when that is set,
// else in "tarvo/Preferences" under $XDG_CONFIG_HOME, else under ~/.config; one file per domain,
// named after it with ".prefs". A domain must be made of letters, digits, ".", "-" and "_" and
// must not begin with "."; any other domain stores and reads nothing. The user and host arguments
// are accepted and do not change the store: there is one store per domain for the current user.
// Tests and host programs find the files and drop the stores through
// corefoundation/PreferenceFiles.h.
//
// Thread rule: any thread.
#pragma once

#include "corefoundation/CFString.h"
#include "corefoundation/CFType.h"

extern const CFStringRef kCFPreferencesCurrentUser;
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentHost;
extern const CFStringRef kCFPreferencesAnyHost;

// Stores a copy of the value under the key (a null value removes the key). A value that is no
// property list is not stored.
void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID,
                           CFStringRef userName, CFStringRef hostName);
// A new copy of the stored value (the caller releases it), or null when nothing is stored.
CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName,
                                         CFStringRef hostName);
// Writes the domain's store to its file; false when it cannot be written.
Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);
