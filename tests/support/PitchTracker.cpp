#include "PitchTracker.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvo {
namespace test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A Blackman-windowed sinc low-pass of 65 taps with unit gain at 0 Hz. Being symmetric it delays
// every partial alike and so leaves the period unchanged, while it takes away the partials near
// the Nyquist frequency that make the difference function too sharp for a parabola: with them a
// tone at 1 kHz reads up to 1.6 cents off.
std::vector<double> LowpassTaps(double cutoffHz, double sampleRate) {
  if (cutoffHz <= 0.0) return {1.0};
  const int taps = 65, centre = taps / 2;
  const double fc = cutoffHz / sampleRate;  // cycles per sample
  std::vector<double> h(taps);
  double sum = 0.0;
  for (int i = 0; i < taps; ++i) {
    const double t = i - centre;
    const double sinc = t == 0 ? 2.0 * fc : std::sin(2.0 * kPi * fc * t) / (kPi * t);
    const double blackman = 0.42 - 0.5 * std::cos(2.0 * kPi * i / (taps - 1)) + 0.08 * std::cos(4.0 * kPi * i / (taps - 1));
    h[i] = sinc * blackman;
    sum += h[i];
  }
  for (double& v : h) v /= sum;
  return h;
}

}  // namespace

PitchTracker::PitchTracker(double sampleRate, const PitchTrackerSettings& settings)
    : sampleRate(sampleRate),
      settings(settings),
      minLag(std::max<size_t>(2, static_cast<size_t>(std::floor(sampleRate / settings.maxHz)))),
      maxLag(static_cast<size_t>(std::ceil(sampleRate / settings.minHz))),
      lowpass(LowpassTaps(settings.lowpassHz, sampleRate)) {
  if (!(settings.minHz > 0.0) || !(settings.maxHz > settings.minHz) || settings.hopFrames == 0 ||
      settings.windowFrames < 2 * maxLag + 2 + (lowpass.size() - 1))
    throw std::invalid_argument("PitchTracker: the window must hold two periods of the lowest pitch");
}

// One window, low-pass filtered first: the difference d(lag) between a span of samples and the
// same span `lag` samples later, for lags 0 .. maxLag + 1; d normalised by its running mean,
// d'(lag) = d(lag) lag / sum(d(1..lag)), removes the dip at lag 0 and makes one threshold fit
// every level. The period is the first lag whose d' falls below the threshold, followed down to
// its local minimum (so that a multiple of the period, which dips as deep, is never taken first),
// then refined to a fraction of a sample by a parabola through d at the lag and its neighbours.
PitchEstimate PitchTracker::Estimate(const float* window, size_t frames) const {
  PitchEstimate result;
  if (frames < settings.windowFrames) return result;
  const size_t length = settings.windowFrames;
  double energy = 0.0;
  for (size_t j = 0; j < length; ++j) energy += static_cast<double>(window[j]) * window[j];
  if (std::sqrt(energy / static_cast<double>(length)) < settings.silenceRms) return result;

  std::vector<double> x(length - (lowpass.size() - 1), 0.0);
  for (size_t j = 0; j < x.size(); ++j)
    for (size_t i = 0; i < lowpass.size(); ++i) x[j] += lowpass[i] * window[j + i];

  const size_t span = x.size() - maxLag - 1;
  std::vector<double> difference(maxLag + 2, 0.0);
  for (size_t lag = 1; lag <= maxLag + 1; ++lag) {
    // The compared spans sit symmetrically about the window's centre at every lag, so that the
    // estimate belongs to the centre's time even while the pitch glides.
    const size_t first = (maxLag + 1 - lag) / 2;
    double sum = 0.0;
    for (size_t j = first; j < first + span; ++j) {
      const double delta = x[j] - x[j + lag];
      sum += delta * delta;
    }
    difference[lag] = sum;
  }
  std::vector<double> normalised(maxLag + 2, 1.0);
  double running = 0.0;
  for (size_t lag = 1; lag <= maxLag + 1; ++lag) {
    running += difference[lag];
    normalised[lag] = running > 0.0 ? difference[lag] * static_cast<double>(lag) / running : 1.0;
  }

  size_t lag = minLag;
  while (lag <= maxLag && normalised[lag] >= settings.threshold) ++lag;
  if (lag > maxLag) {
    result.aperiodicity = *std::min_element(normalised.begin() + minLag, normalised.begin() + maxLag + 1);
    return result;
  }
  while (lag < maxLag && normalised[lag + 1] < normalised[lag]) ++lag;

  const double before = difference[lag - 1], at = difference[lag], after = difference[lag + 1];
  const double curvature = before - 2.0 * at + after;
  const double shift = curvature > 0.0 ? 0.5 * (before - after) / curvature : 0.0;
  result.frequencyHz = sampleRate / (static_cast<double>(lag) + shift);
  result.aperiodicity = normalised[lag];
  return result;
}

std::vector<PitchFrame> PitchTracker::Track(const std::vector<float>& signal) const {
  std::vector<PitchFrame> track;
  const size_t length = settings.windowFrames;
  for (size_t start = 0; start + length <= signal.size(); start += settings.hopFrames) {
    PitchFrame frame;
    frame.timeSeconds = (static_cast<double>(start) + 0.5 * static_cast<double>(length)) / sampleRate;
    frame.estimate = Estimate(signal.data() + start, length);
    track.push_back(frame);
  }
  return track;
}

double PitchTracker::MedianHz(const std::vector<PitchFrame>& track, double fromSeconds, double toSeconds) {
  std::vector<double> voiced;
  for (const PitchFrame& f : track)
    if (f.estimate.voiced() && f.timeSeconds >= fromSeconds && f.timeSeconds <= toSeconds)
      voiced.push_back(f.estimate.frequencyHz);
  if (voiced.empty()) return 0.0;
  std::sort(voiced.begin(), voiced.end());
  const size_t middle = voiced.size() / 2;
  return voiced.size() % 2 ? voiced[middle] : 0.5 * (voiced[middle - 1] + voiced[middle]);
}

double CentsBetween(double hz, double referenceHz) { return 1200.0 * std::log2(hz / referenceHz); }

}  // namespace test
}  // namespace tarvo
