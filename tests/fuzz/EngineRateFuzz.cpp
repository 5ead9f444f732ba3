// The pitch-correction engine at any sample rate the host programs take, 8 kHz to 10,485,759 Hz
// (MorwickSampleRates.h), in the bay's block size for that rate, under any of its configurations, on a sound described by the
// input. Property: every block ends (a search that does not end is libFuzzer's time-out), the
// engine takes every such rate, and its outputs and read-outs stay finite numbers.
//
// Input, big-endian, a missing byte read as 0:
//   0-2   rate: 8000 x (10485759 / 8000)^(v / (2^24 - 1)) Hz in whole hertz, spread evenly in
//         octaves from 8 kHz (0) to 10,485,759 Hz (all ones): every whole rate below about
//         2.3 MHz, and above it rates at most 4.5 Hz apart
//   3     range: v % 8 below 5 the bay's range of that "sourceType" index, else bytes 4 and 5
//   4-5   arbitrary range: low 20 + 380 x v / 255 Hz, high 300 + 1200 x v / 255 Hz
//   6     switches: 1 correction, 2 transposition, 4 and 8 the analysis channel (0 left, 1 right,
//         2 and 3 both, 3 passed as 7), 16 the one-channel form, 32 the chromatic scale (else major)
//   7     correction time: 400 x v / 255 ms
//   8-9   pitch shift, 10-11 formant shift: round(2400 x v / 65535) - 1200 cents (0x8000 none)
//   12    key: reference 440 x 2^((v % 12) / 12) Hz
//   13-14 ignored notes: one bit per semitone above the reference, the low twelve
//   15    blocks of sound past the engine's latency: 1 + v % 8
//   then  the sound: up to Sound::kMostParts parts, each a kind byte and its own bytes
//         (EngineRateSound.h)
// The run is the latency plus those blocks, cut at kMostSamples per channel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "EngineRateSound.h"
#include "FuzzCheck.h"
#include "MorwickSampleRates.h"
#include "PsolaClass.h"
#include "ZBuffer.h"
#include "ZPsolaBay.h"

using namespace tarvo;

