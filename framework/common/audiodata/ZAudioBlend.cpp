/*
 * Crossfades two stretches of samples by multiplying each with a rendered envelope and summing the
 * products into an output buffer. The constructors take the frame count and both envelopes from
 * the defaults, another blend or XML, and give the blend envelope objects of its own. Blend turns
 * frame positions into fractions of the frame count, so a changed count stretches the same curves.
 */
#include "ZAudioBlend.h"

#include <memory>

#include "ZBuffer.h"
#include "ZDebug.h"
#include "ZEnvelope.h"
#include "ZGain.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// The envelope of the first child with that tag, else a clone of the default.
boost::shared_ptr<ZEnvelope> EnvelopeFrom(boost::shared_ptr<ZXMLElement> element, const char* tag,
                                          const boost::shared_ptr<ZEnvelope>& fallback) {
  // A null element counts as one without the child. Cloning keeps a later edit of this blend's
  // curve from reaching the fallback.
  boost::shared_ptr<ZXMLElement> child = element ? element->GetNamedChild(tag, 0) : boost::shared_ptr<ZXMLElement>();
  if (child) return boost::shared_ptr<ZEnvelope>(new ZEnvelope(child));
  return boost::shared_ptr<ZEnvelope>(fallback->Clone());
}

}  // namespace

ZAudioBlend::ZAudioBlend()
    : mFrameCount(kDefaultFrameCount),
      mFadeIn(ZEnvelope::GetDefaultFadeIn()->Clone()),
      mFadeOut(ZEnvelope::GetDefaultFadeOut()->Clone()) {}

ZAudioBlend::ZAudioBlend(const ZAudioBlend& other)
    : ZObject(), mFrameCount(other.mFrameCount), mFadeIn(other.mFadeIn->Clone()), mFadeOut(other.mFadeOut->Clone()) {}

ZAudioBlend::ZAudioBlend(boost::shared_ptr<ZXMLElement> element, ZApp*) : mFrameCount(GetDefaultBlend()->GetFrameCount()) {
  // A count of 0 or less (also one that is not a number) would leave nothing to fade over.
  if (element && element->HasAttribute("framecount")) {
    // The sign is tested before the cast, since -1 as uint32_t would become 4294967295 frames.
    const int32_t frames = element->GetIntAttribute("framecount");
    if (frames > 0) mFrameCount = uint32_t(frames);
  }
  mFadeOut = EnvelopeFrom(element, "fadeoutenv", ZEnvelope::GetDefaultFadeOut());
  mFadeIn = EnvelopeFrom(element, "fadeinenv", ZEnvelope::GetDefaultFadeIn());
}

ZAudioBlend::~ZAudioBlend() {
  mFadeOut.reset();
  mFadeIn.reset();
}

ZAudioBlend* ZAudioBlend::Clone() { return new ZAudioBlend(*this); }

void ZAudioBlend::Blend(ZBuffer* out, ZBuffer* outgoing, ZBuffer* incoming, uint32_t outOffset,
                        uint32_t outgoingOffset, uint32_t incomingOffset, uint32_t position, uint32_t count) {
  if (count == 0 || mFrameCount == 0) return;
  // Widening to 64 bits keeps the sums from wrapping: 4294967290 + 10 would be 4 in 32 bits and
  // pass.
  ZAssert(uint64_t(incomingOffset) + count <= incoming->GetLength());
  ZAssert(uint64_t(outgoingOffset) + count <= outgoing->GetLength());
  ZAssert(uint64_t(outOffset) + count <= out->GetLength());
  ZAssert(uint64_t(position) + count <= mFrameCount);

  ZBuffer incomingGain(count, "ZBuffer");
  ZBuffer outgoingGain(count, "ZBuffer");
  // Position 128 and count 64 of 512 frames give 0.25 to 0.375. A following call at position 192
  // starts at 0.375, so a fade split over several calls continues where it stopped.
  const float frames = float(mFrameCount);
  const float start = float(position) / frames;
  const float end = float(uint32_t(position + count)) / frames;
  mFadeIn->Render(&incomingGain, start, end, false, false);
  mFadeOut->Render(&outgoingGain, start, end, false, false);

  std::unique_ptr<ZGain> gain(ZGain::Create(true));
  // Each product overwrites its gain buffer, so the inputs are no longer needed when out is
  // cleared.
  gain->MultiplyRangeTo(*incoming, incomingGain, incomingGain, incomingOffset, 0, 0, count);
  gain->MultiplyRangeTo(*outgoing, outgoingGain, outgoingGain, outgoingOffset, 0, 0, count);
  out->ClearRange(ZRange(outOffset, count));
  gain->ScaleAddAt(incomingGain, 1.0f, *out, outOffset);
  gain->ScaleAddAt(outgoingGain, 1.0f, *out, outOffset);
}

uint32_t ZAudioBlend::GetFrameCount() { return mFrameCount; }

void ZAudioBlend::SetFrameCount(uint32_t frames) { mFrameCount = frames; }

bool ZAudioBlend::IsBypassed() { return mFrameCount == 0; }

boost::shared_ptr<ZAudioBlend> ZAudioBlend::GetDefaultBlend() {
  static const boost::shared_ptr<ZAudioBlend> blend(new ZAudioBlend);
  return blend;
}

}  // namespace tarvo
