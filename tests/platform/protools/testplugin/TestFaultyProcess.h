// A real-time instance that breaks the library's contracts where the library can still keep the
// host safe: it renders nothing, writes control names without their terminating 0 (filling the
// whole maxLength + 1 bytes it may write), and claims a settings chunk larger than the room it
// was given.
#pragma once

#include "TestGainRTAS.h"

class TestFaultyProcess : public TestGainRTAS {
 public:
  void RenderAudio(float** inputs, float** outputs, int32_t frames) override;
  int32_t GetControlName(int32_t control, char* name, int32_t maxLength, int32_t requester, int16_t* extra) override;
  int32_t GetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
};
