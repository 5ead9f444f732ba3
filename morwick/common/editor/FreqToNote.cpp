/*
 * Turns a frequency into semitone, octave and pitch class through its base-2 logarithm relative to
 * 16.35 Hz.
 */
#include "FreqToNote.h"

#include <cmath>

namespace tarvo {

bool FreqToNote(float frequency, int* semitones, int* octave, int* pitchClass) {
  if (!(frequency > 0.0f) || !std::isfinite(frequency)) return false;
  const float ratio = frequency / 16.35f;
  const float octaves = float(std::log10(double(ratio)) / std::log10(2.0));
  float octaveFloor = std::floor(octaves);
  const float scaled = octaves * 12.0f;
  const double nearest = std::floor(double(scaled) + 0.5);
  float classInOctave = octaveFloor * -12.0f + float(nearest);
  // 32 Hz lies about 11.63 semitones up: the floor gives octave 0 but rounding gives 12, which
  // becomes octave 1, class 0.
  if (classInOctave >= 12.0f) {
    octaveFloor += 1.0f;
    classInOctave = 0.0f;
  }
  if (semitones) *semitones = int(nearest);
  if (octave) *octave = int(octaveFloor);
  if (pitchClass) *pitchClass = int(classInOctave);
  return true;
}

}  // namespace tarvo
