// The real-time form of an effect instance: the host renders it one buffer at a time on its audio
// thread.
#pragma once

#include "protools/CEffectProcess.h"

class CEffectProcessRTAS : public virtual CEffectProcess {
 public:
  CEffectProcessRTAS();
  ~CEffectProcessRTAS() override;

  // Renders `frames` frames (0 to GetHostBufferSize()). inputs and outputs hold one pointer per
  // channel of the type; the pointers of connected channels are valid (IsInputConnected,
  // IsOutputConnected), the others may be null. Connected outputs arrive cleared, so an output the
  // plug-in leaves alone is silence. Inputs are read only. Empty here. Audio thread: allocates
  // nothing, waits for nothing.
  virtual void RenderAudio(float** inputs, float** outputs, int32_t frames);

  // The largest buffer the host will render, in frames; 32 when the host did not say. Fixed from
  // the instance's creation on. Any thread.
  int32_t GetHostBufferSize() const { return fHostBufferSize; }

 private:
  friend struct DAEInstance;

  int32_t fHostBufferSize = 32;
};
