// The pitch-correction bay's blocks through the graph the plug-in runs: block size and latency,
// the latency-compensated bypass, the switches between bypass and processing, sample-rate changes,
// resets, and an audio path that allocates nothing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "MorwickSampleRates.h"
#include "PsolaBaySupport.h"
#include "SungVoice.h"
#include "TestSignals.h"
#include "ZException.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef std::vector<float> Floats;
typedef std::vector<Floats> Channels;

const uint32_t kHost = PsolaGraph::kHostFrames;
const float kMarker = 0.25f;  // what a marking engine outputs

// Two channels of noise, different from each other.
Channels Noise(size_t frames, uint32_t seed = 1) { return {WhiteNoise(frames, 0.5, seed), WhiteNoise(frames, 0.5, seed + 7)}; }

Floats Delayed(const Floats& signal, size_t frames) {
  Floats out(signal.size(), 0.0f);
  for (size_t k = frames; k < signal.size(); ++k) out[k] = signal[k - frames];
  return out;
}

// Host buffer `index` of a channel.
Floats Buffer(const Floats& channel, size_t index) {
  return Floats(channel.begin() + long(index * kHost), channel.begin() + long((index + 1) * kHost));
}

// What each host buffer of the output was: 'd' the input delayed by the latency, 'e' the
// marking engine's output, '?' anything else.
std::string Sources(const Channels& output, const Channels& input, size_t latency) {
  std::string sources;
  const Floats dry[2] = {Delayed(input[0], latency), Delayed(input[1], latency)};
  for (size_t b = 0; b < output[0].size() / kHost; ++b) {
    bool isDry = true, isEngine = true;
    for (size_t c = 0; c < 2; ++c) {
      isDry = isDry && Buffer(output[c], b) == Buffer(dry[c], b);
      isEngine = isEngine && Buffer(output[c], b) == Floats(kHost, kMarker);
    }
    sources += isDry ? 'd' : isEngine ? 'e' : '?';
  }
  return sources;
}

TEST_F(PsolaBayTest, TheLatencyIsTheEnginesPlusABlockAndTheSettledBypassDelaysByExactlyThat) {
  struct Case {
    float rate;
    int32_t block;
  } cases[] = {{44100.0f, 512}, {48000.0f, 557}, {88200.0f, 1023}, {176400.0f, 2046}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Make(2, c.rate);
    EXPECT_EQ(bay->GetBlockSize(), c.block);
    const int32_t latency = graph->network->GetTotalLatency();
    EXPECT_EQ(latency, bay->GetEngineLatency() + c.block);
    if (c.rate == 44100.0f) {
      EXPECT_EQ(latency, 18871);
    }

    const Channels input = Noise(size_t(latency) + 3000);
    const Channels output = graph->Render(input);
    for (size_t ch = 0; ch < 2; ++ch)
      EXPECT_TRUE(Floats(output[ch].begin(), output[ch].begin() + long(input[ch].size())) ==
                  Delayed(input[ch], size_t(latency)))
          << "channel " << ch;
    EXPECT_EQ(bay->engine->runs, 0) << "the settled bypass does not run the engine";
    EXPECT_EQ(Element("inputPitch")->GetZFloat(), 0.0f);
    EXPECT_EQ(Element("correctionMeter")->GetZFloat(), 0.0f);
  }
}

TEST_F(PsolaBayTest, EitherSwitchKeepsTheDryOutputFor36BlocksAndTheEnginesFromThe37th) {
  for (const char* element : {"pitchCorrectionOnOff", "transposeOnOff"}) {
    SCOPED_TRACE(element);
    Make(2);
    bay->engine->marker = kMarker;
    const Channels input = Noise(90 * kHost);
    float readOut = 0.0f;
    const Channels output = graph->Render(input, [&](size_t b) {
      if (b == 40) Set(element, 1);
      if (b == 41) readOut = Element("inputPitch")->GetZFloat();
    });
    // Blocks 40 to 75 are dry, block 76 is the engine's; the bay passes each on one block later.
    EXPECT_EQ(Sources(output, input, 18871), std::string(77, 'd') + std::string(13, 'e'));
    EXPECT_EQ(bay->engine->runs, 50) << "the engine runs from the switch on";
    EXPECT_EQ(readOut, bay->engine->GetInputPitch()) << "the read-outs follow the engine from the first block";
    EXPECT_NE(readOut, 0.0f);
  }
}

