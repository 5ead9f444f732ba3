// Signals through an instance, whole or in pieces, as a DAW plays a track through an insert or
// renders a selection offline. Main thread (the real-time form stands in for the audio thread while it
// runs); the instance must be initialised.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace protools {

class PlugInInstance;

// [channel][frame], full scale +-1.
typedef std::vector<std::vector<float>> Signal;

// A signal in pieces. A reader fills channels[c][0 .. frames) of every channel and answers how
// many frames it gave: fewer only at the end of the signal, and 0 from then on. A writer takes
// channels[c][0 .. frames) of every channel. Either may throw; the render then ends with it.
typedef std::function<long(float* const* channels, int32_t frames)> SignalReader;
typedef std::function<void(const float* const* channels, int32_t frames)> SignalWriter;

// Plays `input` (one channel per input of the type, all of one length) through the real-time path
// in buffers of bufferFrames (the last one shorter), with the instance's connections and bypass as
// they are, and collects the outputs: one channel per output of the type, as long as the input.
// The output is not shifted: it carries the instance's latency.
Status RenderRealTime(PlugInInstance& instance, const Signal& input, int32_t bufferFrames, Signal* output);

// Renders `input` as one AudioSuite run in blocks of blockFrames at the positions 0, blockFrames,
// ...; the frames produced are appended in order. While the output is shorter than the input, the
// run goes on with silent blocks after the selection (at most enough to cover the instance's
// latency and one block more), so that an instance that drops its latency at the start of a run
// still fills the selection; the output is cut to the input's length.
Status RenderAudioSuite(PlugInInstance& instance, const Signal& input, int32_t blockFrames, Signal* output,
                        int32_t processMode = kDAEProcessMode_Render);
// The same run over a selection read in blocks as it goes, its output written as it is made: the
// writer gets, in order, exactly as many frames as the reader gave. Holds one block of each side,
// whatever the selection's length. An exception from either ends the run and passes on.
Status RenderAudioSuite(PlugInInstance& instance, const SignalReader& read, const SignalWriter& write,
                        int32_t blockFrames, int32_t processMode = kDAEProcessMode_Render);

}  // namespace protools
}  // namespace tarvo
