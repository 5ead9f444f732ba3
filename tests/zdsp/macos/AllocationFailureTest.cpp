// What the DSP objects do when memory runs out: a clear ZException where the object is being
// made, and nothing lost in an object that already works.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include "CountingAllocator.h"
#include "ZBuffer.h"
#include "ZEnvelopeDetector.h"
#include "ZEnvelopeDetectorAccelerate.h"
#include "ZException.h"
#include "ZFourierTransform.h"
#include "ZGain.h"
#include "ZXMLElement.h"

namespace {

using tarvo::test::Raised;

using tarvo::ZBuffer;
using tarvo::ZException;
using tarvo::test::AllocationFailureScope;

TEST(AllocationFailure, FactoriesRaiseTheirCodeTwoErrorsWhenTheirObjectCannotBeMade) {
  struct Case {
    const char* expected;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"2 Unable to allocate zfloat buffer.", [] { ZBuffer b(4, "b"); }},
      {"2 Could not create a ZGain object", [] { delete tarvo::ZGain::Create(false); }},
      {"2 Unable to allocate a ZEnvelopeDetector.", [] { delete tarvo::ZEnvelopeDetector::Create(false); }},
      {"2 Could not create a ZFourierTransform object", [] { delete tarvo::ZFourierTransform::Create(4, 0, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string raised;
    {
      int first = 1;  // only the object's own allocation fails; the exception's text can be made
      AllocationFailureScope failing([&](size_t, size_t) { return first-- > 0; });
      raised = Raised(c.make);
    }
    EXPECT_EQ(raised, c.expected);
  }
}

// A resize whose allocation failed used to leave the buffer with its new length and no samples;
// now the buffer keeps its old length and samples.
TEST(AllocationFailure, AFailedResizeKeepsTheBufferWhole) {
  ZBuffer b(2, "b");
  b.GetData()[0] = 0.5f;
  b.GetData()[1] = -0.5f;
  boost::shared_ptr<tarvo::ZXMLElement> longer;
  {
    ZBuffer stored(3, "stored");
    longer = stored.ToXML();
  }
  std::string resized, restored;
  {
    // Sample storage is the only allocation aligned to 64 bytes.
    AllocationFailureScope failing([](size_t, size_t alignment) { return alignment == 64; });
    resized = Raised([&] { b.Resize(64); });
    restored = Raised([&] { b.FromXML(longer, true); });
  }
  EXPECT_EQ(resized, "2 Unable to allocate zfloat buffer.");
  EXPECT_EQ(restored, "2 Unable to allocate zfloat buffer.");
  EXPECT_EQ(b.GetLength(), 2u);
  EXPECT_EQ(b.GetCapacity(), 4u);
  EXPECT_EQ(b.GetData()[0], 0.5f);
  EXPECT_EQ(b.GetData()[1], -0.5f);
  EXPECT_STREQ(b.GetName(), "b");
}

// A detector whose work space could not grow used to free the old space and keep its old length,
// so the next block of that length wrote into freed memory; now the old space stays until a
// larger one is in hand.
TEST(AllocationFailure, AVectorDetectorThatCannotGrowAnswersSilenceAndCarriesOn) {
  tarvo::ZEnvelopeDetectorAccelerate detector;
  detector.SetAttack(1.0f);
  ZBuffer small(64, "small"), large(512, "large");
  std::fill(small.GetData(), small.GetData() + 64, 0.5f);
  std::fill(large.GetData(), large.GetData() + 512, 2.0f);
  const float level = detector.Process(&small);
  float failed = 0.0f;
  {
    AllocationFailureScope failing([](size_t bytes, size_t) { return bytes >= 512 * sizeof(float); });
    failed = detector.Process(&large);
  }
  EXPECT_EQ(failed, -144.0f);
  EXPECT_EQ(detector.GetLevel(), level);
  EXPECT_EQ(detector.GetClipEvents(), 0u);
  EXPECT_GT(detector.Process(&small), level);
  detector.Process(&large);
  EXPECT_EQ(detector.GetClipEvents(), 1u);
}

}  // namespace
