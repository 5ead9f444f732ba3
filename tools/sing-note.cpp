// tarvo-sing-note RATE MIDI[,MIDI...] CENTS VOWEL OUT.wav [SECONDS [VIBRATO]]: the singer of the
// example phrase (SungVoice.h) holding one note, as the engine's tests sing their vowels, or a line
// of notes sung legato: MIDI note MIDI sung CENTS off, on the vowel VOWEL (a, e, i, o or u), for
// SECONDS (default 1.2) after 0.15 s of silence and before 0.25 s more, with a vibrato of VIBRATO
// cents either way at 5.5 Hz (default none), written as a mono 16-bit WAV at RATE Hz. Several notes,
// joined by commas, are sung one after another, each SECONDS long and CENTS off, with no silence
// between them: each is reached by the singer's legato glide from the one before. The result is the
// same on every run. The measure tools render such notes and lines through the plug-in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "PrintableText.h"
#include "SungVoice.h"

namespace {

const char* const kUsage =
    "usage: tarvo-sing-note RATE MIDI[,MIDI...] CENTS VOWEL OUT.wav [SECONDS [VIBRATO]]\n"
    "Sings MIDI note MIDI, CENTS off, on VOWEL (a, e, i, o or u) for SECONDS (default 1.2) after\n"
    "0.15 s of silence, with a vibrato of VIBRATO cents either way at 5.5 Hz (default 0), into OUT.wav\n"
    "(mono, 16-bit, RATE Hz; \"-\": the standard output). Notes joined by commas (69,64,69) are sung\n"
    "legato, one after another with no silence between, each SECONDS long and CENTS off.\n";

// The whole of `text` as a number, or false.
bool ReadNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value == value;
}

// The MIDI notes of `text`, whole numbers from 0 to 127 joined by commas, or false.
bool ReadNotes(const char* text, std::vector<int>& notes) {
  const std::string list = text;
  for (size_t from = 0;;) {
    const size_t comma = list.find(',', from);
    double midi = 0.0;
    if (!ReadNumber(list.substr(from, comma - from).c_str(), midi) || midi != double(int(midi)) ||
        !(midi >= 0.0 && midi <= 127.0))
      return false;
    notes.push_back(int(midi));
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  double rate = 0.0, cents = 0.0, seconds = 1.2, vibrato = 0.0;
  std::vector<int> notes;
  const tarvo::tools::Vowel* vowels[] = {&tarvo::tools::kVowelA, &tarvo::tools::kVowelE, &tarvo::tools::kVowelI,
                                         &tarvo::tools::kVowelO, &tarvo::tools::kVowelU};
  const tarvo::tools::Vowel* vowel = nullptr;
  if (argc >= 6 && argc <= 8)
    for (const tarvo::tools::Vowel* v : vowels)
      if (std::strcmp(argv[4], v->name) == 0) vowel = v;
  if (!vowel || !ReadNumber(argv[1], rate) || !ReadNotes(argv[2], notes) || !ReadNumber(argv[3], cents) ||
      (argc >= 7 && !ReadNumber(argv[6], seconds)) || (argc == 8 && !ReadNumber(argv[7], vibrato)) ||
      !(rate >= 1000.0 && rate <= 10485759.0) || !(seconds > 0.0 && seconds <= 60.0) ||
      !(double(notes.size()) * seconds <= 600.0) || !(vibrato >= 0.0 && vibrato <= 600.0)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    tarvo::tools::SungLine line;
    for (const int midi : notes) line.notes.push_back({"note", midi, cents, seconds, 0.0, vowel, 5.5, vibrato});
    tarvo::host::AudioFile sung;
    sung.sampleRate = int(rate);
    sung.format = tarvo::host::AudioFormat::Named("wav16");
    sung.channels.push_back(tarvo::tools::Sing(line, int(rate)));
    sung.Write(argv[5]);
  } catch (const std::exception& e) {
    tarvo::host::Say(std::cerr, "tarvo-sing-note: ", e.what());
    return 1;
  }
  return 0;
}
