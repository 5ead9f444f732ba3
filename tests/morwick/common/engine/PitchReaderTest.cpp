// The pitch reader's verdict on a frame: the last rule, which holds a voice to what the range
// reads whatever the rules before it made of the frame, checked alone and through Decide on a frame
// read as the engine reads it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "FramePeriod.h"
#include "PitchReader.h"
#include "ZPrunedFourierTransform.h"

namespace {

using tarvo::AnalysedInput;
using tarvo::CandidateGrid;
using tarvo::FramePeriod;
using tarvo::PitchReader;

// `hertz` moved by `cents`.
float MovedBy(double hertz, double cents) { return float(hertz * std::exp2(cents / 1200.0)); }

// A voiced verdict keeps its voice only at a pitch from a semitone below the range's lowest pitch to
// a semitone above its highest. With a rule switched off (as tools/measure/decision-parts.py
// switches them) the verdict was a voice at 0 Hz, a period without end, and the engine's test
// program crashed on it; nothing a range reads is 0, below 0, infinite or not a number. The rows
// stand a cent inside and a cent outside each end, on the range's ends themselves, and at the
// pitches no range reads. The verdict is otherwise left as it is, and one without a voice stays so.
TEST(PitchReaderVerdict, AVoiceLiesWithinWhatTheRangeReadsAndAtAPitchOrIsNoVoice) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    float lowestPitch, highestPitch;  // the range, Hz
    float pitch;                      // Hz, the verdict's
    bool voiced;                      // what it keeps
  };
  const Row rows[] = {
      {"inside the range", 73.0f, 1318.0f, 440.0f, true},
      {"on the range's lowest pitch", 73.0f, 1318.0f, 73.0f, true},
      {"on the range's highest pitch", 73.0f, 1318.0f, 1318.0f, true},
      {"a semitone below the lowest, less a cent", 73.0f, 1318.0f, MovedBy(73.0, -99.0), true},
      {"a semitone and a cent below the lowest", 73.0f, 1318.0f, MovedBy(73.0, -101.0), false},
      {"a semitone above the highest, less a cent", 73.0f, 1318.0f, MovedBy(1318.0, 99.0), true},
      {"a semitone and a cent above the highest", 73.0f, 1318.0f, MovedBy(1318.0, 101.0), false},
      {"half a semitone below 20 Hz, where the band reads the lowest range", 20.0f, 330.0f, MovedBy(20.0, -50.0), true},
      {"a semitone and a cent below 20 Hz", 20.0f, 330.0f, MovedBy(20.0, -101.0), false},
      {"an octave above the range", 330.0f, 1500.0f, 3000.0f, false},
      {"0 Hz", 73.0f, 1318.0f, 0.0f, false},
      {"-0 Hz", 73.0f, 1318.0f, -0.0f, false},
      {"below 0 Hz", 73.0f, 1318.0f, -440.0f, false},
      {"not a number", 73.0f, 1318.0f, nan, false},
      {"infinite", 73.0f, 1318.0f, infinity, false},
      {"infinitely below 0", 73.0f, 1318.0f, -infinity, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const PitchReader::Verdict voiced{row.pitch, true, 12.5f, 0.0f};
    const PitchReader::Verdict kept = PitchReader::WithinTheRange(voiced, row.lowestPitch, row.highestPitch);
    EXPECT_EQ(kept.voiced, row.voiced);
    EXPECT_TRUE(kept.pitch == row.pitch || (std::isnan(kept.pitch) && std::isnan(row.pitch)));
    EXPECT_EQ(kept.readAt, 12.5f);
    EXPECT_EQ(kept.above, 0.0f);

    const PitchReader::Verdict none{row.pitch, false, 0.0f, 2000.0f};
    const PitchReader::Verdict still = PitchReader::WithinTheRange(none, row.lowestPitch, row.highestPitch);
    EXPECT_FALSE(still.voiced);
    EXPECT_EQ(still.above, 2000.0f);
  }
}

// A frame of the input read as the engine reads it (its Hamming window, its 8192-point spectrum at
// 44.1 kHz, the input before it), for a range from 100 to 400 Hz, on a grid of candidates 5 cents
// apart from two semitones below the range's lowest pitch: a grid handed to the reader may name
// pitches the range does not read, as a rule changed could make of one. The band stays flat, so a
// reading stays at the candidate it is handed.
class ReadFrame {
 public:
  static constexpr float kRate = 44100.0f, kLowest = 100.0f, kHighest = 400.0f, kTop = 1950.0f;
  static constexpr int32_t kLength = 882, kLog2n = 13;  // two periods of the lowest pitch; the FFT

