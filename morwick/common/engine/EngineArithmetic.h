// The engine's arithmetic kernels, pure functions over runs of samples, vectorised where the
// processor allows and then equal to their scalar form but for float rounding: a sum of products in
// lanes, the first largest value, a sum, how well one run of samples repeats another, where two runs
// change fastest together, a grain read at its own pace or about its centre, the grain window's
// weights, the peak between samples of a curve, and a weighted median. Beside them one holder,
// HannTaperOf, keeps a taper's weights for its caller between calls.
//
// Each kernel's comment states its reach: which samples it reads (and writes) about the pointers it
// is given. It reads nothing outside that reach, in its vector form as in its scalar one, so a
// caller gives it buffers that hold exactly that many samples; tests/morwick/common/engine/
// EngineArithmeticTest.cpp holds each kernel at exactly its reach under AddressSanitizer.
//
// Thread rule: the kernels are pure functions of their arguments, on any thread; a HannTaperOf is
// its owner's, under its owner's rule.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvo {

// sum x[i] y[i] over `count` samples. The products are summed in kSumLanes interleaved lanes,
// combined at the end: the lanes keep the steps independent of each other, so they pipeline and
// vectorise. The sum then differs from the one-at-a-time sum by float rounding only.
// Reach: x[0] to x[count - 1] and y[0] to y[count - 1].
constexpr int kSumLanes = 8;
inline float DotProduct(const float* x, const float* y, int32_t count) {
  float sums[kSumLanes] = {};
  int32_t i = 0;
  for (; i + kSumLanes <= count; i += kSumLanes)
    for (int j = 0; j < kSumLanes; ++j) sums[j] += x[i + j] * y[i + j];
  for (; i < count; ++i) sums[0] += x[i] * y[i];
  float sum = 0.0f;
  for (int j = 0; j < kSumLanes; ++j) sum += sums[j];
  return sum;
}

// The index of the first of `count` values that holds their largest, where that is above `floor`;
// -1 where none is. The largest is found in kSumLanes lanes (a maximum does not depend on the
// order it is taken in) and the first that holds it as a single pass taking only a strictly
// greater value would find. Values that are not numbers are never the largest.
// Reach: values[0] to values[count - 1].
inline int32_t FirstLargest(const float* values, int32_t count, float floor) {
  float bests[kSumLanes];
  std::fill(bests, bests + kSumLanes, floor);
  int32_t c = 0;
#if defined(__SSE2__)
  // max(value, best) answers the best where the value is not a number, as the comparison below.
  static_assert(kSumLanes == 8, "two vectors of four lanes");
  __m128 low = _mm_loadu_ps(bests), high = _mm_loadu_ps(bests + 4);
  for (; c + kSumLanes <= count; c += kSumLanes) {
    low = _mm_max_ps(_mm_loadu_ps(values + c), low);
    high = _mm_max_ps(_mm_loadu_ps(values + c + 4), high);
  }
  _mm_storeu_ps(bests, low);
  _mm_storeu_ps(bests + 4, high);
#else
  for (; c + kSumLanes <= count; c += kSumLanes) {
    for (int j = 0; j < kSumLanes; ++j) {
      const float value = values[c + j];
      bests[j] = value > bests[j] ? value : bests[j];
    }
  }
#endif
  for (; c < count; ++c) bests[0] = values[c] > bests[0] ? values[c] : bests[0];
  float best = bests[0];
  for (int j = 1; j < kSumLanes; ++j) best = bests[j] > best ? bests[j] : best;
  if (!(best > floor)) return -1;
  int32_t first = 0;
#if defined(__SSE2__)
  // Four values compared at a time; the lowest lane that holds the best decides.
  const __m128 bests4 = _mm_set1_ps(best);
  for (; first + 4 <= count; first += 4) {
    const int mask = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + first), bests4));
    if (mask != 0) {
      first += __builtin_ctz(unsigned(mask));
      break;
    }
  }
#endif
  return int32_t(std::find(values + first, values + count, best) - values);
}

