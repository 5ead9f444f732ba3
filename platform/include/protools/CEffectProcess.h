// An effect instance: a CProcess with audio channels, the host's channel connections, the master
// bypass, latency and meters. Its real-time (CEffectProcessRTAS), AudioSuite (CEffectProcessAS)
// and MIDI (CEffectProcessMIDI) forms derive from it virtually, so that an instance class that
// combines them has one CEffectProcess.
#pragma once

#include <atomic>

#include "protools/CProcess.h"

class CEffectProcess : public CProcess {
 public:
  // Most channels an effect type may have on either side.
  static constexpr int32_t kMaxChannels = 2;

  CEffectProcess();
  ~CEffectProcess() override;

  // The library's initialisation of the instance, once, before any audio; a non-zero answer
  // refuses it. Answers 0 here. Main thread.
  virtual int32_t EffectInit();

  // Channels of the instance's type (1 mono, 2 stereo). Any thread.
  int32_t GetNumInputs() const { return fInputs; }
  int32_t GetNumOutputs() const { return fOutputs; }
  // Whether the host has connected a channel, numbered from 1; false for a channel the type does
  // not have. Any thread.
  bool IsInputConnected(int32_t channel) const;
  bool IsOutputConnected(int32_t channel) const;
  // True while the master-bypass control is on. Any thread.
  bool IsBypassed() const;

  // The delay of the instance's output in frames; writes 0 here. Main thread.
  virtual int32_t GetLatency(int32_t* frames);
  // One meter value (the 32-bit control range, INT32_MAX full scale) and one clip flag per output
  // channel; all 0 here. Main thread.
  virtual void GetMeters(int32_t* values, char* clips);

 private:
  friend struct DAEInstance;

  int32_t fInputs = 0;
  int32_t fOutputs = 0;
  // Bit c: channel c + 1 is connected.
  std::atomic<uint32_t> fInputMask{0};
  std::atomic<uint32_t> fOutputMask{0};
};