TEST_F(PsolaBayTest, SwitchingBothOffGivesTheEnginesOutputFor36BlocksThenTheDrySignalInTime) {
  bay->engine->marker = kMarker;
  Set("pitchCorrectionOnOff", 1);
  Set("transposeOnOff", 1);
  const Channels input = Noise(125 * kHost);
  const Channels output = graph->Render(input, [&](size_t b) {
    if (b == 80) {
      Set("pitchCorrectionOnOff", 0);
      Set("transposeOnOff", 0);
    }
  });
  EXPECT_EQ(Sources(output, input, 18871), std::string(37, 'd') + std::string(80, 'e') + std::string(8, 'd'));
  EXPECT_EQ(bay->engine->runs, 116);
  EXPECT_EQ(Element("outputPitch")->GetZFloat(), 0.0f);
}

TEST_F(PsolaBayTest, SwitchingBackWithinATransitionRestartsIt) {
  bay->engine->marker = kMarker;
  const Channels input = Noise(100 * kHost);
  const Channels output = graph->Render(input, [&](size_t b) {
    if (b == 40) Set("pitchCorrectionOnOff", 1);
    if (b == 50) Set("pitchCorrectionOnOff", 0);
  });
  // On for 10 blocks (still dry), then off: a full transition of engine output follows.
  EXPECT_EQ(Sources(output, input, 18871), std::string(51, 'd') + std::string(36, 'e') + std::string(13, 'd'));
}

// The transition counter used to be kept against the old engine's latency, so a rate change in
// the settled bypass handed the output to the new, empty engine for a while; settled now stays
// settled.
TEST_F(PsolaBayTest, ANewSampleRateGivesNewBlocksAndAnEngineAndDelayLinesForThem) {
  graph->Render(Noise(40 * kHost));
  const int made = bay->enginesMade;
  graph->SendRate(88200.0f);
  EXPECT_EQ(bay->enginesMade, made + 1);
  EXPECT_EQ(bay->GetBlockSize(), 1023);
  const int32_t latency = graph->network->GetTotalLatency();
  EXPECT_EQ(latency, bay->GetEngineLatency() + 1023);
  EXPECT_GT(bay->GetEngineLatency(), 18359);

  const Channels input = Noise(size_t(latency) + 4000, 5);
  const Channels output = graph->Render(input);
  for (size_t ch = 0; ch < 2; ++ch)
    EXPECT_TRUE(Floats(output[ch].begin(), output[ch].begin() + long(input[ch].size())) ==
                Delayed(input[ch], size_t(latency)))
        << "channel " << ch;
  EXPECT_EQ(bay->engine->runs, 0) << "the bypass state carried over";
}

// Below about 43 Hz no block can be made and the bay outputs silence, but the graph used to go on
// reporting the last engine's latency. Now it reports the latency of what runs: none for the
// silence, the new engine's once a usable rate returns.
TEST_F(PsolaBayTest, ARateWithoutBlocksReportsNoLatencyForTheSilenceItOutputs) {
  graph->Render(Noise(40 * kHost));
  const int32_t running = graph->network->GetTotalLatency();
  graph->SendRate(40.0f);
  EXPECT_EQ(bay->GetBlockSize(), 0);
  EXPECT_EQ(graph->network->GetTotalLatency(), 0);
  const Channels silent = graph->Render(Noise(8 * kHost, 7));
  for (size_t ch = 0; ch < 2; ++ch) EXPECT_EQ(silent[ch], Floats(silent[ch].size(), 0.0f)) << "channel " << ch;

  graph->SendRate(44100.0f);
  EXPECT_EQ(graph->network->GetTotalLatency(), running);
}