// The normalised correlation of `count` samples of x with those of y: 2 sum xy / (sum x^2 + sum y^2),
// 1 where y repeats x, 0 where it is unrelated to it, -1 where it is x turned over; 0 for
// silence. The three sums in one pass over both runs, four samples to a vector and two vectors a
// step.
// Reach: x[0] to x[count - 1] and y[0] to y[count - 1].
inline float NormalisedRepeat(const float* x, const float* y, int32_t count) {
  float xy = 0.0f, xx = 0.0f, yy = 0.0f;
  int32_t i = 0;
#if defined(__SSE2__)
  __m128 xy0 = _mm_setzero_ps(), xy1 = _mm_setzero_ps(), xx0 = _mm_setzero_ps(), xx1 = _mm_setzero_ps();
  __m128 yy0 = _mm_setzero_ps(), yy1 = _mm_setzero_ps();
  for (; i + 8 <= count; i += 8) {
    const __m128 a0 = _mm_loadu_ps(x + i), a1 = _mm_loadu_ps(x + i + 4);
    const __m128 b0 = _mm_loadu_ps(y + i), b1 = _mm_loadu_ps(y + i + 4);
    xy0 = _mm_add_ps(xy0, _mm_mul_ps(a0, b0));
    xy1 = _mm_add_ps(xy1, _mm_mul_ps(a1, b1));
    xx0 = _mm_add_ps(xx0, _mm_mul_ps(a0, a0));
    xx1 = _mm_add_ps(xx1, _mm_mul_ps(a1, a1));
    yy0 = _mm_add_ps(yy0, _mm_mul_ps(b0, b0));
    yy1 = _mm_add_ps(yy1, _mm_mul_ps(b1, b1));
  }
  alignas(16) float lanes[12];
  _mm_store_ps(lanes, _mm_add_ps(xy0, xy1));
  _mm_store_ps(lanes + 4, _mm_add_ps(xx0, xx1));
  _mm_store_ps(lanes + 8, _mm_add_ps(yy0, yy1));
  xy = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  xx = (lanes[4] + lanes[5]) + (lanes[6] + lanes[7]);
  yy = (lanes[8] + lanes[9]) + (lanes[10] + lanes[11]);
#endif
  for (; i < count; ++i) {
    xy += x[i] * y[i];
    xx += x[i] * x[i];
    yy += y[i] * y[i];
  }
  const double energies = double(xx) + double(yy);
  return energies > 0.0 ? float(2.0 * double(xy) / energies) : 0.0f;
}

