/*
 * Joins the kit's process calls to the framework applications held by ITemplateProcess. Exceptions
 * from the framework calls are caught here and become host error codes.
 */
#include "CTemplateProcess.h"

#include <cmath>

#include "ZException.h"
#include "carbon/CarbonEvents.h"
#include "protools/CDAEError.h"
#include "protools/DAEPlugInInterface.h"

CTemplateProcess::CTemplateProcess() : fLatency(0), fLastIdleTick(0) {}

CTemplateProcess::~CTemplateProcess() {}

int32_t CTemplateProcess::EffectInit() {
  if (!IsValid()) return kDAEErr_InstantiationFailed;
  try {
    StartProcessingPlugin();
    StartViewPlugin();
    fLatency = GetLatency();
  } catch (tarvo::ZException& e) {
    e.Report();
    // Leaves both application pointers null, so IsValid turns false and a later latency query
    // answers 0.
    DropApplications();
    return kDAEErr_InstantiationFailed;
  }
  return 0;
}

int32_t CTemplateProcess::SetSampleRate(double sampleRate) {
  int32_t result = CEffectProcess::SetSampleRate(sampleRate);
  try {
    // Rounds to the nearest whole rate, so 44099.6 becomes 44100.
    ITemplateProcess::SetSampleRate(int(std::lround(sampleRate)));
    fLatency = GetLatency();
  } catch (tarvo::ZException& e) {
    e.Report();
    return kDAEErr_Param;
  }
  return result;
}

int32_t CTemplateProcess::GetLatency(int32_t* frames) {
  if (!frames) return 0;
  try {
    *frames = GetLatency();
  } catch (tarvo::ZException& e) {
    e.Report();
    return kDAEErr_Param;
  }
  return 0;
}

int32_t CTemplateProcess::ProcessIdle() {
  int32_t result = CEffectProcess::ProcessIdle();
  return result != 0 ? result : Idle();
}

int32_t CTemplateProcess::Idle() {
  // The cast drops the fraction: 2.51 s gives 150.6, stored as tick 150.
  uint32_t tick = uint32_t(GetCurrentEventTime() * 60.0);
  if (tick != fLastIdleTick) fLastIdleTick = tick;
  return 0;
}

CEffectProcess* CTemplateProcess::ValidOrRefused(CTemplateProcess* made) {
  // A refused instance is deleted before the throw, so the caller has nothing to free; null is
  // refused too.
  if (made && made->IsValid()) return made;
  delete made;
  throw CDAEError(kDAEErr_InstantiationFailed);
}
