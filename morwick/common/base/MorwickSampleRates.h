// MorwickSampleRates: the sample rates the product's engine processes soundly, and what the host
// programs say of a file at another rate.
//
// The pitch-correction bay makes an engine for any rate that gives a block of at least a frame
// (from 44 Hz) and whose analysis frame, two periods of 20 Hz, fits the largest transform the
// engine can make (2^20 points: below 10,485,760 Hz); at every such rate its bypass gives the
// input delayed by the latency it reports, sample for sample. Its correction is sound from
// 8000 Hz up, as measured in every range with an independent tracker (docs/pitch-detector.md,
// "Sample rates", gives the figures and where the rates below go wrong). The host programs
// refuse a file at a rate outside kMorwickLowestSampleRate to kMorwickHighestSampleRate before
// anything is loaded, naming both.
//
// Thread rule: constants and functions without state; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace tarvo {

constexpr int kMorwickLowestSampleRate = 8000;  // Hz
// The last rate whose two 20 Hz periods, (trunc(rate / 20) + 1) x 2 samples, fit 2^20 points.
constexpr int kMorwickHighestSampleRate = 10485759;  // Hz

inline bool MorwickProcessesSampleRate(int64_t hertz) {
  return hertz >= kMorwickLowestSampleRate && hertz <= kMorwickHighestSampleRate;
}

// "'in.wav' is at 2000 Hz: the engine processes sample rates from 8000 to 10485759 Hz", `file` as
// the program names it.
inline std::string SampleRateRefusal(const std::string& file, int64_t hertz) {
  return "'" + file + "' is at " + std::to_string(hertz) + " Hz: the engine processes sample rates from " +
         std::to_string(kMorwickLowestSampleRate) + " to " + std::to_string(kMorwickHighestSampleRate) + " Hz";
}

}  // namespace tarvo
