/*
 * Extends the common start-up with buffers sized for the host.
 */
#include "CTemplateProcessRTAS.h"

#include "ZException.h"
#include "protools/DAEPlugInInterface.h"

CTemplateProcessRTAS::CTemplateProcessRTAS() {}

CTemplateProcessRTAS::~CTemplateProcessRTAS() {}

int32_t CTemplateProcessRTAS::EffectInit() {
  int32_t result = CTemplateProcess::EffectInit();
  if (result != 0) return result;
  const int32_t frames = GetHostBufferSize();
  try {
    // Must follow the common start-up, because the looper is reached through the started
    // application's audio manager.
    SetMaxBlockSize(frames);
  } catch (tarvo::ZException& e) {
    e.Report();
    DropApplications();
    return kDAEErr_InstantiationFailed;
  }
  fZeroBuffer.reset(new float[size_t(frames)]());
  return 0;
}
