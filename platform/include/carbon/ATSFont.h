// Carbon stand-in: activation of font files for this process.
//
// Activating reads the file whole, records its bytes and answers a new container; no font is
// loaded here. The text stand-in asks carbon::ActiveFonts (carbon/ActiveFonts.h) for the fonts
// activated in the local context and loads them itself from those bytes, so the font stays the
// file activated whatever has its name afterwards.
//
// Thread rule: any thread.
#pragma once

#include <string>

#include "carbon/Files.h"

typedef UInt32 ATSFontContainerRef;  // 0 means none
typedef UInt32 ATSFontContext;
typedef UInt32 ATSFontFormat;
typedef UInt32 ATSOptionFlags;

enum : ATSFontContext { kATSFontContextUnspecified = 0, kATSFontContextGlobal = 1, kATSFontContextLocal = 2 };
enum : ATSFontFormat { kATSFontFormatUnspecified = 0 };
enum : ATSOptionFlags { kATSOptionFlagsDefault = 0 };
enum : OSStatus { kATSInvalidFontContainerAccess = -985 };

// Succeeds for an FSSpec that names an existing ordinary file that can be read (fnfErr, dirNFErr,
// notAFileErr, permErr or ioErr otherwise) and answers a container that no other activation has.
// The file is read only through a descriptor a walk holds, which the FSSpec names by the system's
// link to it (/proc/self/fd/N: a bundle's font, by its resource URL), or, by its fixed name, from
// the system's fonts (carbon::IsSystemFont); any other name is refused unopened (permErr).
OSStatus ATSFontActivateFromFileSpecification(const FSSpec* file, ATSFontContext context, ATSFontFormat format,
                                              void* reserved, ATSOptionFlags options, ATSFontContainerRef* container);
// kATSInvalidFontContainerAccess for a container that is not active.
OSStatus ATSFontDeactivate(ATSFontContainerRef container, void* refCon, ATSOptionFlags options);

namespace carbon {

// Not a Mac interface: the folders of the system's fonts, each ending in a slash, which the text
// stand-in draws with ("Arial" with Liberation Sans, the system font with DejaVu Sans).
extern const char* const kSystemFontFolders[2];
// Whether `path` is a file's name in one of those folders: the folder, then a name without a slash.
bool IsSystemFont(const std::string& path);

}  // namespace carbon
