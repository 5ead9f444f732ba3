#include <cmath>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include "ZAutocorrelation.h"
#include "ZFourierTransform.h"
#include "ZBuffer.h"

using tarvo::ZAutocorrelation;
using tarvo::ZBuffer;
using tarvo::ZFourierTransform;

namespace {

using tarvo::test::Raised;

// r[m] by the sum it stands for, in double.
std::vector<double> CosineSum(const std::vector<float>& power, const std::vector<float>& weights, uint32_t bins,
                              uint32_t size) {
  std::vector<double> r(size / 2 + 1, 0.0);
  for (uint32_t m = 0; m <= size / 2; ++m) {
    for (uint32_t k = 0; k < bins && k <= size / 2; ++k) {
      const double p = double(power[k]) * double(weights[k]);
      const double factor = (k == 0 || k == size / 2) ? 1.0 : 2.0;
      r[m] += factor * p * std::cos(2.0 * M_PI * double(k) * double(m) / double(size));
    }
  }
  return r;
}

struct LagCase {
  const char* name;
  int log2m;
  uint32_t bins;
  uint32_t count;  // lags asked for; 0 all of them
};

// The engine's size, bins reaching the top one (M/2), more bins asked for than there are, one bin;
// the first lags only, as the engine asks for them, and more lags than there are.
const LagCase kLagCases[] = {{"TheEngineSize", 10, 368, 0},       {"UpToTheTopBin", 6, 33, 0},
                             {"MoreBinsThanTheSpectrumHolds", 5, 40, 0}, {"OneBin", 8, 1, 0},
                             {"TheFirstLagsOnly", 10, 368, 80},   {"MoreLagsThanThereAre", 6, 33, 100}};

class ZAutocorrelationCases : public ::testing::TestWithParam<LagCase> {};

TEST_P(ZAutocorrelationCases, EqualsTheCosineSumItStandsForAndForgetsTheLastSpectrum) {
  const LagCase& c = GetParam();
  ZAutocorrelation lags(c.log2m);
  const uint32_t size = lags.GetSize();
  ASSERT_EQ(size, uint32_t(1) << c.log2m);
  std::mt19937 engine(uint32_t(c.log2m));
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::vector<float> power(c.bins), weights(c.bins), loud(c.bins, 50.0f), ones(c.bins, 1.0f);
  for (uint32_t k = 0; k < c.bins; ++k) {
    power[k] = uniform(engine);
    weights[k] = uniform(engine);
  }
  // A louder spectrum first: the transform overwrites its input, and nothing of it may stay.
  lags.Transform(loud.data(), ones.data(), c.bins, c.count);
  const float* r = lags.Transform(power.data(), weights.data(), c.bins, c.count);
  const std::vector<double> expected = CosineSum(power, weights, c.bins, size);
  const uint32_t count = c.count == 0 ? size / 2 + 1 : std::min(c.count, size / 2 + 1);
  for (uint32_t m = 0; m < count; ++m) EXPECT_NEAR(r[m], expected[m], 1e-4 * (1.0 + std::fabs(expected[0]))) << m;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ZAutocorrelationCases, ::testing::ValuesIn(kLagCases),
                         [](const ::testing::TestParamInfo<LagCase>& info) { return std::string(info.param.name); });

// The power of an N-point transform of a frame, taken over M points, gives the frame's own
// autocorrelation at every N/M-th lag.
TEST(ZAutocorrelation, TheFramesPowerGivesItsCircularAutocorrelationAtEveryStepOfLags) {
  const int log2n = 9, log2m = 7;
  const uint32_t n = 1u << log2n, m = 1u << log2m, step = n / m;
  std::vector<float> frame(n, 0.0f);
  for (uint32_t i = 0; i < 120; ++i) frame[i] = float(std::sin(0.07 * i) + 0.3 * std::cos(0.011 * i * i));
  std::unique_ptr<ZFourierTransform> fft(ZFourierTransform::Create(log2n, 0, 1));
  ZBuffer time(n, "time"), re(n / 2 + 1, "re"), im(n / 2 + 1, "im");
  std::copy(frame.begin(), frame.end(), time.GetData());
  fft->Real(&time, &re, &im);
  // Band-limited to the bins below M/2, as the engine's spectrum is below its top frequency.
  std::vector<float> power(m / 2, 0.0f), ones(m / 2, 1.0f);
  for (uint32_t k = 0; k < m / 2; ++k) power[k] = re.GetData()[k] * re.GetData()[k] + im.GetData()[k] * im.GetData()[k];
  ZAutocorrelation lags(log2m);
  const float* r = lags.Transform(power.data(), ones.data(), m / 2);
  // The same band-limited frame's autocorrelation, from the full inverse over N points.
  std::vector<double> full(n, 0.0);
  for (uint32_t lag = 0; lag < n; lag += step)
    for (uint32_t k = 0; k < m / 2; ++k)
      full[lag] += (k == 0 ? 1.0 : 2.0) * power[k] * std::cos(2.0 * M_PI * double(k) * double(lag) / double(n));
  for (uint32_t j = 0; j <= m / 2; ++j) EXPECT_NEAR(r[j], full[j * step], 1e-4 * full[0]) << "lag " << j * step;
}

TEST(ZAutocorrelation, SizesOutsideTwoToTwentyBitsAreRefused) {
  for (int log2m : {1, 21, -3}) {
    SCOPED_TRACE(log2m);
    EXPECT_EQ(Raised([&] { ZAutocorrelation lags(log2m); }), "2 Could not create a ZFourierTransform object");
  }
}

}  // namespace
