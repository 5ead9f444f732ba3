#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelInstances.h"
#include "PitchTracker.h"
#include "SungVoice.h"
#include "TestSignals.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/SignalRendering.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

constexpr double kRate = 44100.0;

// `mono` on each input channel of a new instance of `type` at `rate` with correction switched on
// at no correction time through the host's controls, as a host renders it: the output with the
// real-time types' latency taken off (the AudioSuite output is aligned already). Empty when the
// instance or the render fails.
Signal CorrectedThrough(PlugInBundle& bundle, const char* type, double rate, const std::vector<float>& mono) {
  auto instance = NewCantorel(bundle, type, InstanceSetup{rate, 512});
  if (!instance) return Signal();
  SetControl(*instance, "Correct Pitch", 1);
  SetControl(*instance, "Pitch Correcton Time", 0);
  Tick();
  const Signal input(size_t(instance->Type().inputChannels), mono);
  Signal output;
  int32_t latency = 0;
  if (instance->Type().kind == kDAEKind_RTAS) {
    EXPECT_EQ(RenderRealTime(*instance, input, 512, &output), kDAENoErr);
    EXPECT_EQ(instance->GetLatency(&latency), kDAENoErr);
  } else {
    EXPECT_EQ(RenderAudioSuite(*instance, input, 512, &output), kDAENoErr);
  }
  for (std::vector<float>& channel : output) channel.erase(channel.begin(), channel.begin() + latency);
  return output;
}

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
    const Signal output = CorrectedThrough(*bundle, type, kRate, tone);
    ASSERT_FALSE(output.empty());
    for (size_t c = 0; c < output.size(); ++c) {
      SCOPED_TRACE(c);
      const std::vector<float>& aligned = output[c];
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

// The largest step between neighbouring output samples of the first 100 ms, each over the input's
// largest step within 2 ms of it.
double LargestStepOverTheInputs(const std::vector<float>& input, const std::vector<float>& output, double rate) {
  const size_t frames = size_t(0.1 * rate), near = size_t(0.002 * rate);
  double worst = 0.0;
  for (size_t k = 1; k < frames && k < output.size(); ++k) {
    double inputs = 1e-9;
    for (size_t j = std::max<size_t>(1, k > near ? k - near : 1); j <= k + near && j < input.size(); ++j)
      inputs = std::max(inputs, double(std::fabs(input[j] - input[j - 1])));
    worst = std::max(worst, std::fabs(double(output[k]) - output[k - 1]) / inputs);
  }
  return worst;
}

// A region that starts mid-note, rendered as a session renders it: the engine starts with the
// render, and its output takes over from the dry signal once its latency has passed, 73 samples
// into the region at 44.1 and at 48 kHz. The engine's pitch marks stood where the silence before
// had left them, up to half a period off the note, and the output jumped there: a step of 0.09
// where the input's largest nearby was 0.065, and 2.8 times the input's on other cuts. Now no
// step of the first 100 ms is larger than 1.5 times the input's largest within 2 ms of it, through
// every type at both rates.
TEST(PitchCorrection, ARegionThatStartsMidNoteStartsWithoutAJump) {
  auto bundle = LoadCantorel();
  tarvo::tools::SungLine line;
  line.notes = {{"A4 41 cents sharp", 69, 41.0, 1.0, 0.0, &tarvo::tools::kVowelO, 5.5, 25.0},
                {"G4 22 cents flat", 67, -22.0, 1.0, 0.0, &tarvo::tools::kVowelA, 5.5, 25.0}};
  for (const int rate : {44100, 48000}) {
    const std::vector<float> sung = tarvo::tools::Sing(line, rate);
    // Cuts into each note's held part, one of them on a swing of the vibrato.
    for (const double at : {0.55, 0.83, 1.62}) {
      const size_t from = size_t((line.leadIn + at) * rate);
      const std::vector<float> region(sung.begin() + long(from), sung.begin() + long(from + size_t(0.6 * rate)));
      for (const char* type : {"pmAS", "psAS", "pmRT", "psRT"}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, cut at " << at << " s, " << type);
        const Signal output = CorrectedThrough(*bundle, type, rate, region);
        ASSERT_FALSE(output.empty());
        EXPECT_LE(LargestStepOverTheInputs(region, output[0], rate), 1.5);
      }
    }
  }
}

}  // namespace
