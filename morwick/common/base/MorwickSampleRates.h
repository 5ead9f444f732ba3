// MorwickSampleRates: the sample rates the product's engine processes, and what the host programs
// say of a file at a rate below them.
//
// The engine reads a voice by comparing runs of its samples a period apart and a few lags either
// side, and sizes its frames, grains and comparisons in samples from the periods of the pitch range
// looked for. Below the lowest rate the periods at the top of a range are too few samples long for
// that: under 3389 Hz the upper register's check of the lags just below its range spans no lag at
// all (a division by zero), up to about 1500 Hz the comparison of a short period can reach before
// the samples it was given, and below about 560 Hz the output is silence while a latency is still
// reported. So below the lowest rate the pitch-correction bay makes no engine and outputs silence
// with no latency, and the host programs refuse such a file before anything is rendered. From the
// lowest rate up every range gives sound, with correction on and off and with transposition.
//
// Thread rule: constants and a function without state; any thread.
#pragma once

#include <string>

namespace tarvo {

constexpr int kMorwickLowestSampleRate = 3389;  // Hz

// "'in.wav' is at 100 Hz: the engine processes sample rates from 3389 Hz up", `file` as the
// program names it.
inline std::string LowSampleRateRefusal(const std::string& file, int hertz) {
  return "'" + file + "' is at " + std::to_string(hertz) + " Hz: the engine processes sample rates from " +
         std::to_string(kMorwickLowestSampleRate) + " Hz up";
}

}  // namespace tarvo
