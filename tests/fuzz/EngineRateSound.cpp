/*
 * Turns the input's bytes into lists of tones, noises, raw patterns and gaps, then mixes them into
 * successive blocks. Phases, noise states and the position carry over from one Fill to the next,
 * so blocks come out in order and their size does not alter the sound.
 */
#include "EngineRateSound.h"

#include <algorithm>
#include <cmath>

namespace tarvo {
namespace fuzz {

namespace {

const double kTwoPi = 6.283185307179586;

}  // namespace

Sound::Sound(ByteReader& bytes, float rate, int64_t length) : rate(rate), length(length) {
  for (int part = 0; part < kMostParts && !bytes.AtEnd(); ++part) {
    switch (bytes.U8() % 4) {
      case kTone: ReadTone(bytes); break;
      case kNoise: ReadNoise(bytes); break;
      case kGap: ReadGap(bytes); break;
      default: ReadRaw(bytes); break;
    }
  }
}

double Sound::Level(uint8_t v) {
  // An ordinary number in double; it turns subnormal only when Fill rounds to float.
  if (v == 1) return 1e-40;
  if (v == 255) return 1e4;
  const double x = v / 254.0;
  return x * x;
}

Sound::Spread Sound::SpreadOf(uint8_t v) {
  switch (v % 4) {
    case 1: return {1.0, 0.0};
    case 2: return {0.0, 1.0};
    case 3: return {1.0, -1.0};
    default: return {1.0, 1.0};
  }
}

void Sound::ReadTone(ByteReader& bytes) {
  Tone tone;
  const double pitch = bytes.U16() / 10.0;
  tone.level = Level(bytes.U8());
  const uint8_t harmonics = bytes.U8();
  const double vibratoRate = bytes.U8() / 20.0;
  tone.depth = 2.0 * bytes.U8() / 1200.0;
  tone.spread = SpreadOf(bytes.U8());
  // Integer division keeps the high four bits: byte 35 gives slope 0.5 and 1 + 3 harmonics,
  // weighted 1, 0.71, 0.58 and 0.5.
  const double slope = (harmonics / 16) / 4.0;
  for (int h = 1; h <= 1 + harmonics % 16; ++h) tone.weights.push_back(std::pow(double(h), -slope));
  tone.phase = tone.vibratoPhase = 0.0;
  tone.step = pitch / rate;
  tone.vibratoStep = vibratoRate / rate;
  tones.push_back(std::move(tone));
}

void Sound::ReadNoise(ByteReader& bytes) {
  const double level = Level(bytes.U8());
  // The + 1 keeps the first part's state from being 0, which the xorshift in AddNoise could never
  // leave.
  noises.push_back({uint32_t(noises.size()) * 2654435761u + 1u, level, SpreadOf(bytes.U8())});
}

void Sound::ReadGap(ByteReader& bytes) {
  const int64_t start = bytes.U16() * length / 65536;
  const int64_t span = bytes.U16() * length / 65536;
  const Spread silenced = SpreadOf(bytes.U8());
  // Only a zero factor spares a channel, so the inverted spread silences both.
  gaps.push_back({start, start + span, silenced.left != 0.0, silenced.right != 0.0});
}

void Sound::ReadRaw(ByteReader& bytes) {
  Raw raw;
  // Count and hold are at least 1, so AddRaw never divides by zero.
  const int count = 1 + bytes.U8();
  raw.hold = 1 + bytes.U8();
  raw.level = Level(bytes.U8());
  raw.spread = SpreadOf(bytes.U8());
  for (int i = 0; i < count; ++i) raw.values.push_back(float(int8_t(bytes.U8())) / 128.0f);
  raws.push_back(std::move(raw));
}

void Sound::Fill(float* const* channels, int32_t frames) {
  left.assign(size_t(frames), 0.0);
  right.assign(size_t(frames), 0.0);
  for (Tone& tone : tones) AddTone(tone, frames);
  for (Noise& noise : noises) AddNoise(noise, frames);
  for (const Raw& raw : raws) AddRaw(raw, frames);
  // Gaps come last, since a part added after them would sound in the silence.
  for (const Gap& gap : gaps) CutGap(gap, frames);
  for (int32_t i = 0; i < frames; ++i) {
    channels[0][i] = float(left[size_t(i)]);
    channels[1][i] = float(right[size_t(i)]);
  }
  // Moves on only now, because AddRaw and CutGap take position as the block's first sample.
  position += frames;
}

// The harmonics by the recurrence sin((h + 1) x) = 2 cos(x) sin(h x) - sin((h - 1) x); the vibrato
// bends the step by up to `depth` octaves.
void Sound::AddTone(Tone& tone, int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) {
    const double angle = kTwoPi * tone.phase;
    const double twiceCosine = 2.0 * std::cos(angle);
    // Starts at sin(0) and sin(x), so current is sin(h x) when weight h is applied. At phase 0.25
    // it runs 1, 0, -1.
    double below = 0.0, current = std::sin(angle), sum = 0.0;
    for (const double weight : tone.weights) {
      sum += weight * current;
      const double above = twiceCosine * current - below;
      below = current;
      current = above;
    }
    left[size_t(i)] += tone.spread.left * tone.level * sum;
    right[size_t(i)] += tone.spread.right * tone.level * sum;
    double step = tone.step;
    if (tone.depth > 0.0) step *= std::exp2(tone.depth * std::sin(kTwoPi * tone.vibratoPhase));
    tone.phase += step;
    // A step can exceed one period: 6553.5 Hz at a rate of 8000 with the deepest vibrato reaches
    // about 1.1, so floor removes whole periods.
    tone.phase -= std::floor(tone.phase);
    tone.vibratoPhase += tone.vibratoStep;
    tone.vibratoPhase -= std::floor(tone.vibratoPhase);
  }
}

void Sound::AddNoise(Noise& noise, int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) {
    noise.state ^= noise.state << 13;
    noise.state ^= noise.state >> 17;
    noise.state ^= noise.state << 5;
    const double x = noise.level * (noise.state / 2147483648.0 - 1.0);
    left[size_t(i)] += noise.spread.left * x;
    right[size_t(i)] += noise.spread.right * x;
  }
}

void Sound::AddRaw(const Raw& raw, int32_t frames) {
  const int64_t count = int64_t(raw.values.size());
  for (int32_t i = 0; i < frames; ++i) {
    // With hold 2 and 3 values, samples 0 to 7 take values 0, 0, 1, 1, 2, 2, 0, 0.
    const double x = raw.level * raw.values[size_t((position + i) / raw.hold % count)];
    left[size_t(i)] += raw.spread.left * x;
    right[size_t(i)] += raw.spread.right * x;
  }
}

void Sound::CutGap(const Gap& gap, int32_t frames) {
  // Clips the gap to this block: gap 100 to 300 in a block of 128 at 256 clears indexes 0 to 43.
  // Without overlap, the loop does not run.
  const int64_t from = std::max(gap.start, position), to = std::min(gap.end, position + frames);
  for (int64_t at = from; at < to; ++at) {
    if (gap.left) left[size_t(at - position)] = 0.0;
    if (gap.right) right[size_t(at - position)] = 0.0;
  }
}

}  // namespace fuzz
}  // namespace tarvo
