#include "SungVoice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

namespace tarvo {
namespace tools {

const Vowel kVowelA = {"a", {730, 1090, 2440}};
const Vowel kVowelE = {"e", {530, 1840, 2480}};
const Vowel kVowelI = {"i", {300, 2200, 2950}};
const Vowel kVowelO = {"o", {570, 840, 2410}};
const Vowel kVowelU = {"u", {300, 870, 2240}};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScoop = 0.09;     // rise into a note after a rest, seconds
constexpr double kScoopCents = -45; // where that rise starts
constexpr double kAttack = 0.06, kRelease = 0.09;  // seconds
constexpr double kLegatoDip = 0.55; // level between legato notes, relative to the note
constexpr double kVowelChange = 0.08;  // seconds
constexpr double kVibratoOnset = 0.25; // seconds for the vibrato to grow to full depth
constexpr double kBreathLevel = 0.35;  // breath noise gain: about 30 dB below the voice
// The breath is the singer's and does not follow the vowel: where a vowel's formants leave the
// voice weak it is breathier, but its power stays at most this share of the voice's (10 dB below).
// Without a bound, /u/ above C6 was more breath than voice (5 dB more on E6) and no tracker read
// its pitch.
constexpr double kMostBreath = 0.31622777;  // amplitude ratio, -10 dB
constexpr double kPeak = 0.708;     // -3 dB full scale

// A rise from 0 to 1 over [0, 1] with level ends, so that glides and fades start and stop gently.
double Smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

// Gain of a two-pole resonance at `hz` with unit gain at 0 Hz; a cascade of these is the vowel.
double Resonance(double hz, double centreHz, double bandwidthHz) {
  const double c2 = centreHz * centreHz;
  return c2 / std::sqrt((c2 - hz * hz) * (c2 - hz * hz) + hz * hz * bandwidthHz * bandwidthHz);
}

// What the voice does at one instant.
struct Controls {
  double pitchHz = 0.0;
  double level = 0.0;     // 0 silent .. 1
  double formantsHz[3] = {0, 0, 0};
  double vibratoCents = 0.0;
  double vibratoRateHz = 5.5;
};

Controls ControlsAt(const SungLine& line, double t) {
  const std::vector<SungNote>& melody = line.notes;
  const size_t count = melody.size();
  double start = line.leadIn;
  size_t i = 0;
  for (; i + 1 < count && t >= start + melody[i].seconds + melody[i].restAfter; ++i)
    start += melody[i].seconds + melody[i].restAfter;
  const SungNote& note = melody[i];
  const SungNote* previous = i > 0 && melody[i - 1].restAfter == 0.0 ? &melody[i - 1] : nullptr;  // legato into this note
  const bool legatoOut = i + 1 < count && note.restAfter == 0.0;
  const double since = t - start, until = start + note.seconds - t;

  Controls c;
  double cents = 100.0 * note.midiNote + note.detuneCents;
  if (previous) {
    const double from = 100.0 * previous->midiNote + previous->detuneCents;
    cents = from + (cents - from) * Smooth(since / kSungGlideSeconds);
  } else {
    cents += kScoopCents * (1.0 - Smooth(since / kScoop));
  }
  c.pitchHz = MidiHz(cents / 100.0);

  // Legato notes meet at a dip in level, not at silence; the vowel moves over as the pitch does.
  const double floorIn = previous ? kLegatoDip : 0.0, floorOut = legatoOut ? kLegatoDip : 0.0;
  const double attack = floorIn + (1.0 - floorIn) * Smooth(since / kAttack);
  const double release = floorOut + (1.0 - floorOut) * Smooth(until / kRelease);
  c.level = since < 0.0 || until < 0.0 ? 0.0 : std::min(attack, release);
  const double change = Smooth(since / kVowelChange);
  for (int f = 0; f < 3; ++f)
    c.formantsHz[f] = previous ? previous->vowel->formantsHz[f] + (note.vowel->formantsHz[f] - previous->vowel->formantsHz[f]) * change
                               : note.vowel->formantsHz[f];

  // The vibrato grows after each onset; across a legato join the old one fades as the new grows,
  // so the pitch never jumps.
  c.vibratoCents = note.vibratoCents * Smooth(since / kVibratoOnset);
  if (previous) c.vibratoCents += previous->vibratoCents * (1.0 - Smooth(since / kSungGlideSeconds));
  c.vibratoRateHz = note.vibratoRateHz;
  return c;
}

}  // namespace

double MidiHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

double SungLine::Seconds() const {
  double total = leadIn + tail;
  for (const SungNote& note : notes) total += note.seconds + note.restAfter;
  return total;
}

std::vector<double> SungLine::NoteStarts() const {
  std::vector<double> starts;
  double start = leadIn;
  for (const SungNote& note : notes) {
    starts.push_back(start);
    start += note.seconds + note.restAfter;
  }
  return starts;
}

std::vector<float> Sing(const SungLine& line, int sampleRate, std::vector<double>* pitchHz) {
  const size_t frames = line.notes.empty() ? 0 : static_cast<size_t>(line.Seconds() * sampleRate);
  std::vector<double> voice(frames, 0.0);
  if (pitchHz) pitchHz->assign(frames, 0.0);
  double phase = 0.0, vibratoPhase = 0.0;  // radians
  // Breath: white noise through a first-order high-pass at about 1.2 kHz and a first-order
  // low-pass at about 6 kHz, so that it hisses rather than rumbles.
  std::mt19937 noise(20240611u);
  const double highPass = std::exp(-2.0 * kPi * 1200.0 / sampleRate);
  const double lowPass = std::exp(-2.0 * kPi * 6000.0 / sampleRate);
  double lastNoise = 0.0, highPassed = 0.0, breath = 0.0;
  // The breath's RMS for that of the white noise (uniform, variance 1/3): the filters' impulse
  // response squared and summed until it has died away.
  double responseSquares = 0.0;
  {
    double impulse = 1.0, lastImpulse = 0.0, high = 0.0, low = 0.0;
    for (int n = 0; n < 1 << 16; ++n) {
      high = highPass * (high + impulse - lastImpulse);
      lastImpulse = impulse;
      impulse = 0.0;
      low = (1.0 - lowPass) * high + lowPass * low;
      responseSquares += low * low;
    }
  }
  const double breathRms = std::sqrt(responseSquares / 3.0);
  // The harmonics' gains for the pitch and formants last sung, and the breath's level beside the
  // voice they make.
  std::vector<double> gains;
  double gainsHz = -1.0, gainsFormants[3] = {0.0, 0.0, 0.0}, breathLevel = 0.0;

  for (size_t n = 0; n < frames; ++n) {
    const Controls c = ControlsAt(line, static_cast<double>(n) / sampleRate);
    const double hz = c.pitchHz * std::exp2(c.vibratoCents / 1200.0 * std::sin(vibratoPhase));
    double sample = 0.0;
    if (c.level > 0.0) {
      // Harmonics up to 7 kHz, each weighted by the source slope and the formant cascade (with
      // fixed upper formants at 3.3 and 3.9 kHz for the voice's brightness). The gains are taken
      // again only when the pitch or the formants move: a low note holds hundreds of harmonics.
      if (hz != gainsHz || !std::equal(c.formantsHz, c.formantsHz + 3, gainsFormants)) {
        gains.clear();
        // Their squares summed: twice the voice's power at full level.
        double gainSquares = 0.0;
        for (int k = 1; k * hz < 7000.0; ++k) {
          const double f = k * hz;
          gains.push_back((1.0 / k) * Resonance(f, c.formantsHz[0], 80) * Resonance(f, c.formantsHz[1], 100) *
                          Resonance(f, c.formantsHz[2], 120) * Resonance(f, 3300, 250) * Resonance(f, 3900, 300));
          gainSquares += gains.back() * gains.back();
        }
        breathLevel = std::min(kBreathLevel, kMostBreath * std::sqrt(0.5 * gainSquares) / breathRms);
        gainsHz = hz;
        std::copy(c.formantsHz, c.formantsHz + 3, gainsFormants);
      }
      const double twoCos = 2.0 * std::cos(phase);
      double before = 0.0, current = std::sin(phase);
      for (const double gain : gains) {
        sample += gain * current;
        const double next = twoCos * current - before;
        before = current;
        current = next;
      }
      // The voice swells a little with the vibrato, as a singer's does.
      sample *= c.level * (1.0 + 0.04 * std::sin(vibratoPhase));
      if (pitchHz) (*pitchHz)[n] = hz;
    }
    const double white = noise() / 2147483647.5 - 1.0;
    highPassed = highPass * (highPassed + white - lastNoise);
    lastNoise = white;
    breath = (1.0 - lowPass) * highPassed + lowPass * breath;
    voice[n] = sample + (c.level > 0.0 ? breathLevel * std::sqrt(c.level) * breath : 0.0);

    phase = std::fmod(phase + 2.0 * kPi * hz / sampleRate, 2.0 * kPi);
    vibratoPhase = std::fmod(vibratoPhase + 2.0 * kPi * c.vibratoRateHz / sampleRate, 2.0 * kPi);
  }

  double peak = 0.0;
  for (double v : voice) peak = std::max(peak, std::fabs(v));
  std::vector<float> out(frames);
  for (size_t n = 0; n < frames; ++n) out[n] = static_cast<float>(peak > 0.0 ? voice[n] * kPeak / peak : 0.0);
  return out;
}

SungLine ExamplePhrase() {
  SungLine line;
  line.notes = {
      {"E4", 64, +28, 0.55, 0.00, &kVowelA, 5.4, 22},
      {"G4", 67, -22, 0.55, 0.00, &kVowelE, 5.6, 26},
      {"A4", 69, +41, 0.85, 0.20, &kVowelO, 5.5, 30},
      {"G4", 67, -17, 0.45, 0.00, &kVowelA, 5.7, 20},
      {"E4", 64, +34, 0.55, 0.16, &kVowelI, 5.5, 24},
      {"D4", 62, -38, 0.50, 0.00, &kVowelE, 5.3, 25},
      {"C4", 60, +19, 1.05, 0.00, &kVowelO, 5.5, 28},
  };
  line.leadIn = 0.15;
  line.tail = 0.25;
  return line;
}

}  // namespace tools
}  // namespace tarvo
