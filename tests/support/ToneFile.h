// A harmonic tone as an audio file of the host programs (AudioFile.h), for the tests that run
// them as whole processes. Only test programs that link the host programs' common code include
// this header.
#pragma once

#include <cstddef>

#include "AudioFile.h"
#include "TestSignals.h"

namespace tarvo {
namespace test {

// `seconds` of a 220 Hz harmonic tone at 44.1 kHz, at 0.4 of full scale, on `channels` equal
// channels, in `format` (AudioFormat::Named).
inline host::AudioFile ToneFile(double seconds, size_t channels, const char* format = "wav16") {
  ToneSpec spec;
  spec.frequencyHz = 220.0;
  spec.sampleRate = 44100;
  spec.frames = size_t(seconds * 44100);
  spec.amplitude = 0.4;
  host::AudioFile file;
  file.sampleRate = 44100;
  file.format = host::AudioFormat::Named(format);
  file.channels.assign(channels, HarmonicTone(spec));
  return file;
}

}  // namespace test
}  // namespace tarvo
