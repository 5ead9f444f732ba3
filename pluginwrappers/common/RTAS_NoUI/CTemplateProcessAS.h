// CTemplateProcessAS: an AudioSuite instance, rendering a selection offline. Until the offline
// path joins (the block callback with its bypass and latency removal, the start and stop of a
// run, the position report) it renders nothing.
//
// Thread rule: the host's main thread.
#pragma once

#include "CTemplateProcess.h"
#include "protools/CEffectProcessAS.h"

class CTemplateProcessAS : public CEffectProcessAS, public virtual CTemplateProcess {
 public:
  CTemplateProcessAS();
  ~CTemplateProcessAS() override;
};

// The process factory of the AudioSuite types: a new instance, or CDAEError -7054 when its
// framework applications could not be made (CTemplateProcess::ValidOrRefused).
CEffectProcess* NewTemplateProcessAS();
