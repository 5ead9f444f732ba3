// Test audio for the DSP and engine tests: voice-like harmonic tones, glides, silence and noise.
// Every generator is deterministic: the same arguments give the same samples on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tarvo {
namespace test {

// A periodic tone made of harmonics 1, 2, 3, ... of a fundamental, the k-th with amplitude
// 1/k^rolloff before the whole is scaled to `amplitude`. The pitch-correction engine expects a
// monophonic voice-like signal; a pure sine is not one.
struct ToneSpec {
  double frequencyHz = 220.0;    // fundamental, Hz (the start frequency of a glide)
  double sampleRate = 44100.0;   // Hz
  size_t frames = 44100;         // length of the result, frames
  int harmonics = 0;             // at most this many partials; 0 = as many as maxFrequencyHz allows
  double maxFrequencyHz = 8000;  // no partial above this (nor above 0.45 x sampleRate), Hz
  double amplitude = 0.5;        // peak magnitude of the result, full scale 1
  double rolloff = 1.0;          // partial k has amplitude 1/k^rolloff
  double vibratoCents = 0.0;     // peak pitch deviation of a sinusoidal vibrato, cents
  double vibratoRateHz = 5.5;    // vibrato rate, Hz (ignored when vibratoCents is 0)
  double startPhase = 0.0;       // phase of the fundamental at frame 0, radians
  // When not empty, the partials and their amplitudes instead of harmonics and rolloff: partial k
  // has amplitude partialGains[k - 1] (a soft vowel with few harmonics, a near-sine).
  std::vector<double> partialGains = {};
};

// A tone of fixed pitch (plus vibrato), as `spec` describes.
std::vector<float> HarmonicTone(const ToneSpec& spec);

// A tone that holds spec.frequencyHz for `glideStart` frames, then glides to `endFrequencyHz`
// over `glideFrames` frames at a constant rate in cents per second, then holds that frequency to
// the end. The phase runs on without a break, so the result has no click at the glide.
std::vector<float> GlidingTone(const ToneSpec& spec, double endFrequencyHz, size_t glideStart,
                               size_t glideFrames);

// `frames` zero samples.
std::vector<float> Silence(size_t frames);

// White noise, uniform in [-amplitude, amplitude]; the same seed gives the same samples.
std::vector<float> WhiteNoise(size_t frames, double amplitude, uint32_t seed);

// Breath: white noise (WhiteNoise's for the seed) through a first-order high-pass at about
// 1.2 kHz and a first-order low-pass at about 6 kHz, so that it hisses, scaled to peak at
// `amplitude`.
std::vector<float> BreathNoise(size_t frames, double amplitude, uint32_t seed, double sampleRate = 44100.0);

// Noise whose power falls by 3 dB an octave (pink: white noise through Paul Kellet's filter) or by
// 6 dB an octave (brown: white noise through a leaky integrator, flat below about 10 Hz), scaled so
// that its RMS level is `rms` (full scale 1): room tone and rumble.
std::vector<float> PinkNoise(size_t frames, double rms, uint32_t seed);
std::vector<float> BrownNoise(size_t frames, double rms, uint32_t seed, double sampleRate = 44100.0);

// The segments one after another.
std::vector<float> Concatenate(std::initializer_list<std::vector<float>> segments);

// The largest step between neighbouring samples of `output`'s first 100 ms, each over the largest
// step of `input` within 2 ms of it: how far the output jumps where the input does not. The
// measure suits voices whose period is shorter than those 2 ms.
double LargestStepOverTheInputs(const std::vector<float>& input, const std::vector<float>& output, double rate);

}  // namespace test
}  // namespace tarvo