  ReadFrame() : fft(kLog2n, 2) {
    for (float f = kLowest * std::exp2(-2.0f / 12.0f); f <= kHighest; f *= CandidateGrid::kStep) {
      frequencies.push_back(f);
      const float reach = kTop / f;
      counts.push_back(std::min(int32_t(reach), CandidateGrid::kHarmonicLimit));
    }
    for (int32_t h = 0; h < CandidateGrid::kHarmonicLimit; ++h) weights.push_back(std::pow(0.8f, float(h + 1)));
    for (size_t c = 0; c < frequencies.size(); ++c) tops.push_back(weights[size_t(counts[c] - 1)]);
    zeros.assign(frequencies.size(), 0.0f);
    for (int32_t i = 0; i < kLength; ++i)
      window.push_back(0.54f - 0.46f * std::cos(float(i + 1) * 2.0f * float(M_PI) / float(kLength)));
    reader.Allocate(kLength, kBins, kLog2n);
    std::copy(window.begin(), window.end(), fft.GetInput());
    Power();
    reader.SetWindow(window.data(), power.data(), kBins, kLength, kTop, kRate);
  }
  ~ReadFrame() { reader.Free(); }

  // The candidate nearest `cents` from the range's lowest pitch.
  int32_t CandidateAt(float cents) const { return int32_t(std::lround((cents + 200.0f) / 5.0f)); }

  // The verdict on the `kLength` samples of `input` from `start` on, read at candidate `winner`
  // with the frame's `voicing`.
  PitchReader::Verdict Decide(const std::vector<float>& input, int32_t start, int32_t winner, float voicing) {
    const std::vector<float> silent(input.size(), 0.0f);
    const AnalysedInput rings{{input.data(), silent.data()}, int32_t(input.size()), 0};
    reader.BeginFrame(CandidateGrid{frequencies.data(), zeros.data(), zeros.data(), counts.data(), weights.data(),
                                    tops.data(), int32_t(frequencies.size()), kLowest, kHighest,
                                    float(1 << kLog2n) / kRate, kRate, kLength, kTop});
    float* samples = reader.FrameSamples();
    rings.Copy(start, kLength, samples);
    reader.SetInput(rings, start);
    float energy = 0.0f;
    for (int32_t i = 0; i < kLength; ++i) {
      fft.GetInput()[i] = window[size_t(i)] * samples[i];
      energy += fft.GetInput()[i] * fft.GetInput()[i];
    }
    Power();
    reader.ReadPeriod(power.data(), kBins, energy, fft);
    return reader.Decide(winner, voicing);
  }

 private:
  static constexpr int32_t kBins = (1 << kLog2n) / 2 + 1;
  // The frame in the transform's input, as its linear power, as the engine's spectrum holds it.
  void Power() {
    std::vector<float> re(kBins), im(kBins);
    fft.Forward(uint32_t(kLength), uint32_t(kBins), re.data(), im.data());
    power.resize(kBins);
    for (int32_t b = 0; b < kBins; ++b) power[size_t(b)] = re[size_t(b)] * re[size_t(b)] + im[size_t(b)] * im[size_t(b)];
  }

  tarvo::ZPrunedFourierTransform fft;
  PitchReader reader;
  std::vector<float> frequencies, weights, tops, zeros, window, power;
  std::vector<int32_t> counts;
};

// A sine 40 cents below the range's lowest pitch, swelling so that the frame does not repeat
// clearly and its reading comes from the candidate: read 110 cents below the range, past a
// semitone, by a frame too faintly voiced to be placed at its period, the frame still repeats as a
// voice within the climb's span of that reading and holds a partial within the window's main lobe
// of it. Every rule before the last lets that reading stand as a voice at 93.8 Hz (with the last
// rule's call taken out of Decide, the verdict was that voice); the last makes it none, while the
// same frame read at the sine's own pitch is a voice there.
TEST(PitchReaderVerdict, AVoiceReadPastASemitoneBelowTheRangeIsNoneThroughTheWholeDecision) {
  const double hertz = ReadFrame::kLowest * std::exp2(-40.0 / 1200.0);
  // Half as loud again every period: a period later the frame correlates 2 x 1.5 / (1 + 1.5^2),
  // 0.92, with itself, short of a clear repeat, and smoothly from lag to lag.
  const double growth = std::log(1.5) * hertz / ReadFrame::kRate;  // per sample
  std::vector<float> input(4096);
  for (size_t i = 0; i < input.size(); ++i) {
    const double t = double(i) - double(input.size());
    input[i] = float(0.5 * std::exp(growth * t) * std::sin(2.0 * M_PI * hertz * double(i) / ReadFrame::kRate));
  }
  const float lowest = ReadFrame::kLowest * FramePeriod::kSemitoneBelow;
  const float highest = ReadFrame::kHighest * FramePeriod::kHighestVoiceFactor;
  struct Row {
    const char* what;
    float cents;  // the reading, from the range's lowest pitch
    bool voiced;
  };
  const Row rows[] = {
      {"read at the sine", -40.0f, true},
      {"read 110 cents below the range", -110.0f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ReadFrame frame;
    const PitchReader::Verdict verdict = frame.Decide(input, 2048, frame.CandidateAt(row.cents), 0.4f);
    EXPECT_EQ(verdict.voiced, row.voiced) << verdict.pitch << " Hz";
    if (verdict.voiced) {
      EXPECT_GE(verdict.pitch, lowest);
      EXPECT_LE(verdict.pitch, highest);
    }
  }
}

}  // namespace
