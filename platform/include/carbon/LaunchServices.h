// Carbon stand-in: Launch Services' opening of URLs.
//
// Nothing is launched and no shell or helper program ever runs: a URL with a scheme is recorded in
// carbon::OpenedURLs (carbon/OpenedURLs.h; printed to stderr when asked), where tests and the host
// program read it.
//
// Thread rule: any thread.
#pragma once

#include "carbon/CarbonTypes.h"
#include "corefoundation/CFURL.h"

enum : OSStatus { kLSApplicationNotFoundErr = -10814 };

// paramErr for a null URL; kLSApplicationNotFoundErr for a URL without a scheme. `outLaunchedURL`
// receives null: no application is launched.
OSStatus LSOpenCFURLRef(CFURLRef url, CFURLRef* outLaunchedURL);
