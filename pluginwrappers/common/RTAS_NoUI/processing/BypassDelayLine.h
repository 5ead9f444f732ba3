// BypassDelayLine: what a bypassed real-time instance plays, one line per looper channel: the
// input delayed by the latency the instance reports. A host that compensates that latency then
// hears the bypassed track at its own time, as it hears the processed one.
//
// The real-time render feeds every buffer through the line, bypassed or not, so that the line
// holds the last latency frames of input the moment the bypass comes on. Leaving the bypass, the
// engine still holds what it was given before the bypass: for one latency its output belongs to
// that older input, and the render plays the line instead until the engine has caught up
// (CatchUp). Either way every output frame is the input of one latency earlier.
//
// Ownership: the instance owns its line. Thread rule: Resize on the main thread while no render
// runs (initialisation, a rate change); everything else on the audio thread, allocation-free.
#pragma once

#include <cstdint>
#include <vector>

#include "ZZeroedArray.h"

class BypassDelayLine {
 public:
  static constexpr int kChannels = 2;

  // A silent line of `latency` frames (0: no delay) for buffers of up to `bufferFrames` frames.
  void Resize(int32_t latency, int32_t bufferFrames);
  int32_t Latency() const { return fLatency; }

  // Writes `frames` frames of `input` (null: silence) into channel c and the frames one latency
  // older into `output` (null: nowhere). `input` and `output` may be the same buffer.
  void Process(int channel, const float* input, float* output, int32_t frames);

  // The bypass just went off: the next `latency` frames come from the line (Delayed, after Feed).
  void StartCatchUp() { fCatchUp = fLatency; }
  // Feeds `frames` frames (at most the buffer of Resize) of each channel's input (null: silence)
  // and, while catching up, keeps their delayed frames for Overwrite.
  void Feed(const float* const* inputs, int32_t frames);
  // While catching up, replaces the start of `outputs` (null channels skipped) with the delayed
  // frames Feed kept for the same buffer, and counts them off.
  void Overwrite(float* const* outputs, int32_t frames);

 private:
  // Latency frames per channel, the oldest at fPosition: zeroed pages, which a channel that only
  // ever gets silence (an input not connected) leaves untouched.
  tarvo::ZZeroedArray<float> fRing[kChannels];
  bool fSilent[kChannels] = {true, true};  // nothing but silence went into the ring since Resize
  std::vector<float> fDelayed[kChannels];  // host buffer per channel: Feed's delayed frames
  int32_t fPosition[kChannels] = {};       // frame index into each ring
  int32_t fLatency = 0;                    // frames
  int32_t fCatchUp = 0;                    // frames still to play from the line after the bypass
};
