// tarvo-make-example-phrase [--stereo] OUT.wav: synthesises the sung phrase of the product's example,
// a short melody in C major whose notes are each a little out of tune, and writes it as a mono
// 16-bit WAV at 44.1 kHz; with --stereo as two channels, the right the left at half its level
// (6 dB lower), for the stereo types. The result is the same on every run: the noise has a fixed
// seed and nothing else is random. The notes and their detunings are printed.
//
// The voice: a glottal-pulse-like source (harmonics of the sung pitch falling at 6 dB per octave,
// the pulse's 12 dB less the 6 dB the lips add back) through a cascade of vowel formants, with
// delayed vibrato, short glides between legato notes, a scoop into notes after a rest, gentle
// attacks and releases, and a little breath noise.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <random>
#include <vector>

#include "AudioFile.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSampleRate = 44100;

struct Vowel {
  const char* name;
  double formantsHz[3];
};
const Vowel kA = {"a", {730, 1090, 2440}};
const Vowel kE = {"e", {530, 1840, 2480}};
const Vowel kI = {"i", {300, 2200, 2950}};
const Vowel kO = {"o", {570, 840, 2410}};

struct Note {
  const char* name;
  int midiNote;
  double detuneCents;     // how far off the sung pitch is
  double seconds;         // sung length
  double restAfter;       // silence after the note, seconds
  const Vowel* vowel;
  double vibratoRateHz;
  double vibratoCents;    // peak deviation once the vibrato has grown
};

const Note kMelody[] = {
    {"E4", 64, +28, 0.55, 0.00, &kA, 5.4, 22},
    {"G4", 67, -22, 0.55, 0.00, &kE, 5.6, 26},
    {"A4", 69, +41, 0.85, 0.20, &kO, 5.5, 30},
    {"G4", 67, -17, 0.45, 0.00, &kA, 5.7, 20},
    {"E4", 64, +34, 0.55, 0.16, &kI, 5.5, 24},
    {"D4", 62, -38, 0.50, 0.00, &kE, 5.3, 25},
    {"C4", 60, +19, 1.05, 0.00, &kO, 5.5, 28},
};
constexpr double kLeadIn = 0.15, kTail = 0.25;  // seconds of silence before and after
constexpr double kGlide = 0.07;     // legato glide into a note, seconds
constexpr double kScoop = 0.09;     // rise into a note after a rest, seconds
constexpr double kScoopCents = -45; // where that rise starts
constexpr double kAttack = 0.06, kRelease = 0.09;  // seconds
constexpr double kLegatoDip = 0.55; // level between legato notes, relative to the note
constexpr double kVowelChange = 0.08;  // seconds
constexpr double kVibratoOnset = 0.25; // seconds for the vibrato to grow to full depth
constexpr double kBreathLevel = 0.35;  // breath noise gain: about 30 dB below the voice
constexpr double kPeak = 0.708;     // -3 dB full scale

double MidiHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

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

