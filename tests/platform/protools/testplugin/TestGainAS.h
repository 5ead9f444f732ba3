// The test plug-in's AudioSuite instance: the gain of TestGainProcess, block for block, without
// latency; its position answer is the position itself.
#pragma once

#include "TestGainProcess.h"
#include "protools/CEffectProcessAS.h"

class TestGainAS : public TestGainProcess, public CEffectProcessAS {
 public:
  int32_t SetProcessing(bool start) override;
  int32_t ProcessBlock(bool bypass) override;
  int32_t GetPosition(int16_t channel, int32_t position, int32_t* result) override;

 protected:
  std::string KindInfo() const override;

 private:
  int fStarts = 0;
  int fEnds = 0;
  int32_t fBlockFrames = 0;
};
