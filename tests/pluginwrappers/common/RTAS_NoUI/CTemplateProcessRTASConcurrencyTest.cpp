#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelInstances.h"
#include "TestSignals.h"
#include "protools/host/PlugInInstance.h"

using namespace tarvo::protools;
using namespace tarvo::test;

// The host's audio thread renders the shipped real-time type while the host's main thread moves
// controls, loads saved settings chunks and runs the applications' timers. Once the last chunk
// (correction and transposition off) is in and its changes have reached the engine, the output is
// what a render with those settings gives from the start: the input delayed by the latency.
TEST(CTemplateProcessRTASConcurrency, ControlsAndChunksChangedWhileRenderingEndInTheReferenceOutput) {
  constexpr int32_t kBuffer = 512;
  constexpr size_t kLoop = 64 * kBuffer;  // the input repeats after this many frames
  std::shared_ptr<PlugInBundle> bundle = LoadCantorel();
  auto instance = NewCantorel(*bundle, "psRT", InstanceSetup{44100.0, kBuffer});
  ASSERT_TRUE(instance);
  int32_t latency = 0;
  ASSERT_EQ(instance->GetLatency(&latency), kDAENoErr);
  ASSERT_GT(latency, 0);
  ASSERT_LT(size_t(latency), kLoop);
  const std::vector<uint8_t> reference = SettingsChunk(*instance);
  SetControl(*instance, "Correct Pitch", 1);
  SetControl(*instance, "Key", 5);
  Tick();
  const std::vector<uint8_t> correcting = SettingsChunk(*instance);

  const std::vector<float> left = WhiteNoise(kLoop, 0.5, 21), right = WhiteNoise(kLoop, 0.5, 22);
  // After the changes are in: the bypass hand-over (one latency of blocks), the latency, then the
  // frames compared.
  const size_t kCompared = 8 * kBuffer;
  const size_t after = 2 * size_t(latency) + 2 * kBuffer + kCompared;
  std::atomic<bool> changesIn{false};
  std::atomic<int> ready{0};
  std::vector<float> outLeft(kLoop), outRight(kLoop);  // by position in the loop
  size_t rendered = 0;                                  // frames, all told
  bool renderFailed = false;

  std::thread audio([&] {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    size_t end = 0;
    bool ending = false;
    std::vector<float> bufferLeft(kBuffer), bufferRight(kBuffer);
    while (!ending || rendered < end) {
      if (!ending && changesIn.load()) {
        ending = true;
        end = rendered + after;
      }
      const size_t at = rendered % kLoop;
      const float* inputs[2] = {left.data() + at, right.data() + at};
      float* outputs[2] = {bufferLeft.data(), bufferRight.data()};
      if (instance->Render(inputs, outputs, kBuffer) != kDAENoErr) renderFailed = true;
      std::copy(bufferLeft.begin(), bufferLeft.end(), outLeft.begin() + long(at));
      std::copy(bufferRight.begin(), bufferRight.end(), outRight.begin() + long(at));
      rendered += kBuffer;
    }
  });

  ready.fetch_add(1);
  while (ready.load() < 2) {
  }
  for (int round = 0; round < 12; ++round) {
    SetControl(*instance, "Key", round % 12);
    SetControl(*instance, "Pitch Correcton Time", 40 * round);
    EXPECT_EQ(instance->SetChunk(kSettingsChunk, round % 2 ? correcting : reference), kDAENoErr);
    Tick();
  }
  EXPECT_EQ(instance->SetChunk(kSettingsChunk, reference), kDAENoErr);
  Tick();
  changesIn.store(true);
  audio.join();

  EXPECT_FALSE(renderFailed);
  // The last compared frames, at their places in the loop.
  for (size_t i = rendered - kCompared; i < rendered; ++i) {
    const size_t at = i % kLoop, from = (i + kLoop - size_t(latency)) % kLoop;
    ASSERT_EQ(outLeft[at], left[from]) << "frame " << i;
    ASSERT_EQ(outRight[at], right[from]) << "frame " << i;
  }
}
