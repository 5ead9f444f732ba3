// The two-channel sound of an EngineRate fuzz input, made block by block from a short description:
// up to kMostParts parts, summed in double precision and rounded once, as a sound file holds it,
// with gaps of exact silence cut into the sum. Each part is a kind
// byte (its value modulo 4) and the bytes of that kind, big-endian, a missing byte read as 0:
//   0 tone:  pitch v / 10 Hz (2 bytes); level; harmonics: 1 + v % 16 of them, harmonic h at
//            h^-(v / 16 / 4); vibrato rate v / 20 Hz; vibrato depth 2 v cents; channels
//   1 noise: level; channels (white, its own seed per part)
//   2 gap:   start and length, each v / 65536 of the sound (2 bytes each); channels
//   3 raw:   count 1 + v; hold 1 + v samples per value; level; channels; then count bytes, each a
//            signed value / 128, repeated over the whole sound
// A level byte: 0 silence, 1 a subnormal 1e-40, 255 a level of 10,000, else (v / 254)^2. A
// channels byte, v % 4: 0 both, 1 left, 2 right, 3 both with the right inverted (a sum of nothing).
//
// Thread rule: one thread; nothing shared.
#pragma once

#include <cstdint>
#include <vector>

#include "FuzzCheck.h"

namespace tarvo {
namespace fuzz {

class Sound {
 public:
  static constexpr int kMostParts = 8;

  // Reads the parts that follow in `bytes` for a sound of `length` samples per channel at `rate` Hz.
  Sound(ByteReader& bytes, float rate, int64_t length);
  // Writes the next `frames` samples of the left and the right channel to channels[0] and [1].
  void Fill(float* const* channels, int32_t frames);

 private:
  enum Kind { kTone, kNoise, kGap, kRaw };
  // How a part reaches the two channels: the factor of each.
  struct Spread {
    double left, right;
  };
  struct Tone {
    std::vector<double> weights;  // of each harmonic, the fundamental first
    double phase;              // periods, 0 to 1
    double step;               // periods per sample without vibrato
    double vibratoPhase;       // vibrato periods, 0 to 1
    double vibratoStep;        // vibrato periods per sample
    double depth;              // octaves either way
    double level;
    Spread spread;
  };
  struct Noise {
    uint32_t state;
    double level;
    Spread spread;
  };
  struct Raw {
    std::vector<float> values;
    int64_t hold;  // samples per value
    double level;
    Spread spread;
  };
  struct Gap {
    int64_t start, end;  // samples, absolute
    bool left, right;    // the channels it silences
  };

  static double Level(uint8_t v);
  static Spread SpreadOf(uint8_t v);
  void ReadTone(ByteReader& bytes);
  void ReadNoise(ByteReader& bytes);
  void ReadGap(ByteReader& bytes);
  void ReadRaw(ByteReader& bytes);
  void AddTone(Tone& tone, int32_t frames);
  void AddNoise(Noise& noise, int32_t frames);
  void AddRaw(const Raw& raw, int32_t frames);
  void CutGap(const Gap& gap, int32_t frames);

  float rate;       // Hz
  int64_t length;   // samples per channel
  int64_t position = 0;  // samples made so far
  std::vector<Tone> tones;
  std::vector<Noise> noises;
  std::vector<Raw> raws;
  std::vector<Gap> gaps;
  std::vector<double> left, right;  // the block being made
};

}  // namespace fuzz
}  // namespace tarvo
