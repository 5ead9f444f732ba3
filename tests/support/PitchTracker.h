// A time-domain pitch estimator for checking what the engine outputs. It works on the waveform
// (low-pass, difference function, cumulative mean normalised difference, absolute threshold,
// parabolic interpolation) in double precision, so it shares no method with the engine, which
// picks among spectral candidates: a fault in one does not hide in the other.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvo {
namespace test {

struct PitchTrackerSettings {
  double minHz = 70.0;        // lowest pitch looked for, Hz
  double maxHz = 1100.0;      // highest pitch looked for, Hz
  double threshold = 0.15;    // a lag is a period when its normalised difference is below this
  double silenceRms = 1e-4;   // windows quieter than this (full scale 1) are unvoiced
  double lowpassHz = 4000.0;  // partials above this are filtered out first; 0 = no filter
  size_t windowFrames = 2048; // analysis window, frames; at least 2 x (sampleRate / minHz) + 66
  size_t hopFrames = 256;     // step between the windows of a track, frames
};

struct PitchEstimate {
  double frequencyHz = 0.0;   // 0 when unvoiced
  double aperiodicity = 1.0;  // normalised difference at the chosen lag: 0 periodic, ~1 noise
  bool voiced() const { return frequencyHz > 0.0; }
};

struct PitchFrame {
  double timeSeconds = 0.0;  // centre of the frame's analysis window
  PitchEstimate estimate;
};

class PitchTracker {
 public:
  // Throws std::invalid_argument when the window cannot hold two periods of minHz.
  PitchTracker(double sampleRate, const PitchTrackerSettings& settings = PitchTrackerSettings());

  // The pitch of the first settings.windowFrames of the `frames` samples at `window`; a shorter
  // window is unvoiced. The estimate belongs to the time of the window's centre.
  PitchEstimate Estimate(const float* window, size_t frames) const;

  // One estimate per hop over the whole signal; the first window starts at frame 0.
  std::vector<PitchFrame> Track(const std::vector<float>& signal) const;

  // Median frequency of the voiced frames whose time lies in [fromSeconds, toSeconds]; 0 when
  // there are none.
  static double MedianHz(const std::vector<PitchFrame>& track, double fromSeconds, double toSeconds);

 private:
  double sampleRate;
  PitchTrackerSettings settings;
  size_t minLag;  // shortest period looked for, frames
  size_t maxLag;  // longest period looked for, frames
  std::vector<double> lowpass;  // linear-phase FIR taps (one tap of 1 when there is no filter)
};

// How far `hz` lies above `referenceHz`, in cents (negative when below).
double CentsBetween(double hz, double referenceHz);

}  // namespace test
}  // namespace tarvo
