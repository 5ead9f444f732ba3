#include "FramePeriod.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "EngineArithmetic.h"
#include "ZAutocorrelation.h"
#include "ZPrunedFourierTransform.h"

namespace tarvo {

namespace {

// The frame is summed in runs of a power of two samples that leave it at least this long.
const int32_t kPeriodicFrame = 512;
// How far the lag of the best summed correlation is looked for either side of a pitch's period,
// as a share of it (about a semitone).
const float kPeriodicSpan = 0.06f;
// A lag is compared over two of it, or over kRepeatSamples samples where those are more (a short
// period's two hold so few samples that breath noise 30 dB below a voice moved the peak by a
// percent), taken from the frame's middle, and over what the frame holds where it holds less.
const int32_t kRepeatPeriods = 2;
const int32_t kRepeatSamples = 512;
// A period whose run held fewer than this many of it is placed anew over a longer run
// (PlaceOverALongerRun).
const float kPlacementPeriods = 1.5f;

// The coarse autocorrelation is taken over 2^this points (or the FFT's size where that is less):
// the 8192-point spectrum of the engine at 44.1 kHz gives every eighth lag, finer than the
// shortest period of a band whose top is tapered to 0 (1977 Hz in the default range: 22 samples).
const int kLagTransformLog2 = 10;
// The peaks of the coarse autocorrelation looked at: those within kPeakShortfall of the tallest,
// at most kPeaksTried of them, in the order of their lags. The cap bounds a frame's work (noise
// holds many such peaks, each a climb on the frame); a voice repeats after one of its first.
const float kPeakShortfall = 0.2f;
const int kPeaksTried = 3;
const int kPeakLimit = 64;
// A frame clearly repeats after a lag where it correlates kClearRepeat or more there and its
// aperiodicity is kClearAperiodicity or less.
const float kClearRepeat = 0.95f;
const float kClearAperiodicity = 0.15f;
// The frame's correlation at the period found counts as tonality, 0 at kRepeatsUnvoiced or less, 1 at
// kRepeatsVoiced or more, where its aperiodicity is kTonalAperiodicity or less.
const float kRepeatsUnvoiced = 0.7f;
const float kRepeatsVoiced = 0.9f;
const float kTonalAperiodicity = 0.5f;
// A voice of the range lies no lower than this factor below its lowest pitch.
const float kHalfSemitoneBelow = 0.97153009f;  // 2^(-1/24)
// No voice lies below 20 Hz, the longest period the engine is sized for. The lowest range starts
// there, half a semitone below its bottom note E0; half a semitone further down, tones 75 cents
// below E0 were taken for its voices and corrected.
const float kLowestVoice = 20.0f;
// A reading below this factor above the range's lowest pitch is checked against the periods three
// semitones further down; a pitch found there counts as past the range below this factor of the
// range's lowest voice, clear of the climb's end at the range's edge.
const float kSemitoneAbove = 1.0594631f;        // 2^(1/12)
const float kThreeSemitonesBelow = 0.84089642f;  // 2^(-3/12)
const float kBelowTheEdge = 0.99711473f;         // 2^(-1/240), 5 cents
// A frame that correlates less than this with itself one period read later (or two or three of
// them), or whose aperiodicity there is above kVoiceAperiodicity, holds no voice.
const float kVoiceRepeats = 0.5f;
const float kVoiceAperiodicity = 0.6f;
// The mean the aperiodicity is taken against runs over the lags up to the period, at most this
// share of the frame: beyond it the window's autocorrelation, which corrects the frame's, is too
// small to trust.
const float kMeanLagShare = 0.25f;

// A correlation not taken yet: past the range of any.
const float kNotTaken = 2.0f;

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
  return CorrelationPeak{lag, here, VertexThrough(correlationAt(lag - 1), here, correlationAt(lag + 1), 0.5f).offset};
}

}  // namespace

void AnalysedInput::Copy(int32_t index, int32_t count, float* to) const {
  for (int32_t k = 0; k < count;) {
    const int32_t run = std::min(count - k, length - index);
    const float* left = rings[0] + index;
    const float* right = rings[1] + index;
    if (channel <= 1) {
      const float* source = channel == 0 ? left : right;
      std::copy(source, source + run, to + k);
    } else {
      for (int32_t i = 0; i < run; ++i) to[k + i] = left[i] + right[i];
    }
    k += run;
    index = 0;
  }
}

FramePeriod::FramePeriod() = default;
FramePeriod::~FramePeriod() = default;

