/*
 * Gives AudioSuite effects default processing hooks that do nothing and return 0, and access to
 * one audio block per channel. Block indexes start at 0, whereas the connection queries count
 * channels from 1.
 */
#include "protools/CEffectProcessAS.h"

CEffectProcessAS::CEffectProcessAS() = default;

CEffectProcessAS::~CEffectProcessAS() = default;

int32_t CEffectProcessAS::SetProcessing(bool) { return 0; }

int32_t CEffectProcessAS::ProcessBlock(bool) { return 0; }

int32_t CEffectProcessAS::GetPosition(int16_t, int32_t, int32_t*) { return 0; }

DAEAudioBlock* CEffectProcessAS::GetInputBlock(int32_t channelIndex) {
  return channelIndex >= 0 && channelIndex < GetNumInputs() ? &fInputBlocks[channelIndex] : nullptr;
}

DAEAudioBlock* CEffectProcessAS::GetOutputBlock(int32_t channelIndex) {
  return channelIndex >= 0 && channelIndex < GetNumOutputs() ? &fOutputBlocks[channelIndex] : nullptr;
}
