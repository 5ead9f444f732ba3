// CTemplateProcessRTAS: a real-time instance, rendered one host buffer at a time on the host's
// audio thread. Its effect initialisation gives the signal looper the host's largest buffer: the
// looper's block becomes that size rounded up to a power of two and its FIFOs one block each, so
// that every host buffer is written, rendered and read back within its own render call. The
// render through the FIFOs, the zero buffer and the meters join with the real-time path.
#pragma once

#include <memory>

#include "CTemplateProcess.h"
#include "protools/CEffectProcessRTAS.h"

class CTemplateProcessRTAS : public virtual CTemplateProcess, public CEffectProcessRTAS {
 public:
  CTemplateProcessRTAS();
  ~CTemplateProcessRTAS() override;

  // CTemplateProcess's, then the looper takes the host's buffer size (32 when the host gave none)
  // and the zero buffer is made for it. A ZException is reported and answers
  // kDAEErr_InstantiationFailed with the applications dropped. Main thread.
  int32_t EffectInit() override;

 protected:
  std::unique_ptr<float[]> fZeroBuffer;  // GetHostBufferSize() samples, all 0: silence for an input
};