void FramePeriod::Allocate(int32_t frameCapacity, int log2n) {
  leadCapacity = frameCapacity / 4 + 1;
  frameSamples.Assign(size_t(leadCapacity) + size_t(frameCapacity));
  summedFrame.Assign(size_t(frameCapacity));
  summedEnergies.Assign(size_t(frameCapacity) + 1);
  const int log2m = std::min(kLagTransformLog2, log2n);
  transform.reset(new ZAutocorrelation(log2m));
  lagStep = int32_t(1) << (log2n - log2m);
  lagCount = int32_t(transform->GetSize() / 2 + 1);
  for (ZZeroedArray<float>* table : {&taper, &windowScale, &lags, &lagMeans}) table->Assign(size_t(lagCount));
  for (ZZeroedArray<float>* run : {&scannedRe, &scannedIm}) run->Assign((size_t(1) << log2n) / 2 + 1);
  taperBins = 0;
}

void FramePeriod::Free() {
  frameSamples.Assign(0);
  summedFrame.Assign(0);
  summedEnergies.Assign(0);
  transform.reset();
  for (ZZeroedArray<float>* table : {&taper, &windowScale, &lags, &lagMeans, &scannedRe, &scannedIm}) table->Assign(0);
  lagCount = taperBins = leadCapacity = lead = 0;
}

// The window's autocorrelation comes from its power through the transform the frames' take, taper
// and all, so that the two are alike wherever the frames' are read: at the lags the searches can
// reach (half the frame and a few steps past); the others are never read and stay 0.
void FramePeriod::SetWindow(const float* window, const float* power, int32_t bins, int32_t length, float topFrequency,
                            float rate) {
  if (!transform) return;
  double sum = 0.0, squares = 0.0;
  for (int32_t i = 0; i < length; ++i) {
    sum += double(window[i]);
    squares += double(window[i]) * double(window[i]);
  }
  partialScale = sum > 0.0 ? 2.0 * squares / (sum * sum) : 0.0;
  const float fftSize = float(lagStep) * float(transform->GetSize());
  taperBins = std::min(lagCount, int32_t(double(fftSize * topFrequency / rate) + 0.5) + 1);
  for (int32_t k = 0; k < lagCount; ++k) {
    const float c = k < taperBins ? std::cos(1.5707964f * float(k) / float(taperBins)) : 0.0f;
    taper[k] = c * c;
  }
  const int32_t reach = std::min(lagCount - 1, length / (2 * lagStep) + 4);
  const float* r = transform->Transform(power, taper.data(), uint32_t(std::min(bins, taperBins)), uint32_t(reach + 1));
  for (int32_t m = 0; m < lagCount; ++m) windowScale[m] = m <= reach && r[m] > 0.0f ? 1.0f / r[m] : 0.0f;
}

// The stride of the summed frame follows the frame's length, which the pitch range sets.
void FramePeriod::Begin(float rate, int32_t length, float lowestPitch, float highestPitch, bool voiceNearTheBottom) {
  sampleRate = rate;
  windowLength = length;
  shortestPeriod = int32_t(rate / highestPitch);
  longestPeriod = int32_t(rate / lowestPitch);
  this->lowestPitch = lowestPitch;
  lowestVoice = std::max(kLowestVoice, lowestPitch * (voiceNearTheBottom ? kSemitoneBelow : kHalfSemitoneBelow));
  highestVoice = highestPitch * kHighestVoiceFactor;
  frameTransform = nullptr;
  framePower = nullptr;
  lead = std::min(leadCapacity, longestPeriod / 2);
  placementLead = std::min(leadCapacity, std::max(longestPeriod, kRepeatSamples));
  periodicStride = 1;
  while (windowLength / (2 * periodicStride) >= kPeriodicFrame) periodicStride *= 2;
  reading = Reading{false, 0.0f, 0.0f, 0.0f};
  lagsFilled = 0;
  soundFrom = -lead;
  placementFrom = -placementLead;
  soundTo = length;
}

void FramePeriod::SetInput(const AnalysedInput& from, int32_t start) {
  int32_t index = start - placementLead;
  if (index < 0) index += from.length;
  from.Copy(index, placementLead, frameSamples.data() + leadCapacity - placementLead);
}

// Exact zeros at either end of the frame are the silence before a sound or after it. A frame that
// starts with sound holds a sound that goes on from before it, through the lead.
void FramePeriod::FindSound() {
  const float* x = frameSamples.data() + leadCapacity;
  soundFrom = 0;
  while (soundFrom < windowLength && x[soundFrom] == 0.0f) ++soundFrom;
  if (soundFrom == 0) soundFrom = -lead;
  placementFrom = soundFrom < 0 ? -placementLead : soundFrom;
  soundTo = windowLength;
  while (soundTo > soundFrom && x[soundTo - 1] == 0.0f) --soundTo;
}

