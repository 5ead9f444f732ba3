#include "NoteSchedule.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#include "HostFailure.h"
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace host {

namespace {

constexpr int kChannel = 0;  // channel 1
constexpr int kVelocity = 100;

HostFailure NoNote(const std::string& text, const std::string& why) {
  return HostFailure(kHostUsageError,
                     "--midi takes NOTE@SECONDS[+SECONDS] (60@1.5, C4@0+0.5), not \"" + text + "\": " + why);
}

// A whole non-negative decimal number of seconds, read the same in every locale.
bool Seconds(const std::string& text, double* seconds) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return false;
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  stream >> *seconds;
  return stream && stream.peek() == std::char_traits<char>::eof() && std::isfinite(*seconds);
}

// 0 to 127 from a number or from a letter, an optional sharp or flat and an octave (C4 = 60).
bool NoteNumber(const std::string& text, int* note) {
  if (!text.empty() &&
      std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    *note = text.size() <= 3 ? std::atoi(text.c_str()) : 128;
    return *note <= 127;
  }
  static const char kLetters[] = "CDEFGAB";
  static const int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
  const char* letter =
      text.empty() ? nullptr : std::strchr(kLetters, std::toupper(static_cast<unsigned char>(text[0])));
  if (!letter || !*letter) return false;
  int semitone = kSemitones[letter - kLetters];
  size_t at = 1;
  if (at < text.size() && (text[at] == '#' || text[at] == 'b')) semitone += text[at++] == '#' ? 1 : -1;
  const std::string octave = text.substr(at);
  const bool negative = !octave.empty() && octave[0] == '-';
  const std::string digits = octave.substr(negative ? 1 : 0);
  if (digits.size() != 1 || !std::isdigit(static_cast<unsigned char>(digits[0]))) return false;
  *note = (std::atoi(digits.c_str()) * (negative ? -1 : 1) + 1) * 12 + semitone;
  return *note >= 0 && *note <= 127;
}

}  // namespace

NoteSpec NoteSchedule::Parse(const std::string& text) {
  const size_t at = text.find('@');
  if (at == std::string::npos) throw NoNote(text, "no '@' before the start");
  NoteSpec spec;
  if (!NoteNumber(text.substr(0, at), &spec.note))
    throw NoNote(text, "the note is no number 0 to 127 or name C-1 to G9");
  const size_t plus = text.find('+', at);
  if (!Seconds(text.substr(at + 1, plus == std::string::npos ? std::string::npos : plus - at - 1), &spec.start))
    throw NoNote(text, "the start is no number of seconds");
  if (plus != std::string::npos && !Seconds(text.substr(plus + 1), &spec.length))
    throw NoNote(text, "the length is no number of seconds");
  return spec;
}

int64_t NoteSchedule::Frame(double seconds, double sampleRate) {
  const double frame = seconds * sampleRate;
  // llround answers nothing defined past the range of its result: such a time is no frame.
  if (!(frame < 0x1p63)) return kNever;
  return int64_t(std::llround(frame));
}

// At one frame the notes that end there go first, then the notes that start there, then the notes
// that start and end there, so that legato notes hand over and a note of no length still sounds.
NoteSchedule::NoteSchedule(const std::vector<NoteSpec>& notes, double sampleRate) {
  for (const NoteSpec& note : notes) {
    const int64_t on = Frame(note.start, sampleRate);
    fEvents.push_back({on, 1, protools::MidiNoteOn(0, kChannel, note.note, kVelocity)});
    if (note.length >= 0.0) {
      const int64_t off = Frame(note.start + note.length, sampleRate);
      fEvents.push_back({off, off > on ? 0 : 2, protools::MidiNoteOff(0, kChannel, note.note, 0)});
    }
  }
  std::stable_sort(fEvents.begin(), fEvents.end(), [](const Timed& a, const Timed& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.rank < b.rank;
  });
}

std::vector<DAEMIDIEvent> NoteSchedule::EventsIn(int64_t first, int32_t frames) const {
  std::vector<DAEMIDIEvent> events;
  for (const Timed& timed : fEvents) {
    if (timed.frame < first || timed.frame >= first + frames) continue;
    DAEMIDIEvent event = timed.event;
    event.sampleOffset = int32_t(timed.frame - first);
    events.push_back(event);
  }
  return events;
}

}  // namespace host
}  // namespace tarvo
