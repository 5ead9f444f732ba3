#include "MarkPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EngineArithmetic.h"

namespace tarvo {

namespace {

// A mark's interval is compared over a period or, for short periods, this many samples.
const int32_t kIntervalSamples = 32;
// The correlation below which the input around a mark is taken not to repeat.
const float kIntervalRepeats = 0.5f;
// A voice's edge is its analysis marks' anchor where it is this narrow beside the period: the
// spread of where the two cycles change together, as a share of the period.
const float kEdgeSpread = 0.035f;

}  // namespace

void MarkPlacement::Allocate(int32_t capacity) { samples.Assign(size_t(capacity)); }

void MarkPlacement::Free() { samples.Assign(0); }

const float* MarkPlacement::Samples(const AnalysedInput& input, int64_t from, int32_t count) {
  const int32_t index = int32_t(from % input.length);
  if (input.channel <= 1 && index + count <= input.length) return input.rings[input.channel] + index;
  input.Copy(index, count, samples.data());
  return samples.data();
}

// The correlation of a period of the voice around the mark with the same a lag later, climbed to
// from `period`, and placed between lags by the quartic through its peak: a sampled sawtooth's
// peak is narrow, and placed by the parabola its cycles stepped 0.2 samples short.
double MarkPlacement::VoiceInterval(const AnalysedInput& input, double mark, float period) {
  const int32_t lag0 = int32_t(period + 0.5f);
  const int32_t count = std::max(kIntervalSamples, lag0);
  const int32_t span = std::max(2, int32_t(kIntervalSpan * period));
  // The walk below compares lags up to span either side of lag0 and then moves at most one lag
  // more, and RepeatsNear about a lag reads two lags either side of it: from x[lag0 - span - 3] to
  // x[count + lag0 + span + 2]. At rates of a few hundred hertz that run can be longer than the
  // runs the engine keeps, and a period read of a few samples leaves no lags to compare below it.
  const int32_t run = count + (lag0 + span + 1) + 2;
  if (run > Capacity() || lag0 - span - 1 < 2) return 0.0;
  const float* x = Samples(input, int64_t(mark) - count / 2, run);
  // Five lags at a time, about the best so far, until the best lies inside them. The walk keeps
  // the way it first took: on a plateau (a long period of a smooth voice at a high rate) the same
  // lag's correlation, summed from another start, can differ in its last bits, and the best of one
  // group can point back at the group before; the peak then lies among the lags already taken, and
  // the walk stops where it is. So it takes at most span / 3 + 1 steps.
  float v[5];
  int32_t lag = lag0;
  int direction = 0;
  RepeatsNear(x, count, lag, v);
  for (;;) {
    const int best = int(std::max_element(v, v + 5) - v);
    const int toward = best < 1 ? -1 : (best > 3 ? 1 : 0);
    if (toward == 0) {
      lag += best - 2;
      if (best != 2) RepeatsNear(x, count, lag, v);
      break;
    }
    if (toward == -direction) break;
    direction = toward;
    lag += 3 * toward;
    if (std::abs(lag - lag0) > span) return 0.0;
    RepeatsNear(x, count, lag, v);
  }
  if (!(v[2] >= kIntervalRepeats)) return 0.0;
  const double interval = double(lag) + double(QuarticVertex(v, VertexThrough(v[1], v[2], v[3], 0.5f).offset));
  // A period of a few samples is placed over its multiples: on the lags about it, each step of
  // the marks strayed from the voice's cycle by as much as the placement did, and the output with
  // it (six equal harmonics of 15.7 samples came out 5 cents sharp of their note). The run is
  // centred on the cycle the step goes over: reaching 16 ms ahead of the mark at 8 kHz, it gave a
  // voice with a vibrato the interval of a later cycle. Whether to place it so is asked of the
  // period read for the frames, not of this reading: in noise 10 dB under a tone of 23.9 samples
  // the readings under 24 samples were refined and those above kept, and the marks stepped long.
  const int32_t multiples = FramePeriod::MultiplesCount(interval);
  const int32_t reach = MultiplesRun(multiples, FramePeriod::kMultiplesReach);
  if (period < FramePeriod::kShortPeriod && reach <= Capacity()) {
    const float* y = Samples(input, int64_t(mark + 0.5 * interval) - reach / 2, reach);
    return double(
        PlaceOverMultiples(y, intervalTaper(multiples), multiples, float(interval), FramePeriod::kMultiplesReach));
  }
  return interval;
}

// The products of the sample-to-sample changes of the cycle around `mark` and of the one an
// interval before it: their centre is where the voice changes fastest, cycle after cycle. A voice
// with a sharp edge has them in a few samples; a smooth one, or noise, across the period.
double MarkPlacement::SharpestEdgeNear(const AnalysedInput& input, double mark, double interval, float period) {
  const int32_t lag = int32_t(interval + 0.5);
  const int32_t count = std::max(kIntervalSamples, int32_t(period + 0.5f));
  const int64_t from = int64_t(mark) - count / 2;
  // JointChangeMoments reads count + 1 samples of each cycle, the earlier one `lag` before.
  if (count + lag + 1 > Capacity()) return mark;
  const float* y = Samples(input, from - lag, count + lag + 1) + lag;  // the cycle around `mark`
  const float* x = y - lag;                                           // the cycle before it
  const float middle = 0.5f * float(count);
  const ChangeMoments moments = JointChangeMoments(x, y, count, middle);
  if (!(moments.weight > 0.0f)) return mark;
  const double centre = double(moments.moment) / double(moments.weight);
  const double spread = std::sqrt(std::max(0.0, double(moments.square) / double(moments.weight) - centre * centre));
  if (spread > kEdgeSpread * double(period)) return mark;
  const double edge = double(from) + double(middle) + centre;
  if (!(std::fabs(edge - mark) <= 0.5 * double(period))) return mark;
  return edge;
}

}  // namespace tarvo
