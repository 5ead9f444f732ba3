// Carbon stand-in: Gestalt, the system's answers to named questions.
//
// Only the system version is known: 'sysv' answers 0x1049 (10.4.9, hexadecimal digits) unless a
// test or a host set another value or a failure with carbon::GestaltAnswers
// (carbon/GestaltAnswers.h). Other selectors answer gestaltUndefSelectorErr.
//
// Thread rule: any thread.
#pragma once

#include "carbon/CarbonTypes.h"
#include "carbon/Files.h"

enum : OSType { gestaltSystemVersion = 0x73797376 };  // 'sysv'
enum : OSErr { gestaltUndefSelectorErr = -5551 };

OSErr Gestalt(OSType selector, SInt32* response);