namespace {

const double kLowestRate = kMorwickLowestSampleRate;    // Hz
const double kHighestRate = kMorwickHighestSampleRate;  // Hz
// The most samples per channel one input runs: at the highest rate the latency (4,362,081) and
// seven blocks of 121,635 past it, so that the sound reaches the output at every rate.
const int64_t kMostSamples = 5220000;

// The pitch range of each "sourceType" index, as the bay hands it to the engine (which holds the
// last one's top to 1500), Hz.
const float kBayRanges[][2] = {{73.0f, 1318.0f}, {73.0f, 494.0f}, {165.0f, 1318.0f}, {20.0f, 330.0f}, {330.0f, 2489.0f}};
const float kMajor[] = {2, 4, 5, 7, 9, 11};
const float kChromatic[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

struct Settings {
  float rate;       // Hz
  float low, high;  // Hz
  bool correction, transposition, oneChannel, chromatic;
  short channel;
  float correctionMs;
  float pitchShift, formantShift;  // octaves
  float reference;                 // Hz
  uint16_t ignored;                // bit n: semitone n above the reference
  int32_t soundBlocks;
};

float Octaves(uint16_t v) { return float(std::lround(2400.0 * v / 65535.0) - 1200) / 1200.0f; }

Settings ReadSettings(fuzz::ByteReader& bytes) {
  Settings s;
  const uint32_t top = bytes.U8();
  const double spread = double(top << 16 | bytes.U16()) / double((1 << 24) - 1);
  s.rate = float(std::round(kLowestRate * std::pow(kHighestRate / kLowestRate, spread)));
  const int range = bytes.U8() % 8;
  const float low = 20.0f + 380.0f * float(bytes.U8()) / 255.0f;
  const float high = 300.0f + 1200.0f * float(bytes.U8()) / 255.0f;
  s.low = range < 5 ? kBayRanges[range][0] : low;
  s.high = range < 5 ? kBayRanges[range][1] : high;
  const uint8_t switches = bytes.U8();
  s.correction = switches & 1;
  s.transposition = switches & 2;
  const int channel = (switches >> 2) & 3;
  s.channel = short(channel == 3 ? 7 : channel);
  s.oneChannel = switches & 16;
  s.chromatic = switches & 32;
  s.correctionMs = 400.0f * float(bytes.U8()) / 255.0f;
  s.pitchShift = Octaves(bytes.U16());
  s.formantShift = Octaves(bytes.U16());
  s.reference = 440.0f * std::pow(2.0f, float(bytes.U8() % 12) / 12.0f);
  s.ignored = bytes.U16() & 0xfff;
  s.soundBlocks = 1 + bytes.U8() % 8;
  return s;
}

// The setters in the order the bay applies a whole configuration to a new engine.
void Configure(PsolaClass& engine, const Settings& s, ZBuffer& ignored) {
  for (int n = 0; n < 12; ++n) ignored.GetData()[n] = (s.ignored >> n) & 1 ? 1.0f : 0.0f;
  engine.SetIgnoredNotes(&ignored);
  engine.SetPitchShift(s.pitchShift);
  engine.SetFormantShift(s.formantShift);
  engine.SetReferencePitch(s.reference);
  if (s.chromatic)
    engine.SetScale(kChromatic, int(sizeof kChromatic / sizeof kChromatic[0]));
  else
    engine.SetScale(kMajor, int(sizeof kMajor / sizeof kMajor[0]));
  engine.SetCorrectionTime(s.correctionMs);
  engine.SetPitchRange(s.low, s.high);
  engine.SetReferenceChannel(s.channel);
  engine.SetCorrectionEnabled(s.correction);
  engine.SetTransposeEnabled(s.transposition);
}

void CheckFinite(const PsolaClass& engine, float* const* outputs, int32_t frames) {
  for (int c = 0; c < 2; ++c)
    for (int32_t i = 0; i < frames; ++i) FUZZ_CHECK(std::isfinite(outputs[c][i]), "every output sample is finite");
  FUZZ_CHECK(std::isfinite(engine.GetCorrectionCents()), "the correction read-out is finite");
  FUZZ_CHECK(std::isfinite(engine.GetInputPitch()), "the input pitch read-out is finite");
  FUZZ_CHECK(std::isfinite(engine.GetOutputPitch()), "the output pitch read-out is finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader bytes(data, size);
  const Settings s = ReadSettings(bytes);
  const int32_t frames = ZPsolaBay::BlockSizeForRate(s.rate);
  FUZZ_CHECK(frames > 0, "the bay gives every rate the hosts take a block");
  PsolaClass engine;
  FUZZ_CHECK(engine.SetSampleRateAndBlockSize(s.rate, frames), "the engine takes the bay's rate and block");
  ZBuffer ignored(12, "ZBuffer");
  Configure(engine, s, ignored);

  const int64_t wanted = int64_t(engine.GetLatency()) + int64_t(s.soundBlocks) * frames;
  const int64_t blocks = std::min((wanted + frames - 1) / frames, kMostSamples / frames);
  fuzz::Sound sound(bytes, s.rate, blocks * frames);
  std::vector<float> in[2], out[2];
  for (int c = 0; c < 2; ++c) {
    in[c].assign(size_t(frames), 0.0f);
    out[c].assign(size_t(frames), 0.0f);
  }
  float* inputs[2] = {in[0].data(), in[1].data()};
  float* outputs[2] = {out[0].data(), out[1].data()};
  for (int64_t b = 0; b < blocks; ++b) {
    sound.Fill(inputs, frames);
    if (s.oneChannel)
      engine.ProcessMono(inputs, outputs, frames);
    else
      engine.Process(inputs, outputs, frames);
    CheckFinite(engine, outputs, frames);
  }
  return 0;
}