// ---------------------------------------------------------------------------------------------
// The frame's own period
//
// The band reads a voice by its harmonics, and where a voice has few of them (a soft, dark vowel,
// a near-sine) the band holds one or a few peaks over a floor that the scores read as much as the
// peaks: such voices were read at the grid's bottom and moved up by the octave checks to pitches
// 30 to 60 cents off, and a sine read no voice at all in a third of its frames. The frame's
// samples hold the period whatever its spectrum: the inverse transform of its power is its
// autocorrelation, the analysis window's own autocorrelation divided out. Its tallest peaks, in
// the order of their lags, are tried on the frame itself, and the first it repeats after at all
// decides: the period, placed between samples, and clear where the frame repeats there clearly.
// Noise that changes slowly (room tone, rumble: pink or brown noise) correlates highly at every
// short lag, so a lag counts only where the frame repeats there far better than it stays
// alike, on average, over the lags before it (the aperiodicity).
const FramePeriod::Reading& FramePeriod::Read(const float* power, int32_t bins, float energy,
                                              const ZPrunedFourierTransform& spectrum) {
  reading = Reading{false, 0.0f, 0.0f, 0.0f};
  FindSound();
  frameTransform = &spectrum;
  frameEnergy = energy;
  framePower = power;
  framePowerBins = bins;
  scannedFrom = -1;
  belowTheVoices = -1.0;
  for (Remembered& slot : rememberedBins) slot.bin = -1;
  // A voice sung a little outside the range is looked for too, down to the lowest a voice of the
  // range may sing: a range's bottom note sung with a vibrato of half a semitone reaches below the
  // range at each low point, where a search that stopped two coarse lags past the range's longest
  // period found no peak, and a near-sine on D2 under "Male" went uncorrected there, 35 cents flat.
  const int32_t first = std::max(1, shortestPeriod / lagStep - 1);
  const int32_t last = std::min(lagCount - 2, int32_t(sampleRate / lowestVoice) / lagStep + 2);
  if (!transform || first >= last || !FillLags(power, bins, last)) return reading;

  // The local maxima, each with its height and place between the coarse lags by the parabola
  // through it and its neighbours.
  struct Peak {
    float lag;  // samples
    float height;
  };
  Peak peaks[kPeakLimit];
  int count = 0;
  float tallest = -1.0f;
  for (int32_t m = first; m <= last && count < kPeakLimit; ++m) {
    const float below = lags[m - 1], here = lags[m], above = lags[m + 1];
    if (!(here >= below && here > above)) continue;
    const ParabolaVertex vertex = VertexThrough(below, here, above, 0.5f);
    const Peak peak{float(m * lagStep) + float(lagStep) * vertex.offset, std::min(1.0f, vertex.height)};
    tallest = std::max(tallest, peak.height);
    peaks[count++] = peak;
  }

  // A peak the frame does not repeat after at all (a harmonic alone in the band, its fundamental
  // missing) gives way to the next; the first the frame repeats after decides.
  int tried = 0;
  for (int i = 0; i < count && tried < kPeaksTried; ++i) {
    if (peaks[i].height < tallest - kPeakShortfall) continue;
    ++tried;
    const Reading here = RefineAt(peaks[i].lag);
    if (!(here.pitch > 0.0f)) continue;
    if (here.tonality > reading.tonality || reading.pitch == 0.0f) reading = here;
    if (here.correlation >= kVoiceRepeats) {
      reading = here;
      break;
    }
  }
  return reading;
}

void FramePeriod::ReadAtAVoice(float voice) {
  const Reading here = RefineAt(sampleRate / voice);
  if (here.pitch > 0.0f && here.tonality > reading.tonality) reading = here;
}

// The transform's lags are corrected by the window's, so that a frame that repeats exactly reads
// 1 at its period however far the window has tapered there. Near half the frame, where the
// window's own correlation is small, the correction lifts a lag past 1, and the peaks are found on
// the lags as they are: held at 1 there, the peak of a period just past the range's longest merged
// into a run of equal lags and was not found (a tone on a range's bottom note with a vibrato read
// no period, and no voice, at each low point).
bool FramePeriod::FillLags(const float* power, int32_t bins, int32_t last) {
  const float* r = transform->Transform(power, taper.data(), uint32_t(std::min(bins, taperBins)), uint32_t(last + 2));
  if (!(r[0] > 0.0f) || !(windowScale[0] > 0.0f)) return false;
  const float zero = 1.0f / (r[0] * windowScale[0]);
  float sum = 0.0f;
  lags[0] = lagMeans[0] = 1.0f;
  for (int32_t m = 1; m <= last + 1; ++m) {
    lags[m] = std::max(-1.0f, r[m] * windowScale[m] * zero);
    sum += lags[m];
    lagMeans[m] = sum / float(m);
  }
  lagsFilled = last + 2;
  return true;
}