// How well `count` samples of x repeat after each of five lags, `lag` - 2 to `lag` + 2: the
// normalised correlation of x with x that lag later, into `repeats` (as NormalisedRepeat gives
// each), in one pass over the samples. The energies of the later runs follow from the first's by
// the samples that enter and leave.
// Reach: x[0] to x[count + lag + 1], that is count + lag + 2 samples (the run at the longest lag
// ends there), with lag at least 2 (the run at the shortest lag starts at x[lag - 2]); writes
// repeats[0] to repeats[4].
inline void RepeatsNear(const float* x, int32_t count, int32_t lag, float* repeats) {
  const float* y = x + lag - 2;
  float xy[5] = {}, xx = 0.0f, yy = 0.0f;
  int32_t i = 0;
#if defined(__SSE2__)
  __m128 p0 = _mm_setzero_ps(), p1 = _mm_setzero_ps(), p2 = _mm_setzero_ps(), p3 = _mm_setzero_ps();
  __m128 p4 = _mm_setzero_ps(), e = _mm_setzero_ps(), f = _mm_setzero_ps();
  for (; i + 4 <= count; i += 4) {
    const __m128 a = _mm_loadu_ps(x + i);
    const __m128 b0 = _mm_loadu_ps(y + i);
    p0 = _mm_add_ps(p0, _mm_mul_ps(a, b0));
    p1 = _mm_add_ps(p1, _mm_mul_ps(a, _mm_loadu_ps(y + i + 1)));
    p2 = _mm_add_ps(p2, _mm_mul_ps(a, _mm_loadu_ps(y + i + 2)));
    p3 = _mm_add_ps(p3, _mm_mul_ps(a, _mm_loadu_ps(y + i + 3)));
    p4 = _mm_add_ps(p4, _mm_mul_ps(a, _mm_loadu_ps(y + i + 4)));
    e = _mm_add_ps(e, _mm_mul_ps(a, a));
    f = _mm_add_ps(f, _mm_mul_ps(b0, b0));
  }
  alignas(16) float lanes[28];
  _mm_store_ps(lanes, p0);
  _mm_store_ps(lanes + 4, p1);
  _mm_store_ps(lanes + 8, p2);
  _mm_store_ps(lanes + 12, p3);
  _mm_store_ps(lanes + 16, p4);
  _mm_store_ps(lanes + 20, e);
  _mm_store_ps(lanes + 24, f);
  for (int k = 0; k < 5; ++k) xy[k] = (lanes[4 * k] + lanes[4 * k + 1]) + (lanes[4 * k + 2] + lanes[4 * k + 3]);
  xx = (lanes[20] + lanes[21]) + (lanes[22] + lanes[23]);
  yy = (lanes[24] + lanes[25]) + (lanes[26] + lanes[27]);
#endif
  for (; i < count; ++i) {
    for (int k = 0; k < 5; ++k) xy[k] += x[i] * y[i + k];
    xx += x[i] * x[i];
    yy += y[i] * y[i];
  }
  // The run at lag k + 1 is the run at lag k less y[k] and with y[count + k]: four moves for five
  // lags, the last entering sample x[count + lag + 1].
  double energy = double(yy);
  for (int k = 0; k < 5; ++k) {
    if (k > 0) energy += double(y[count + k - 1]) * y[count + k - 1] - double(y[k - 1]) * y[k - 1];
    const double energies = double(xx) + energy;
    repeats[k] = energies > 0.0 ? float(2.0 * double(xy[k]) / energies) : 0.0f;
  }
}

// The products of the sample-to-sample changes of two runs, where both change the same way (the
// products below 0 count as 0), and their first and second moments about `middle`: change k lies
// at k + 0.5 - middle. Their centre is where the two runs change fastest together. Four changes to
// a vector, the tail one at a time.
// Reach: x[0] to x[count] and y[0] to y[count], count + 1 samples each (count changes).
struct ChangeMoments {
  float weight;  // the products' sum
  float moment;  // sum of product x place
  float square;  // sum of product x place^2
};
inline ChangeMoments JointChangeMoments(const float* x, const float* y, int32_t count, float middle) {
  float weight = 0.0f, moment = 0.0f, square = 0.0f;
  int32_t k = 0;
#if defined(__SSE2__)
  __m128 w4 = _mm_setzero_ps(), m4 = _mm_setzero_ps(), s4 = _mm_setzero_ps();
  __m128 place = _mm_setr_ps(0.5f - middle, 1.5f - middle, 2.5f - middle, 3.5f - middle);
  const __m128 four = _mm_set1_ps(4.0f), zero = _mm_setzero_ps();
  for (; k + 4 <= count; k += 4) {
    const __m128 dx = _mm_sub_ps(_mm_loadu_ps(x + k + 1), _mm_loadu_ps(x + k));
    const __m128 dy = _mm_sub_ps(_mm_loadu_ps(y + k + 1), _mm_loadu_ps(y + k));
    const __m128 change = _mm_max_ps(_mm_mul_ps(dx, dy), zero);
    const __m128 spread = _mm_mul_ps(change, place);
    w4 = _mm_add_ps(w4, change);
    m4 = _mm_add_ps(m4, spread);
    s4 = _mm_add_ps(s4, _mm_mul_ps(spread, place));
    place = _mm_add_ps(place, four);
  }
  alignas(16) float lanes[12];
  _mm_store_ps(lanes, w4);
  _mm_store_ps(lanes + 4, m4);
  _mm_store_ps(lanes + 8, s4);
  weight = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  moment = (lanes[4] + lanes[5]) + (lanes[6] + lanes[7]);
  square = (lanes[8] + lanes[9]) + (lanes[10] + lanes[11]);
#endif
  for (; k < count; ++k) {
    const float change = std::max(0.0f, (x[k + 1] - x[k]) * (y[k + 1] - y[k]));
    const float place = float(k) + 0.5f - middle;
    weight += change;
    moment += change * place;
    square += change * place * place;
  }
  return ChangeMoments{weight, moment, square};
}

