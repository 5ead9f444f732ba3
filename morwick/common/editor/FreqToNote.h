// FreqToNote: a frequency in Hz to the nearest equal-tempered semitone above C0 (16.35 Hz), the
// octave it lies in and its pitch class (C = 0). The steps keep the precisions the views were
// tuned with: the ratio in single precision, the logarithm in double precision rounded to single,
// the semitone rounded half up in double precision. A semitone that rounds up to the next octave's
// C counts as that octave's pitch class 0.
//
// A frequency that is 0, negative or not finite names no note: nothing is written then, so a
// caller that starts from its previous values keeps them (an unvoiced pitch reads 0 Hz).
//
// Thread rule: any thread (no state).
#pragma once

namespace tarvo {

// Each out pointer may be null and is then not written. Answers whether the frequency named a
// note (and the out values were written).
bool FreqToNote(float frequency, int* semitones, int* octave, int* pitchClass);

}  // namespace tarvo
