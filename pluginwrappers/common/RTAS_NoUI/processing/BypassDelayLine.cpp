/*
 * Delays each channel with a ring exactly as long as the latency, so the slot about to be
 * overwritten holds the frame due for output. Resize sets up the rings, Process moves one channel
 * through its ring, and Feed does so for both channels. Overwrite must follow Feed on the same
 * buffer, because Feed only tests fCatchUp while Overwrite counts it down.
 */
#include "BypassDelayLine.h"

#include <algorithm>
#include <cstring>

void BypassDelayLine::Resize(int32_t latency, int32_t bufferFrames) {
  fLatency = std::max<int32_t>(latency, 0);
  for (int c = 0; c < kChannels; ++c) {
    fRing[c].Assign(size_t(fLatency));
    fSilent[c] = true;
    fDelayed[c].assign(size_t(std::max<int32_t>(bufferFrames, 0)), 0.0f);
    fPosition[c] = 0;
  }
  fCatchUp = 0;
}

void BypassDelayLine::Process(int channel, const float* input, float* output, int32_t frames) {
  if (fLatency == 0) {
    if (!output || output == input) return;
    if (input)
      std::memcpy(output, input, sizeof(float) * size_t(frames));
    else
      std::fill(output, output + frames, 0.0f);
    return;
  }
  // Silence into a silent ring: silence out, the ring untouched.
  if (!input && fSilent[channel]) {
    if (output) std::fill(output, output + frames, 0.0f);
    // The position moves on although nothing is stored, which keeps both channels in step: latency
    // 100, position 90 and 30 frames give 20.
    fPosition[channel] = int32_t((int64_t(fPosition[channel]) + frames) % fLatency);
    return;
  }
  // Stays false until the next Resize, even if only silence follows.
  if (input) fSilent[channel] = false;
  // In runs up to the ring's end: the run's older frames go out as its new ones come in.
  float* ring = fRing[channel].data();
  int32_t position = fPosition[channel];
  for (int32_t done = 0; done < frames;) {
    // Latency 100, position 90 and 30 frames make runs of 10 and 20.
    const int32_t run = std::min(frames - done, fLatency - position);
    float* slot = ring + position;
    const size_t bytes = sizeof(float) * size_t(run);
    if (output && output == input) {
      // In place, copying out first would destroy input not yet stored.
      std::swap_ranges(slot, slot + run, output + done);
    } else {
      if (output) std::memcpy(output + done, slot, bytes);
      if (input)
        std::memcpy(slot, input + done, bytes);
      else
        std::fill(slot, slot + run, 0.0f);
    }
    done += run;
    position += run;
    if (position == fLatency) position = 0;
  }
  fPosition[channel] = position;
}

void BypassDelayLine::Feed(const float* const* inputs, int32_t frames) {
  for (int c = 0; c < kChannels; ++c) Process(c, inputs[c], fCatchUp > 0 ? fDelayed[c].data() : nullptr, frames);
}

void BypassDelayLine::Overwrite(float* const* outputs, int32_t frames) {
  if (fCatchUp <= 0) return;
  // A catch-up of 100 frames with 64-frame buffers replaces 64 frames, then 36.
  const int32_t count = std::min(frames, fCatchUp);
  for (int c = 0; c < kChannels; ++c)
    if (outputs[c]) std::memcpy(outputs[c], fDelayed[c].data(), sizeof(float) * size_t(count));
  fCatchUp -= count;
}