// Grain samples `from` to `to` - 1 of a grain read at its own pace, each added into `out` (which holds
// the sample of `from` first): sample k reads the grain between grain[k + offset] and the sample
// after it, `fraction` (-1 to 1) of the way.
// Reach: grain[offset + from] to grain[offset + to], to - from + 1 samples (the last only as the
// sample after one read); reads and writes out[0] to out[to - from - 1]. Nothing where to <= from.
inline void AddShifted(const float* grain, float* out, int32_t from, int32_t to, int32_t offset, float fraction) {
  const float* g = grain + offset;
  int32_t k = from;
#if defined(__SSE2__)
  const __m128 a = _mm_set1_ps(fraction);
  for (; k + 4 <= to; k += 4) {
    const __m128 here = _mm_loadu_ps(g + k), after = _mm_loadu_ps(g + k + 1);
    const __m128 value = _mm_add_ps(here, _mm_mul_ps(_mm_sub_ps(after, here), a));
    _mm_storeu_ps(out + (k - from), _mm_add_ps(_mm_loadu_ps(out + (k - from)), value));
  }
#endif
  for (; k < to; ++k) out[k - from] = out[k - from] + (g[k] + (g[k + 1] - g[k]) * fraction);
}

// Grain samples `from` to `to` - 1 of a grain read about its centre, each added into `out` (which
// holds the sample of `from` first): sample k reads the grain at x = (k - half) x reading + centre -
// fraction, between grain[trunc(x)] and the sample after it. Four samples at a time, each lane
// taking the scalar steps in their order; with a reading of 1 the four read neighbouring grain
// samples (but for rounding at a sample's edge), which two loads fetch.
// Reach: grain[i] and grain[i + 1] for each i = trunc(x) of the samples k from `from` to `to` - 1
// (with a positive reading, grain[trunc(x of from)] to grain[trunc(x of to - 1) + 1]; the caller
// keeps every x above -1); reads and writes out[0] to out[to - from - 1]. Nothing where to <= from.
inline void AddResampled(const float* grain, float* out, int32_t from, int32_t to, float half, float reading,
                         float centre, float fraction) {
  int32_t k = from;
#if defined(__SSE2__)
  const __m128 halves = _mm_set1_ps(half), readings = _mm_set1_ps(reading);
  const __m128 centres = _mm_set1_ps(centre), fractions = _mm_set1_ps(fraction);
  __m128i positions = _mm_add_epi32(_mm_set1_epi32(k), _mm_setr_epi32(0, 1, 2, 3));
  for (; k + 4 <= to; k += 4) {
    const __m128 x = _mm_sub_ps(
        _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(positions), halves), readings), centres), fractions);
    const __m128i indices = _mm_cvttps_epi32(x);
    const __m128 a = _mm_sub_ps(x, _mm_cvtepi32_ps(indices));
    alignas(16) int32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), indices);
    __m128 here, after;
    if (i[1] == i[0] + 1 && i[2] == i[0] + 2 && i[3] == i[0] + 3) {
      here = _mm_loadu_ps(grain + i[0]);
      after = _mm_loadu_ps(grain + i[0] + 1);
    } else {
      here = _mm_setr_ps(grain[i[0]], grain[i[1]], grain[i[2]], grain[i[3]]);
      after = _mm_setr_ps(grain[i[0] + 1], grain[i[1] + 1], grain[i[2] + 1], grain[i[3] + 1]);
    }
    const __m128 value = _mm_add_ps(here, _mm_mul_ps(_mm_sub_ps(after, here), a));
    _mm_storeu_ps(out + (k - from), _mm_add_ps(_mm_loadu_ps(out + (k - from)), value));
    positions = _mm_add_epi32(positions, _mm_set1_epi32(4));
  }
