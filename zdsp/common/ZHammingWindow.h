// ZHammingWindow: a symmetric Hamming window of n samples, held with its reciprocal, with overlap
// normalisation and application to sample buffers. window[i] = 0.54 - 0.46 cos(2 pi i / (n - 1)):
// 0.08 at both ends and 1 in the middle when n is odd. n must be at least 2.
//
// Thread rule: one thread at a time. Create and Init allocate (set-up only); the other
// operations allocate nothing and may run on the audio thread.
#pragma once

#include <cstdint>

#include "ZDSPObject.h"

namespace tarvo {

class ZBuffer;
class ZGain;

class ZHammingWindow : private ZDSPObject {
 public:
  ZHammingWindow();  // named "ZHammingWindow"; empty until Init
  ~ZHammingWindow() override;

  using ZDSPObject::GetName;

  // A new window of n samples, owned by the caller; passes on the errors of Init.
  static ZHammingWindow* Create(unsigned n);

  // Builds the window and its reciprocal. Raises ZException 2 "Unable to allocate a ZBuffer" when
  // a buffer cannot be made, and passes on the buffer's own size error for n = 0.
  virtual void Init(unsigned n);
  // hops divides n, 1 <= hops <= n. With s the sum of window[i]^2 over every (n / hops)-th
  // sample from 0, the window is multiplied by 1 / s and its reciprocal by s.
  virtual void NormalizeOverlapPower(unsigned hops);
  virtual void NormalizeOverlap(unsigned hops);  // the same with s the sum of window[i]
  virtual void Apply(ZBuffer* buffer);            // buffer n long: buffer *= window
  // Both at least n long: destination[i] = window[i] source[i] for i below n.
  virtual void ApplyTo(ZBuffer* source, ZBuffer* destination);
  // Both exactly n long: destination[i] = source[i] / window[i] (by the stored reciprocal).
  virtual void ApplyInverseTo(ZBuffer* source, ZBuffer* destination);

  const ZBuffer* GetWindow() const { return window; }
  const ZBuffer* GetInverseWindow() const { return inverseWindow; }

 private:
  void ScaleBy(float s);

  ZGain* gain;             // owned
  ZBuffer* window;         // owned, "mWindow", n samples
  ZBuffer* inverseWindow;  // owned, "mInverseWindow", 1 / window
};

}  // namespace tarvo
