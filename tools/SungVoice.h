// A synthetic singer: a line of notes sung on vowels, as the example phrase is sung and as the
// engine's tests sing their vowels. The result is the same on every run: the breath noise has a
// fixed seed and nothing else is random.
//
// The voice: a glottal-pulse-like source (harmonics of the sung pitch falling at 6 dB per octave,
// the pulse's 12 dB less the 6 dB the lips add back) through a cascade of vowel formants, with
// delayed vibrato, 70 ms glides between legato notes (a note whose predecessor has no rest after
// it), a scoop into notes after a rest, gentle attacks and releases, and breath noise about 30 dB
// below the voice where its vowel lets it through (the example phrase's notes), and never less
// than 10 dB below it where the vowel's formants leave it weak (/u/ and /o/ above C6). Lead-in,
// rests and tail are silent.
#pragma once

#include <vector>

namespace tarvo {
namespace tools {

struct Vowel {
  const char* name;
  double formantsHz[3];
};
extern const Vowel kVowelA, kVowelE, kVowelI, kVowelO, kVowelU;

struct SungNote {
  const char* name;
  int midiNote;
  double detuneCents;     // how far off the sung pitch is
  double seconds;         // sung length
  double restAfter;       // silence after the note, seconds; 0 joins the next note legato
  const Vowel* vowel;
  double vibratoRateHz;
  double vibratoCents;    // peak deviation once the vibrato has grown
};

struct SungLine {
  std::vector<SungNote> notes;
  double leadIn = 0.15;  // seconds of silence before the first note
  double tail = 0.25;    // and after the last

  double Seconds() const;
  // When each note starts, seconds from the start of the line.
  std::vector<double> NoteStarts() const;
};

// Seconds of a legato glide into a note.
constexpr double kSungGlideSeconds = 0.07;

// The line sung at `sampleRate`, its peak at -3 dB full scale. With `pitchHz`, also the sung
// frequency at every sample, vibrato included (Hz; 0 where the voice is silent).
std::vector<float> Sing(const SungLine& line, int sampleRate, std::vector<double>* pitchHz = nullptr);

double MidiHz(double note);

// The product's example phrase: seven notes of a C major melody, each sung a little out of tune,
// with two rests (5.26 s).
SungLine ExamplePhrase();

}  // namespace tools
}  // namespace tarvo