#endif
  for (; k < to; ++k) {
    const float x = (float(k) - half) * reading + centre - fraction;
    const int32_t i = int32_t(x);
    const float a = x - float(i);
    out[k - from] = out[k - from] + (grain[i] + (grain[i + 1] - grain[i]) * a);
  }
}

// The vertex of the parabola through three values a step apart, the middle one `here`: its offset
// from the middle in steps, held to -limit to limit (0 where the three bend no peak), and its height.
// Reach: its three arguments; no samples.
struct ParabolaVertex {
  float offset;
  float height;
};
inline ParabolaVertex VertexThrough(float below, float here, float above, float limit) {
  const float curve = below - 2.0f * here + above;
  if (!(curve < 0.0f)) return ParabolaVertex{0.0f, here};
  const float offset = std::clamp(0.5f * (below - above) / curve, -limit, limit);
  return ParabolaVertex{offset, here - 0.125f * (below - above) * (below - above) / curve};
}

// The vertex of the quartic through five values at -2 .. 2 (the middle one the largest of the
// middle three), between -0.5 and 0.5, by Newton's steps from `guess`; the guess where they leave
// that span. A correlation's peak sampled a lag apart is no parabola once a voice's upper
// harmonics make it narrow: a C6 with harmonics to 8 kHz was placed 0.3 cents flat by the
// parabola; the quartic follows it to a twentieth of that.
// Reach: v[0] to v[4].
inline float QuarticVertex(const float* v, float guess) {
  const double c1 = (double(v[0]) - 8.0 * v[1] + 8.0 * v[3] - v[4]) / 12.0;
  const double c2 = (-double(v[0]) + 16.0 * v[1] - 30.0 * v[2] + 16.0 * v[3] - v[4]) / 24.0;
  const double c3 = (-double(v[0]) + 2.0 * v[1] - 2.0 * v[3] + v[4]) / 12.0;
  const double c4 = (double(v[0]) - 4.0 * v[1] + 6.0 * v[2] - 4.0 * v[3] + v[4]) / 24.0;
  double x = guess;
  for (int step = 0; step < 4; ++step) {
    const double slope = c1 + x * (2.0 * c2 + x * (3.0 * c3 + x * 4.0 * c4));
    const double curve = 2.0 * c2 + x * (6.0 * c3 + x * 12.0 * c4);
    if (!(curve < 0.0)) return guess;
    x -= slope / curve;
  }
  return x >= -0.5 && x <= 0.5 ? float(x) : guess;
}

