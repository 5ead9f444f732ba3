/*
 * Checks a window object that holds two buffers, the coefficients and their reciprocals.
 * Normalizing rescales the window in place and must keep the second buffer its reciprocal, while
 * applying multiplies a caller's buffer by one or the other. Expected values are worked out from
 * small windows of 5 and 8 samples.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "BufferSupport.h"
#include "ZBuffer.h"
#include "ZHammingWindow.h"

using tarvo::ZBuffer;
using tarvo::ZHammingWindow;
using tarvo::test::BufferOf;
using tarvo::test::ExpectNear;

namespace {

typedef std::unique_ptr<ZBuffer> BufferPtr;
typedef std::vector<float> Floats;

// Copies the samples, so a result taken before a window is normalized in place keeps the old
// values.
Floats ValuesOf(const ZBuffer* b) { return Floats(b->GetData(), b->GetData() + b->GetLength()); }

TEST(ZHammingWindow, FiveSamplesRiseFromPointZeroEightToOneAndBack) {
  std::unique_ptr<ZHammingWindow> w(ZHammingWindow::Create(5));
  EXPECT_STREQ(w->GetName(), "ZHammingWindow");
  EXPECT_STREQ(w->GetWindow()->GetName(), "mWindow");
  EXPECT_STREQ(w->GetInverseWindow()->GetName(), "mInverseWindow");
  ExpectNear(ValuesOf(w->GetWindow()), {0.08f, 0.54f, 1.0f, 0.54f, 0.08f}, 1e-6f);
  // An error in 0.08 grows about 156 times (1 / 0.08²) in its reciprocal, hence the wider
  // tolerance.
  ExpectNear(ValuesOf(w->GetInverseWindow()), {12.5f, 1.851852f, 1.0f, 1.851852f, 12.5f}, 2e-5f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w->GetInverseWindow()->GetData()[i], 1.0f / w->GetWindow()->GetData()[i]);
}

TEST(ZHammingWindow, AnEvenWindowIsSymmetricWithoutACentreSample) {
  std::unique_ptr<ZHammingWindow> w(ZHammingWindow::Create(8));
  const Floats v = ValuesOf(w->GetWindow());
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], v[7 - i], 1e-6f) << i;
  EXPECT_NEAR(v[0], 0.08f, 1e-6f);
  // The peak falls between samples 3 and 4, so neither reaches 1.
  EXPECT_LT(v[3], 1.0f);
}

TEST(ZHammingWindow, NormalizeOverlapDividesByTheSumAtTheHopPositions) {
  struct Case {
    unsigned hops;
    bool power;
    float sum;  // over window[0], window[n / hops], ... of the window of 5 or, for 4 hops, of 8
  };
  // The step is n / hops: 5 / 1 reaches window[0] alone, 5 / 5 adds all five samples to 2.24. The
  // power form adds squares.
  const Case cases[] = {{1, false, 0.08f}, {1, true, 0.08f * 0.08f}, {5, false, 0.08f + 0.54f + 1 + 0.54f + 0.08f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hops << (c.power ? " hops, power" : " hops"));
    std::unique_ptr<ZHammingWindow> w(ZHammingWindow::Create(5));
    const Floats before = ValuesOf(w->GetWindow());
    if (c.power)
      w->NormalizeOverlapPower(c.hops);
    else
      w->NormalizeOverlap(c.hops);
    for (int i = 0; i < 5; ++i) {
      // The tolerance is relative because the quotients run from about 0.036 to 156.
      EXPECT_NEAR(w->GetWindow()->GetData()[i], before[i] / c.sum, 1e-4f * before[i] / c.sum);
      EXPECT_NEAR(w->GetInverseWindow()->GetData()[i] * w->GetWindow()->GetData()[i], 1.0f, 1e-5f);
    }
  }
  std::unique_ptr<ZHammingWindow> four(ZHammingWindow::Create(8));
  const Floats v = ValuesOf(four->GetWindow());
  four->NormalizeOverlap(4);  // window[0] + window[2] + window[4] + window[6]
  EXPECT_NEAR(four->GetWindow()->GetData()[1], v[1] / (v[0] + v[2] + v[4] + v[6]), 1e-6f);
}

TEST(ZHammingWindow, ApplyingMultipliesByTheWindowOrItsReciprocal) {
  std::unique_ptr<ZHammingWindow> w(ZHammingWindow::Create(5));
  const Floats window = ValuesOf(w->GetWindow());
  BufferPtr buffer = BufferOf({2, 2, 2, 2, 2});
  w->Apply(buffer.get());
  // Doubling a float is exact, so equality holds.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buffer->GetData()[i], 2 * window[i]);

  // The window covers five of seven samples; the -1 entries show that the rest is not written.
  BufferPtr longer = BufferOf({1, 1, 1, 1, 1, 9, 9}), destination = BufferOf({-1, -1, -1, -1, -1, -1, -1});
  w->ApplyTo(longer.get(), destination.get());
  ExpectNear(ValuesOf(destination.get()), {window[0], window[1], window[2], window[3], window[4], -1, -1}, 0.0f);

  BufferPtr back = BufferOf({0, 0, 0, 0, 0});
  // The buffer still holds 2 * window from Apply, so the reciprocal brings back 2.
  w->ApplyInverseTo(buffer.get(), back.get());
  ExpectNear(ValuesOf(back.get()), {2, 2, 2, 2, 2}, 1e-6f);
}

}  // namespace
