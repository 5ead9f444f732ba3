/*
 * Makes tones, glides, noises and silence as float samples, and measures how large an output's
 * early steps are against its input's. Both kinds of tone go through one additive synthesiser,
 * which asks for the fundamental frame by frame. The coloured noises filter seeded white noise, so
 * a seed gives the same signal again. Tones and coloured noises get their level last, from the
 * peak or RMS of the whole signal.
 */
#include "TestSignals.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <random>

namespace tarvo {
namespace test {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Sums the partials of a tone whose fundamental at frame n is baseHz(n) with the ToneSpec's vibrato
// on top; `highestBaseHz` bounds baseHz so that no partial ever passes the frequency limit.
std::vector<float> Synthesise(const ToneSpec& spec, const std::function<double(size_t)>& baseHz,
                              double highestBaseHz) {
  const double limitHz = std::min(spec.maxFrequencyHz, 0.45 * spec.sampleRate);
  const double highestHz = highestBaseHz * std::exp2(std::fabs(spec.vibratoCents) / 1200.0);
  // The count is fixed for the whole tone from the highest pitch it reaches, so no partial comes
  // or goes midway. With a limit of 19845 Hz, a 440 Hz tone gets 45 partials; 100 cents of vibrato
  // raise the top to about 466 Hz and leave 42. The fundamental is kept even when it is above the
  // limit.
  int partials = std::max(1, static_cast<int>(limitHz / highestHz));
  if (spec.harmonics > 0) partials = std::min(partials, spec.harmonics);
  if (!spec.partialGains.empty()) partials = std::min(partials, static_cast<int>(spec.partialGains.size()));
  std::vector<double> gains(partials + 1);
  for (int k = 1; k <= partials; ++k)
    gains[k] = spec.partialGains.empty() ? std::pow(k, -spec.rolloff) : spec.partialGains[k - 1];

  std::vector<double> sum(spec.frames);
  double phase = spec.startPhase;  // of the fundamental, radians, kept in [0, 2 pi)
  double peak = 0.0;
  for (size_t n = 0; n < spec.frames; ++n) {
    // sin(k phase) by the recurrence sin((k+1)p) = 2 cos(p) sin(kp) - sin((k-1)p).
    const double twoCos = 2.0 * std::cos(phase);
    // The recurrence starts from sin(0) and sin(phase), so each partial costs one multiplication
    // instead of a call to sin.
    double previous = 0.0, current = std::sin(phase), value = 0.0;
    for (int k = 1; k <= partials; ++k) {
      value += gains[k] * current;
      const double next = twoCos * current - previous;
      previous = current;
      current = next;
    }
    sum[n] = value;
    peak = std::max(peak, std::fabs(value));

    const double vibrato = spec.vibratoCents / 1200.0 *
                           std::sin(kTwoPi * spec.vibratoRateHz * static_cast<double>(n) / spec.sampleRate);
    // The phase is summed from frame to frame, not computed from n, so the wave stays continuous
    // while the pitch moves.
    phase += kTwoPi * baseHz(n) * std::exp2(vibrato) / spec.sampleRate;
    phase = std::fmod(phase, kTwoPi);
    // fmod keeps the sign of its argument, so a negative start phase is brought into range here.
    if (phase < 0.0) phase += kTwoPi;
  }

  const double scale = peak > 0.0 ? spec.amplitude / peak : 0.0;
  std::vector<float> out(spec.frames);
  std::transform(sum.begin(), sum.end(), out.begin(), [scale](double v) { return static_cast<float>(v * scale); });
  return out;
}

}  // namespace

std::vector<float> HarmonicTone(const ToneSpec& spec) {
  return Synthesise(spec, [&spec](size_t) { return spec.frequencyHz; }, spec.frequencyHz);
}

std::vector<float> GlidingTone(const ToneSpec& spec, double endFrequencyHz, size_t glideStart,
                               size_t glideFrames) {
  const double startHz = spec.frequencyHz;
  const auto baseHz = [=](size_t n) {
    // These two tests also cover a glide of zero frames, which jumps to the end pitch after
    // glideStart and never reaches the division.
    if (n <= glideStart) return startHz;
    if (n >= glideStart + glideFrames) return endFrequencyHz;
    const double t = static_cast<double>(n - glideStart) / static_cast<double>(glideFrames);
    // Even in pitch, not in hertz: halfway from 220 to 880 Hz is 440 Hz, one octave from each end.
    return startHz * std::pow(endFrequencyHz / startHz, t);
  };
  return Synthesise(spec, baseHz, std::max(startHz, endFrequencyHz));
}

std::vector<float> Silence(size_t frames) { return std::vector<float>(frames, 0.0f); }

std::vector<float> WhiteNoise(size_t frames, double amplitude, uint32_t seed) {
  // The mapping from generator words to samples is written out, not left to a distribution
  // class, so that the samples are the same with every standard library.
  std::mt19937 generator(seed);
  std::vector<float> out(frames);
  // Generator words run from 0 to 4294967295, so the quotient runs from 0 to 2 and the sample from
  // -amplitude to +amplitude.
  for (float& s : out) s = static_cast<float>(amplitude * (generator() / 2147483647.5 - 1.0));
  return out;
}

std::vector<float> BreathNoise(size_t frames, double amplitude, uint32_t seed, double sampleRate) {
  const double pi = 3.14159265358979323846;
  const double highPass = std::exp(-2.0 * pi * 1200.0 / sampleRate);
  const double lowPass = std::exp(-2.0 * pi * 6000.0 / sampleRate);
  const std::vector<float> white = WhiteNoise(frames, 1.0, seed);
  std::vector<double> hiss(frames);
  double last = 0.0, highPassed = 0.0, low = 0.0, peak = 0.0;
  for (size_t n = 0; n < frames; ++n) {
    // A one-pole high-pass at 1200 Hz feeds a one-pole low-pass at 6000 Hz, which leaves a band of
    // hiss. This line needs the previous white sample, so `last` is renewed only after it.
    highPassed = highPass * (highPassed + white[n] - last);
    last = white[n];
    low = (1.0 - lowPass) * highPassed + lowPass * low;
    hiss[n] = low;
    peak = std::max(peak, std::fabs(low));
  }
  std::vector<float> out(frames);
  for (size_t n = 0; n < frames; ++n) out[n] = static_cast<float>(peak > 0.0 ? amplitude * hiss[n] / peak : 0.0);
  return out;
}

namespace {

std::vector<float> ScaledToRms(const std::vector<double>& signal, double rms) {
  double sum = 0.0;
  for (double v : signal) sum += v * v;
  // A silent or empty signal has a sum of 0 and gets scale 0, which avoids dividing by zero.
  // Samples 3 and -3 have an RMS of 3, so a wanted 0.3 scales them by 0.1.
  const double scale = sum > 0.0 ? rms / std::sqrt(sum / double(signal.size())) : 0.0;
  std::vector<float> out(signal.size());
  std::transform(signal.begin(), signal.end(), out.begin(), [scale](double v) { return static_cast<float>(v * scale); });
  return out;
}

}  // namespace

std::vector<float> PinkNoise(size_t frames, double rms, uint32_t seed) {
  const std::vector<float> white = WhiteNoise(frames, 1.0, seed);
  std::vector<double> pink(frames);
  double b[7] = {};
  for (size_t n = 0; n < frames; ++n) {
    const double w = white[n];
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    // Slow and fast one-pole filters of the same white noise add up to a spectrum that falls with
    // frequency. b[6] still holds the previous frame's value here, so it must be set after this
    // sum.
    pink[n] = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    b[6] = w * 0.115926;
  }
  return ScaledToRms(pink, rms);
}

std::vector<float> BrownNoise(size_t frames, double rms, uint32_t seed, double sampleRate) {
  const double leak = std::exp(-2.0 * 3.14159265358979323846 * 10.0 / sampleRate);
  const std::vector<float> white = WhiteNoise(frames, 1.0, seed);
  std::vector<double> brown(frames);
  double level = 0.0;
  // A running sum of white noise; the leak, with its corner at 10 Hz, keeps it from drifting ever
  // further from zero.
  for (size_t n = 0; n < frames; ++n) brown[n] = level = leak * level + white[n];
  return ScaledToRms(brown, rms);
}

std::vector<float> Concatenate(std::initializer_list<std::vector<float>> segments) {
  std::vector<float> out;
  for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
  return out;
}

// The input's largest step within 2 ms of each output step comes from a sliding maximum: the
// steps still in reach, in falling size.
double LargestStepOverTheInputs(const std::vector<float>& input, const std::vector<float>& output, double rate) {
  // Only the first 0.1 s of output is measured; at 44100 Hz that is 4410 frames, with 88 input
  // steps in reach on either side.
  const size_t frames = std::min(size_t(0.1 * rate), output.size()), near = size_t(0.002 * rate);
  const auto step = [&input](size_t j) { return double(std::fabs(input[j] - input[j - 1])); };
  std::deque<size_t> reach;  // input steps within `near` of the output step, each larger than the next
  size_t next = 1;           // the next input step to come into reach
  double worst = 0.0;
  for (size_t k = 1; k < frames; ++k) {
    // An older step no larger than the new one can never be the maximum again, since it also
    // leaves reach sooner. Steps of 1, 3 and 2 leave 3 and 2, with the largest in front.
    for (; next <= k + near && next < input.size(); ++next) {
      while (!reach.empty() && step(reach.back()) <= step(next)) reach.pop_back();
      reach.push_back(next);
    }
    while (!reach.empty() && reach.front() + near < k) reach.pop_front();
    // The floor keeps the ratio finite where the input is flat or has ended; any real output step
    // there gives a very large result.
    const double inputs = std::max(1e-9, reach.empty() ? 0.0 : step(reach.front()));
    worst = std::max(worst, std::fabs(double(output[k]) - output[k - 1]) / inputs);
  }
  return worst;
}

}  // namespace test
}  // namespace tarvo