// How well `count` samples of x repeat after each of five lags, `lag` - 2 to `lag` + 2, as
// RepeatsNear gives it, but each product weighted by `taper` (count weights). Untapered, a run that
// is not a whole number of the wave's half periods holds a part of one, and how much that part
// adds to the products depends on the phase the run starts at: the peak a short period's
// multiples place moved by a few thousandths of a sample from frame to frame.
// Reach: x[0] to x[count + lag + 1], with lag at least 2; writes repeats[0] to repeats[4].
inline void TaperedRepeatsNear(const float* x, const float* taper, int32_t count, int32_t lag, float* repeats) {
  const float* y = x + lag - 2;
  float xy[5] = {}, yy[5] = {}, xx = 0.0f;
  int32_t i = 0;
#if defined(__SSE2__)
  __m128 products[5], energies[5], own = _mm_setzero_ps();
  for (int k = 0; k < 5; ++k) products[k] = energies[k] = _mm_setzero_ps();
  for (; i + 4 <= count; i += 4) {
    const __m128 w = _mm_loadu_ps(taper + i), a = _mm_loadu_ps(x + i);
    const __m128 weighted = _mm_mul_ps(w, a);
    own = _mm_add_ps(own, _mm_mul_ps(weighted, a));
    for (int k = 0; k < 5; ++k) {
      const __m128 b = _mm_loadu_ps(y + i + k);
      products[k] = _mm_add_ps(products[k], _mm_mul_ps(weighted, b));
      energies[k] = _mm_add_ps(energies[k], _mm_mul_ps(w, _mm_mul_ps(b, b)));
    }
  }
  alignas(16) float lanes[44];
  for (int k = 0; k < 5; ++k) {
    _mm_store_ps(lanes + 8 * k, products[k]);
    _mm_store_ps(lanes + 8 * k + 4, energies[k]);
  }
  _mm_store_ps(lanes + 40, own);
  for (int k = 0; k < 5; ++k) {
    xy[k] = (lanes[8 * k] + lanes[8 * k + 1]) + (lanes[8 * k + 2] + lanes[8 * k + 3]);
    yy[k] = (lanes[8 * k + 4] + lanes[8 * k + 5]) + (lanes[8 * k + 6] + lanes[8 * k + 7]);
  }
  xx = (lanes[40] + lanes[41]) + (lanes[42] + lanes[43]);
#endif
  for (; i < count; ++i) {
    const float weighted = taper[i] * x[i];
    xx += weighted * x[i];
    for (int k = 0; k < 5; ++k) {
      xy[k] += weighted * y[i + k];
      yy[k] += taper[i] * (y[i + k] * y[i + k]);
    }
  }
  for (int k = 0; k < 5; ++k) {
    const double energies = double(xx) + double(yy[k]);
    repeats[k] = energies > 0.0 ? float(2.0 * double(xy[k]) / energies) : 0.0f;
  }
}

// `count` weights of a Hann taper, sin^2(pi (i + 0.5) / count), into `taper`: its cosine stepped
// along by one rotation a sample, in double precision.
inline void HannTaper(float* taper, int32_t count) {
  const double step = 2.0 * M_PI / double(count);
  const double c = std::cos(step), s = std::sin(step);
  double re = std::cos(0.5 * step), im = std::sin(0.5 * step);  // the angle 2 pi (i + 0.5) / count
  for (int32_t i = 0; i < count; ++i) {
    taper[i] = float(0.5 - 0.5 * re);
    const double next = re * c - im * s;
    im = re * s + im * c;
    re = next;
  }
}

// The most samples a short period's placement compares (PlaceOverMultiples' count, the taper's
// length). Its users compare whole periods, at least FramePeriod::kMultiplesRun samples of them, of
// periods shorter than FramePeriod::kShortPeriod, or of the marks' intervals a few lags from such
// a period: fewer than kMultiplesRun and twice kShortPeriod samples, which FramePeriod.cpp asserts
// lie within this, so the cap below never shortens a run they hand.
constexpr int32_t kTaperedRunLimit = 128;

// A short period placed over its multiples: `period` (samples, placed on the lags either side of
// its peak) is placed anew on the peak after two of it, then after four, eight, ..., each from the
// placement before, while the multiple stays below `longest` lags, comparing `count` samples
// (whole periods, at most kTaperedRunLimit) under a Hann taper with the same that lag later.
// Sampled a lag apart, the correlation of a tone whose harmonics reach towards half the rate peaks
// within a lag or two, and the quartic through the lags about its peak strays by a tenth of a
// sample or more, by how far the peak lies from a lag; after m periods the peak has the same
// shape, and the stray is divided by m. Each step's placement lies within a third of a lag of its
// peak, so the climb from it starts beside the peak. Every multiple is compared over the middle of
// x's run, so that each reads the period there: compared from the run's start, a multiple of 68
// lags read it 31 samples before the run's middle, and under a vibrato the frames and the marks
// took the period of some 4 ms before.
// The answer is the last placement, the period where no multiple fits or a multiple's peak is not
// found.
// `taper` holds HannTaper's weights for the count compared (HannTaperOf keeps them between calls).
// Reach: x[0] to x[count + longest + 1], with period at least 2 (the shortest lag compared is 2);
// taper[0] to taper[min(count, kTaperedRunLimit) - 1].
inline float PlaceOverMultiples(const float* x, const float* taper, int32_t count, float period, int32_t longest) {
  count = std::min(count, kTaperedRunLimit);
  float v[5];
  for (int32_t multiple = 2; float(multiple) * period + 1.5f <= float(longest); multiple *= 2) {
    int32_t lag = int32_t(float(multiple) * period + 0.5f);
    const float* centred = x + (longest - lag) / 2;  // its runs end lag + 2 before x's, at most
    TaperedRepeatsNear(centred, taper, count, lag, v);
    const int step = v[1] > v[2] && v[1] >= v[3] ? -1 : (v[3] > v[2] ? 1 : 0);
    if (step != 0) TaperedRepeatsNear(centred, taper, count, lag += step, v);
    if (!(v[2] >= v[1] && v[2] >= v[3])) break;
    period = (float(lag) + QuarticVertex(v, VertexThrough(v[1], v[2], v[3], 0.5f).offset)) / float(multiple);
  }
  return period;
}

