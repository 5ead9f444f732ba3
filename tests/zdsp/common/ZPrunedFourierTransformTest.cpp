#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include "ZBuffer.h"
#include "ZFourierTransform.h"
#include "ZPrunedFourierTransform.h"

using tarvo::ZBuffer;
using tarvo::ZFourierTransform;
using tarvo::ZPrunedFourierTransform;

namespace {

using tarvo::test::Raised;

struct PrunedCase {
  const char* name;
  int log2n;
  int log2d;
  uint32_t samples;  // non-zero samples at the start of the frame
  uint32_t bins;     // bins asked for
  uint32_t maxBins = 0;  // the most bins the transform is made for (0: all)
};

// Sizes the engine meets, every decimation, and bin counts that reach into the mirrored half of
// the decimated spectra and up to bin N/2.
const PrunedCase kPrunedCases[] = {
    {"TheEngineFrameAt44kHz", 13, 2, 1208, 371},
    {"EveryBinOfAFullFrame", 13, 2, 8192, 4097},
    {"NoDecimation", 10, 0, 700, 513},
    {"TheMostDecimation", 10, 8, 1024, 513},
    {"BinsPastAQuarterOfTheSize", 8, 3, 100, 129},
    {"TheSmallestSize", 2, 0, 4, 3},
    {"OneBin", 12, 2, 900, 1},
    // Made for the bins it is asked for only: the engine's, and past the decimated spectra's middle.
    {"TheEngineFrameMadeForItsBins", 13, 2, 1208, 371, 371},
    {"MadeForBinsPastTheMiddle", 8, 3, 100, 40, 40},
    {"MadeForMoreBinsThanAsked", 10, 2, 700, 30, 200},
};

class ZPrunedFourierTransformCases : public ::testing::TestWithParam<PrunedCase> {};

TEST_P(ZPrunedFourierTransformCases, EqualsTheFullRealTransformWithinFloatRounding) {
  const PrunedCase& c = GetParam();
  const uint32_t n = uint32_t(1) << c.log2n;
  ZPrunedFourierTransform pruned(c.log2n, c.log2d, c.maxBins);
  ASSERT_EQ(pruned.GetSize(), n);
  std::unique_ptr<ZFourierTransform> full(ZFourierTransform::Create(c.log2n, 0, 1));
  ZBuffer time(n, "time"), fullRe(n / 2 + 1, "re"), fullIm(n / 2 + 1, "im");
  std::mt19937 engine(uint32_t(c.log2n * 31 + c.log2d));
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> re(c.bins, 99.0f), im(c.bins, 99.0f);
  // Two frames in turn: the second, shorter one must not see the first one's tail.
  for (uint32_t samples : {c.samples, c.samples / 2 + 1}) {
    float* input = pruned.GetInput();
    float* reference = time.GetData();
    double energy = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
      const float x = uniform(engine);
      input[i] = x;  // past `samples` the transform must take zeros whatever the input holds
      reference[i] = i < samples ? x : 0.0f;
      energy += double(reference[i]) * double(reference[i]);
    }
    full->Real(&time, &fullRe, &fullIm);
    pruned.Forward(samples, c.bins, re.data(), im.data());
    // The root mean square of the bins (Parseval); a wrong twiddle or a lost sample errs by as much.
    const double tolerance = 1e-5 * std::sqrt(energy) / double(n);
    for (uint32_t k = 0; k < c.bins; ++k) {
      EXPECT_NEAR(re[k], fullRe.GetData()[k], tolerance) << "bin " << k << " of " << samples << " samples";
      EXPECT_NEAR(im[k], fullIm.GetData()[k], tolerance) << "bin " << k << " of " << samples << " samples";
    }
    EXPECT_EQ(im[0], 0.0f);
    if (c.bins == n / 2 + 1) {
      EXPECT_EQ(im[n / 2], 0.0f);
    }
    // One bin at a time, afterwards: the bins Forward gave, as it gave them, and the others it
    // holds the tables for.
    for (uint32_t k = 0; k < pruned.BinCapacity(); ++k) {
      float binRe = 99.0f, binIm = 99.0f;
      pruned.Bin(k, binRe, binIm);
      if (k < c.bins) {
        EXPECT_EQ(binRe, re[k]) << "bin " << k;
        EXPECT_EQ(binIm, im[k]) << "bin " << k;
      } else {
        EXPECT_NEAR(binRe, fullRe.GetData()[k], tolerance) << "bin " << k << " of " << samples << " samples";
        EXPECT_NEAR(binIm, fullIm.GetData()[k], tolerance) << "bin " << k << " of " << samples << " samples";
      }
    }
    // Runs of bins, side by side or a stride apart, from the first bin, one bin in and past the
    // middle: each as Bin gives it, and zeros past the bins held.
    const uint32_t capacity = pruned.BinCapacity();
    for (uint32_t stride : {1u, 3u, 7u}) {
      for (uint32_t from : {0u, 1u, capacity / 2 + 1}) {
        const uint32_t count = capacity / stride + 2;
        std::vector<float> runRe(count, 99.0f), runIm(count, 99.0f);
        pruned.Bins(from, count, stride, runRe.data(), runIm.data());
        for (uint32_t i = 0; i < count; ++i) {
          float binRe = 99.0f, binIm = 99.0f;
          pruned.Bin(from + i * stride, binRe, binIm);
          EXPECT_EQ(runRe[i], binRe) << "bin " << from + i * stride << ", stride " << stride;
          EXPECT_EQ(runIm[i], binIm) << "bin " << from + i * stride << ", stride " << stride;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ZPrunedFourierTransformCases, ::testing::ValuesIn(kPrunedCases),
                         [](const ::testing::TestParamInfo<PrunedCase>& info) { return info.param.name; });

TEST(ZPrunedFourierTransform, MoreBinsOrSamplesThanItHoldsAreCapped) {
  ZPrunedFourierTransform pruned(4, 1);
  std::fill(pruned.GetInput(), pruned.GetInput() + 16, 1.0f);
  std::vector<float> re(12, 99.0f), im(12, 99.0f);
  pruned.Forward(1000, 12, re.data(), im.data());
  EXPECT_NEAR(re[0], 1.0f, 1e-6f);  // the mean
  for (uint32_t k = 1; k <= 8; ++k) EXPECT_NEAR(re[k], 0.0f, 1e-6f) << k;
  EXPECT_EQ(re[9], 99.0f);  // past bin N/2 nothing is written

  ZPrunedFourierTransform madeForFive(4, 1, 5);
  std::fill(madeForFive.GetInput(), madeForFive.GetInput() + 16, 1.0f);
  std::fill(re.begin(), re.end(), 99.0f);
  madeForFive.Forward(16, 12, re.data(), im.data());
  EXPECT_NEAR(re[0], 1.0f, 1e-6f);
  EXPECT_NEAR(re[4], 0.0f, 1e-6f);
  EXPECT_EQ(re[5], 99.0f);  // nor past the bins it was made for
  float binRe = 99.0f, binIm = 99.0f;
  madeForFive.Bin(5, binRe, binIm);  // nor is a bin past them given one at a time
  EXPECT_EQ(binRe, 0.0f);
  EXPECT_EQ(binIm, 0.0f);
  ZPrunedFourierTransform unused(4, 1);
  binRe = binIm = 99.0f;
  unused.Bin(0, binRe, binIm);  // nor before any frame
  EXPECT_EQ(binRe, 0.0f);
  EXPECT_EQ(binIm, 0.0f);
}

TEST(ZPrunedFourierTransform, SizesItCannotSplitRaiseTheTransformError) {
  const int bad[][2] = {{1, 0}, {21, 2}, {10, -1}, {10, 9}, {4, 3}};
  for (const auto& b : bad)
    EXPECT_EQ(Raised([&] { ZPrunedFourierTransform(b[0], b[1]); }),
              "2 Could not create a ZFourierTransform object")
        << b[0] << " " << b[1];
}

}  // namespace
