/*
 * Picks the transform's implementation at run time and initialises it before the caller sees it,
 * so an object from Create is ready to use. The base class's own transforms only raise an error.
 */
#include "ZFourierTransform.h"

#include <new>

#include "ZException.h"
#include "ZFourierTransformAV.h"

namespace tarvo {

namespace {
const char kUnsupported[] = "Fourier Transform is not supported on your processor.";
}  // namespace

ZFourierTransform::ZFourierTransform() : size(0), inverse(0), real(0) { SetName("ZFourierTransform"); }

ZFourierTransform::~ZFourierTransform() = default;

ZFourierTransform* ZFourierTransform::Create(int log2n, int inverse, int real) {
  ZFourierTransform* transform = nullptr;
  switch (GetProcessorType()) {
    case kProcessorScalar:
    case kProcessorAltiVec:
    case kProcessorSSE:
    case kProcessorSSE2:
      transform = new (std::nothrow) ZFourierTransformAV;
      break;
  }
  // Null means either a processor type outside the four cases or a failed allocation.
  if (!transform) ZTHROW(2, "Could not create a ZFourierTransform object");
  try {
    transform->Init(log2n, inverse, real);
  } catch (...) {
    // The caller never receives the pointer when Init raises, so the object must be freed here.
    delete transform;
    throw;
  }
  return transform;
}

void ZFourierTransform::Init(int, int, int) {}

void ZFourierTransform::ComplexInPlace(ZBuffer*, ZBuffer*) { ZTHROW(-1, kUnsupported); }

void ZFourierTransform::ComplexOutOfPlace(ZBuffer*, ZBuffer*, ZBuffer*, ZBuffer*) { ZTHROW(-1, kUnsupported); }

void ZFourierTransform::Real(ZBuffer*, ZBuffer*, ZBuffer*) { ZTHROW(-1, kUnsupported); }

}  // namespace tarvo
