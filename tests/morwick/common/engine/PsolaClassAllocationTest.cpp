// Once set up, the engine's blocks must not allocate: they run on the audio thread.
#include <vector>

#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "PsolaClass.h"
#include "ZBuffer.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::AudioThreadScope;

TEST(PsolaClassAllocation, BlocksAndSettersAllocateNothingOnceTheEngineIsSetUp) {
  const int block = 512;
  PsolaClass engine;
  ASSERT_TRUE(engine.SetSampleRateAndBlockSize(44100.0f, block));
  tarvo::ZBuffer flags(12, "ignoredNotes");
  const float minor[] = {2.0f, 3.0f, 5.0f, 7.0f, 8.0f, 10.0f};
  std::vector<float> left(block), right(block), outLeft(block), outRight(block);
  float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
  unsigned seed = 1;

  AudioThreadScope scope;
  for (int pass = 0; pass < 60; ++pass) {
    // A buzzy tone with some noise, changing its settings as a user would between blocks.
    for (int k = 0; k < block; ++k) {
      seed = seed * 1664525u + 1013904223u;
      const float phase = float((pass * block + k) % 180) / 180.0f;
      left[k] = phase - 0.5f + float(seed >> 8) / float(1u << 24) * 0.05f;
      right[k] = -left[k];
    }
    if (pass == 10) {
      engine.SetCorrectionEnabled(true);
      engine.SetIgnoredNotes(&flags);
      engine.SetScale(minor, 6);
    }
    if (pass == 20) {
      engine.SetTransposeEnabled(true);
      engine.SetPitchShift(-1.0f);
      engine.SetFormantShift(-1.0f);
    }
    if (pass == 30) engine.SetPitchRange(20.0f, 1500.0f);
    if (pass == 40) {
      engine.SetReferencePitch(523.25f);
      engine.SetCorrectionTime(400.0f);
      engine.SetReferenceChannel(2);
      engine.Reset();
    }
    engine.Process(inputs, outputs, block);
    engine.GetCorrectionCents();
  }
  EXPECT_EQ(scope.Allocations(), 0);
}

}  // namespace
