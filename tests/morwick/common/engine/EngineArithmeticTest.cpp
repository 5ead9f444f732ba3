// The engine's arithmetic kernels, each held at exactly the reach its comment states: its inputs
// are copied into heap buffers of exactly that many samples, so that under AddressSanitizer a
// read one sample past either end fails the test. Counts from 0 to past two vectors take each
// kernel through its vector steps and its one-at-a-time tail. Each kernel also has a row or two
// with a known answer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "EngineArithmetic.h"

namespace {

// `values` in a heap buffer of exactly their number, nothing before or after.
struct ExactRun {
  explicit ExactRun(const std::vector<float>& values) : size(values.size()), data(new float[values.size()]) {
    for (size_t i = 0; i < size; ++i) data[i] = values[i];
  }
  size_t size;
  std::unique_ptr<float[]> data;
};

// A run with no two samples alike, so that a sample read in the wrong place shows in the sums.
std::vector<float> Ramble(size_t n, float seed) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = std::sin(seed + 0.7f * float(i)) + 0.1f * float(i % 5);
  return v;
}

const int32_t kCounts[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33};

double ScalarDot(const float* x, const float* y, int32_t count) {
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) sum += double(x[i]) * double(y[i]);
  return sum;
}

double ScalarRepeat(const float* x, const float* y, int32_t count) {
  const double energies = ScalarDot(x, x, count) + ScalarDot(y, y, count);
  return energies > 0.0 ? 2.0 * ScalarDot(x, y, count) / energies : 0.0;
}

}  // namespace

TEST(EngineArithmetic, SumsOfRunsReadCountSamplesOfEachAndNoMore) {
  for (const int32_t count : kCounts) {
    SCOPED_TRACE(count);
    const ExactRun x(Ramble(size_t(count), 0.3f)), y(Ramble(size_t(count), 1.9f));
    EXPECT_NEAR(tarvo::DotProduct(x.data.get(), y.data.get(), count), ScalarDot(x.data.get(), y.data.get(), count),
                1e-5);
    EXPECT_NEAR(tarvo::NormalisedRepeat(x.data.get(), y.data.get(), count),
                ScalarRepeat(x.data.get(), y.data.get(), count), 1e-5);
  }
  const ExactRun a({1.0f, 2.0f, 3.0f}), b({4.0f, 5.0f, 6.0f}), turned({-1.0f, -2.0f, -3.0f}), silence({0, 0, 0});
  EXPECT_EQ(tarvo::DotProduct(a.data.get(), b.data.get(), 3), 32.0f);
  EXPECT_EQ(tarvo::NormalisedRepeat(a.data.get(), a.data.get(), 3), 1.0f);
  EXPECT_EQ(tarvo::NormalisedRepeat(a.data.get(), turned.data.get(), 3), -1.0f);
  EXPECT_EQ(tarvo::NormalisedRepeat(silence.data.get(), silence.data.get(), 3), 0.0f);
}