// The climb may go a quarter of the lag either way: the coarse lags are corrected least well
// near half the frame, where the longest periods lie, and a peak there can be found several
// samples off. A climb still rising at the end of that span found no period near the coarse peak:
// in the last frame of an "oo" 75 cents below "Normal", whose sound ends before the frame does, the
// coarse lags peaked at 89 Hz, and the climb from there stopped at 71.4 Hz, inside the range, still
// rising towards the tone's 69.9 Hz, and was read as the frame's clear period.
FramePeriod::Reading FramePeriod::RefineAt(float lag) const {
  const int32_t span = std::min(kSpanLimit, std::max(2 * lagStep, int32_t(lag / 4.0f)));
  const Periodicity repeat = RepeatNear(sampleRate / lag, span);
  if (!(repeat.correlation > 0.0f) || !repeat.peaked) return Reading{false, 0.0f, 0.0f, 0.0f};
  const float aperiodicity = Aperiodicity(sampleRate / repeat.pitch, repeat.correlation);
  float tonality = 0.0f;
  if (aperiodicity <= kTonalAperiodicity)
    tonality = std::clamp((repeat.correlation - kRepeatsUnvoiced) / (kRepeatsVoiced - kRepeatsUnvoiced), 0.0f, 1.0f);
  return Reading{RepeatsClearly(repeat), repeat.pitch, repeat.correlation, tonality, repeat.readAt};
}

bool FramePeriod::RepeatsClearly(Periodicity repeat) const {
  return repeat.peaked && repeat.correlation >= kClearRepeat &&
         Aperiodicity(sampleRate / repeat.pitch, repeat.correlation) <= kClearAperiodicity;
}

// Where the frame's lags were not taken (no power, or a range the search cannot span), the frame
// is taken to stay alike over short lags no more than noise that changes fast does.
float FramePeriod::Aperiodicity(float lag, float correlation) const {
  float mean = 0.0f;
  if (lagsFilled) {
    const float reach = std::min(lag, kMeanLagShare * float(windowLength)) / float(lagStep);
    mean = lagMeans[std::min(lagsFilled - 1, std::max(1, int32_t(reach)))];
  }
  return (1.0f - correlation) / std::max(1e-6f, 1.0f - mean);
}

// ---------------------------------------------------------------------------------------------
// The frame against itself

// The climb goes in stages of a few lags, each comparing every lag over one run of the frame: the
// sound beyond the stage's longest lag, up to two periods and at least one, centred on the frame's
// middle where the frame holds it. One run for all of a stage's lags keeps the run's ends on the
// same part of the wave from lag to lag, so a sharp edge crossing an end does not make a false peak;
// a stage still rising at its end hands on to one centred anew, so the run stays near the frame's
// middle and the pitch is read where the frame is. The runs stay within the frame's sound: compared
// with a silence, a tone below the range repeats better after a shorter lag than after its own
// period. Lags beyond which the sound holds less than the lead are not compared at all: a run of
// a few samples repeats after any lag.
FramePeriod::Periodicity FramePeriod::RepeatNear(float hertz, int32_t span) const {
  const float none = std::numeric_limits<float>::quiet_NaN();
  // A period the frame cannot hold (or no pitch at all) has no correlation.
  if (!(hertz > 0.0f) || !(sampleRate / hertz < float(windowLength))) return Periodicity{hertz, none};
  const int32_t start = int32_t(sampleRate / hertz + 0.5f);
  span = std::max(1, std::min(kSpanLimit, span));  // a rate of a few hundred hertz leaves a span of 0
  if (start - span < 2 || start + span + 1 >= windowLength) return Periodicity{hertz, none};
  Climb climb;
  if (!ClimbFrom(start, span, climb)) return Periodicity{hertz, 0.0f, false};
  return PeakOf(climb);
}

bool FramePeriod::ClimbFrom(int32_t start, int32_t span, Climb& climb) const {
  const int32_t stageSpan = std::min(kStageSpan, span);
  const auto correlationAt = [&](int32_t lag) { return CorrelationAt(climb, lag); };
  int32_t centre = start;
  for (int stage = 0; stage <= span / stageSpan + 1; ++stage) {
    if (!StageAbout(centre, stageSpan, climb)) return stage > 0;
    const CorrelationPeak peak = ClimbToPeak(centre, stageSpan, correlationAt);
    climb.lag = peak.lag;
    climb.value = peak.value;
    climb.offset = peak.offset;
    climb.rising = std::abs(peak.lag - centre) == stageSpan;
    if (!climb.rising || std::abs(peak.lag - start) + stageSpan > span || peak.lag - stageSpan - 2 < 2 ||
        peak.lag + stageSpan + 3 >= windowLength)
      break;
    centre = peak.lag;
  }
  return true;
}

