// CTemplateProcessRTAS: a real-time instance, rendered one host buffer at a time on the host's
// audio thread. Its effect initialisation gives the signal looper the host's largest buffer: the
// looper's block becomes that size rounded up to a power of two and its FIFOs one block each, so
// that every host buffer is written, rendered and read back within its own render call.
//
// One render of n frames:
//   master bypass on   each connected output takes its input delayed by the reported latency
//                      (silence without one), so that a host's latency compensation keeps the
//                      bypassed track in time; nothing reaches the engine, nothing is dispatched.
//                      For one latency after the bypass goes off the outputs still come from that
//                      delay, while the engine's output belongs to the input it had before the
//                      bypass (BypassDelayLine.h): switching the bypass never moves the audio.
//   otherwise          the buffer goes through the looper's one host path
//                      (ZSignalLooper::ProcessHostBuffer): every looper channel takes n frames, a
//                      connected input's or silence for an input that is not connected (the mono
//                      types' second channel), all or none, so the channels never drift apart;
//                      the looper's queue is drained without waiting, the looper renders, and each
//                      connected output takes its channel's n frames. Without a connected input,
//                      or when the FIFOs cannot give the frames, the connected outputs are silence
//                      (the shortfall is logged to "plugin.err").
// The render allocates, frees and waits for nothing while the logs are off.
//
// Meters: the render keeps each output channel's peak; GetMeters reports the larger of the peak
// and the held value (which then decays to 0.7 of it) as a fraction of 2^31, or full scale with the
// clip flag for a value above 1.0.
#pragma once

#include <atomic>
#include <memory>

#include "BypassDelayLine.h"
#include "CTemplateProcess.h"
#include "protools/CEffectProcessRTAS.h"

class CTemplateProcessRTAS : public virtual CTemplateProcess, public CEffectProcessRTAS {
 public:
  CTemplateProcessRTAS();
  ~CTemplateProcessRTAS() override;

  // CTemplateProcess's, then the looper takes the host's buffer size (32 when the host gave none)
  // and the silent input, the scratch output and the bypass's delay are made for it. A ZException is reported and
  // answers kDAEErr_InstantiationFailed with the applications dropped. Main thread.
  int32_t EffectInit() override;
  // CTemplateProcess's; the bypass's delay takes the latency of the new rate. Main thread, no
  // render running.
  int32_t SetSampleRate(double sampleRate) override;
  // See the top of this file. Audio thread.
  void RenderAudio(float** inputs, float** outputs, int32_t frames) override;
  // See the top of this file. Main thread.
  void GetMeters(int32_t* values, char* clips) override;

 protected:
  std::unique_ptr<float[]> fZeroBuffer;     // host buffer of zeros: the input of an unconnected channel
  std::unique_ptr<float[]> fScratchBuffer;  // host buffer: where an unconnected output's samples go
  int32_t fBufferFrames;                    // the length of both
  BypassDelayLine fBypassDelay;             // the inputs delayed by the latency; fed every buffer
  bool fWasBypassed = false;                // the last buffer was bypassed; audio thread
  std::atomic<float> fPeaks[kMaxChannels];  // per output, full scale 1; written by the render
  float fHolds[kMaxChannels];               // per output, main thread

 private:
  void Silence(float** outputs, int32_t frames);
  void KeepPeaks(float** outputs, int32_t frames);
};
