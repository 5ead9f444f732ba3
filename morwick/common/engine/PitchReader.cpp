#include "PitchReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "PsolaClass.h"

namespace tarvo {

namespace {

// A voice whose harmonics lie closer together than this many bins of the analysis window
// (sampleRate / windowLength each) is not resolved into peaks and valleys by the window's main
// lobe, so its pitch is checked against the frame's own periodicity.
const float kUnresolvedBins = 4.0f;
// Pitches from this factor above such a pitch up to kPeriodicAboveHighest times it are checked as
// the voice: from past the median guard's step up to just past the octave.
const float kPeriodicAboveLowest = PsolaClass::kGuardHigh;
const float kPeriodicAboveHighest = 2.1f;
// The frame is summed in runs of a power of two samples that leave it at least this long.
const int32_t kPeriodicFrame = 512;
// The periods of those pitches are sampled this factor apart (half a semitone), well within the
// width of a voice's correlation peak.
const float kPeriodicSearchStep = 1.03f;
// How far the lag of the best correlation is looked for either side of a pitch's period, as a
// share of it (about a semitone).
const float kPeriodicSpan = 0.06f;
// The normalised correlation a voice above the pitch must reach, and by how much it must exceed
// the pitch's own, for that voice to be taken; it must lie at least kPeriodicStep above the pitch.
const float kPeriodicVoice = 0.7f;
const float kPeriodicLead = 0.25f;
const float kPeriodicStep = 1.08f;
// A clearly voiced frame's pitch is placed at the frame's own period when the frame repeats after
// it this well (normalised correlation) and that period lies within kPeriodPlacementCents of the
// placement on the band. The frame is compared with itself over kPeriodPlacementPeriods periods,
// or over kRepeatSamples samples where those are more (a short period's two hold so few samples
// that breath noise 30 dB below a voice moved the peak by a percent), taken from its middle, and
// over what it holds where it holds less; the lags looked at lie at most kPeriodPlacementSpanLimit
// either side of the placed period's (30 cents of the longest period, 20 Hz at 48 kHz, is 42
// samples).
const float kPeriodPlacementCorrelation = 0.95f;
const float kPeriodPlacementCents = 30.0f;
const int32_t kPeriodPlacementPeriods = 2;
const int32_t kRepeatSamples = 512;
constexpr int32_t kPeriodPlacementSpanLimit = 48;
// The frame's correlation with itself one period of its best candidate later counts as tonality: 0
// at kRepeatsUnvoiced or less, 1 at kRepeatsVoiced or more.
const float kRepeatsUnvoiced = 0.7f;
const float kRepeatsVoiced = 0.9f;
// A frame that correlates less than this with itself one period read later (or two or three of
// them) holds no voice.
const float kVoiceRepeats = 0.5f;

// Products are summed in this many interleaved lanes, combined at the end: the lanes keep the
// steps independent of each other, so they pipeline and vectorise. A sum then differs from the
// one-at-a-time sum by float rounding only.
const int kSumLanes = 8;

// sum x[i] y[i] over `count` samples, in kSumLanes lanes.
float DotProduct(const float* x, const float* y, int32_t count) {
  float sums[kSumLanes] = {};
  int32_t i = 0;
  for (; i + kSumLanes <= count; i += kSumLanes)
    for (int j = 0; j < kSumLanes; ++j) sums[j] += x[i + j] * y[i + j];
  for (; i < count; ++i) sums[0] += x[i] * y[i];
  float sum = 0.0f;
  for (int j = 0; j < kSumLanes; ++j) sum += sums[j];
  return sum;
}

// The normalised correlation of two runs of samples from their product and their energies: 1
// where y repeats x, 0 where it is unrelated to it, -1 where it is x turned over; 0 for silence.
float NormalisedCorrelation(double product, double energies) {
  return energies > 0.0 ? float(2.0 * product / energies) : 0.0f;
}

// The peak of a correlation over lags: from `start`, uphill one lag at a time within `span` of it,
// to the lag of the best value; the vertex of the parabola through it and its neighbours puts the
// peak between lags (offset -0.5 to 0.5).
struct CorrelationPeak {
  int32_t lag;
  float value;
  float offset;
};
template <typename Correlation>
CorrelationPeak ClimbToPeak(int32_t start, int32_t span, const Correlation& correlationAt) {
  int32_t lag = start;
  float here = correlationAt(lag);
  for (const int32_t direction : {1, -1}) {
    while (std::abs(lag + direction - start) <= span) {
      const float next = correlationAt(lag + direction);
      if (!(next > here)) break;
      here = next;
      lag += direction;
    }
  }
  const float below = correlationAt(lag - 1), above = correlationAt(lag + 1);
  const float curve = below - 2.0f * here + above;
  float offset = 0.0f;
  if (curve < 0.0f) offset = std::min(0.5f, std::max(-0.5f, 0.5f * (below - above) / curve));
  return CorrelationPeak{lag, here, offset};
}

}  // namespace

void PitchReader::Allocate(int32_t frameCapacity) {
  frameSamples.Assign(size_t(frameCapacity));
  summedFrame.Assign(size_t(frameCapacity));
  summedEnergies.Assign(size_t(frameCapacity) + 1);
}

void PitchReader::Free() {
  frameSamples.Assign(0);
  summedFrame.Assign(0);
  summedEnergies.Assign(0);
}

void PitchReader::BeginFrame(const CandidateGrid& view) {
  grid = view;
  periodicStride = 1;
  while (grid.windowLength / (2 * periodicStride) >= kPeriodicFrame) periodicStride *= 2;
}

// The band's variance measures voicing by how much of the band a voice's harmonics cover. A band
// that is one strong peak over a floor spreads no more than noise does (0.09 to 0.13), wherever
// the peak lies: a voice above half the top frequency has its fundamental alone in the band (tones
// at 1 to 1.3 kHz in the default range), and a vowel whose first formant lies on its fundamental
// has its other harmonics 25 to 40 dB below it, near the floor (a sung /i/ at E4). Such frames
// read unvoiced, their scores were never blended in and the pitch stayed wherever an earlier
// frame had left it, for as long as the vowel lasted. The frame itself tells a voice from noise:
// a voice repeats after its period. The candidate whose harmonic sum is best (the frame's own
// reading, before the scores blend it in) gives the period, and the frame's correlation with
// itself one period later counts as tonality, from kRepeatsUnvoiced up to kRepeatsVoiced; the
// larger of it and the band's is the frame's. White noise and breath correlate below 0.35 there.
// The band, its normalisation and the scores are unchanged.
float PitchReader::RepeatingTonality() const {
  const float* sums = grid.sums;
  const int32_t best = int32_t(std::max_element(sums, sums + grid.size) - sums);
  const float hertz = grid.frequencies[size_t(best)];
  const int32_t span = int32_t(kPeriodicSpan * grid.sampleRate / hertz + 0.5f);
  const float correlation = RepeatNear(hertz, std::max(1, span)).correlation;
  const float measured = (correlation - kRepeatsUnvoiced) / (kRepeatsVoiced - kRepeatsUnvoiced);
  return measured > 1.0f ? 1.0f : (measured > 0.0f ? measured : 0.0f);
}

// A low voice's harmonics are closer together than the window's main lobe, so its band holds the
// formants rather than the harmonics, and the candidate whose harmonics fall best on the formants
// can lie a third or a fourth below the voice, a ratio no octave step reaches: an espeak-ng male
// voice at 95 Hz was read at 72 to 75 Hz through a whole syllable, which moved its transposed
// output 300 to 450 cents off the expected note. The frame itself tells them apart: it repeats
// after the voice's period, and not after the longer one of such a pitch. For a voiced frame whose
// pitch lies below kUnresolvedBins bins, the normalised correlation of the frame with itself one
// period later is taken at the pitch and at the pitches above it (kPeriodicAboveLowest to
// kPeriodicAboveHighest times it, each at the best lag within kPeriodicSpan); the best of those is
// the voice when it correlates clearly (kPeriodicVoice) and better than the pitch by kPeriodicLead.
// A voice at a multiple of the pitch correlates at the pitch's lag too, so this moves only where
// the pitch is plainly not a period of the frame; the octave stays the band's choice. The scores,
// the band and the histories are left as they are.
float PitchReader::PeriodicVoiceAbove(float pitch, float voicing) {
  if (!(pitch > 0.0f) || !(voicing > 0.0f) || pitch * float(grid.windowLength) > kUnresolvedBins * grid.sampleRate)
    return pitch;
  SumFrame();
  // No correlation exceeds 1, so a pitch that correlates within kPeriodicLead of it stays.
  const Periodicity own = PeriodicityNear(pitch);
  if (own.correlation + kPeriodicLead >= 1.0f) return pitch;
  // The periods from 1 / kPeriodicAboveLowest of the pitch's down to 1 / kPeriodicAboveHighest
  // of it (or the grid's top), a step of kPeriodicSearchStep apart, then up the best one's hill.
  const float top = std::min(kPeriodicAboveHighest * pitch, grid.frequencies[size_t(grid.size - 1)]);
  const float step = float(periodicStride);
  Periodicity best{pitch, -1.0f};
  for (float f = kPeriodicAboveLowest * pitch; f <= top; f *= kPeriodicSearchStep) {
    const float correlation = CorrelationAt(int32_t(grid.sampleRate / (f * step) + 0.5f));
    if (correlation > best.correlation) best = Periodicity{f, correlation};
  }
  if (!(best.correlation > -1.0f)) return pitch;
  best = PeriodicityNear(best.pitch);
  if (best.correlation > kPeriodicVoice && best.correlation > own.correlation + kPeriodicLead &&
      best.pitch > kPeriodicStep * pitch)
    return best.pitch;
  return pitch;
}

// The frame's samples summed in runs of periodicStride: the correlations need only the harmonics
// well below the voice's band, and the frame is that many times shorter.
void PitchReader::SumFrame() {
  const int32_t stride = periodicStride;
  const int32_t entries = grid.windowLength / stride;
  const float* samples = frameSamples.data();
  float* frame = summedFrame.data();
  if (stride == 2) {  // the default range's frame: the common case, in a form that vectorises
    for (int32_t k = 0; k < entries; ++k) frame[k] = samples[2 * k] + samples[2 * k + 1];
  } else {
    for (int32_t k = 0; k < entries; ++k) {
      float sum = 0.0f;
      for (int32_t i = 0; i < stride; ++i) sum += samples[k * stride + i];
      frame[k] = sum;
    }
  }
  // summedEnergies[k]: the sum of the squares of the first k entries, in double so that
  // differences of the sums keep their precision; each correlation then costs one product.
  double energy = 0.0;
  double* energies = summedEnergies.data();
  energies[0] = 0.0;
  for (int32_t k = 0; k < entries; ++k) {
    energy += double(frame[k]) * double(frame[k]);
    energies[k + 1] = energy;
  }
}

// The summed frame against itself `lag` entries later, over all the entries it holds twice.
float PitchReader::CorrelationAt(int32_t lag) const {
  const int32_t count = grid.windowLength / periodicStride - lag;
  if (lag < 1 || count < 1) return 0.0f;
  const double* sums = summedEnergies.data();
  return NormalisedCorrelation(DotProduct(summedFrame.data(), summedFrame.data() + lag, count),
                               (sums[count] - sums[0]) + (sums[lag + count] - sums[lag]));
}

// The pitch at the peak of the summed frame's correlation within kPeriodicSpan of the period of
// `hertz`, with the correlation there.
PitchReader::Periodicity PitchReader::PeriodicityNear(float hertz) const {
  const float step = float(periodicStride);  // samples per lag
  const int32_t start = int32_t(grid.sampleRate / (hertz * step) + 0.5f);
  const int32_t span = std::max(1, int32_t(kPeriodicSpan * float(start) + 0.5f));
  const CorrelationPeak peak = ClimbToPeak(start, span, [this](int32_t lag) { return CorrelationAt(lag); });
  return Periodicity{grid.sampleRate / ((float(peak.lag) + peak.offset) * step), peak.value};
}

// Noise that a frame's band reads as voiced (breath: a band rising over the high-pass of its
// hiss spreads like harmonics) does not repeat after the period read. A voice does, or, read an
// octave or a twelfth above itself (a tone whose fundamental is weak), after two or three of those
// periods; those are compared over the samples the period read itself takes (RepeatLength), or
// over what the frame holds beyond the lag where that is less, but at least one period read.
bool PitchReader::VoiceRepeats(Periodicity repeat) const {
  if (!(repeat.correlation < kVoiceRepeats)) return true;  // repeats, or the frame cannot tell
  const float period = grid.sampleRate / repeat.pitch;
  for (int32_t multiple = 2; multiple <= 3; ++multiple) {
    const int32_t lag = int32_t(float(multiple) * period + 0.5f);
    const int32_t count = std::min(grid.windowLength - lag - 1, RepeatLength(int32_t(period + 0.5f)));
    if (count < int32_t(period)) break;
    for (int32_t near = lag - 1; near <= lag + 1; ++near)
      if (FrameRepeat(near, count) >= kVoiceRepeats) return true;
  }
  return false;
}

int32_t PitchReader::RepeatLength(int32_t lag) const {
  return std::min(grid.windowLength - lag, std::max(kPeriodPlacementPeriods * lag, kRepeatSamples));
}

float PitchReader::FrameRepeat(int32_t lag, int32_t count) const {
  const float* x = frameSamples.data() + (grid.windowLength - lag - count) / 2;
  const float* y = x + lag;
  const double energies = double(DotProduct(x, x, count)) + double(DotProduct(y, y, count));
  return NormalisedCorrelation(DotProduct(x, y, count), energies);
}

int32_t PitchReader::PlacementSpan(float hertz) const {
  const float share = std::exp2(kPeriodPlacementCents / 1200.0f) - 1.0f;  // of the period
  return 1 + int32_t(float(int32_t(grid.sampleRate / hertz + 0.5f)) * share);
}

PitchReader::Periodicity PitchReader::RepeatNear(float hertz, int32_t span) const {
  const float none = std::numeric_limits<float>::quiet_NaN();
  // A period the frame cannot hold (or no pitch at all) has no correlation.
  if (!(hertz > 0.0f) || !(grid.sampleRate / hertz < float(grid.windowLength))) return Periodicity{hertz, none};
  const int32_t start = int32_t(grid.sampleRate / hertz + 0.5f);
  span = std::min(kPeriodPlacementSpanLimit, span);
  if (start - span < 2 || start + span + 1 >= grid.windowLength) return Periodicity{hertz, none};
  // The correlations of the lags from start - span - 1 to start + span + 1, each taken once.
  float correlations[2 * kPeriodPlacementSpanLimit + 3];
  const int32_t first = start - span - 1;
  std::fill(correlations, correlations + 2 * span + 3, 2.0f);  // 2: not taken yet
  const auto correlationAt = [&](int32_t lag) {
    float& value = correlations[lag - first];
    if (value > 1.5f) value = FrameRepeat(lag, RepeatLength(lag));
    return value;
  };
  const CorrelationPeak peak = ClimbToPeak(start, span, correlationAt);
  return Periodicity{grid.sampleRate / (float(peak.lag) + peak.offset), peak.value};
}

// The placement on the band reads the harmonics at the bins around them, so where the frame holds
// only two or three periods (the lowest notes of a range) it strays: an upper register E4 read 2 to
// 30 cents off from frame to frame, a G4 20 cents flat came out 5.5 cents flat after correction.
// A clearly voiced frame that repeats after a period near the placed one (a correlation of
// kPeriodPlacementCorrelation or more, within kPeriodPlacementCents) is placed at that period: the
// lag of the best correlation of the frame's samples, between samples by the vertex of the parabola
// through it and its neighbours. The octave and the note are the band's; the period only moves
// the pitch within those cents.
float PitchReader::PitchAtThePeriod(float pitch, Periodicity repeat, float voicing) const {
  if (voicing < kClearlyVoiced || !(repeat.correlation >= kPeriodPlacementCorrelation)) return pitch;
  return std::fabs(1200.0f * std::log2(repeat.pitch / pitch)) <= kPeriodPlacementCents ? repeat.pitch : pitch;
}

}  // namespace tarvo
