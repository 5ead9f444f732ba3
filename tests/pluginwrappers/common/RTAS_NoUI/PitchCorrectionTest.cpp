#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelInstances.h"
#include "PitchTracker.h"
#include "TestSignals.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/SignalRendering.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

constexpr double kRate = 44100.0;

// The product's job, through each effect type as a host runs it: a voice-like tone at 450 Hz, 39
// cents above A4, comes out at A4 (440 Hz) once correction is switched on with no correction time
// in the default key and scale (C major). The host switches correction on through its controls, so
// the change also has to reach the engine. The real-time output carries the latency, which is
// taken off before the pitch is measured; the AudioSuite output is aligned already.
TEST(PitchCorrection, AToneAt450HzComesOutAt440HzThroughEachEffectType) {
  auto bundle = LoadCantorel();
  ToneSpec spec;
  spec.frequencyHz = 450.0;
  spec.sampleRate = kRate;
  spec.frames = size_t(3 * kRate);
  const std::vector<float> tone = HarmonicTone(spec);
  PitchTracker tracker(kRate);
  for (const char* type : {"pmAS", "psAS", "pmRT", "psRT"}) {
    SCOPED_TRACE(type);
    auto instance = NewCantorel(*bundle, type, InstanceSetup{kRate, 512});
    ASSERT_TRUE(instance);
    SetControl(*instance, "Correct Pitch", 1);
    SetControl(*instance, "Pitch Correcton Time", 0);
    Tick();
    const Signal input(size_t(instance->Type().inputChannels), tone);
    Signal output;
    int32_t latency = 0;
    if (instance->Type().kind == kDAEKind_RTAS) {
      ASSERT_EQ(RenderRealTime(*instance, input, 512, &output), kDAENoErr);
      ASSERT_EQ(instance->GetLatency(&latency), kDAENoErr);
    } else {
      ASSERT_EQ(RenderAudioSuite(*instance, input, 512, &output), kDAENoErr);
    }
    for (size_t c = 0; c < output.size(); ++c) {
      SCOPED_TRACE(c);
      std::vector<float> aligned(output[c].begin() + latency, output[c].end());
      const double end = double(aligned.size()) / kRate;
      const double hz = PitchTracker::MedianHz(tracker.Track(aligned), 1.0, end - 0.1);
      ASSERT_GT(hz, 0.0);
      EXPECT_LT(std::fabs(CentsBetween(hz, 440.0)), 5.0) << hz << " Hz";
    }
  }
}

// Without the host switching correction on, the same tone keeps its pitch: what moved it above was
// the host's control change.
TEST(PitchCorrection, WithCorrectionOffTheToneKeepsItsPitch) {
  auto bundle = LoadCantorel();
  ToneSpec spec;
  spec.frequencyHz = 450.0;
  spec.frames = size_t(2 * kRate);
  auto instance = NewCantorel(*bundle, "pmAS");
  ASSERT_TRUE(instance);
  Signal output;
  ASSERT_EQ(RenderAudioSuite(*instance, Signal{HarmonicTone(spec)}, 512, &output), kDAENoErr);
  const double hz = PitchTracker::MedianHz(PitchTracker(kRate).Track(output[0]), 0.5, 1.9);
  EXPECT_LT(std::fabs(CentsBetween(hz, 450.0)), 1.0) << hz << " Hz";
}

}  // namespace
