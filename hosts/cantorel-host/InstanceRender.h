// Signals through one initialised instance, as a host plays a track through an insert or renders
// a selection offline, read and written as they go.
//
// Real-time types: the input goes through in buffers of the host's size with every channel
// connected, and the MIDI notes are delivered before the buffer that holds them, at their offset
// into it. After each buffer the host's main thread gets the buffer's duration: the plug-in's
// run-loop timers fire as they fall due and it gets an idle call, so the plug-in sees as many timer
// ticks per second of audio as it would while playing; then the host updates its windows (the
// options' `update`), so an open editor redraws what its timers invalidated. When aligned, the
// input is followed by as many frames of silence as the reported latency and that many frames are
// dropped from the start of the output, as a host's delay compensation does; the output then lines
// up with the input.
// AudioSuite types: one run over the selection in blocks of that size; the plug-in itself drops
// its latency.
//
// The platform clock must be in virtual time while these run (RunCantorelHost sees to it), so
// giving the plug-in time never waits. Threads: the host's main thread, which stands in for the
// audio thread while a render runs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "NoteSchedule.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/SignalRendering.h"

namespace tarvo {
namespace host {

struct RenderOptions {
  int32_t bufferFrames = 512;   // host buffer (real time) or block (AudioSuite), frames
  bool align = true;            // real time: drop the reported latency from the output
  std::vector<NoteSpec> notes;  // real time only
  std::function<void()> update;  // real time: after each buffer's time, the host's window update
};

struct RenderReport {
  int32_t latency = 0;   // frames, as the instance reported it before rendering
  int64_t frames = 0;    // frames in the output (those of the input)
  double seconds = 0.0;  // wall-clock time the render took
};

// Gives the plug-in `seconds` of the host's main thread: its run-loop timers fire as they fall due,
// then it gets an idle call.
void GiveTime(protools::PlugInInstance& instance, double seconds);

// Renders what `read` gives (one channel per input of the instance's type) at `sampleRate` Hz and
// hands the output (one channel per output) to `write` in order, as many frames as were read.
// Both are called a host buffer or block at a time, so the render holds no more than that of the
// signal. Raises HostFailure (kHostBundleError) when the plug-in answers an error,
// (kHostInputError) for notes to an instance without MIDI input; an exception from `read` or
// `write` passes on.
RenderReport RenderStream(protools::PlugInInstance& instance, const protools::SignalReader& read, double sampleRate,
                          const RenderOptions& options, const protools::SignalWriter& write);

}  // namespace host
}  // namespace tarvo