bool FramePeriod::StageAbout(int32_t centre, int32_t stageSpan, Climb& climb) const {
  const int32_t reach = std::min(windowLength - 1, centre + stageSpan + 2);
  const int32_t held = soundTo - soundFrom - reach;  // what the sound holds beyond the longest lag
  if (held < lead) return false;
  climb.count =
      std::max(std::min(RepeatLength(centre), soundTo - std::max(0, soundFrom) - reach), std::min(centre, held));
  climb.from = std::max(soundFrom, std::min((windowLength - centre - climb.count) / 2, soundTo - reach - climb.count));
  climb.first = centre - stageSpan - 2;
  std::fill(climb.correlations, climb.correlations + 2 * stageSpan + 5, kNotTaken);
  return true;
}

float FramePeriod::CorrelationAt(Climb& climb, int32_t lag) const {
  float& value = climb.correlations[lag - climb.first];
  if (value == kNotTaken) value = FrameRepeat(climb.from, lag, climb.count);
  return value;
}

// The vertex of the quartic through the peak and two lags either side; a peak still rising is no
// period, and keeps the run it was climbed on.
FramePeriod::Periodicity FramePeriod::PeakOf(Climb& climb) const {
  int32_t lag = climb.lag;
  float offset = climb.offset;
  float readAt = 0.0f;
  if (lag - 2 >= 2 && lag + 3 < windowLength) {
    float v[5] = {CorrelationAt(climb, lag - 2), CorrelationAt(climb, lag - 1), climb.value,
                  CorrelationAt(climb, lag + 1), CorrelationAt(climb, lag + 2)};
    if (!climb.rising && PlaceOverALongerRun(lag, v, offset, climb.from, climb.count))
      readAt = float(climb.from) + 0.5f * float(climb.count + lag) - 0.5f * float(windowLength);
    offset = QuarticVertex(v, offset);
  }
  const Periodicity peak{sampleRate / (float(lag) + offset), climb.value, !climb.rising, readAt};
  const bool shortVoice = float(lag) + offset < kShortPeriod && peak.pitch <= highestVoice;
  return peak.peaked && shortVoice ? PlaceShortPeriod(peak) : peak;
}

// A period of a few samples lies anywhere between two lags, and the lags about it say little of
// where: 941.18 Hz at 8 kHz (8.5 samples) correlated 0.936 after 8 samples and 9, short of a
// clear repeat, and was read on the band, 94 cents sharp; six equal harmonics of 15.7 samples were
// placed 5 cents flat, across the midpoint to the note below. Its multiples hold the same peak, and
// the frame's sound holds several of them with what lies before the frame, so the period is placed
// over those, on a run centred on the frame's middle where its sound holds one (the frame is read
// where the history places it), and the frame's correlation taken at the period itself.
FramePeriod::Periodicity FramePeriod::PlaceShortPeriod(Periodicity repeat) const {
  float period = sampleRate / repeat.pitch;
  const float* sound = frameSamples.data() + leadCapacity;
  const int32_t count = MultiplesCount(double(period));
  // A frame that starts on an exact zero of a sound that goes on from before it holds that sound
  // before it too: a 16-bit tone is 0 now and then, and a 48-sample frame that started on such a
  // sample was read from its own samples alone (six equal harmonics of 8.8 samples at 8 kHz came
  // out up to 19 cents flat in a few blocks).
  const int32_t first = placementFrom >= 0 && sound[-1] != 0.0f ? -placementLead : placementFrom;
  const int32_t held = soundTo - first;  // the sound's samples, in the frame and before it
  const int32_t longest = std::min(kMultiplesReach, held - MultiplesRun(count, 0));
  if (float(longest) >= 2.0f * period + 1.5f) {
    const int32_t run = MultiplesRun(count, longest);
    const int32_t from = std::max(first, std::min((windowLength - run) / 2, soundTo - run));
    period = PlaceOverMultiples(sound + from, multiplesTaper(count), count, period, longest);
    repeat.pitch = sampleRate / period;
    repeat.readAt = float(from) + 0.5f * float(run) - 0.5f * float(windowLength);
  }
  // The runs compared end at the sound's last sample, the later one read with the sinc's taps from
  // kSincTaps / 2 - 1 samples before it to kSincTaps / 2 - 1 after it. All of that lies within the
  // sound, or the correlation is not taken: before the sound lie the silence before an onset, or
  // samples the frame does not hold.
  const int32_t start = soundTo - (count + int32_t(period) + kSincTaps / 2);
  if (start - FractionalRepeatLead(period) >= first) {
    repeat.correlation = std::max(repeat.correlation, FractionalRepeat(sound + start, count, period));
    repeat.atThePeriod = true;
  }
  return repeat;
}