// HannTaper's weights for the count last asked for (at most kTaperedRunLimit), made again only when
// the count changes: a voice's short period is compared over the same whole periods frame after
// frame and mark after mark, and making the weights cost a third of a placement. Held by the caller,
// under the caller's thread rule.
class HannTaperOf {
 public:
  const float* operator()(int32_t count) {
    count = std::min(count, kTaperedRunLimit);
    if (count != made) {
      HannTaper(weights, count);
      made = count;
    }
    return weights;
  }

 private:
  float weights[kTaperedRunLimit] = {};
  int32_t made = 0;
};

// The samples PlaceOverMultiples reads for `count` and `longest`, from x[0] to x[count + longest + 1].
inline int32_t MultiplesRun(int32_t count, int32_t longest) { return count + longest + 2; }

// The samples a short period's placement compares: whole periods of `period` (samples), at least
// `least` of them. Whole periods leave the taper nothing of a part period to weigh by its phase.
inline int32_t WholePeriods(int32_t least, double period) {
  return int32_t(std::ceil(double(least) / period) * period + 0.5);
}

// The normalised correlation of `count` samples of x with those `lag` samples later, for a lag
// between samples: the later run is read between the samples by a sinc of kSincTaps taps, tapered
// by a Hann window, which follows partials in gain and phase to a few parts in a thousand up to six
// tenths of half the rate and to about a percent up to eight tenths (at nine tenths its gain is 30
// percent off). On the whole lags either side of a period a tone correlates far below 1 where its
// period lies between them (six equal harmonics of 7.5 samples: 0.63); at its period it
// correlates as it repeats (0.99).
// Reach: x[min(0, l - kSincTaps / 2 + 1)] to x[count + l + kSincTaps / 2 - 1], l the whole part
// of lag: the first run, and the later one with the sinc's taps either side of each sample read.
constexpr int kSincTaps = 16;
// The samples FractionalRepeat reads before x[0] for `lag`: the taps about the later run's first
// sample, where the lag is shorter than half of them.
inline int32_t FractionalRepeatLead(float lag) { return std::max(0, kSincTaps / 2 - 1 - int32_t(std::floor(lag))); }
inline float FractionalRepeat(const float* x, int32_t count, float lag) {
  const int32_t whole = int32_t(std::floor(lag));
  const double fraction = double(lag) - double(whole);
  const int half = kSincTaps / 2;
  float taps[kSincTaps];
  for (int j = 0; j < kSincTaps; ++j) {
    const double d = double(j - half + 1) - fraction;  // where tap j lies from the point read
    const double sinc = std::fabs(d) < 1e-9 ? 1.0 : std::sin(M_PI * d) / (M_PI * d);
    taps[j] = float(sinc * (0.5 + 0.5 * std::cos(M_PI * d / double(half))));
  }
  double xy = 0.0, xx = 0.0, yy = 0.0;
  const float* later = x + whole - half + 1;
  for (int32_t i = 0; i < count; ++i) {
    const float y = DotProduct(taps, later + i, kSincTaps);
    xy += double(x[i]) * double(y);
    xx += double(x[i]) * double(x[i]);
    yy += double(y) * double(y);
  }
  return xx + yy > 0.0 ? float(2.0 * xy / (xx + yy)) : 0.0f;
}

