// MIDI notes for a real-time render, as a host plays a MIDI track into a plug-in's MIDI input: each
// note is a note-on on channel 1 with velocity 100 at its start and, when it has a length, a
// note-off at its end, delivered before the buffer that holds that frame at its offset into it.
//
// On the command line a note is NOTE@SECONDS[+SECONDS]: a MIDI note number (60) or name (C4, F#3,
// Bb2; C4 is 60), its start in seconds from the start of the input and, optionally, its length.
// A note without a length is held to the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protools/DAEPlugInInterface.h"

namespace tarvo {
namespace host {

struct NoteSpec {
  int note = 60;         // MIDI note number, 0 to 127
  double start = 0.0;    // seconds from the first frame of the input
  double length = -1.0;  // seconds; negative: held to the end
};

class NoteSchedule {
 public:
  // Raises HostFailure (kHostUsageError) naming the text when it is no note.
  static NoteSpec Parse(const std::string& text);

  // The events of `notes` at `sampleRate` Hz, in time order (see the source for one frame's order).
  NoteSchedule(const std::vector<NoteSpec>& notes, double sampleRate);

  // A frame after every frame a render holds: where a note too late for a 64-bit frame count
  // falls.
  static constexpr int64_t kNever = INT64_MAX;
  // The frame `seconds` from the start at `sampleRate` Hz, to the nearest; kNever past the last
  // frame a 64-bit count holds (2^63 frames: 2.09e14 s at 44.1 kHz) and for an infinite time.
  static int64_t Frame(double seconds, double sampleRate);

  bool Empty() const { return fEvents.empty(); }
  // The events whose frames fall into [first, first + frames), with offsets from `first`.
  std::vector<DAEMIDIEvent> EventsIn(int64_t first, int32_t frames) const;

 private:
  struct Timed {
    int64_t frame;
    int rank;  // the order at one frame
    DAEMIDIEvent event;
  };
  std::vector<Timed> fEvents;
};

}  // namespace host
}  // namespace tarvo
