// MorwickSampleRates: the sample rates the product's engine processes soundly, and what the host
// programs say of a file at another rate.
//
// The pitch-correction bay makes an engine for any rate that gives a block of at least a frame
// (from 44 Hz) and whose analysis frame, two periods of 20 Hz, fits the largest transform the
// engine can make (2^20 points: below 10,485,760 Hz); at every such rate its bypass gives the
// input delayed by the latency it reports, sample for sample. Its correction is sound from
// 8000 Hz up, measured with an independent tracker in every range on each range's notes sung
// 30 cents sharp and flat, sines and tones of six harmonics, whose periods span ten samples or
// more: from 8000 Hz to the highest rate each came out within 6 cents of its note (those beyond
// 2 cents have periods of ten or eleven samples, which read so at any rate), and a second at the
// highest rate took at most 1.9 s and 125 MB. Below 4500 Hz a range's band, which reaches half
// again past its highest pitch (2250 Hz in the upper register), no longer fits below half the
// rate, and below 8000 Hz voices of longer periods are misread at some rates: at 5100 Hz G#4
// sung 30 cents flat (12.5 samples a period) came out 10.7 cents from G#4 under "Upper
// Register", at 4500 Hz C4 sung 30 cents flat (17.5 samples) a semitone low under "Lower
// Register", at 3389 Hz D4 sung 30 cents sharp still 23 cents sharp under "Normal". The host
// programs refuse a file at a rate outside kMorwickLowestSampleRate to kMorwickHighestSampleRate
// before anything is loaded, naming both.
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
