// Operations that run per block on the audio thread must not allocate once their objects are set
// up.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "ZBuffer.h"
#include "ZDelayBuffer.h"
#include "ZEnvelopeDetector.h"
#include "ZFourierTransform.h"
#include "ZGain.h"
#include "ZHammingWindow.h"

namespace {

using tarvo::ZBuffer;
using tarvo::test::AudioThreadScope;

// Mended: the block was never used, so an optimising build removed its new and delete (as the
// language allows) and the counter saw nothing. Now its address goes to a volatile, which the
// compiler must write, so the allocation stays.
TEST(AudioPathAllocation, TheCounterSeesAllocationsInsideTheScope) {
  static float* volatile seen = nullptr;
  AudioThreadScope scope;
  std::unique_ptr<float[]> p(new float[4]);
  seen = p.get();
  EXPECT_EQ(scope.Allocations(), 1);
  EXPECT_NE(seen, nullptr);
  p.reset();
  EXPECT_EQ(scope.Frees(), 1);
}

TEST(AudioPathAllocation, TransformsWindowsGainsDetectorsAndDelayLinesAllocateNothingPerBlock) {
  const uint32_t fftSize = 8192, bins = fftSize / 2 + 1, block = 512;
  std::unique_ptr<tarvo::ZFourierTransform> real(tarvo::ZFourierTransform::Create(13, 0, 1));
  std::unique_ptr<tarvo::ZFourierTransform> complex(tarvo::ZFourierTransform::Create(9, 0, 0));
  std::unique_ptr<tarvo::ZHammingWindow> window(tarvo::ZHammingWindow::Create(block));
  std::unique_ptr<tarvo::ZGain> gain(tarvo::ZGain::Create(false));
  std::unique_ptr<tarvo::ZEnvelopeDetector> detector(tarvo::ZEnvelopeDetector::Create(false));
  std::unique_ptr<tarvo::ZDelayBuffer> delay(tarvo::ZDelayBuffer::Create(4 * block));
  ZBuffer frame(fftSize, "frame"), spectrum(bins, "spectrum"), power(bins, "power");
  ZBuffer in(block, "in"), out(block, "out"), shortBlock(block / 2, "short"), re(block, "re"), im(block, "im");
  for (uint32_t i = 0; i < block; ++i) in.GetData()[i] = float(i % 17) / 17.0f - 0.5f;
  detector->SetAttack(30.0f);

  // One block at the longest lengths sets up every cache.
  gain->RampTo(in, 0.0f, 1.0f, out);
  gain->ComplexMultiply(re, im, in, out, re, im);
  detector->Process(&in);

  AudioThreadScope scope;
  for (int pass = 0; pass < 3; ++pass) {
    window->ApplyTo(&in, &frame);
    real->Real(&frame, &spectrum, &power);
    gain->Multiply(spectrum, spectrum);
    gain->MultiplyAdd(power, power, spectrum);
    power.Copy(&spectrum);
    gain->PowerToDb(spectrum);
    complex->ComplexInPlace(&re, &im);
    gain->RampTo(in, 1.0f, 0.5f, out);
    gain->RampTo(shortBlock, 0.0f, 1.0f, shortBlock);
    gain->ComplexMultiply(re, im, in, out, re, im);
    detector->Process(&shortBlock);
    detector->Process(&in);
    delay->Write(&in);
    delay->Read(&out, 700);
  }
  EXPECT_EQ(scope.Allocations(), 0);
}

}  // namespace
