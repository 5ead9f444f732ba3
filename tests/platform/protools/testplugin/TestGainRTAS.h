// The test plug-in's real-time instance: the gain of TestGainProcess behind a delay of kDelay
// frames (its latency), output peaks for the meters, and a MIDI node "Test Gain MIDI" whose
// packets TestGainProcess takes.
#pragma once

#include <atomic>
#include <vector>

#include "TestGainProcess.h"
#include "protools/CEffectProcessMIDI.h"
#include "protools/CEffectProcessRTAS.h"

class TestGainRTAS : public TestGainProcess, public CEffectProcessRTAS, public CEffectProcessMIDI {
 public:
  static constexpr int32_t kDelay = 8;

  TestGainRTAS();
  ~TestGainRTAS() override;

  int32_t EffectInit() override;
  void RenderAudio(float** inputs, float** outputs, int32_t frames) override;
  int32_t GetLatency(int32_t* frames) override;
  void GetMeters(int32_t* values, char* clips) override;
  int32_t GetChunkSize(OSType chunkID, long* size) override;
  int32_t GetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
  int32_t SetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;

 protected:
  std::string KindInfo() const override;

 private:
  static void MidiCallback(int32_t flag, const DirectMidiPacket* packet, void* context);

  CEffectMIDIDirectDeliveryNode* fNode = nullptr;
  std::vector<float> fDelayLines[kMaxChannels];  // kDelay frames each, made at initialisation
  int32_t fDelayIndex = 0;
  std::atomic<float> fPeaks[kMaxChannels];
};
