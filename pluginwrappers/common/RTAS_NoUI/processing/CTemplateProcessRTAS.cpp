/*
 * Renders the host's real-time buffers through the looper, with a delay line standing in for the
 * engine during bypass. EffectInit makes the buffers and sets fBufferFrames, which is 0 until
 * then, so that RenderAudio returns at once and SetSampleRate leaves the delay alone. RenderAudio
 * leaves the peaks of the blocks it renders in fPeaks; GetMeters collects them from there on the
 * main thread and keeps its own decaying hold in fHolds.
 */
#include "CTemplateProcessRTAS.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ZException.h"
#include "protools/DAEPlugInInterface.h"

namespace {
constexpr int kLooperChannels = 2;
constexpr float kHoldDecay = 0.7f;
}  // namespace

CTemplateProcessRTAS::CTemplateProcessRTAS() : fBufferFrames(0), fHolds() {
  for (std::atomic<float>& peak : fPeaks) peak.store(0.0f);
}

CTemplateProcessRTAS::~CTemplateProcessRTAS() {}

int32_t CTemplateProcessRTAS::EffectInit() {
  int32_t result = CTemplateProcess::EffectInit();
  if (result != 0) return result;
  const int32_t frames = GetHostBufferSize();
  try {
    SetMaxBlockSize(frames);
  } catch (tarvo::ZException& e) {
    e.Report();
    DropApplications();
    return kDAEErr_InstantiationFailed;
  }
  fZeroBuffer.reset(new float[size_t(frames)]());
  fScratchBuffer.reset(new float[size_t(frames)]());
  fBufferFrames = frames;
  fLatency = GetLatency();
  fBypassDelay.Resize(fLatency, frames);
  return 0;
}

int32_t CTemplateProcessRTAS::SetSampleRate(double sampleRate) {
  const int32_t result = CTemplateProcess::SetSampleRate(sampleRate);
  // Compared after the base call, so that a latency changed there is picked up; an equal one needs
  // no resize.
  if (fBufferFrames > 0 && fLatency != fBypassDelay.Latency()) fBypassDelay.Resize(fLatency, fBufferFrames);
  return result;
}

void CTemplateProcessRTAS::Silence(float** outputs, int32_t frames) {
  for (int c = 0; c < kLooperChannels; ++c)
    if (IsOutputConnected(c + 1)) std::fill(outputs[c], outputs[c] + frames, 0.0f);
}

// The peak is taken in eight lanes, combined at the end: a maximum does not depend on the order
// it is taken in, and the independent lanes vectorise. A sample that is not a number never wins.
// The block's peak joins the held one by a compare-exchange maximum, so a reset by GetMeters
// between the load and the store is never undone.
void CTemplateProcessRTAS::KeepPeaks(float** outputs, int32_t frames) {
  const int kLanes = 8;
  for (int c = 0; c < kLooperChannels; ++c) {
    if (!IsOutputConnected(c + 1)) continue;
    const float* samples = outputs[c];
    float lanes[kLanes];
    std::fill(lanes, lanes + kLanes, 0.0f);
    int32_t i = 0;
    // With 20 frames the lanes take the first 16 and the loop below the last 4. The running
    // maximum is the first argument of std::max, so a false comparison with a not-a-number sample
    // keeps it.
    for (; i + kLanes <= frames; i += kLanes)
      for (int j = 0; j < kLanes; ++j) lanes[j] = std::max(lanes[j], std::fabs(samples[i + j]));
    for (; i < frames; ++i) lanes[0] = std::max(lanes[0], std::fabs(samples[i]));
    float peak = lanes[0];
    for (int j = 1; j < kLanes; ++j) peak = std::max(peak, lanes[j]);
    float held = fPeaks[c].load(std::memory_order_relaxed);
    // A failed exchange loads the present value into held, so the loop tries again, or stops once
    // a peak at least as large is kept.
    while (peak > held && !fPeaks[c].compare_exchange_weak(held, peak, std::memory_order_relaxed)) {
    }
  }
}

void CTemplateProcessRTAS::RenderAudio(float** inputs, float** outputs, int32_t frames) {
  if (frames <= 0 || frames > fBufferFrames) return;
  const float* connectedInputs[kLooperChannels];
  float* connectedOutputs[kLooperChannels];
  for (int c = 0; c < kLooperChannels; ++c) {
    connectedInputs[c] = IsInputConnected(c + 1) ? inputs[c] : nullptr;
    connectedOutputs[c] = IsOutputConnected(c + 1) ? outputs[c] : nullptr;
  }
  if (IsBypassed()) {
    for (int c = 0; c < kLooperChannels; ++c)
      fBypassDelay.Process(c, connectedInputs[c], connectedOutputs[c], frames);
    fWasBypassed = true;
    return;
  }
  if (fWasBypassed) fBypassDelay.StartCatchUp();
  fWasBypassed = false;
  // Fed before the looper renders, because a host that passes one buffer as both input and output
  // would have its input overwritten by then.
  fBypassDelay.Feed(connectedInputs, frames);
  if (!IsInputConnected(1) && !IsInputConnected(2)) {
    Silence(outputs, frames);
    return;
  }
  const float* in[kLooperChannels];
  float* out[kLooperChannels];
  for (int c = 0; c < kLooperChannels; ++c) {
    in[c] = IsInputConnected(c + 1) ? inputs[c] : fZeroBuffer.get();
    out[c] = IsOutputConnected(c + 1) ? outputs[c] : fScratchBuffer.get();
  }
  ProcessHostBuffer(in, out, kLooperChannels, frames);
  // Comes after the looper because it replaces rendered samples, and before KeepPeaks so that the
  // meters follow what the host receives.
  fBypassDelay.Overwrite(connectedOutputs, frames);
  KeepPeaks(outputs, frames);
}

void CTemplateProcessRTAS::GetMeters(int32_t* values, char* clips) {
  if (!values || !clips) return;
  for (int c = 0; c < GetNumOutputs() && c < kMaxChannels; ++c) {
    // The exchange takes the peak and restarts it at 0. A lone peak of 0.5 reports 1073741824,
    // then about 0.35 of full scale on the next call.
    const float level = std::max(fPeaks[c].exchange(0.0f, std::memory_order_relaxed), fHolds[c]);
    fHolds[c] = kHoldDecay * level;
    // A held level can set the flag again: 2.0 decays to 1.4, which still clips, and then to 0.98,
    // which does not.
    clips[c] = level > 1.0f ? 1 : 0;
    // A level of 1.0 would scale to 2147483648, one more than int32_t holds, so it is pinned to
    // INT32_MAX.
    values[c] = level >= 1.0f ? INT32_MAX : int32_t(double(level) * 2147483648.0);
  }
}
