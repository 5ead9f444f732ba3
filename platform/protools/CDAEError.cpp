/*
 * Turns a numeric error code into a text held in a fixed buffer.
 */
#include "protools/CDAEError.h"

#include <cstdio>

CDAEError::CDAEError(int32_t code) : fCode(code) { std::snprintf(fText, sizeof fText, "DAE error %d", int(code)); }