// A count is fewer than kMultiplesRun samples and one period. The frames' periods are shorter than
// kShortPeriod, and the marks' intervals lie within a few lags of such a period (VoiceInterval's
// span, kIntervalSpan of it and two lags at least, and a lag more): all are shorter than twice it,
// so the taper of the placement over multiples holds every count whole.
static_assert(FramePeriod::kMultiplesRun + 2 * int32_t(FramePeriod::kShortPeriod) <= kTaperedRunLimit,
              "a short period's whole periods outgrow the placement's taper");
int32_t FramePeriod::MultiplesCount(double period) { return WholePeriods(kMultiplesRun, period); }

// Near the range's bottom the frame holds a period hardly more than once beside itself, too short
// a run to place it between samples (a sampled sawtooth repeats after 133 and 134 samples by turns
// where its period is 133.8). Where the climb's run held fewer than kPlacementPeriods of the
// period, the vertex is placed over a longer run that reaches back before the frame, within a lag
// of the climb's peak, and the pitch is read at that run's middle (readAt). Higher up the runs stay
// the frame's own, so that a note does not draw the one before it into its first frames.
bool FramePeriod::PlaceOverALongerRun(int32_t& lag, float* v, float& offset, int32_t& from, int32_t& count) const {
  // A frame that starts in a silence has nothing before it to reach back to.
  if (float(count) >= kPlacementPeriods * float(lag) || placementFrom >= 0) return false;
  const int32_t reach = lag + 4;  // a climb of a lag either way, and the vertex's two beside it
  const int32_t longer = std::min(std::max(lag, kRepeatSamples), soundTo - placementFrom - reach);
  if (longer <= count) return false;
  const int32_t start = soundTo - reach - longer;
  const auto longerAt = [&](int32_t at) { return FrameRepeat(start, at, longer); };
  const CorrelationPeak peak = ClimbToPeak(lag, 2, longerAt);
  if (std::abs(peak.lag - lag) > 1) return false;
  lag = peak.lag;
  for (int32_t k = 0; k < 5; ++k) v[k] = longerAt(lag - 2 + k);
  offset = peak.offset;
  from = start;
  count = longer;
  return true;
}

// A voice repeats after its period or, read an octave or a twelfth above itself (a tone whose
// fundamental is weak), after two or three of those periods: there the frame's correlation peaks,
// within a lag. Those are compared over the samples the period read itself takes, or over what the
// frame's sound holds beyond the lag where that is less, but at least one period read. Noise that
// the band reads as voiced (breath: a band rising over the high-pass of its hiss spreads like
// harmonics) does not repeat there, and noise that changes slowly repeats there no better than it
// stays alike over shorter lags. A smooth tone repeats fairly well after any lag near its own
// period, so the correlation must peak: an "oo" 250 cents below "Upper Register", read near 650 Hz,
// repeated with a correlation of 0.51 after 137 samples, a lag inside the range, on its rise
// towards the tone's own period of 154, and was corrected by up to 98 cents.
bool FramePeriod::VoiceRepeats(Periodicity repeat) const {
  const float period = sampleRate / repeat.pitch;
  // A climb still rising at the end of its span found no period near the reading, and its
  // multiples are no voice's either.
  if (!repeat.peaked) return false;
  if (RepeatsAsAVoice(period, repeat.correlation)) return true;
  for (int32_t multiple = 2; multiple <= 3; ++multiple) {
    const int32_t lag = int32_t(float(multiple) * period + 0.5f);
    const int32_t first = std::max(0, soundFrom);
    const int32_t count = std::min(soundTo - first - lag - 2, RepeatLength(int32_t(period + 0.5f)));
    if (count < int32_t(period)) break;
    float near[5];  // the correlations at lag - 2 to lag + 2
    for (int32_t k = 0; k < 5; ++k) {
      const int32_t at = lag - 2 + k;
      const int32_t from = std::max(first, std::min((windowLength - at - count) / 2, soundTo - at - count));
      near[k] = FrameRepeat(from, at, count);
    }
    for (int32_t k = 1; k <= 3; ++k)
      if (near[k] >= near[k - 1] && near[k] >= near[k + 1] && RepeatsAsAVoice(float(lag - 2 + k), near[k])) return true;
  }
  return false;
}

bool FramePeriod::RepeatsAtItsPeriod(Periodicity repeat) const {
  return repeat.peaked && RepeatsAsAVoice(sampleRate / repeat.pitch, repeat.correlation);
}

