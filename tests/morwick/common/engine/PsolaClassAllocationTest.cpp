// Once set up, the engine's blocks must not allocate: they run on the audio thread. Its set-up
// answers false when memory runs out, and passes on the DSP toolkit's own exception.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "PsolaClass.h"
#include "TestSupport.h"
#include "ZBuffer.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::AllocationFailureScope;
using tarvo::test::AudioThreadScope;
using tarvo::test::Raised;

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

// The engine's own buffers fail as std::bad_alloc, which Allocate answers as false; the sample
// storage of a ZBuffer (the only allocation aligned to 64 bytes) fails inside the DSP toolkit,
// whose ZException reaches the caller. Either way the engine stays silent until a set-up succeeds.
TEST(PsolaClassAllocation, SetUpAnswersFalseWhenMemoryRunsOutAndPassesOnTheToolkitsException) {
  struct Case {
    const char* name;
    std::function<bool(size_t, size_t)> fails;
    const char* raised;  // the ZException, or "no exception" when Allocate answers false
  };
  const Case cases[] = {
      {"the rings", [](size_t bytes, size_t alignment) { return alignment <= 16 && bytes >= 64 * 1024; }, "no exception"},
      {"a spectrum buffer", [](size_t, size_t alignment) { return alignment == 64; }, "2 Unable to allocate zfloat buffer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PsolaClass engine;
    bool answered = true;
    std::string raised;
    {
      AllocationFailureScope failing(c.fails);
      raised = Raised([&] { answered = engine.SetSampleRateAndBlockSize(44100.0f, 512); });
    }
    EXPECT_EQ(raised, c.raised);
    if (raised == "no exception") {
      EXPECT_FALSE(answered);
    }
    std::vector<float> left(512, 0.5f), right(512, 0.5f);
    float* io[2] = {left.data(), right.data()};
    engine.Process(io, io, 512);
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(right[511], 0.0f);
    EXPECT_TRUE(engine.SetSampleRateAndBlockSize(44100.0f, 512)) << "once memory is there again";
  }
}

}  // namespace
