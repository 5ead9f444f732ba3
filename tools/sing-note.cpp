// tarvo-sing-note RATE MIDI CENTS VOWEL OUT.wav [SECONDS]: the singer of the example phrase
// (SungVoice.h) holding one note, as the engine's tests sing their vowels: MIDI note MIDI sung
// CENTS off, on the vowel VOWEL (a, e, i, o or u), for SECONDS (default 1.2) after 0.15 s of
// silence and before 0.25 s more, without vibrato, written as a mono 16-bit WAV at RATE Hz. The
// result is the same on every run. The measure tools render such notes through the plug-in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "AudioFile.h"
#include "PrintableText.h"
#include "SungVoice.h"

namespace {

const char* const kUsage =
    "usage: tarvo-sing-note RATE MIDI CENTS VOWEL OUT.wav [SECONDS]\n"
    "Sings MIDI note MIDI, CENTS off, on VOWEL (a, e, i, o or u) for SECONDS (default 1.2) after\n"
    "0.15 s of silence, without vibrato, into OUT.wav (mono, 16-bit, RATE Hz; \"-\": the standard output).\n";

// The whole of `text` as a number, or false.
bool ReadNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value == value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  double rate = 0.0, midi = 0.0, cents = 0.0, seconds = 1.2;
  const tarvo::tools::Vowel* vowels[] = {&tarvo::tools::kVowelA, &tarvo::tools::kVowelE, &tarvo::tools::kVowelI,
                                         &tarvo::tools::kVowelO, &tarvo::tools::kVowelU};
  const tarvo::tools::Vowel* vowel = nullptr;
  if (argc == 6 || argc == 7)
    for (const tarvo::tools::Vowel* v : vowels)
      if (std::strcmp(argv[4], v->name) == 0) vowel = v;
  if (!vowel || !ReadNumber(argv[1], rate) || !ReadNumber(argv[2], midi) || !ReadNumber(argv[3], cents) ||
      (argc == 7 && !ReadNumber(argv[6], seconds)) || !(rate >= 1000.0 && rate <= 10485759.0) ||
      midi != double(int(midi)) || !(midi >= 0.0 && midi <= 127.0) || !(seconds > 0.0 && seconds <= 60.0)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    tarvo::tools::SungLine line;
    line.notes = {{"note", int(midi), cents, seconds, 0.0, vowel, 5.5, 0.0}};
    tarvo::host::AudioFile note;
    note.sampleRate = int(rate);
    note.format = tarvo::host::AudioFormat::Named("wav16");
    note.channels.push_back(tarvo::tools::Sing(line, int(rate)));
    note.Write(argv[5]);
  } catch (const std::exception& e) {
    tarvo::host::Say(std::cerr, "tarvo-sing-note: ", e.what());
    return 1;
  }
  return 0;
}
