// ZAudioBlend: one crossfade of a length in frames (512 by default) between material that fades
// out and material that fades in, each weighted by the square root of its own envelope, so that
// the default linear fades give an equal-power crossfade. Frame f of the blend lies at
// x = f / frame count of both envelopes.
//
// Made by the default constructor, by copying, or from XML through the class registry under the
// bare name "ZAudioBlend": `framecount` (frames; absent, 0 or less gives 512) and the children
// `fadeoutenv` and `fadeinenv`, each a list of `point` elements (absent: the default fades). A
// blend writes nothing of its own to XML. A blend of 0 frames is bypassed.
//
// Thread rule: one thread at a time: Blend renders the envelopes' tables. The default blend is
// shared and never changed: take a Clone.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZObject.h"

namespace tarvo {

class ZApp;
class ZBuffer;
class ZEnvelope;
class ZXMLElement;

class ZAudioBlend : public ZObject {
 public:
  static constexpr uint32_t kDefaultFrameCount = 512;

  // 512 frames; clones of the default fade-in and fade-out.
  ZAudioBlend();
  // The frame count and clones of the other's envelopes: the two never share an envelope.
  ZAudioBlend(const ZAudioBlend& other);
  // The class registry's form; the application is not used.
  ZAudioBlend(boost::shared_ptr<ZXMLElement> element, ZApp* owner);
  ~ZAudioBlend() override;
  ZAudioBlend& operator=(const ZAudioBlend&) = delete;

  virtual ZAudioBlend* Clone();  // the caller owns the copy

  // Mixes one channel over `count` frames starting at frame `position` of the crossfade:
  //   out[outOffset + k] = incoming[incomingOffset + k] * sqrt(fade-in)
  //                      + outgoing[outgoingOffset + k] * sqrt(fade-out)
  // with both fades read at the table entry of position + k. Both inputs are read before out is
  // written, so out may be one of them; out outside the stretch is left alone. Each stretch must
  // lie inside its buffer and position + count inside the frame count. A count of 0, or a blend
  // of 0 frames, changes nothing.
  virtual void Blend(ZBuffer* out, ZBuffer* outgoing, ZBuffer* incoming, uint32_t outOffset, uint32_t outgoingOffset,
                     uint32_t incomingOffset, uint32_t position, uint32_t count);
  virtual uint32_t GetFrameCount();
  // The envelopes stay as they are: they are relative to the frame count.
  virtual void SetFrameCount(uint32_t frames);
  // True only for a blend of 0 frames, which has nothing to fade over.
  virtual bool IsBypassed();

  // The blend's own envelopes, for an editor of its curves.
  boost::shared_ptr<ZEnvelope> GetFadeIn() { return mFadeIn; }
  boost::shared_ptr<ZEnvelope> GetFadeOut() { return mFadeOut; }

  // The process-wide default blend (512 frames, default fades), made on first use.
  static boost::shared_ptr<ZAudioBlend> GetDefaultBlend();

 private:
  uint32_t mFrameCount;                  // frames of the whole crossfade
  boost::shared_ptr<ZEnvelope> mFadeIn;   // weights the incoming material; this blend's own
  boost::shared_ptr<ZEnvelope> mFadeOut;  // weights the outgoing material; this blend's own
};

}  // namespace tarvo
