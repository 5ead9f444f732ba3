// A chunk as the host stores it in its session: a 56-byte header whose first word is the size of
// the whole chunk, then the plug-in's own bytes. Integers are in the processor's byte order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "carbon/CarbonTypes.h"

struct SFicPlugInChunk {
  int32_t fSize;            // the whole chunk in bytes, this header included
  int32_t fVersion;         // the value the chunk was registered with
  OSType fManufacturerID;   // the group's manufacturer code
  OSType fProductID;        // the type's product code
  OSType fTypeID;           // the type's id
  OSType fChunkID;          // the chunk's id
  char fName[32];           // the chunk's name, cut to 31 characters, 0-terminated
  char fData[1];            // fSize - kChunkHeaderSize bytes of the plug-in's data
};

// Bytes before the plug-in's data.
constexpr int32_t kChunkHeaderSize = 56;
static_assert(offsetof(SFicPlugInChunk, fData) == kChunkHeaderSize, "the chunk header is 56 bytes");
