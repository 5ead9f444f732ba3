/*
 * Supplies an effect's default answers: connection queries, bypass state, zero latency and zero
 * meters. Channels are numbered from 1, and channel n is bit n - 1 of its mask, so channel 3 is
 * tested with bit 2.
 */
#include "protools/CEffectProcess.h"

#include "protools/CPluginControl_Discrete.h"

CEffectProcess::CEffectProcess() = default;

CEffectProcess::~CEffectProcess() = default;

int32_t CEffectProcess::EffectInit() { return 0; }

bool CEffectProcess::IsInputConnected(int32_t channel) const {
  return channel >= 1 && channel <= fInputs && (fInputMask.load(std::memory_order_relaxed) >> (channel - 1) & 1u);
}

bool CEffectProcess::IsOutputConnected(int32_t channel) const {
  return channel >= 1 && channel <= fOutputs && (fOutputMask.load(std::memory_order_relaxed) >> (channel - 1) & 1u);
}

bool CEffectProcess::IsBypassed() const {
  // A missing bypass control, or one that is not discrete, gives null here and counts as not
  // bypassed.
  auto* bypass = dynamic_cast<CPluginControl_Discrete*>(GetControl(GetMasterBypassControlIndex()));
  return bypass && bypass->GetDiscrete() > bypass->GetMinimum();
}

int32_t CEffectProcess::GetLatency(int32_t* frames) {
  if (frames) *frames = 0;
  return 0;
}

void CEffectProcess::GetMeters(int32_t* values, char* clips) {
  for (int32_t c = 0; c < fOutputs; ++c) {
    if (values) values[c] = 0;
    if (clips) clips[c] = 0;
  }
}
