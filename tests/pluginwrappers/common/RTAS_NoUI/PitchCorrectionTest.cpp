#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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

// `input` (one channel for every input channel of the type, or one for all) through a new instance
// of `type` at `rate` with correction switched on at no correction time through the host's
// controls, as a host renders it: the output with the real-time types' latency taken off (the
// AudioSuite output is aligned already). `restore`, when given, edits the settings chunk's text,
// which the host then hands back as a session restores it. Empty when the instance or the render
// fails.
Signal CorrectedThrough(PlugInBundle& bundle, const char* type, double rate, const Signal& channels,
                        const std::function<std::string(const std::string&)>& restore = nullptr) {
  auto instance = NewCantorel(bundle, type, InstanceSetup{rate, 512});
  if (!instance) return Signal();
  if (restore) {
    const std::vector<uint8_t> chunk = SettingsChunk(*instance);
    EXPECT_EQ(instance->SetChunk(kSettingsChunk, SettingsChunkOf(chunk, restore(SettingsText(*instance)))),
              kDAENoErr);
    Tick();
  }
  SetControl(*instance, "Correct Pitch", 1);
  SetControl(*instance, "Pitch Correcton Time", 0);
  Tick();
  const Signal input = channels.size() == 1 ? Signal(size_t(instance->Type().inputChannels), channels[0]) : channels;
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

Signal CorrectedThrough(PlugInBundle& bundle, const char* type, double rate, const std::vector<float>& mono,
                        const std::function<std::string(const std::string&)>& restore = nullptr) {
  return CorrectedThrough(bundle, type, rate, Signal{mono}, restore);
}

// The settings chunk's text with "pitchReference" at `index` (0 "Left", 1 "Right", 2 "Stereo").
std::function<std::string(const std::string&)> WithReference(const char* index) {
  return [index](const std::string& text) {
    return Replaced(text, "name=\"pitchReference\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"2\"",
                    std::string("name=\"pitchReference\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"") +
                        index + "\"");
  };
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

// A mono type feeds the bay's second input silence, and "Right" as the pitch reference analysed
// that silence: the tone kept its 452 Hz. The instance tells its graph that its type has one input,
// and the bay reads that one whichever channel is the reference, so each lands the tone on A4.
// "Stereo" is the sum of the channel and that silence: it reads the channel at its own level, as
// "Left" does. It once read the channel twice over, 6 dB louder, and corrected a soft voice that
// "Left" leaves as sung (a tone 56 dB down reads below the level where voicing starts). Every
// reference now gives "Left"'s samples.
TEST(PitchReference, TheMonoTypesCorrectTheirChannelWhicheverChannelIsTheReference) {
  auto bundle = LoadCantorel();
  ToneSpec spec;
  spec.frequencyHz = 452.0;
  spec.frames = size_t(1.5 * kRate);
  const std::vector<float> tone = HarmonicTone(spec);
  spec.amplitude = std::pow(10.0, -56.0 / 20.0);
  const std::vector<float> soft = HarmonicTone(spec);
  PitchTracker tracker(kRate);
  for (const char* type : {"pmAS", "pmRT"}) {
    for (const bool quiet : {false, true}) {
      Signal left;
      for (const char* reference : {"0", "1", "2"}) {  // "Left", "Right", "Stereo"
        SCOPED_TRACE(testing::Message() << type << (quiet ? ", soft" : "") << ", reference " << reference);
        const Signal output = CorrectedThrough(*bundle, type, kRate, quiet ? soft : tone, WithReference(reference));
        ASSERT_FALSE(output.empty());
        if (left.empty()) {
          left = output;
          const double end = double(output[0].size()) / kRate - 0.1;
          std::vector<float> heard = output[0];
          for (float& x : heard) x /= float(spec.amplitude / 0.5);  // the tracker hears it as loud as the tone
          const double hz = PitchTracker::MedianHz(tracker.Track(quiet ? heard : output[0]), 0.6, end);
          EXPECT_LT(std::fabs(CentsBetween(hz, quiet ? 452.0 : 440.0)), quiet ? 1.0 : 5.0) << hz << " Hz";
        } else {
          EXPECT_TRUE(output == left);
        }
      }
    }
  }
}

// A stereo type with "Right" as its reference reads the right channel, whatever the right held
// before. A right that had held only zeros while the left sounded was once skipped for the left, so
// the left was corrected by its own pitch while the right was digitally silent, not at all under
// noise 90 dB down, and no longer once the right had sounded and fallen silent: the same passage
// came out differently after different ones. A silent right holds no voice, so the left comes out
// as sung in every silent stretch, at the start or after the right's tone; while the right sings,
// both channels are moved by the right's correction.
TEST(PitchReference, AStereoTypeWithTheRightAsItsReferenceReadsTheRightWhateverItHeldBefore) {
  auto bundle = LoadCantorel();
  const size_t second = size_t(kRate);
  ToneSpec spec;
  spec.frequencyHz = 452.0;
  spec.frames = 3 * second;
  const std::vector<float> left = HarmonicTone(spec);
  spec.frequencyHz = 300.0;  // corrected to D4, 37 cents down
  const std::vector<float> tone = HarmonicTone(spec);
  const std::vector<float> silence(3 * second, 0.0f);
  const std::vector<float> noise = WhiteNoise(3 * second, 1e-4 * std::sqrt(3.0), 7);  // -90 dBFS
  std::vector<float> toneLate(3 * second, 0.0f), toneEarly(3 * second, 0.0f);
  std::copy(tone.begin() + long(second), tone.end(), toneLate.begin() + long(second));
  std::copy(tone.begin(), tone.begin() + long(second), toneEarly.begin());
  const struct {
    const char* right;
    const std::vector<float>& samples;
    double silentFrom, silentTo;  // seconds of the output where the right is silent
  } rows[] = {{"digital silence", silence, 0.3, 2.9},
              {"noise 90 dB down", noise, 0.3, 2.9},
              {"silent, then a tone", toneLate, 0.3, 0.9},
              {"a tone, then silent", toneEarly, 1.5, 2.9}};
  PitchTracker tracker(kRate);
  for (const char* type : {"psAS", "psRT"}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << type << ", right: " << row.right);
      const Signal output = CorrectedThrough(*bundle, type, kRate, Signal{left, row.samples}, WithReference("1"));
      ASSERT_EQ(output.size(), 2u);
      const double hz = PitchTracker::MedianHz(tracker.Track(output[0]), row.silentFrom, row.silentTo);
      EXPECT_LT(std::fabs(CentsBetween(hz, 452.0)), 1.0) << hz << " Hz";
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

// A region that starts mid-note, rendered as a session renders it: the engine starts with the
// render, and its output takes over from the dry signal once its latency has passed, 73 samples
// into the region at 44.1 and at 48 kHz. The engine's pitch marks stood where the silence before
// had left them, up to half a period off the note, and the output jumped there: a step of 0.09
// where the input's largest nearby was 0.065, and 2.8 times the input's on other cuts. A region
// shorter than the latency, followed by the silence a session plays after it, jumped too: its end
// reached the engine before the grains of its start were placed, and the engine, which kept only
// each channel's last silence, had forgotten the silence before the region (cuts of the example
// phrase at 1.94 to 4.94 s, by up to ten times the input's steps). Now no step of the first 100 ms
// is larger than 1.5 times the input's largest within 2 ms of it, through every type at both
// rates. (The bay's tests cut the phrase every 20 ms.)
TEST(PitchCorrection, ARegionThatStartsMidNoteStartsWithoutAJump) {
  auto bundle = LoadCantorel();
  tarvo::tools::SungLine line;
  line.notes = {{"A4 41 cents sharp", 69, 41.0, 1.0, 0.0, &tarvo::tools::kVowelO, 5.5, 25.0},
                {"G4 22 cents flat", 67, -22.0, 1.0, 0.0, &tarvo::tools::kVowelA, 5.5, 25.0}};
  struct Cut {
    const tarvo::tools::SungLine line;
    double at;       // seconds into the line
    double seconds;  // of the region
  };
  const Cut cuts[] = {// into each note's held part, one of them on a swing of the vibrato
                      {line, line.leadIn + 0.55, 0.6}, {line, line.leadIn + 0.83, 0.6}, {line, line.leadIn + 1.62, 0.6},
                      // short regions of the example phrase
                      {tarvo::tools::ExamplePhrase(), 1.94, 0.3}, {tarvo::tools::ExamplePhrase(), 2.02, 0.3},
                      {tarvo::tools::ExamplePhrase(), 3.26, 0.3}, {tarvo::tools::ExamplePhrase(), 4.90, 0.3}};
  for (const int rate : {44100, 48000}) {
    for (const Cut& cut : cuts) {
      const std::vector<float> sung = tarvo::tools::Sing(cut.line, rate);
      const size_t from = size_t(cut.at * rate);
      const std::vector<float> input(sung.begin() + long(from), sung.begin() + long(from + size_t(cut.seconds * rate)));
      // The silence a session plays after the region, long enough for the latency to pass.
      std::vector<float> region = input;
      region.resize(input.size() + size_t(0.45 * rate), 0.0f);
      for (const char* type : {"pmAS", "psAS", "pmRT", "psRT"}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, cut at " << cut.at << " s, " << type);
        const Signal output = CorrectedThrough(*bundle, type, rate, region);
        ASSERT_FALSE(output.empty());
        EXPECT_LE(LargestStepOverTheInputs(input, output[0], rate), 1.5);
      }
    }
  }
}

}  // namespace