// The bay used to make no engine below 3389 Hz: Prepare answered false, with no block and no
// latency, and the output was silence where the engine runs. Now every rate whose block is a
// frame or more (from 44 Hz; 23 frames at 2000 Hz) is prepared with that block and an engine, and
// the settled bypass delays the input by exactly the latency reported, up to the highest rate the
// engine's transform can be sized for; above it the engine refuses to be made. Below 44 Hz no block
// is made, Prepare answers false and the output is silence with no latency.
TEST_F(PsolaBayTest, EveryRateWithABlockIsPreparedWithAnEngineAndItsExactBypass) {
  const struct {
    float rate;
    int32_t block;    // frames
    int32_t latency;  // frames the graph reports; 0 where no block is made
  } rows[] = {{43.0f, 0, 0}, {44.0f, 1, 32}, {2000.0f, 23, 862}, {float(kMorwickLowestSampleRate), 93, 3432}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rate);
    Make(2, row.rate);
    EXPECT_EQ(ZPsolaBay::BlockSizeForRate(row.rate), row.block);
    EXPECT_EQ(bay->Prepare(), row.block > 0);
    EXPECT_EQ(bay->GetBlockSize(), row.block);
    EXPECT_EQ(graph->network->GetTotalLatency(), row.latency);
    const Channels input = Noise(size_t(row.latency) + 8 * kHost, 11);
    const Channels output = graph->Render(input);
    for (size_t ch = 0; ch < 2; ++ch) {
      const Floats heard(output[ch].begin(), output[ch].begin() + long(input[ch].size()));
      EXPECT_TRUE(heard == (row.block > 0 ? Delayed(input[ch], size_t(row.latency)) : Floats(heard.size(), 0.0f)))
          << "channel " << ch;
    }
  }
  // A rate no block can be made for gives none: not a number, below nothing, or more frames than
  // any buffer holds.
  for (const float rate : {std::nanf(""), -44100.0f, 2.0e9f}) EXPECT_EQ(ZPsolaBay::BlockSizeForRate(rate), 0) << rate;
  const int32_t block = ZPsolaBay::BlockSizeForRate(float(kMorwickHighestSampleRate));
  PsolaClass engine;
  EXPECT_TRUE(engine.SetSampleRateAndBlockSize(float(kMorwickHighestSampleRate), block));
  EXPECT_EQ(engine.GetLatency() + block, 4483716);
  PsolaClass beyond;
  EXPECT_THROW(beyond.SetSampleRateAndBlockSize(float(kMorwickHighestSampleRate + 1), block), ZException);
}

// The lowest rate the engine processes soundly holds for every pitch range: with correction on, with
// transposition up and down and with both off, a tone and noise come out as sound, and the engine
// keeps within its buffers and its arithmetic (this build checks both).
TEST_F(PsolaBayTest, AtTheLowestRateEveryRangeGivesSoundCorrectedTransposedAndBypassed) {
  const float rate = float(kMorwickLowestSampleRate);
  const size_t frames = size_t(4.0f * rate);
  const auto tone = [&](double hertz) {
    ToneSpec spec;
    spec.frequencyHz = hertz;
    spec.sampleRate = rate;
    spec.frames = frames;
    const Floats samples = HarmonicTone(spec);
    return Channels{samples, samples};
  };
  // A low voice, one at the top of the upper register (its one partial below half the rate), and
  // noise.
  const Channels signals[] = {tone(200.0), tone(1400.0), Noise(frames, 13)};
  const char* const kinds[] = {"200 Hz", "1400 Hz", "noise"};
  const struct {
    const char* what;
    float correction, transpose, shift;  // shift in cents
  } modes[] = {{"corrected", 1, 0, 0}, {"transposed up", 0, 1, 1200}, {"transposed down", 1, 1, -1200},
               {"both off", 0, 0, 0}};
  for (int range = 0; range < 5; ++range) {
    for (const auto& mode : modes) {
      for (size_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(std::string(mode.what) + ", range " + std::to_string(range) + ", " + kinds[s]);
        Make(2, rate);
        Set("sourceType", float(range));
        Set("pitchCorrectionOnOff", mode.correction);
        Set("transposeOnOff", mode.transpose);
        Set("PitchShift", mode.shift);
        Set("FormantShift", -mode.shift);
        const Channels output = graph->Render(signals[s]);
        float loudest = 0.0f;
        for (const Floats& channel : output)
          for (float x : channel) loudest = std::max(loudest, std::fabs(x));
        EXPECT_GT(loudest, 0.05f);
      }
    }
  }
}

TEST_F(PsolaBayTest, AResetEmptiesTheDelayLinesAndTheEngineAndRestoresTheReadOuts) {
  Set("pitchCorrectionOnOff", 1);
  graph->Render(Noise(60 * kHost));
  Set("pitchCorrectionOnOff", 0);
  graph->Render(Noise(60 * kHost, 3));
  EXPECT_EQ(Element("inputPitch")->GetZFloat(), 0.0f);

  graph->network->Reset();
  EXPECT_EQ(Element("correctionMeter")->GetZFloat(), 0.0f);
  EXPECT_EQ(Element("inputPitch")->GetZFloat(), 100.0f);
  EXPECT_EQ(Element("outputPitch")->GetZFloat(), 100.0f);
  const Channels input = Noise(19000 + 2000, 9);
  const Channels output = graph->Render(input);
  for (size_t ch = 0; ch < 2; ++ch)
    EXPECT_TRUE(Floats(output[ch].begin(), output[ch].begin() + long(input[ch].size())) == Delayed(input[ch], 18871))
        << "nothing of the signal before the reset comes out, channel " << ch;
}

