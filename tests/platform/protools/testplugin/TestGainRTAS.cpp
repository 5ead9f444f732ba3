/*
 * Renders the shared gain in real time through one circular delay line per channel, while a MIDI
 * node feeds packets to the shared process. EffectInit must succeed before audio is rendered,
 * because it sizes the delay lines. RenderAudio raises the atomic peaks, and GetMeters collects
 * and resets them.
 */
#include "TestGainRTAS.h"

#include <algorithm>
#include <cmath>
#include <string>

TestGainRTAS::TestGainRTAS() {
  for (auto& peak : fPeaks) peak = 0.0f;
}

TestGainRTAS::~TestGainRTAS() {
  // The node is deleted after MIDI has shut down without error. It may still be null if
  // initialisation stopped early, which delete accepts.
  if (IsMIDIInitialized() && ShutdownMIDI() == 0) delete fNode;
}

int32_t TestGainRTAS::EffectInit() {
  int32_t result = TestGainProcess::EffectInit();
  if (result != 0) return result;
  for (auto& line : fDelayLines) line.assign(kDelay, 0.0f);
  result = InitializeMIDI();
  if (result != 0) return result;
  // Passing this as the context is how the static callback finds its instance.
  fNode = new CEffectMIDIDirectDeliveryNode(GetMIDIPort(), 0, MidiCallback, this, 0, "Test Gain MIDI");
  return fNode->SetEnabled(true, 0);
}

void TestGainRTAS::MidiCallback(int32_t flag, const DirectMidiPacket* packet, void* context) {
  if (flag == kMIDIDelivery_Packet && packet) static_cast<TestGainRTAS*>(context)->TakeMidi(*packet);
}

void TestGainRTAS::RenderAudio(float** inputs, float** outputs, int32_t frames) {
  float gain = Gain();
  bool bypass = IsBypassed();
  for (int32_t c = 0; c < GetNumOutputs(); ++c) {
    bool in = IsInputConnected(c + 1), out = IsOutputConnected(c + 1);
    std::vector<float>& line = fDelayLines[c];
    // Every channel starts at the same index, and the member advances once after the loop. From
    // index 6, five frames use slots 6, 7, 0, 1, 2 and leave it at 3.
    int32_t index = fDelayIndex;
    float peak = fPeaks[c];
    for (int32_t i = 0; i < frames; ++i) {
      float x = in ? inputs[c][i] : 0.0f;
      // Reading the slot before overwriting it gives the sample from 8 frames ago. The line is
      // also fed during bypass, so it holds recent input when bypass ends.
      float delayed = line[size_t(index)];
      line[size_t(index)] = x;
      index = (index + 1) % kDelay;
      float y = bypass ? x : delayed * gain;
      if (out) outputs[c][i] = y;
      peak = std::max(peak, std::fabs(y));
    }
    fPeaks[c] = peak;
  }
  fDelayIndex = (fDelayIndex + frames) % kDelay;
}

int32_t TestGainRTAS::GetLatency(int32_t* frames) {
  if (frames) *frames = kDelay;
  return 0;
}

void TestGainRTAS::GetMeters(int32_t* values, char* clips) {
  for (int32_t c = 0; c < GetNumOutputs(); ++c) {
    float peak = fPeaks[c].exchange(0.0f);
    clips[c] = peak > 1.0f;
    // A peak of 0.5 gives 1073741823. The product is taken in double because a float would round
    // 2147483647 up beyond the int32_t range.
    values[c] = peak > 1.0f ? INT32_MAX : int32_t(double(peak) * 2147483647.0);
  }
}

// Two base classes supply chunk methods, so this and the next two send the MIDI chunk to one and
// the rest to the other.
int32_t TestGainRTAS::GetChunkSize(OSType chunkID, long* size) {
  return chunkID == kMIDIChunkID ? CEffectProcessMIDI::GetChunkSize(chunkID, size)
                                 : TestGainProcess::GetChunkSize(chunkID, size);
}

int32_t TestGainRTAS::GetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  return chunkID == kMIDIChunkID ? CEffectProcessMIDI::GetChunk(chunkID, chunk)
                                 : TestGainProcess::GetChunk(chunkID, chunk);
}

int32_t TestGainRTAS::SetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  return chunkID == kMIDIChunkID ? CEffectProcessMIDI::SetChunk(chunkID, chunk)
                                 : TestGainProcess::SetChunk(chunkID, chunk);
}

std::string TestGainRTAS::KindInfo() const { return "buffer=" + std::to_string(GetHostBufferSize()) + "\n"; }