// The median of `count` values, each weighted by its weight (0 or more): the first value, in
// ascending order, at which the running sum of the weights reaches half their total; the middle
// value where no running sum does (only weights that are not numbers leave it below half). It is
// always one of the values handed. Sorts the values, and the weights with them, by insertion:
// stable, so equal values keep their order.
// Reach: values[0] to values[count - 1] and weights[0] to weights[count - 1], read and written;
// count 1 or more.
inline float WeightedMedian(float* values, float* weights, int count) {
  float total = 0.0f;
  for (int k = 0; k < count; ++k) total += weights[k];
  for (int k = 1; k < count; ++k) {
    const float value = values[k], weight = weights[k];
    int i = k;
    for (; i > 0 && values[i - 1] > value; --i) {
      values[i] = values[i - 1];
      weights[i] = weights[i - 1];
    }
    values[i] = value;
    weights[i] = weight;
  }
  float running = 0.0f;
  for (int k = 0; k < count; ++k) {
    running += weights[k];
    if (running >= 0.5f * total) return values[k];
  }
  return values[count / 2];
}

// The grain window is computed along this many independent rotations.
constexpr int kWindowLanes = 8;
// `count` grain window weights from the angle `first` on, `step` apart. With c = cos(angle), cos(3 angle) =
// 4c^3 - 3c and the window is 0.5 + 0.75c - 0.25c^3: one cosine per sample, and the cosines come
// from rotating (cos, sin) pairs in double precision, which stays within a few units of the last
// place of double over any grain, far below the single-precision result. kWindowLanes pairs, each
// kWindowLanes samples apart, rotate side by side in pairs of doubles, so the rotations neither
// wait on each other nor leave the vector registers.
// Reach: writes weights[0] to weights[count - 1]; reads no samples.
inline void FillWindowRun(float* weights, int32_t count, double first, double step) {
  typedef double Pair __attribute__((vector_size(16)));
  const int kPairs = kWindowLanes / 2;
  const double stepCos = std::cos(step), stepSin = std::sin(step);
  double laneCos[kWindowLanes], laneSin[kWindowLanes];
  laneCos[0] = std::cos(first);
  laneSin[0] = std::sin(first);
  for (int lane = 1; lane < kWindowLanes; ++lane) {
    laneCos[lane] = laneCos[lane - 1] * stepCos - laneSin[lane - 1] * stepSin;
    laneSin[lane] = laneSin[lane - 1] * stepCos + laneCos[lane - 1] * stepSin;
  }
  Pair cosines[kPairs], sines[kPairs];
  for (int p = 0; p < kPairs; ++p) {
    cosines[p] = Pair{laneCos[2 * p], laneCos[2 * p + 1]};
    sines[p] = Pair{laneSin[2 * p], laneSin[2 * p + 1]};
  }
  const double turn = double(kWindowLanes) * step;
  const Pair turnCos = Pair{1.0, 1.0} * std::cos(turn), turnSin = Pair{1.0, 1.0} * std::sin(turn);
  const Pair half = {0.5, 0.5}, threeQuarters = {0.75, 0.75}, quarter = {0.25, 0.25};
  int32_t k = 0;
  for (; k + kWindowLanes <= count; k += kWindowLanes) {
    for (int p = 0; p < kPairs; ++p) {
      const Pair c = cosines[p];
      const Pair w = half + threeQuarters * c - quarter * (c * c * c);
      weights[k + 2 * p] = float(w[0]);
      weights[k + 2 * p + 1] = float(w[1]);
      cosines[p] = c * turnCos - sines[p] * turnSin;
      sines[p] = sines[p] * turnCos + c * turnSin;
    }
  }
  for (int lane = 0; k < count; ++k, ++lane) {
    const double c = cosines[lane / 2][lane % 2];
    weights[k] = float(0.5 + 0.75 * c - 0.25 * (c * c * c));
  }
}

}  // namespace tarvo
