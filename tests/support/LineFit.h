// The levels of a few sinusoids of known frequencies in stretches of sound, fitted together by
// least squares: for checking what the engine leaves of a pitch beside a louder one near it.
// Fitted together, each line is read apart from the others however close they lie, where a
// spectrum of the same stretch spreads a loud line a semitone off over a weak one.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvo {
namespace test {

// The levels of the lines of one stretch, dB (full scale 1 an amplitude of 1).
struct Lines {
  double sung = 0.0;        // the sung pitch's
  double transposed = 0.0;  // the transposed pitch's
  double beside = 0.0;      // the mean of those beside the sung pitch: the noise there
};

class LineFit {
 public:
  // Fits stretches of `count` samples at `rate` under a Hann taper with sinusoids at `sungHz`, at
  // `transposedHz` and its multiples up to 2.6 times the sung pitch (below 0.49 of the rate), and
  // at 2 to 8% either side of the sung pitch in steps of 2%. A multiple of the transposed pitch
  // within 1% of the sung pitch (an octave down) is the sung pitch's line.
  LineFit(size_t count, double rate, double sungHz, double transposedHz);

  // The lines of the `count` samples at `samples`.
  Lines Of(const float* samples) const;

 private:
  size_t count = 0, lines = 0, unknowns = 0;
  std::vector<double> taperRoot;  // count samples: the square root of the Hann taper
  std::vector<double> basis;      // unknowns rows of count samples, times taperRoot
  std::vector<double> inverse;    // unknowns x unknowns: the inverse of the basis' normal matrix
};

}  // namespace test
}  // namespace tarvo
