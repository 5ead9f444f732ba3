// CTemplateProcessRTAS: a real-time instance, rendered one host buffer at a time on the host's
// audio thread. Until the real-time path joins (the render through the signal looper's FIFOs, the
// block size from the host's buffer, the zero buffer, the meters) its buffers stay silent.
#pragma once

#include "CTemplateProcess.h"
#include "protools/CEffectProcessRTAS.h"

class CTemplateProcessRTAS : public virtual CTemplateProcess, public CEffectProcessRTAS {
 public:
  CTemplateProcessRTAS();
  ~CTemplateProcessRTAS() override;
};
