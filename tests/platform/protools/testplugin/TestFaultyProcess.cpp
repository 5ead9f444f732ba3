/*
 * Overrides rendering, control names and chunks with faulty answers for the host-side tests.
 */
#include "TestFaultyProcess.h"

#include <cstring>

void TestFaultyProcess::RenderAudio(float**, float**, int32_t) {}

int32_t TestFaultyProcess::GetControlName(int32_t, char* name, int32_t maxLength, int32_t, int16_t*) {
  std::memset(name, 'X', size_t(maxLength) + 1);
  return 0;
}

int32_t TestFaultyProcess::GetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  int32_t result = TestGainRTAS::GetChunk(chunkID, chunk);
  // The base class has filled the chunk properly; only its stated size becomes wrong.
  if (result == 0 && chunkID == kSettingsChunk) chunk->fSize += 100;
  return result;
}