Controls ControlsAt(double t) {
  constexpr size_t kCount = std::size(kMelody);
  double start = kLeadIn;
  size_t i = 0;
  for (; i + 1 < kCount && t >= start + kMelody[i].seconds + kMelody[i].restAfter; ++i)
    start += kMelody[i].seconds + kMelody[i].restAfter;
  const Note& note = kMelody[i];
  const Note* previous = i > 0 && kMelody[i - 1].restAfter == 0.0 ? &kMelody[i - 1] : nullptr;  // legato into this note
  const bool legatoOut = i + 1 < kCount && note.restAfter == 0.0;
  const double since = t - start, until = start + note.seconds - t;

  Controls c;
  double cents = 100.0 * note.midiNote + note.detuneCents;
  if (previous) {
    const double from = 100.0 * previous->midiNote + previous->detuneCents;
    cents = from + (cents - from) * Smooth(since / kGlide);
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
  if (previous) c.vibratoCents += previous->vibratoCents * (1.0 - Smooth(since / kGlide));
  c.vibratoRateHz = note.vibratoRateHz;
  return c;
}

double PhraseSeconds() {
  double total = kLeadIn + kTail;
  for (const Note& note : kMelody) total += note.seconds + note.restAfter;
  return total;
}

std::vector<float> SingPhrase() {
  const size_t frames = static_cast<size_t>(PhraseSeconds() * kSampleRate);
  std::vector<double> voice(frames, 0.0);
  double phase = 0.0, vibratoPhase = 0.0;  // radians
  // Breath: white noise through a first-order high-pass at about 1.2 kHz and a first-order
  // low-pass at about 6 kHz, so that it hisses rather than rumbles.
  std::mt19937 noise(20240611u);
  const double highPass = std::exp(-2.0 * kPi * 1200.0 / kSampleRate);
  const double lowPass = std::exp(-2.0 * kPi * 6000.0 / kSampleRate);
  double lastNoise = 0.0, highPassed = 0.0, breath = 0.0;

  for (size_t n = 0; n < frames; ++n) {
    const Controls c = ControlsAt(static_cast<double>(n) / kSampleRate);
    const double hz = c.pitchHz * std::exp2(c.vibratoCents / 1200.0 * std::sin(vibratoPhase));
    double sample = 0.0;
    if (c.level > 0.0) {
      // Harmonics up to 7 kHz, each weighted by the source slope and the formant cascade (with
      // fixed upper formants at 3.3 and 3.9 kHz for the voice's brightness).
      const double twoCos = 2.0 * std::cos(phase);
      double before = 0.0, current = std::sin(phase);
      for (int k = 1; k * hz < 7000.0; ++k) {
        const double f = k * hz;
        const double gain = (1.0 / k) * Resonance(f, c.formantsHz[0], 80) * Resonance(f, c.formantsHz[1], 100) *
                            Resonance(f, c.formantsHz[2], 120) * Resonance(f, 3300, 250) * Resonance(f, 3900, 300);
        sample += gain * current;
        const double next = twoCos * current - before;
        before = current;
        current = next;
      }
      // The voice swells a little with the vibrato, as a singer's does.
      sample *= c.level * (1.0 + 0.04 * std::sin(vibratoPhase));
    }
    const double white = noise() / 2147483647.5 - 1.0;
    highPassed = highPass * (highPassed + white - lastNoise);
    lastNoise = white;
    breath = (1.0 - lowPass) * highPassed + lowPass * breath;
    voice[n] = sample + kBreathLevel * std::sqrt(c.level) * breath;

    phase = std::fmod(phase + 2.0 * kPi * hz / kSampleRate, 2.0 * kPi);
    vibratoPhase = std::fmod(vibratoPhase + 2.0 * kPi * c.vibratoRateHz / kSampleRate, 2.0 * kPi);
  }

  double peak = 0.0;
  for (double v : voice) peak = std::max(peak, std::fabs(v));
  std::vector<float> out(frames);
  for (size_t n = 0; n < frames; ++n) out[n] = static_cast<float>(voice[n] * kPeak / peak);
  return out;
}

}  // namespace

const char* const kUsage =
    "usage: tarvo-make-example-phrase [--stereo] OUT.wav\n"
    "Sings the example phrase (mono, 16-bit WAV) into OUT.wav (\"-\": the standard output) and lists\n"
    "its notes: start, name, the pitch in tune, how far it is sung out of tune, length and vowel.\n"
    "--stereo writes two channels, the right the left at half its level.\n";

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool stereo = argc == 3 && std::strcmp(argv[1], "--stereo") == 0;
  if (argc != 2 + (stereo ? 1 : 0) || (!stereo && argv[1][0] == '-' && argv[1][1] != '\0')) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* path = argv[argc - 1];
  // With the phrase on the standard output, its notes go to the error stream.
  std::FILE* notes = std::strcmp(path, "-") == 0 ? stderr : stdout;
  try {
    tarvo::host::AudioFile phrase;
    phrase.sampleRate = kSampleRate;
    phrase.format = tarvo::host::AudioFormat::Named("wav16");
    phrase.channels.push_back(SingPhrase());
    if (stereo) {
      phrase.channels.push_back(phrase.channels[0]);
      for (float& sample : phrase.channels[1]) sample *= 0.5f;
    }
    phrase.Write(path);
    std::fprintf(notes, "%s: %.2f s, %s, %d Hz, 16-bit\n", path, PhraseSeconds(), stereo ? "stereo" : "mono",
                 kSampleRate);
    double start = kLeadIn;
    for (const Note& note : kMelody) {
      std::fprintf(notes, "  %5.2f s  %-3s %7.2f Hz  sung %+3.0f cents = %7.2f Hz  for %.2f s, vowel /%s/\n", start,
                   note.name, MidiHz(note.midiNote), note.detuneCents,
                   MidiHz(note.midiNote + note.detuneCents / 100.0), note.seconds, note.vowel->name);
      start += note.seconds + note.restAfter;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvo-make-example-phrase: %s\n", e.what());
    return 1;
  }
  return 0;
}
