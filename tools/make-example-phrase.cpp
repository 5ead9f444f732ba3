// tarvo-make-example-phrase [--stereo] OUT.wav: synthesises the sung phrase of the product's example,
// a short melody in C major whose notes are each a little out of tune, and writes it as a mono
// 16-bit WAV at 44.1 kHz; with --stereo as two channels, the right the left at half its level
// (6 dB lower), for the stereo types. The result is the same on every run: the noise has a fixed
// seed and nothing else is random. The notes and their detunings are printed.
//
// The voice is the singer of SungVoice.h: a glottal-pulse-like source through vowel formants, with
// vibrato, glides between legato notes, a scoop into notes after a rest, gentle attacks and
// releases, and a little breath noise.
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

#include "AudioFile.h"
#include "PrintableText.h"
#include "SungVoice.h"

namespace {

constexpr int kSampleRate = 44100;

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
    const tarvo::tools::SungLine line = tarvo::tools::ExamplePhrase();
    phrase.channels.push_back(tarvo::tools::Sing(line, kSampleRate));
    if (stereo) {
      phrase.channels.push_back(phrase.channels[0]);
      for (float& sample : phrase.channels[1]) sample *= 0.5f;
    }
    phrase.Write(path);
    std::fprintf(notes, "%s: %.2f s, %s, %d Hz, 16-bit\n", tarvo::host::PrintableText(path).c_str(), line.Seconds(),
                 stereo ? "stereo" : "mono", kSampleRate);
    double start = line.leadIn;
    for (const tarvo::tools::SungNote& note : line.notes) {
      std::fprintf(notes, "  %5.2f s  %-3s %7.2f Hz  sung %+3.0f cents = %7.2f Hz  for %.2f s, vowel /%s/\n", start,
                   note.name, tarvo::tools::MidiHz(note.midiNote), note.detuneCents,
                   tarvo::tools::MidiHz(note.midiNote + note.detuneCents / 100.0), note.seconds, note.vowel->name);
      start += note.seconds + note.restAfter;
    }
  } catch (const std::exception& e) {
    tarvo::host::Say(std::cerr, "tarvo-make-example-phrase: ", e.what());
    return 1;
  }
  return 0;
}
