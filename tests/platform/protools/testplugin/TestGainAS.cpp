/*
 * Applies the shared gain to whole AudioSuite blocks, one channel at a time, and keeps the run
 * counts and first block size that KindInfo reports.
 */
#include "TestGainAS.h"

#include <cstring>
#include <string>

int32_t TestGainAS::SetProcessing(bool start) {
  if (!start) {
    ++fEnds;
    return 0;
  }
  ++fStarts;
  DAEAudioBlock* first = GetInputBlock(0);
  // The size comes in bytes, so 4096 bytes give 1024 frames of 4-byte floats; without a connected
  // input 1 it is 0.
  fBlockFrames = first && IsInputConnected(1) ? first->byteCount / int32_t(sizeof(float)) : 0;
  return 0;
}

int32_t TestGainAS::ProcessBlock(bool bypass) {
  if (!IsInputConnected(1)) return kDAEErr_InputNotConnected;
  int32_t n = GetInputBlock(0)->frameCount;
  float gain = bypass ? 1.0f : Gain();
  for (int32_t c = 0; c < GetNumOutputs(); ++c) {
    DAEAudioBlock* in = GetInputBlock(c);
    DAEAudioBlock* out = GetOutputBlock(c);
    // Blocks are indexed from 0 but connections from 1, so block c goes with connection c + 1.
    if (!IsOutputConnected(c + 1)) continue;
    auto* y = static_cast<float*>(out->data);
    if (IsInputConnected(c + 1)) {
      auto* x = static_cast<const float*>(in->data);
      for (int32_t i = 0; i < n; ++i) y[i] = x[i] * gain;
      in->frameCount = 0;
    } else {
      // An output without an input gets silence, or it would keep whatever its buffer held.
      std::memset(y, 0, sizeof(float) * size_t(n));
    }
    out->frameCount = n;
  }
  return n;
}

int32_t TestGainAS::GetPosition(int16_t, int32_t position, int32_t* result) {
  *result = position;
  return 0;
}

std::string TestGainAS::KindInfo() const {
  return "runs=" + std::to_string(fStarts) + "/" + std::to_string(fEnds) + "\nblock=" + std::to_string(fBlockFrames) +
         "\nprocessMode=" + std::to_string(GetProcessMode()) + "\n";
}
