#include "CTemplateProcess.h"

#include "ZException.h"
#include "protools/CDAEError.h"
#include "protools/DAEPlugInInterface.h"

CTemplateProcess::CTemplateProcess() {}

CTemplateProcess::~CTemplateProcess() {}

int32_t CTemplateProcess::EffectInit() {
  if (!IsValid()) return kDAEErr_InstantiationFailed;
  try {
    StartProcessingPlugin();
    StartViewPlugin();
  } catch (tarvo::ZException& e) {
    e.Report();
    DropApplications();
    return kDAEErr_InstantiationFailed;
  }
  return 0;
}

CEffectProcess* CTemplateProcess::ValidOrRefused(CTemplateProcess* made) {
  if (made && made->IsValid()) return made;
  delete made;
  throw CDAEError(kDAEErr_InstantiationFailed);
}