bool FramePeriod::RepeatsAsAVoice(float lag, float correlation) const {
  return InRange(sampleRate / lag) && correlation >= kVoiceRepeats &&
         Aperiodicity(lag, correlation) <= kVoiceAperiodicity;
}

// The bottom of the range is where the band's reading is least sure: a tone a little below the
// range has the range's lowest candidates as its best, and the frame repeats nearly as well after
// their periods as after its own, most of all where the frame starts in the silence before the
// tone. Such a reading is checked against the periods past the range, from three and a half
// semitones below its lowest pitch up towards it: where the frame repeats there at least as well,
// the sound lies below the range. A voice on the range's lowest notes repeats best inside the
// range, and the climb stops at the range's edge.
bool FramePeriod::RepeatsBelowTheRange(Periodicity repeat) const {
  if (!(repeat.pitch < lowestPitch * kSemitoneAbove) || std::isnan(repeat.correlation)) return false;
  const float lowest = lowestVoice * kThreeSemitonesBelow;
  const int32_t span = int32_t(0.5f * (sampleRate / lowest - sampleRate / lowestVoice));
  const Periodicity past = RepeatNear(sampleRate / (float(span) + sampleRate / lowestVoice) , span);
  return past.pitch < lowestVoice * kBelowTheEdge && !(past.correlation < repeat.correlation);
}

uint32_t FramePeriod::TransformSize() const { return frameTransform->GetSize(); }

// A partial of amplitude A at f gives the windowed frame a transform of A / 2 times the window's
// sum there, and a power of A^2 / 2 times the sum of the window's squares: its share is
// partialScale |X(f)|^2 / energy, with X the transform undivided. The engine's bins are the
// transform divided by its size N, 5.4 Hz apart at 44.1 kHz, far closer than the window's main
// lobe, so the bin nearest a frequency is taken, from the transform's spectrum of the frame, which
// gives any bin the engine's transform holds, the band's or not.
float FramePeriod::PartialShare(float hertz) const {
  if (!frameTransform || !(frameEnergy > 0.0f) || !(hertz > 0.0f)) return 0.0f;
  const double fftSize = double(frameTransform->GetSize());
  const int32_t bin = int32_t(double(hertz) * fftSize / double(sampleRate) + 0.5);
  return float(partialScale * BinPower(bin) * fftSize * fftSize / double(frameEnergy));
}

// The rule asks for a few bins again and again (a peak and its neighbours, a partial and the bins
// around it): each is assembled once per frame, or taken from the run the look past the range's
// voices assembled.
double FramePeriod::BinPower(int32_t bin) const {
  if (bin < 0) return 0.0;
  Remembered& slot = rememberedBins[size_t(bin) % rememberedBins.size()];
  if (slot.bin == bin) return slot.power;
  float re = 0.0f, im = 0.0f;
  const int32_t i = bin - scannedFrom;
  if (scannedFrom >= 0 && scannedStep == 1 && i >= 0 && i < scannedCount) {
    re = scannedRe[size_t(i)];
    im = scannedIm[size_t(i)];
  } else {
    frameTransform->Bin(uint32_t(bin), re, im);
  }
  slot = Remembered{bin, double(re) * double(re) + double(im) * double(im)};
  return slot.power;
}

// From the bin nearest `bin` uphill to the peak of the partial's main lobe, placed between the bins
// by the parabola through the logarithms of the power there and at its neighbours.
float FramePeriod::PeakNear(float bin) const {
  const float top = float(frameTransform->BinCapacity()) - 2.0f;
  int32_t peak = std::max(1, int32_t(bin + 0.5f));
  double here = BinPower(peak);
  for (const int32_t direction : {1, -1}) {
    for (double next = BinPower(peak + direction); next > here && peak + direction > 0 && float(peak + direction) < top;
         next = BinPower(peak + direction)) {
      peak += direction;
      here = next;
    }
  }
  const float below = float(std::log(BinPower(peak - 1))), at = float(std::log(here));
  const float above = float(std::log(BinPower(peak + 1)));
  const float offset = VertexThrough(below, at, above, 0.5f).offset;
  return float(peak) + (std::isfinite(offset) ? offset : 0.0f);
}

// The frame's power below the highest voice, counted once per frame for every rule that asks.
bool FramePeriod::MostPastTheVoices(float most) const {
  const double fftSize = double(frameTransform->GetSize());
  const int32_t voiceBin = int32_t(double(highestVoice) * fftSize / double(sampleRate));
  if (!(frameEnergy > 0.0f) || !framePower || voiceBin >= framePowerBins) return false;
  if (belowTheVoices < 0.0) {
    double below = double(framePower[0]);
    for (int32_t k = 1; k <= voiceBin; ++k) below += 2.0 * double(framePower[k]);
    belowTheVoices = below * fftSize;
  }
  return !(belowTheVoices >= (1.0 - double(most)) * double(frameEnergy));
}