// A region cut anywhere in a voice, rendered as a session renders it: the engine starts with the
// region, and its output takes over from the dry signal once its latency has passed (73 samples
// in at 44.1 and 48 kHz), followed by the silence a session plays after the region. A mono type
// gives the bay's second channel silence, a stereo type the voice. The engine looks a latency
// ahead, so a short region's end and the silence after it reach it before the grains of the
// region's start are placed: the engine, which kept only each channel's last silence, had then
// forgotten the silence before the region and placed those grains where the silence had left the
// marks (half the cuts of the example phrase jumped at the hand-over, by up to ten times the
// input's steps around it), and a grain placed over the silence from an input mark a few samples
// into the sound jumped by twice. Now every cut 20 ms apart, of the example phrase and of a second
// line, keeps every step of the first 100 ms within 1.5 times the input's largest within 2 ms.
TEST_F(PsolaBayTest, EveryCutOfAVoiceStartsWithoutAJumpWhereTheEngineTakesOver) {
  tarvo::tools::SungLine second;
  second.notes = {{"B4 35 cents flat", 71, -35.0, 0.5, 0.0, &tarvo::tools::kVowelI, 5.9, 30.0},
                  {"D5 20 cents sharp", 74, 20.0, 0.45, 0.15, &tarvo::tools::kVowelU, 5.2, 25.0},
                  {"F#4 45 cents sharp", 66, 45.0, 0.5, 0.0, &tarvo::tools::kVowelE, 5.6, 20.0},
                  {"A4 10 cents flat", 69, -10.0, 0.55, 0.0, &tarvo::tools::kVowelO, 5.4, 28.0}};
  const tarvo::tools::SungLine voices[] = {tarvo::tools::ExamplePhrase(), second};
  for (const int rate : {44100, 48000}) {
    for (const tarvo::tools::SungLine& line : voices) {
      const Floats sung = tarvo::tools::Sing(line, rate);
      const size_t length = size_t(0.12 * rate), after = size_t(0.45 * rate), step = size_t(0.02 * rate);
      for (size_t from = 0; from + length <= sung.size(); from += step) {
        const Floats input(sung.begin() + long(from), sung.begin() + long(from + length));
        Floats region = input;
        region.resize(length + after, 0.0f);
        for (const bool stereo : {false, true}) {
          SCOPED_TRACE(testing::Message() << rate << " Hz, cut at " << double(from) / rate << " s, "
                                          << (stereo ? "stereo" : "mono"));
          Make(2, float(rate));
          Set("pitchCorrectionOnOff", 1);
          Set("pitchCorrectionTime", 0.0f);
          const Channels output = graph->Render({region, stereo ? region : Floats(region.size(), 0.0f)});
          const size_t latency = size_t(graph->network->GetTotalLatency());
          ASSERT_LE(LargestStepOverTheInputs(input, Floats(output[0].begin() + long(latency), output[0].end()), rate),
                    1.5);
        }
      }
    }
  }
}

TEST_F(PsolaBayTest, TheAudioPathAllocatesNothingWhileSettingsEnginesAndResetsArrive) {
  ToneSpec spec;
  spec.frequencyHz = 450.0;
  spec.frames = kHost;
  const Floats tone = HarmonicTone(spec);
  Floats outLeft(kHost), outRight(kHost);
  const float* inputs[2] = {tone.data(), tone.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
  int allocations = 0;
  for (int b = 0; b < 60; ++b) {
    switch (b) {
      case 5: Set("pitchCorrectionOnOff", 1); break;
      case 10: Set("key", 0); break;
      case 12: Set("scale", 2); break;
      case 14: Set("intonation", 4); break;
      case 16: Set("sourceType", 1); break;
      case 18: Set("pitchCorrectionTime", 10); break;
      case 20: Set("transposeOnOff", 1); break;
      case 22: Set("PitchShift", -300); break;
      case 24: graph->network->Reset(); break;
      case 30: graph->network->Prepare(); break;
      case 40: graph->SendRate(44100.0f); break;
      case 50: Set("pitchCorrectionOnOff", 0); Set("transposeOnOff", 0); break;
      default: break;
    }
    AudioThreadScope scope;
    EXPECT_TRUE(graph->looper.ProcessHostBuffer(inputs, outputs, 2, kHost));
    allocations += scope.Allocations();
  }
  EXPECT_EQ(allocations, 0);
}

}  // namespace