TEST(EngineArithmetic, FirstLargestReadsCountValuesAndAnswersTheFirstOfTheLargest) {
  for (const int32_t count : kCounts) {
    SCOPED_TRACE(count);
    std::vector<float> values = Ramble(size_t(count), 0.5f);
    if (count > 2) values[size_t(count) - 1] = values[size_t(count) - 2] = 9.0f;  // a tie at the very end
    const ExactRun run(values);
    int32_t first = -1;
    for (int32_t i = 0; i < count; ++i)
      if (first < 0 || values[size_t(i)] > values[size_t(first)]) first = i;
    EXPECT_EQ(tarvo::FirstLargest(run.data.get(), count, -100.0f), first);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ExactRun tie({1.0f, 3.0f, nan, 3.0f, 2.0f});
  EXPECT_EQ(tarvo::FirstLargest(tie.data.get(), 5, 0.0f), 1);
  EXPECT_EQ(tarvo::FirstLargest(tie.data.get(), 5, 3.0f), -1) << "nothing above the floor";
}

// RepeatsNear said it needed count + lag + 2 samples, but the energy update after the fifth lag,
// whose result nothing used, read one sample more: the engine was safe only by a margin its
// caller allocated without a reason. It now reads exactly count + lag + 2 samples, from lag 2 on,
// with the same results.
TEST(EngineArithmetic, RepeatsNearReadsCountPlusLagPlusTwoSamplesAndGivesEachLagsRepeat) {
  for (const int32_t count : kCounts) {
    for (const int32_t lag : {2, 3, 7, 16}) {
      SCOPED_TRACE(testing::Message() << "count " << count << ", lag " << lag);
      const ExactRun x(Ramble(size_t(count + lag + 2), 0.9f));
      float repeats[5];
      tarvo::RepeatsNear(x.data.get(), count, lag, repeats);
      for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(repeats[k], ScalarRepeat(x.data.get(), x.data.get() + lag - 2 + k, count), 1e-5) << "lag " << k;
    }
  }
  // A run that repeats every five samples repeats wholly at the middle lag of 3 to 7.
  std::vector<float> cycles(40 + 5 + 2);
  for (size_t i = 0; i < cycles.size(); ++i) cycles[i] = float(int(i % 5) - 2);
  const ExactRun periodic(cycles);
  float repeats[5];
  tarvo::RepeatsNear(periodic.data.get(), 40, 5, repeats);
  EXPECT_FLOAT_EQ(repeats[2], 1.0f);
  for (int k : {0, 1, 3, 4}) EXPECT_LT(repeats[k], 0.5f) << "lag " << 3 + k;
}

TEST(EngineArithmetic, JointChangeMomentsReadCountPlusOneSamplesOfEachRun) {
  for (const int32_t count : kCounts) {
    SCOPED_TRACE(count);
    const ExactRun x(Ramble(size_t(count + 1), 0.2f)), y(Ramble(size_t(count + 1), 0.4f));
    const float middle = 0.5f * float(count);
    double weight = 0.0, moment = 0.0;
    for (int32_t k = 0; k < count; ++k) {
      const double change = std::max(0.0, double(x.data[size_t(k) + 1] - x.data[size_t(k)]) *
                                              double(y.data[size_t(k) + 1] - y.data[size_t(k)]));
      weight += change;
      moment += change * (double(k) + 0.5 - middle);
    }
    const tarvo::ChangeMoments moments = tarvo::JointChangeMoments(x.data.get(), y.data.get(), count, middle);
    EXPECT_NEAR(moments.weight, weight, 1e-5);
    EXPECT_NEAR(moments.moment, moment, 1e-4);
  }
  // Two changes alike, half a sample either side of the middle; one against the other counts nothing.
  const ExactRun rise({0.0f, 1.0f, 0.0f}), fall({0.0f, -1.0f, 0.0f});
  const tarvo::ChangeMoments alike = tarvo::JointChangeMoments(rise.data.get(), rise.data.get(), 2, 1.0f);
  EXPECT_EQ(alike.weight, 2.0f);
  EXPECT_EQ(alike.moment, 0.0f);
  EXPECT_EQ(alike.square, 0.5f);
  EXPECT_EQ(tarvo::JointChangeMoments(rise.data.get(), fall.data.get(), 2, 1.0f).weight, 0.0f);
}

TEST(EngineArithmetic, AGrainReadAtItsOwnPaceReadsFromOffsetPlusFromToOffsetPlusTo) {
  for (const int32_t count : kCounts) {
    for (const int32_t from : {0, 3}) {
      SCOPED_TRACE(testing::Message() << "count " << count << ", from " << from);
      const int32_t to = from + count, offset = 2;
      // The grain starts at its first sample read, grain[offset + from].
      const ExactRun grain(Ramble(size_t(count + 1), 0.6f));
      const float* start = grain.data.get() - offset - from;
      ExactRun out(std::vector<float>(size_t(count), 1.0f));
      tarvo::AddShifted(start, out.data.get(), from, to, offset, 0.25f);
      for (int32_t k = 0; k < count; ++k) {
        const float here = grain.data[size_t(k)], after = grain.data[size_t(k) + 1];
        EXPECT_NEAR(out.data[size_t(k)], 1.0f + here + (after - here) * 0.25f, 1e-6) << "sample " << k;
      }
    }
  }
  const ExactRun ramp({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
  ExactRun out(std::vector<float>(4, 0.0f));
  tarvo::AddShifted(ramp.data.get(), out.data.get(), 0, 4, 0, 0.5f);
  EXPECT_EQ(std::vector<float>(out.data.get(), out.data.get() + 4), (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f}));
}

TEST(EngineArithmetic, AGrainReadAboutItsCentreReadsTheSampleAtAndAfterEachPlace) {
  for (const int32_t count : kCounts) {
    for (const float reading : {1.0f, 0.5f, 1.7f}) {
      SCOPED_TRACE(testing::Message() << "count " << count << ", reading " << reading);
      // Places x = (k - half) reading + centre - fraction for k from 0 to count - 1, the first at 0.25.
      const float half = 3.0f, fraction = 0.5f, centre = half * reading + 0.75f;
      const float last = (float(count - 1) - half) * reading + centre - fraction;
      const size_t needed = count > 0 ? size_t(int32_t(last)) + 2 : 0;
      const ExactRun grain(Ramble(needed, 1.3f));
      ExactRun out(std::vector<float>(size_t(count), 0.0f));
      tarvo::AddResampled(grain.data.get(), out.data.get(), 0, count, half, reading, centre, fraction);
      for (int32_t k = 0; k < count; ++k) {
        const float x = (float(k) - half) * reading + centre - fraction;
        const size_t i = size_t(int32_t(x));
        const float a = x - float(int32_t(x));
        EXPECT_NEAR(out.data[size_t(k)], grain.data[i] + (grain.data[i + 1] - grain.data[i]) * a, 1e-6) << k;
      }
    }
  }
  // Read at its own pace a quarter of a sample on, a ramp is read a quarter higher.
  const ExactRun ramp({0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
  ExactRun out(std::vector<float>(5, 0.0f));
  tarvo::AddResampled(ramp.data.get(), out.data.get(), 0, 5, 0.0f, 1.0f, 0.25f, 0.0f);
  EXPECT_EQ(std::vector<float>(out.data.get(), out.data.get() + 5),
            (std::vector<float>{0.25f, 1.25f, 2.25f, 3.25f, 4.25f}));
}

TEST(EngineArithmetic, VerticesComeFromTheirThreeOrFiveValuesAlone) {
  const tarvo::ParabolaVertex peak = tarvo::VertexThrough(1.0f, 2.0f, 1.0f, 0.5f);
  EXPECT_EQ(peak.offset, 0.0f);
  EXPECT_EQ(peak.height, 2.0f);
  // The parabola y = 2 - (x - 0.25)^2 sampled at -1, 0, 1.
  const tarvo::ParabolaVertex off = tarvo::VertexThrough(2.0f - 1.5625f, 2.0f - 0.0625f, 2.0f - 0.5625f, 0.5f);
  EXPECT_FLOAT_EQ(off.offset, 0.25f);
  EXPECT_FLOAT_EQ(off.height, 2.0f);
  EXPECT_EQ(tarvo::VertexThrough(1.0f, 0.0f, 1.0f, 0.5f).offset, 0.0f) << "a trough bends no peak";

  // y = 1 - (x - 0.2)^4 - (x - 0.2)^2 at -2 .. 2: its peak at 0.2.
  std::vector<float> values;
  for (int x = -2; x <= 2; ++x) {
    const double d = double(x) - 0.2;
    values.push_back(float(1.0 - d * d * d * d - d * d));
  }
  const ExactRun five(values);
  EXPECT_NEAR(tarvo::QuarticVertex(five.data.get(), 0.0f), 0.2f, 1e-4);
  const ExactRun flat({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  EXPECT_EQ(tarvo::QuarticVertex(flat.data.get(), 0.125f), 0.125f) << "no peak keeps the guess";
}

TEST(EngineArithmetic, TheWindowRunWritesCountWeightsOfItsCurve) {
  for (const int32_t count : kCounts) {
    SCOPED_TRACE(count);
    ExactRun weights(std::vector<float>(size_t(count), -1.0f));
    const double first = -2.5, step = 0.3;
    tarvo::FillWindowRun(weights.data.get(), count, first, step);
    for (int32_t k = 0; k < count; ++k) {
      const double c = std::cos(first + step * double(k));
      EXPECT_NEAR(weights.data[size_t(k)], 0.5 + 0.75 * c - 0.25 * c * c * c, 1e-6) << k;
    }
  }
  // At the angle 0 the window is 1, at pi 0.
  ExactRun ends(std::vector<float>(2, -1.0f));
  tarvo::FillWindowRun(ends.data.get(), 2, 0.0, M_PI);
  EXPECT_NEAR(ends.data[0], 1.0f, 1e-7);
  EXPECT_NEAR(ends.data[1], 0.0f, 1e-7);
}

namespace {

// A tone of `period` samples with `partials` equal harmonics below 0.45 of the rate.
std::vector<float> Harmonics(size_t n, double period, int partials) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int k = 1; k <= partials && (k == 1 || double(k) / period < 0.45); ++k)
      sum += std::sin(2.0 * M_PI * double(k) * (double(i) + 0.3) / period);
    v[i] = float(sum);
  }
  return v;
}

// PlaceOverMultiples with the taper's weights made afresh for `count`.
float PlacedAfresh(const float* x, int32_t count, float period, int32_t longest) {
  float taper[tarvo::kTaperedRunLimit];
  tarvo::HannTaper(taper, std::min(count, tarvo::kTaperedRunLimit));
  return tarvo::PlaceOverMultiples(x, taper, count, period, longest);
}

}  // namespace

TEST(EngineArithmetic, AShortPeriodPlacedOverItsMultiplesReadsCountPlusLongestPlusTwoSamples) {
  // Equal harmonics below 0.45 of the rate, of periods between whole lags, placed 0.08 samples
  // off (the quartic on the lags about the first peak strays by up to a tenth of a sample): over
  // the multiples up to 128 lags the placement lies within a thousandth of the period.
  for (const double period : {5.3, 6.7, 7.5, 8.8, 11.6, 15.7}) {
    SCOPED_TRACE(period);
    const int32_t count = 64, longest = 128;
    const ExactRun x(Harmonics(size_t(count + longest + 2), period, 6));
    EXPECT_NEAR(PlacedAfresh(x.data.get(), count, float(period) + 0.08f, longest), period, 0.001 * period);
  }
  // Where no multiple fits below the longest lag, the period stays as it was placed.
  const ExactRun short_run(Harmonics(size_t(64 + 12 + 2), 7.3, 6));
  EXPECT_EQ(PlacedAfresh(short_run.data.get(), 64, 7.3f, 12), 7.3f);
}

TEST(EngineArithmetic, TaperedRepeatsReadCountPlusLagPlusTwoSamplesAndWeighEachProduct) {
  for (const int32_t count : kCounts) {
    std::vector<float> taper(size_t(count) + 1);  // one weight past count, never read
    tarvo::HannTaper(taper.data(), count);
    for (int32_t i = 0; i < count; ++i)
      EXPECT_NEAR(taper[size_t(i)], std::pow(std::sin(M_PI * (i + 0.5) / count), 2.0), 1e-7) << "weight " << i;
    for (const int32_t lag : {2, 3, 7, 16}) {
      SCOPED_TRACE(testing::Message() << "count " << count << ", lag " << lag);
      const ExactRun x(Ramble(size_t(count + lag + 2), 0.9f));
      float repeats[5];
      tarvo::TaperedRepeatsNear(x.data.get(), taper.data(), count, lag, repeats);
      for (int k = 0; k < 5; ++k) {
        const float* y = x.data.get() + lag - 2 + k;
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int32_t i = 0; i < count; ++i) {
          xy += double(taper[size_t(i)]) * double(x.data[size_t(i)]) * double(y[i]);
          xx += double(taper[size_t(i)]) * double(x.data[size_t(i)]) * double(x.data[size_t(i)]);
          yy += double(taper[size_t(i)]) * double(y[i]) * double(y[i]);
        }
        EXPECT_NEAR(repeats[k], xx + yy > 0.0 ? 2.0 * xy / (xx + yy) : 0.0, 1e-5) << "lag " << k;
      }
    }
  }
}

// A run a part period longer than whole periods holds a part of one, read at another phase each
// time the run starts elsewhere on the wave: untapered, over 64 samples, the placement of a
// steady tone's period moved by 0.3 to 0.7 cents from start to start, and a tone at the midpoint
// between two notes went to the one and the other by turns. Over whole periods under the taper it
// moves by less than a hundredth of a cent.
TEST(EngineArithmetic, AShortPeriodIsPlacedAlikeWhereverOnTheWaveItsRunStarts) {
  for (const double period : {6.2462, 8.1236, 14.4747, 17.6608}) {
    SCOPED_TRACE(period);
    const int32_t count = tarvo::WholePeriods(64, period), longest = 128;
    const std::vector<float> wave = Harmonics(size_t(count + longest + 2 + 40), period, 6);
    double lowest = 1e9, highest = 0.0;
    for (size_t start = 0; start < 40; start += 3) {
      const double placed = PlacedAfresh(wave.data() + start, count, float(period), longest);
      lowest = std::min(lowest, placed);
      highest = std::max(highest, placed);
    }
    EXPECT_LT(1200.0 * std::log2(highest / lowest), 0.01) << lowest << " to " << highest;
  }
}

// The engine keeps the taper's weights from one placement to the next and makes them again only
// when the count compared changes: periods asked for by turns, each over its own whole periods,
// are placed as with weights made afresh, to the bit.
TEST(EngineArithmetic, ATaperKeptFromPlacementToPlacementPlacesAsOneMadeAfresh) {
  tarvo::HannTaperOf kept;
  for (const double period : {6.2462, 8.1236, 14.4747, 8.1236, 17.6608, 6.2462}) {
    SCOPED_TRACE(period);
    const int32_t count = tarvo::WholePeriods(64, period), longest = 128;
    const ExactRun x(Harmonics(size_t(count + longest + 2), period, 6));
    EXPECT_EQ(tarvo::PlaceOverMultiples(x.data.get(), kept(count), count, float(period) + 0.08f, longest),
              PlacedAfresh(x.data.get(), count, float(period) + 0.08f, longest));
  }
}

// The taps must delay the wave by the lag's fraction: the later run, read between the samples, is
// the wave itself that lag later. Two partials, at a tenth and four tenths of half the rate, hold
// the phase and the gain of the taps: the correlation with the wave delayed exactly, from the
// wave's formula, moves with the first where a tap is placed a fraction off, and with the second
// where the taps' gain falls or rises at the upper partial. Taps without the Hann taper, or under
// a Hamming one, or a taper twice as wide, are 1 to 16 thousandths off there; the taps as they
// are, 0.3 thousandths.
TEST(EngineArithmetic, AFractionalRepeatReadsTheLaterRunWithinTheSincsTaps) {
  const int half = tarvo::kSincTaps / 2;
  const auto wave = [](double t) {
    return 0.5 * std::sin(2.0 * M_PI * 0.05 * t + 0.3) + 0.3 * std::sin(2.0 * M_PI * 0.2 * t + 1.1);
  };
  for (const int32_t count : kCounts) {
    for (const float lag : {3.3f, 5.5f, 7.0f, 9.25f, 12.6f, 16.75f}) {
      SCOPED_TRACE(testing::Message() << "count " << count << ", lag " << lag);
      const int32_t whole = int32_t(std::floor(lag));
      const int32_t before = std::max(0, half - 1 - whole);  // samples the taps reach before x[0]
      EXPECT_EQ(tarvo::FractionalRepeatLead(lag), before);
      std::vector<float> samples(size_t(before + count + whole + half));
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(wave(double(i) - double(before)));
      const ExactRun run(samples);
      const float* x = run.data.get() + before;
      double xy = 0.0, xx = 0.0, yy = 0.0;
      for (int32_t i = 0; i < count; ++i) {
        const double later = wave(double(i) + double(lag));
        xy += double(x[i]) * later;
        xx += double(x[i]) * double(x[i]);
        yy += later * later;
      }
      EXPECT_NEAR(tarvo::FractionalRepeat(x, count, lag), xx + yy > 0.0 ? 2.0 * xy / (xx + yy) : 0.0, 5e-4);
    }
  }
  // Six equal harmonics of 7.5 samples repeat after their period, half a sample from either lag,
  // where the lags themselves correlate far less.
  const ExactRun tone(Harmonics(size_t(64 + 7 + half), 7.5, 6));
  EXPECT_GT(tarvo::FractionalRepeat(tone.data.get(), 64, 7.5f), 0.99f);
  EXPECT_LT(tarvo::NormalisedRepeat(tone.data.get(), tone.data.get() + 7, 64), 0.8f);
}

// The median guard's median: the engine puts it in as a voiced frame's period, so it must be one of
// the periods handed, whatever the weights: a voice's promise to lie within the range holds for the
// verdict, and the period the guard keeps is safe because it is a period some frame was read at,
// never 0 or not a number. Rows: equal weights, one frame outweighing the rest, periods of a sound
// above the range outweighing a voice's, weights that sort with their values, all weights 0, and a
// weight that is not a number.
TEST(EngineArithmetic, AWeightedMedianIsOneOfTheValuesWhereTheWeightsReachHalf) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    std::vector<float> values, weights;
    float median;
  };
  const Row rows[] = {
      {"equal weights", {5, 1, 4, 2, 3}, {1, 1, 1, 1, 1}, 3},
      {"one frame outweighs the rest", {5, 1, 4, 2, 3}, {0.1f, 0.1f, 2.0f, 0.1f, 0.1f}, 4},
      {"a sound above the range outweighs a voice",
       {100, 100, 100, 20, 20, 20, 20, 20, 20},
       {0.3f, 0.3f, 0.3f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f},
       20},
      {"the weights move with their values", {9, 8, 7, 6, 5}, {0, 0, 0, 0, 1}, 5},
      {"no weight: the first that reaches nothing", {5, 1, 4}, {0, 0, 0}, 1},
      {"a weight that is not a number: the middle", {5, 1, 4, 2, 3}, {1, nan, 1, 1, 1}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ExactRun values(row.values), weights(row.weights);
    const int count = int(row.values.size());
    const float median = tarvo::WeightedMedian(values.data.get(), weights.data.get(), count);
    EXPECT_EQ(median, row.median);
    EXPECT_NE(std::find(row.values.begin(), row.values.end(), median), row.values.end());
    EXPECT_TRUE(std::is_sorted(values.data.get(), values.data.get() + count));
  }
}