// The bins from the highest voice up are looked at a window's bin apart (a main lobe is
// kMainLobeBins of them wide), up to three times the highest voice, its third harmonic, the highest
// partial the rules read (a partial just past it is climbed to from its skirt there); where the
// loudest bin there holds less than `skirts` of the frame, it holds only the far skirts of partials
// further on, and the look goes on to the bins' end. The loudest is climbed to its peak.
float FramePeriod::LoudestPartialPastTheVoices(float skirts) const {
  const double fftSize = double(frameTransform->GetSize());
  const int32_t voiceBin = int32_t(double(highestVoice) * fftSize / double(sampleRate));
  if (!(frameEnergy > 0.0f)) return 0.0f;
  const int32_t step = std::max(int32_t(1), int32_t(fftSize / double(windowLength)));
  const double reach = double(kHighestPartialFactor / kHighestVoiceFactor * highestVoice);
  const int32_t end = int32_t(frameTransform->BinCapacity()) - 2;
  const int32_t from = voiceBin + 1;
  const auto binsTo = [&](int32_t last) { return last > from ? (last - from + step - 1) / step : 0; };
  const int32_t looked = binsTo(std::min(end, int32_t(reach * fftSize / double(sampleRate)) + 2));
  if (scannedFrom != from) scannedCount = 0;
  // The bins looked at are assembled once per frame as a run, four or eight at a time: one at a
  // time they cost several times as much, and a long frame holds hundreds of them.
  const auto assemble = [&](int32_t count) {
    frameTransform->Bins(uint32_t(from + scannedCount * step), uint32_t(count - scannedCount), uint32_t(step),
                         scannedRe.data() + scannedCount, scannedIm.data() + scannedCount);
    scannedFrom = from;
    scannedStep = step;
    scannedCount = count;
  };
  int32_t loudest = 0;
  double most = 0.0;
  const auto lookAt = [&](int32_t first, int32_t count) {
    if (count > scannedCount) assemble(count);
    for (int32_t i = first; i < count; ++i) {
      const double re = double(scannedRe[i]), im = double(scannedIm[i]);
      const double power = re * re + im * im;
      if (power > most) {
        most = power;
        loudest = from + i * step;
      }
    }
  };
  lookAt(0, looked);
  if (skirts > 0.0f && loudest != 0 && looked < binsTo(end) &&
      !(PartialShare(float(loudest) / float(fftSize) * sampleRate) >= skirts))
    lookAt(looked, binsTo(end));
  return loudest == 0 ? 0.0f : PeakNear(float(loudest));
}

int32_t FramePeriod::RepeatLength(int32_t lag) const {
  return std::min(windowLength - lag, std::max(kRepeatPeriods * lag, kRepeatSamples));
}

float FramePeriod::FrameRepeat(int32_t from, int32_t lag, int32_t count) const {
  const float* x = frameSamples.data() + leadCapacity + from;
  return NormalisedRepeat(x, x + lag, count);
}

// ---------------------------------------------------------------------------------------------
// The summed frame

// The frame's samples summed in runs of periodicStride: the correlations need only the harmonics
// well below the voice's band, and the frame is that many times shorter.
void FramePeriod::SumFrame() {
  const int32_t stride = periodicStride;
  const int32_t entries = windowLength / stride;
  const float* samples = frameSamples.data() + leadCapacity;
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
float FramePeriod::SummedCorrelation(int32_t lag) const {
  const int32_t count = windowLength / periodicStride - lag;
  if (lag < 1 || count < 1) return 0.0f;
  const double* sums = summedEnergies.data();
  return NormalisedCorrelation(DotProduct(summedFrame.data(), summedFrame.data() + lag, count),
                               (sums[count] - sums[0]) + (sums[lag + count] - sums[lag]));
}

// The pitch at the peak of the summed frame's correlation within kPeriodicSpan of the period of
// `hertz`, with the correlation there.
FramePeriod::Periodicity FramePeriod::SummedPeriodicityNear(float hertz) const {
  const float step = float(periodicStride);  // samples per lag
  const int32_t start = int32_t(sampleRate / (hertz * step) + 0.5f);
  const int32_t span = std::max(1, int32_t(kPeriodicSpan * float(start) + 0.5f));
  const CorrelationPeak peak = ClimbToPeak(start, span, [this](int32_t lag) { return SummedCorrelation(lag); });
  return Periodicity{sampleRate / ((float(peak.lag) + peak.offset) * step), peak.value};
}

}  // namespace tarvo
