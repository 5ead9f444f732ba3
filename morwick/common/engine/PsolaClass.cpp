#include "PsolaClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "EngineArithmetic.h"
#include "ZBuffer.h"
#include "ZGain.h"
#include "ZPrunedFourierTransform.h"
#include "ZRange.h"

namespace tarvo {

const int32_t PsolaClass::kCandidateCount =
    int32_t(std::ceil(std::log10(75.0) / std::log10(double(PsolaClass::kCandidateStep))));

namespace {

const float kDefaultTones[] = {2.0f, 4.0f, 5.0f, 7.0f, 9.0f, 11.0f};  // the major scale
const float kTwoPi = 6.2831855f;

// Shifts beyond an octave would make grains longer than the grain buffers.
const float kMaxShiftOctaves = 1.0f;

// The median guard weighs this many of the newest frames.
const int kGuardFrames = 9;

// The largest ring the sizes may reach; keeps every index sum inside 32 bits.
const int64_t kMaxRingLength = int64_t(1) << 28;

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// Empties a vector and gives its memory back.
template <typename T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}
template <typename T>
void Release(ZZeroedArray<T>& a) {
  a.Assign(0);
}

// The frame's spectrum is taken as 2^this decimated transforms combined for the bins read
// (fewer points per transform, no work on the bins above the band), at sizes that allow it.
const int kSpectrumDecimationLog2 = 2;

// The band looked at, and the candidates' harmonics, reach this multiple of the range's highest
// pitch, which is held to the ceiling (Hz): the spectrum is never read above 2250 Hz.
constexpr float kTopFrequencyFactor = 1.5f;
// The transform holds the bins up to this factor of the highest pitch: the third harmonic of the
// highest voice a range reads, a semitone above it, the highest partial the reader weighs.
constexpr float kPartialReach = 3.0f * 1.0594631f;
static_assert(kPartialReach >= FramePeriod::kHighestPartialFactor, "the bins reach every partial the reader weighs");
static_assert(kPartialReach >= kTopFrequencyFactor, "the bins hold the band");
const float kHighestPitchCeiling = 1500.0f;
// The engine's own range until the owner sets one, Hz.
const float kDefaultLowestPitch = 100.0f;
const float kDefaultHighestPitch = 1300.0f;
// The band holds at least this many harmonics of the range's lowest pitch: as many as the lowest
// range's band holds of its own (1.5 x 330 Hz over 20 Hz), the most that leaves that band its own,
// so that a range from a male voice's lowest notes reads the voice's harmonics to 1807 Hz (from
// 73 Hz); 22.5 of them, to 1642 Hz, read a deep male voice at a multiple. Never past the band of
// the engine's own default range.
const float kLowestHarmonics = 24.75f;
const float kDefaultTop = kTopFrequencyFactor * kDefaultHighestPitch;

// Groups of search lanes that cover every candidate.
const int32_t kSearchGroups =
    (PsolaClass::kCandidateCount + PsolaClass::kSearchLanes - 1) / PsolaClass::kSearchLanes;

// Index into a ring of `length` for an absolute position that is not negative.
int32_t RingIndex(double position, int32_t length) { return int32_t(int64_t(position) % length); }

}  // namespace

PsolaClass::PsolaClass()
    : latency(0),
      sampleRate(44100.0f),
      blockSize(512),
      inputRingLength(0),
      outputRingLength(0),
      inputWritePosition(0),
      analysisStart(0),
      outputReadPosition(0),
      allocated(false),
      gridSize(0),
      detectedPitch(700.0f),
      detectedPeriod(44100.0f / 700.0f),
      lowestPitch(kDefaultLowestPitch),
      highestPitch(kDefaultHighestPitch),
      pitchShift(0.0f),
      pitchFactor(1.0f),
      topFrequency(kDefaultTop),
      shortestPeriod(0),
      longestPeriod(0),
      period20Hz(0),
      windowLength(0),
      windowCapacity(0),
      windowFactor(2.0f),
      frameEnergy(0.0f),
      historyLength(0),
      newestFrame(0),
      oldestFrame(0),
      tonality(1.0f),
      analysisChannel(0),
      binsPerHertz(0.0f),
      pairStride(0),
      highestHarmonicBin(0),
      analysisMark(0.0),
      synthesisMark(0.0),
      sampleClock(0),
      grainInputIndex(0),
      grainOutputIndex(0),
      grainCapacity(0),
      resampledCapacity(0),
      grainFactor(2.0f),
      silentFrames{0, 0},
      silenceBeforeSkipping(0),
      formantShift(0.0f),
      formantFactor(1.0f),
      correctionRatio(1.0f),
      smoothingCoefficient(0.0f),
      correctionEnabled(false),
      transposeEnabled(false),
      ignoredNotes(nullptr),
      referencePitch(440.0f),
      correctionTime(0.2f),
      scaleTones(),
      scaleToneCount(0),
      inputPitchMeter(700.0f),
      outputPitchMeter(700.0f),
      fftSize(0) {
  // The candidate tables, sized for the widest grid; each group of search lanes is whole.
  const size_t candidates = size_t(kCandidateCount), lanes = size_t(kSearchGroups) * kSearchLanes;
  candidateScores.assign(candidates, 0.0f);
  candidateFrequencies.assign(candidates, 0.0f);
  harmonicCounts.assign(candidates, 0);
  // The two largest are zeroed pages that stay untouched until the tables of a pitch range use
  // them: a grid fills them from the front, each group as many harmonics as it has. A setter that
  // widens the range may touch new pages between blocks on the audio thread: a page fault, no
  // allocation.
  harmonicBins.Assign(lanes * kHarmonicLimit);
  groupHarmonicCounts.assign(size_t(kSearchGroups), 0);
  groupStarts.assign(size_t(kSearchGroups), 0);
  harmonicPairOffsets.Assign(size_t(kSearchGroups) * kHarmonicLimit * kLanePairs);
  groupsInPairs.assign(size_t(kSearchGroups), 0);
  topHarmonicBins.assign(lanes, 0);
  topHarmonicWeights.assign(lanes, 0.0f);
  harmonicSums.assign(lanes, 0.0f);
  harmonicWeights[0] = 1.0f;
  for (int32_t h = 1; h < kHarmonicLimit; ++h) harmonicWeights[h] = harmonicWeights[h - 1] * 0.8f;
  SetScale(kDefaultTones, int(sizeof kDefaultTones / sizeof kDefaultTones[0]));
  UpdateRangeSizes();
  UpdateSmoothingCoefficient();
}

PsolaClass::~PsolaClass() = default;

// Gives back the memory of everything Allocate builds, so that a new allocation does not hold
// the old one beside it.
void PsolaClass::FreeBuffers() {
  allocated = false;
  for (int c = 0; c < 2; ++c) {
    Release(inputRings[c]);
    Release(outputRings[c]);
    Release(grains[c]);
    Release(blockSilences[c]);
  }
  Release(analysisWindow);
  reader.Free();
  marks.Free();
  Release(harmonicPairs);
  Release(grainWindow);
  Release(periodHistory);
  Release(rawVoicingHistory);
  Release(voicingHistory);
  Release(voiceHistory);
  Release(aboveHistory);
  Release(framePositions);
  spectrumBuffer.reset();
  powerBuffer.reset();
  gain.reset();
  fft.reset();
}

// ---------------------------------------------------------------------------------------------
// Configuration

void PsolaClass::SetPitchShift(float octaves) {
  if (!std::isfinite(octaves)) return;
  pitchShift = Clamp(octaves, -kMaxShiftOctaves, kMaxShiftOctaves);
  pitchFactor = float(std::pow(2.0, double(pitchShift)));
}

void PsolaClass::SetFormantShift(float octaves) {
  if (!std::isfinite(octaves)) return;
  formantShift = Clamp(octaves, -kMaxShiftOctaves, kMaxShiftOctaves);
  formantFactor = float(std::pow(2.0, double(formantShift)));
}

void PsolaClass::SetReferencePitch(float hertz) { referencePitch = hertz > 0.0f ? hertz : 440.0f; }

void PsolaClass::SetScale(const float* tones, int count) {
  if (!tones || count < 0) count = 0;
  if (count > kMaxScaleTones) count = kMaxScaleTones;
  std::copy(tones, tones + count, scaleTones);
  scaleToneCount = count;
}

void PsolaClass::SetIgnoredNotes(ZBuffer* flags) { ignoredNotes = flags; }

void PsolaClass::SetCorrectionTime(float milliseconds) {
  correctionTime = milliseconds >= 0.0f ? milliseconds * 0.001f : 0.0f;
  UpdateSmoothingCoefficient();
}

void PsolaClass::SetCorrectionEnabled(bool enabled) {
  correctionRatio = 1.0f;
  correctionEnabled = enabled;
}

void PsolaClass::SetReferenceChannel(short channel) {
  analysisChannel = channel;
  lastStepMark = -1.0;
}

void PsolaClass::SetTransposeEnabled(bool enabled) { transposeEnabled = enabled; }

void PsolaClass::SetPitchRange(float lowHertz, float highHertz) {
  lowestPitch = std::isnan(lowHertz) ? 20.0f : Clamp(lowHertz, 20.0f, 400.0f);
  highestPitch = std::isnan(highHertz) ? 300.0f : Clamp(highHertz, 300.0f, kHighestPitchCeiling);
  UpdateRangeSizes();
  if (!analysisWindow.empty() && windowLength > 0) FillAnalysisWindow();
  if (highestPitch >= lowestPitch) BuildCandidateTables();
}

float PsolaClass::GetCorrectionCents() const {
  return float(1200.0 * std::log10(double(correctionRatio)) / std::log10(2.0));
}

float PsolaClass::GetInputPitch() const { return inputPitchMeter; }

float PsolaClass::GetOutputPitch() const { return outputPitchMeter; }

int PsolaClass::GetLatency() const { return latency; }

bool PsolaClass::SetSampleRateAndBlockSize(float hertz, int frames) {
  sampleRate = hertz;
  blockSize = frames;
  UpdateSmoothingCoefficient();
  return Allocate();
}

bool PsolaClass::SetSampleRate(float hertz) {
  bool result = true;
  if (hertz != sampleRate) {
    sampleRate = hertz;
    result = Allocate();
  }
  UpdateSmoothingCoefficient();
  return result;
}

bool PsolaClass::SetBlockSize(int frames) {
  bool result = true;
  if (frames != blockSize) {
    blockSize = frames;
    result = Allocate();
  }
  UpdateSmoothingCoefficient();
  return result;
}

// The coefficient is defined per block but applied once per synthesis mark: after
// correctionTime x rate / blockSize updates a constant target is three quarters reached. The
// quotient is single precision, the power double.
void PsolaClass::UpdateSmoothingCoefficient() {
  if (correctionTime > 0.0f) {
    const float updates = float(blockSize) / (correctionTime * sampleRate);
    smoothingCoefficient = float(std::pow(0.25, double(updates)));
  } else {
    smoothingCoefficient = 0.0f;
  }
}

// The band reaches 1.5 times the highest pitch, and holds as many harmonics of the lowest pitch as
// the lowest range's does, up to the default range's top. A low voice's frames hold two or three of its periods:
// its harmonics lie too close for the window to part them and its formants stand out, and on a
// band that holds few of them (a range up to 494 Hz looks up to 741 Hz, ten harmonics of 73 Hz)
// the scores read male voices at the harmonic that lies on their first formant, four to seven
// times their pitch into a creak, where a band up to 1950 Hz shows it to be one harmonic of many.
void PsolaClass::UpdateRangeSizes() {
  topFrequency = std::max(kTopFrequencyFactor * highestPitch, std::min(kDefaultTop, kLowestHarmonics * lowestPitch));
  shortestPeriod = int32_t(sampleRate / highestPitch);
  longestPeriod = int32_t(sampleRate / lowestPitch);
  windowLength = int32_t(double(float(longestPeriod) * windowFactor) + 0.5);
}

// A Hamming window whose last entry (not its first) is the 0.08 end: entry i is
// 0.54 - 0.46 cos(2 pi (i + 1) / n), all in single precision. The reader corrects the frames'
// autocorrelation by the window's, which it takes from the window's power: the window goes through
// the frames' transform (its input is free between blocks).
void PsolaClass::FillAnalysisWindow() {
  const float n = float(windowLength);
  for (int32_t i = 0; i < windowLength; ++i)
    analysisWindow[i] = 0.54f + -0.46f * std::cos(float(i + 1) * kTwoPi / n);
  std::copy(analysisWindow.data(), analysisWindow.data() + windowLength, fft->GetInput());
  const uint32_t bins = uint32_t(BandBins().high + 1);
  PowerSpectrum(bins);
  reader.SetWindow(analysisWindow.data(), powerBuffer->GetData(), int32_t(bins), windowLength, topFrequency,
                   sampleRate);
}

// The candidate grid: frequencies from the lowest pitch up in 5-cent steps (one single-precision
// multiplication per step) while they stay at or below the highest pitch, each with its harmonics
// up to the top frequency (at most kHarmonicLimit) and the FFT bin nearest each harmonic. Bins
// past the spectrum (only possible at rates too low to hold the top frequency) are held to its
// last bin.
//
// The top harmonic of a candidate fades out as it nears the top frequency: its weight is scaled
// by how far the harmonic count reaches past it, top frequency / f - count (0 to 1). Taken at
// full weight it would drop out whole where the count falls by one, and a voice just above such a
// step would lose to the candidate below it, whose extra harmonic still lies on the voice's
// broad peak. Faded, every score is continuous in the candidate's frequency. A candidate's
// fundamental always counts fully, and so does the top harmonic of a count held to the limit.
void PsolaClass::BuildCandidateTables() {
  const int32_t lastBin = fftSize / 2;
  float f = lowestPitch;
  int32_t c = 0;
  for (; c < kCandidateCount && f <= highestPitch; ++c) {
    candidateFrequencies[c] = f;
    const float reach = topFrequency / f;
    int32_t count = int32_t(std::floor(reach));
    float fade = reach - float(count);
    if (count > kHarmonicLimit || count <= 1) fade = 1.0f;
    if (count > kHarmonicLimit) count = kHarmonicLimit;
    harmonicCounts[c] = count;
    topHarmonicBins[c] = std::min(int32_t(float(count) * f * binsPerHertz + 0.5f), lastBin);
    topHarmonicWeights[c] = harmonicWeights[count - 1] * fade;
    f = f * kCandidateStep;
  }
  gridSize = c;

  // The lanes hold every harmonic below the top one.
  highestHarmonicBin = 0;
  for (c = 0; c < gridSize; ++c) highestHarmonicBin = std::max(highestHarmonicBin, topHarmonicBins[c]);
  const int32_t groups = (gridSize + kSearchLanes - 1) / kSearchLanes;
  int32_t start = 0;
  for (int32_t g = 0; g < groups; ++g) {
    int32_t most = 0;
    for (int32_t lane = 0; lane < kSearchLanes; ++lane) {
      const int32_t candidate = g * kSearchLanes + lane;
      if (candidate < gridSize) most = std::max(most, harmonicCounts[candidate] - 1);
    }
    groupHarmonicCounts[g] = most;
    groupStarts[g] = start;
    start += most;
    for (int32_t lane = 0; lane < kSearchLanes; ++lane) {
      const int32_t candidate = g * kSearchLanes + lane;
      const int32_t below = candidate < gridSize ? harmonicCounts[candidate] - 1 : 0;
      if (candidate >= gridSize) {
        // A lane past the grid scores nothing: its top harmonic is the zero past the spectrum.
        topHarmonicBins[candidate] = lastBin + 1;
        topHarmonicWeights[candidate] = 0.0f;
      }
      for (int32_t h = 0; h < most; ++h) {
        int32_t bin = lastBin + 1;
        if (h < below) {
          bin = std::min(int32_t(float(h + 1) * candidateFrequencies[candidate] * binsPerHertz + 0.5f), lastBin);
          highestHarmonicBin = std::max(highestHarmonicBin, bin);
        }
        harmonicBins[BinIndex(candidate, h)] = bin;
      }
    }
    // The same harmonics as offsets into the pair table, two neighbouring lanes a pair: the
    // lower lane's bin b and the kind of pair that holds the upper lane's value beside it.
    bool paired = true;
    int32_t* offsets = harmonicPairOffsets.data() + size_t(groupStarts[g]) * kLanePairs;
    for (int32_t h = 0; h < most; ++h) {
      for (int32_t pair = 0; pair < kLanePairs; ++pair) {
        const int32_t lower = g * kSearchLanes + 2 * pair;
        const int32_t first = harmonicBins[BinIndex(lower, h)];
        const int32_t second = harmonicBins[BinIndex(lower + 1, h)];
        int32_t kind = second - first;  // the span, while both lanes have the harmonic
        if (first > lastBin) {
          kind = 0;  // neither has it: the zero beside the zero past the spectrum
        } else if (second > lastBin) {
          kind = kPairKinds - 1;
        } else if (kind < 0 || kind >= kPairKinds - 1) {
          paired = false;
        }
        offsets[h * kLanePairs + pair] = kind * pairStride + 2 * first;
      }
    }
    groupsInPairs[g] = paired ? 1 : 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Sizes

// All sizes follow from the 20 Hz period P (the longest period the engine can meet) and the
// block size b: grains of up to 4P + 2 samples, an input ring that keeps every sample a grain or
// an analysis frame can still read, an output ring that holds every grain that can overlap the
// samples not yet emitted, and a latency of 6P + 3 + 10b that puts each grain's input before the
// newest sample and its output after the last one emitted.
bool PsolaClass::Allocate() {
  FreeBuffers();
  if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate) || blockSize < 1) return false;

  const int64_t p20 = int64_t(sampleRate / 20.0f) + 1;
  const int64_t w = int64_t(double(float(p20) * windowFactor) + 0.5);
  const int64_t g = 2 * (int64_t(float(p20) * grainFactor) + 1);
  const int64_t b = blockSize;
  const int64_t resampled = 2 * g + 1;
  const int64_t outputLength = resampled + 2 * b + 1;
  int64_t inputLength = g + 11 * b + g / 2;
  if (inputLength < g + b) inputLength = g + b;
  if (inputLength < w) inputLength = w;
  if (outputLength > kMaxRingLength || inputLength > kMaxRingLength) return false;

  period20Hz = int32_t(p20);
  windowCapacity = int32_t(w);
  grainCapacity = int32_t(g);
  resampledCapacity = int32_t(resampled);
  outputRingLength = int32_t(outputLength);
  inputRingLength = int32_t(inputLength);
  latency = int32_t(g / 2 + (g + b) + 9 * b);
  silenceBeforeSkipping = inputLength + outputLength + 2 * b;
  silentFrames[0] = silentFrames[1] = 0;
  inputPosition = latency;
  ForgetTheSound();
  inputWritePosition = latency;
  outputReadPosition = 0;
  analysisStart = 0;
  analysisMark = synthesisMark = double(grainCapacity);
  sampleClock = g + b;
  grainReachLimit = int32_t((g - 2) / 2);

  UpdateRangeSizes();
  const int log2n = int(std::ceil(std::log10(double(windowCapacity)) / std::log10(2.0)));
  fftSize = int32_t(1) << log2n;
  binsPerHertz = float(fftSize) / sampleRate;
  try {
    AllocateBuffers(log2n);
  } catch (const std::bad_alloc&) {
    FreeBuffers();
    return false;
  }
  FillAnalysisWindow();
  historyLength = int32_t(periodHistory.size());
  std::fill(periodHistory.begin(), periodHistory.end(), float(shortestPeriod + longestPeriod) * 0.5f);
  grainReach = std::min(grainReachLimit, int32_t(periodHistory[0]));
  newestFrame = oldestFrame = 0;

  BuildCandidateTables();
  allocated = true;
  return true;
}

// Every buffer that depends on the rate or the block size, zeroed: the rings start silent, so
// nothing but the input ever reaches the output. The zeroed arrays' pages are touched only where
// the voice reaches (one channel's output ring and grain stay untouched for mono, the pair tables
// above the band never are); the audio thread's first touch of a page is a page fault of memory
// allocated here, not an allocation. A DSP factory's ZException passes on.
void PsolaClass::AllocateBuffers(int32_t log2n) {
  for (int c = 0; c < 2; ++c) {
    inputRings[c].assign(size_t(inputRingLength), 0.0f);
    outputRings[c].Assign(size_t(outputRingLength));
  }
  ringsSilent = true;
  analysisWindow.Assign(size_t(windowCapacity));
  grainWindow.Assign(size_t(grainCapacity));
  for (int c = 0; c < 2; ++c) grains[c].Assign(size_t(grainCapacity));
  marks.Allocate(grainCapacity);

  const size_t history = size_t(float(inputRingLength) / float(blockSize)) + 1;
  // A slot for every block the input ring can hold a sample of.
  for (int c = 0; c < 2; ++c) blockSilences[c].assign(size_t(inputRingLength / blockSize) + 2, 0);
  periodHistory.assign(history, 0.0f);
  rawVoicingHistory.assign(history, 0.0f);
  voicingHistory.assign(history, 0.0f);
  voiceHistory.assign(history, 0.0f);
  aboveHistory.assign(history, 0.0f);
  framePositions.assign(history, 0.0);

  gain.reset(ZGain::Create(false));
  const uint32_t bins = uint32_t(fftSize / 2 + 1);
  // Every bin the reader weighs a partial at, which holds the band's and its harmonics': up to
  // three times the highest voice a range reads (each rounded to the nearest, one to spare).
  const uint32_t readBins = uint32_t(std::ceil(kPartialReach * kHighestPitchCeiling * binsPerHertz)) + 2;
  fft.reset(new ZPrunedFourierTransform(log2n, std::min(kSpectrumDecimationLog2, log2n - 2), std::min(readBins, bins)));
  reader.Allocate(windowCapacity, int32_t(bins), log2n);
  // Every bin of the spectrum and the zero past it, for each kind of pair.
  pairStride = 2 * int32_t(bins + 1);
  harmonicPairs.Assign(size_t(kPairKinds) * size_t(pairStride));
  spectrumBuffer.reset(new ZBuffer(bins, "ZBuffer"));
  powerBuffer.reset(new ZBuffer(bins, "ZBuffer"));
}

// Rings that nothing was written to since they were made or cleared are left alone: their pages
// stay untouched until the voice reaches them.
void PsolaClass::Reset() {
  if (allocated && !ringsSilent) {
    for (int c = 0; c < 2; ++c) {
      std::fill(outputRings[c].begin(), outputRings[c].end(), 0.0f);
      std::fill(inputRings[c].begin(), inputRings[c].end(), 0.0f);
    }
    ringsSilent = true;
  }
  std::fill(candidateScores.begin(), candidateScores.end(), 0.0f);
  tonality = 1.0f;
  correctionRatio = 1.0f;
  detectedPitch = inputPitchMeter = outputPitchMeter = (lowestPitch + highestPitch) * 0.5f;
  ForgetTheSound();
}

// The rings are silent up to the next input sample.
void PsolaClass::ForgetTheSound() {
  lastStepMark = -1.0;
  silentBefore = inputPosition;
  for (int c = 0; c < 2; ++c) inSilence[c] = true;
}

// ---------------------------------------------------------------------------------------------
// One block

void PsolaClass::Process(float** inputs, float** outputs, int frames) { ProcessStereo(inputs, outputs, frames); }

// Input sample k lands at absolute position latency + k and output sample k is read from
// position k; analysis and synthesis both work on absolute positions, so the output is the
// input delayed by exactly the latency.
void PsolaClass::ProcessStereo(float** inputs, float** outputs, int frames) {
  if (frames < 1) return;
  if (!allocated) {
    for (int c = 0; c < 2; ++c) std::fill(outputs[c], outputs[c] + frames, 0.0f);
    return;
  }
  oneChannel = false;
  WriteInput(inputs, 2, frames);
  AnalyzePitch();
  SynthesizeStereo();
  ReadOutput(outputs, 2, frames);
  AdvanceBlock(frames);
}

void PsolaClass::ProcessMono(float** inputs, float** outputs, int frames) {
  if (frames < 1) return;
  if (!allocated) {
    for (int c = 0; c < 2; ++c) std::fill(outputs[c], outputs[c] + frames, 0.0f);
    return;
  }
  oneChannel = true;
  WriteInput(inputs, 1, frames);
  AnalyzePitch();
  SynthesizeMono();
  ReadOutput(outputs, 1, frames);
  std::copy(outputs[0], outputs[0] + frames, outputs[1]);
  AdvanceBlock(frames);
}

// Besides the samples, each channel's silences: how long its input has been exact zeros, and how
// much of this block belongs to a silence.
void PsolaClass::WriteInput(float* const* inputs, int channels, int frames) {
  ringsSilent = false;
  const size_t slot = size_t((inputPosition - latency) / blockSize) % blockSilences[0].size();
  for (int c = 0; c < channels; ++c) {
    const float* in = inputs[c];
    const float* sound = std::find_if(in, in + frames, [](float x) { return x != 0.0f; });
    if (sound == in + frames) {
      blockSilences[c][slot] = frames;
      inSilence[c] = true;
      silentFrames[c] += frames;
    } else {
      blockSilences[c][slot] = inSilence[c] ? int32_t(sound - in) : 0;
      inSilence[c] = false;
      silentFrames[c] = 0;
    }
  }
  inputPosition += frames;
  for (int c = 0; c < channels; ++c) {
    int32_t position = inputWritePosition;
    for (int done = 0; done < frames;) {
      const int run = std::min(frames - done, inputRingLength - position);
      std::memcpy(inputRings[c].data() + position, inputs[c] + done, size_t(run) * sizeof(float));
      done += run;
      position = (position + run) % inputRingLength;
    }
  }
  inputWritePosition = int32_t((int64_t(inputWritePosition) + frames) % inputRingLength);
}

// Copies the finished samples out and zeroes them for the grains to come.
void PsolaClass::ReadOutput(float** outputs, int channels, int frames) {
  for (int c = 0; c < channels; ++c) {
    int32_t position = outputReadPosition;
    for (int done = 0; done < frames;) {
      const int run = std::min(frames - done, outputRingLength - position);
      std::memcpy(outputs[c] + done, outputRings[c].data() + position, size_t(run) * sizeof(float));
      std::memset(outputRings[c].data() + position, 0, size_t(run) * sizeof(float));
      done += run;
      position = (position + run) % outputRingLength;
    }
  }
  outputReadPosition = int32_t((int64_t(outputReadPosition) + frames) % outputRingLength);
}

void PsolaClass::AdvanceBlock(int frames) {
  sampleClock += frames;
  newestFrame = (newestFrame + 1) % historyLength;
  if (newestFrame == oldestFrame) oldestFrame = (newestFrame + 1) % historyLength;
}

// ---------------------------------------------------------------------------------------------
// Pitch detection
//
// Once per block, on the newest windowLength input samples: the frame's log power spectrum is
// normalised over the band from the lowest pitch to the top frequency to span -1 to +1; the
// spread of that band says how tonal the frame is (clear harmonic peaks spread it, noise does
// not), and so does how well the frame repeats after its own period; the frame's level gates that
// down below -50 dB. Every candidate is scored by the weighted sum of the normalised spectrum at its
// harmonics, blended into its old score with the voicing as the weight, so unvoiced and silent
// frames leave the scores, and the pitch, as they were. The frame's pitch is its own period where
// the frame clearly repeats after it, and otherwise the best score's, placed on the band and at the
// frame's period near it; a frame that does not repeat after the period read holds no voice: the
// synthesis does not correct it, and it keeps the pitch of the frames before it. Those readings
// (the period, the placement, the octave checks) are the reader's rules (PitchReader); this runs
// the steps in their order and records the frame.
void PsolaClass::AnalyzePitch() {
  reader.BeginFrame(Grid());
  frameEnergy = WindowFrame();
  const Band band = BandBins();
  const int32_t lastBin = fftSize / 2;
  const bool search = highestPitch >= lowestPitch;
  const uint32_t usedBins = uint32_t(std::max(band.high, search ? highestHarmonicBin : 0) + 1);
  float* spectrum = PowerSpectrum(usedBins);
  const Spread spread = NormaliseBand(spectrum, band);
  const float gate = EnergyGate();
  float measured = BandTonality(spread.variance);
  if (search) {
    ScoreCandidates(spectrum, lastBin);
    // The power buffer keeps the frame's linear power, and the FFT its spectrum, until the next
    // frame: the frame's own period comes from them, and the verdict reads them again.
    if (gate > 0.0f) {
      const float energy = frameEnergy * float(windowLength);
      measured = std::max(measured, reader.ReadPeriod(powerBuffer->GetData(), int32_t(usedBins), energy, *fft));
    }
  }
  tonality = measured * gate;
  float voice = 0.0f;
  float readAt = 0.0f;  // samples from the frame's middle
  float soundAbove = 0.0f;  // Hz: the pitch of a sound above the range the frame holds, 0 for none
  if (search) {
    BlendScores(tonality, spectrum, band);
    // The frame's verdict: a voice of the range, a sound above it, or nothing (PitchReader::Decide).
    // A frame that holds no voice leaves the pitch where the frames before it left it: it is not
    // corrected, and the synthesis steps through it at the period it holds. Its readings are no
    // period of the sound: a tone below the range read near the grid's bottom in some frames and
    // at a harmonic in others, and the grains, placed at those periods in turn, overlapped
    // unevenly; a near-sine 600 cents below "Female" at 48 kHz came out with a burst 16 cents off,
    // with not a frame corrected. The reader remembers what it read all the same.
    const PitchReader::Verdict verdict = reader.Decide(BestCandidate(), tonality);
    if (verdict.voiced) {
      detectedPitch = verdict.pitch;
      voice = tonality;
      readAt = verdict.readAt;
    }
    soundAbove = verdict.above;
    reader.RememberVoice(verdict.pitch, tonality);
  }
  detectedPeriod = sampleRate / detectedPitch;
  // A sound above the range is no voice, and the pitch and the read-outs keep the last voice's;
  // but the grains step through it by its own period, so that a transposition moves it.
  RecordFrame(tonality, voice, readAt, soundAbove > 0.0f ? sampleRate / soundAbove : detectedPeriod);
  aboveHistory[newestFrame] = soundAbove;
  ApplyMedianGuard();
}

CandidateGrid PsolaClass::Grid() const {
  return CandidateGrid{candidateFrequencies.data(), candidateScores.data(), harmonicSums.data(),
                       harmonicCounts.data(), harmonicWeights.data(), topHarmonicWeights.data(), gridSize,
                       lowestPitch, highestPitch, binsPerHertz, sampleRate, windowLength, topFrequency};
}

// The one-channel form fills only the first ring and analyses it whatever the reference names.
AnalysedInput PsolaClass::Analysed() const {
  const uint16_t channel = oneChannel ? 0 : uint16_t(analysisChannel);
  return AnalysedInput{{inputRings[0].data(), inputRings[1].data()}, inputRingLength, channel};
}

// The frame is the newest windowLength samples of the analysis channel (or of the sum of both),
// kept in the reader's frame samples, times the analysis window. The reader takes the input before
// the frame from the rings.
float PsolaClass::WindowFrame() {
  const int32_t n = windowLength;
  analysisStart = inputWritePosition - n;
  if (analysisStart < 0) analysisStart += inputRingLength;
  const AnalysedInput input = Analysed();
  float* samples = reader.FrameSamples();
  input.Copy(analysisStart, n, samples);
  reader.SetInput(input, analysisStart);
  float* frame = fft->GetInput();
  const float* window = analysisWindow.data();
  for (int32_t i = 0; i < n; ++i) frame[i] = window[i] * samples[i];
  return DotProduct(frame, frame, n) / float(n);
}

// The bins nearest the lowest pitch and the top frequency, held to the spectrum.
PsolaClass::Band PsolaClass::BandBins() const {
  const int32_t lastBin = fftSize / 2;
  const float N = float(fftSize);
  return Band{std::min(int32_t(double(N * lowestPitch / sampleRate) + 0.5), lastBin),
              std::min(int32_t(double(N * topFrequency / sampleRate) + 0.5), lastBin)};
}

// |X|^2 from the transform's real and imaginary parts, kept linear in the power buffer, then in
// dB in the spectrum buffer. Only the bins the band and the candidate tables read are computed;
// both buffers are then given their full length back.
float* PsolaClass::PowerSpectrum(uint32_t usedBins) {
  const uint32_t bins = uint32_t(fftSize / 2 + 1);
  spectrumBuffer->SetLength(usedBins);
  powerBuffer->SetLength(usedBins);
  fft->Forward(uint32_t(windowLength), usedBins, spectrumBuffer->GetData(), powerBuffer->GetData());
  gain->Multiply(*spectrumBuffer, *spectrumBuffer);
  gain->MultiplyAdd(*powerBuffer, *powerBuffer, *spectrumBuffer);
  powerBuffer->Copy(spectrumBuffer.get());
  gain->PowerToDb(*spectrumBuffer);
  spectrumBuffer->SetLength(bins);
  powerBuffer->SetLength(bins);
  return spectrumBuffer->GetData();
}

// The band's dB values become (value - mid) x scale, mid halfway between its minimum and maximum
// and scale 2 / (maximum - minimum) (1 for a flat band), so the band spans -1 to +1. Extremes and
// sums run in kSumLanes lanes.
PsolaClass::Spread PsolaClass::NormaliseBand(float* spectrum, Band band) {
  const int32_t lo = band.low, hi = band.high;
  float maxima[kSumLanes], minima[kSumLanes];
  std::fill(maxima, maxima + kSumLanes, spectrum[lo]);
  std::fill(minima, minima + kSumLanes, spectrum[lo]);
  int32_t i = lo + 1;
  for (; i + kSumLanes <= hi + 1; i += kSumLanes) {
    for (int j = 0; j < kSumLanes; ++j) {
      const float v = spectrum[i + j];
      maxima[j] = v > maxima[j] ? v : maxima[j];
      minima[j] = v < minima[j] ? v : minima[j];
    }
  }
  for (; i <= hi; ++i) {
    maxima[0] = spectrum[i] > maxima[0] ? spectrum[i] : maxima[0];
    minima[0] = spectrum[i] < minima[0] ? spectrum[i] : minima[0];
  }
  float maximum = maxima[0], minimum = minima[0];
  for (int j = 1; j < kSumLanes; ++j) {
    maximum = maxima[j] > maximum ? maxima[j] : maximum;
    minimum = minima[j] < minimum ? minima[j] : minimum;
  }
  const float mid = (minimum + maximum) * 0.5f;
  const float scale = maximum - minimum > 0.0f ? 2.0f / (maximum - minimum) : 1.0f;
  return ScaleBand(spectrum, lo, hi, mid, scale);
}

// values[lo..hi] become (value - mid) x scale, summed in kSumLanes lanes, the tail in the first.
PsolaClass::Spread PsolaClass::ScaleBand(float* values, int32_t lo, int32_t hi, float mid, float scale) {
  float sums[kSumLanes] = {}, squares[kSumLanes] = {};
  int32_t i = lo;
  for (; i + kSumLanes <= hi + 1; i += kSumLanes) {
    for (int j = 0; j < kSumLanes; ++j) {
      const float v = (values[i + j] - mid) * scale;
      values[i + j] = v;
      sums[j] += v;
      squares[j] += v * v;
    }
  }
  for (; i <= hi; ++i) {
    const float v = (values[i] - mid) * scale;
    values[i] = v;
    sums[0] += v;
    squares[0] += v * v;
  }
  float sum = 0.0f, sumOfSquares = 0.0f;
  for (int j = 0; j < kSumLanes; ++j) {
    sum += sums[j];
    sumOfSquares += squares[j];
  }
  const float count = float(hi - lo + 1);
  const float mean = sum / count;
  return Spread{mean, sumOfSquares / count - mean * mean};
}

// Tonality from the band's variance: 0 at 0.13 or less, 1 at 0.18 or more.
float PsolaClass::BandTonality(float variance) {
  const float measured = (variance - 0.13f) / (0.18f - 0.13f);
  return measured > 1.0f ? 1.0f : (measured > 0.0f ? measured : 0.0f);
}

// From the frame's level in dB: 0 below -60 dB, 1 above -50 dB, linear in between.
float PsolaClass::EnergyGate() const {
  const float level = float(10.0 * std::log10(double(frameEnergy + 1e-10f)));
  const float g = (level + 60.0f) / 10.0f;
  return g > 1.0f ? 1.0f : (g > 0.0f ? g : 0.0f);
}

// Each candidate's sum runs from its fundamental up to its top harmonic, which ends the sum with
// its faded weight; a group of neighbours is summed side by side, and the harmonics a candidate
// lacks read the zero past the spectrum, which adds nothing.
void PsolaClass::ScoreCandidates(float* spectrum, int32_t lastBin) {
  spectrum[lastBin + 1] = 0.0f;
#if defined(__SSE2__)
  FillHarmonicPairs(spectrum, lastBin);
#endif
  const float* weights = harmonicWeights.data();
  float* sumsOut = harmonicSums.data();
  const int32_t groups = (gridSize + kSearchLanes - 1) / kSearchLanes;
  for (int32_t g = 0; g < groups; ++g) {
    const int32_t* bins = harmonicBins.data() + BinIndex(g * kSearchLanes, 0);
    const int32_t harmonics = groupHarmonicCounts[g];
    const int32_t first = g * kSearchLanes;
#if defined(__SSE2__)
    // The lanes in two vectors, each lane adding in the scalar order.
    static_assert(kSearchLanes == 8, "two vectors of four lanes");
    __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();
    if (groupsInPairs[g]) {
      // Two lanes in one load from the pair table.
      const int32_t* offsets = harmonicPairOffsets.data() + size_t(groupStarts[g]) * kLanePairs;
      const float* pairs = harmonicPairs.data();
      const auto pairAt = [pairs](int32_t offset) { return reinterpret_cast<const __m64*>(pairs + offset); };
      for (int32_t h = 0; h < harmonics; ++h, offsets += kLanePairs) {
        const __m128 weight = _mm_set1_ps(weights[h]);
        const __m128 a = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pairAt(offsets[0])), pairAt(offsets[1]));
        const __m128 b = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pairAt(offsets[2])), pairAt(offsets[3]));
        low = _mm_add_ps(low, _mm_mul_ps(weight, a));
        high = _mm_add_ps(high, _mm_mul_ps(weight, b));
      }
    } else {
      // Each lane gathering its bin.
      for (int32_t h = 0; h < harmonics; ++h, bins += kSearchLanes) {
        const __m128 weight = _mm_set1_ps(weights[h]);
        const __m128 a = _mm_setr_ps(spectrum[bins[0]], spectrum[bins[1]], spectrum[bins[2]], spectrum[bins[3]]);
        const __m128 b = _mm_setr_ps(spectrum[bins[4]], spectrum[bins[5]], spectrum[bins[6]], spectrum[bins[7]]);
        low = _mm_add_ps(low, _mm_mul_ps(weight, a));
        high = _mm_add_ps(high, _mm_mul_ps(weight, b));
      }
    }
    // The top harmonics, each lane's sum plus its weighted value.
    const int32_t* top = topHarmonicBins.data() + first;
    const __m128 topLow = _mm_setr_ps(spectrum[top[0]], spectrum[top[1]], spectrum[top[2]], spectrum[top[3]]);
    const __m128 topHigh = _mm_setr_ps(spectrum[top[4]], spectrum[top[5]], spectrum[top[6]], spectrum[top[7]]);
    const float* topWeights = topHarmonicWeights.data() + first;
    _mm_storeu_ps(sumsOut + first, _mm_add_ps(low, _mm_mul_ps(_mm_loadu_ps(topWeights), topLow)));
    _mm_storeu_ps(sumsOut + first + 4, _mm_add_ps(high, _mm_mul_ps(_mm_loadu_ps(topWeights + 4), topHigh)));
#else
    float sums[kSearchLanes] = {};
    for (int32_t h = 0; h < harmonics; ++h, bins += kSearchLanes) {
      const float weight = weights[h];
      for (int32_t lane = 0; lane < kSearchLanes; ++lane) sums[lane] += weight * spectrum[bins[lane]];
    }
    for (int32_t lane = 0; lane < kSearchLanes; ++lane) {
      const int32_t c = first + lane;
      sumsOut[c] = sums[lane] + topHarmonicWeights[c] * spectrum[topHarmonicBins[c]];
    }
#endif
  }
}

// The blend runs without a branch, so it vectorises: the voicing is the weight of the new frame,
// so a fully voiced frame replaces the scores and an unvoiced one leaves them.
void PsolaClass::BlendScores(float voicing, const float* spectrum, Band band) {
  const float keep = 1.0f - voicing;
  float* scores = candidateScores.data();
  const float* sums = harmonicSums.data();
  for (int32_t c = 0; c < gridSize; ++c) scores[c] = keep * scores[c] + voicing * sums[c];
  reader.BlendBand(voicing, spectrum, band.low, band.high);
}

// On equal scores the lower candidate wins; scores that are not numbers never win, and none wins
// below -1e6.
int32_t PsolaClass::BestCandidate() const { return FirstLargest(candidateScores.data(), gridSize, -1000000.0f); }

// The frame's position is the centre of the analysed frame less one block, on the scale of the
// pitch marks (samples), moved to where its pitch was read where that was not the frame's middle,
// by less than half a block: the frames a block apart then keep their order, as the history
// lookup walks them (at 8 kHz a block is 93 samples, and the bottom notes of "Upper Register" are
// read up to some 100 samples early, before the frame ahead of it).
void PsolaClass::RecordFrame(float voicing, float voice, float readAt, float period) {
  const float most = 0.5f * float(blockSize - 1);
  readAt = std::max(-most, std::min(most, readAt));
  const int64_t ahead = int64_t(grainCapacity / 2) + sampleClock + 9 * int64_t(blockSize);
  periodHistory[newestFrame] = period;
  rawVoicingHistory[newestFrame] = voicing;
  voicingHistory[newestFrame] = voicing;
  voiceHistory[newestFrame] = voice;
  framePositions[newestFrame] = double(ahead) - 0.5 * double(windowLength) + double(readAt);
}

#if defined(__SSE2__)
// The pair table from the frame's spectrum, for every bin the candidate tables name: kind k < 3
// holds (bin b, bin b + k) at pair b, the last kind (bin b, 0). The zero past the spectrum and
// the upper halves of the last kind are zero from the start and never written.
void PsolaClass::FillHarmonicPairs(float* spectrum, int32_t lastBin) {
  static_assert(kPairKinds == 4, "spans 0, 1 and 2 and the lone lower lane");
  // The spans read up to two bins past the last bin named; past the spectrum they read zeros
  // (the buffer holds whole vectors beyond its last bin).
  spectrum[lastBin + 2] = 0.0f;
  const int32_t end = highestHarmonicBin + 1;
  float* same = harmonicPairs.data();
  float* next = same + pairStride;
  float* second = next + pairStride;
  float* alone = second + pairStride;
  int32_t b = 0;
  for (; b + 4 <= end && b + 6 <= lastBin + 3; b += 4) {
    const __m128 v = _mm_loadu_ps(spectrum + b);
    const __m128 v1 = _mm_loadu_ps(spectrum + b + 1);
    const __m128 v2 = _mm_loadu_ps(spectrum + b + 2);
    _mm_storeu_ps(same + 2 * b, _mm_unpacklo_ps(v, v));
    _mm_storeu_ps(same + 2 * b + 4, _mm_unpackhi_ps(v, v));
    _mm_storeu_ps(next + 2 * b, _mm_unpacklo_ps(v, v1));
    _mm_storeu_ps(next + 2 * b + 4, _mm_unpackhi_ps(v, v1));
    _mm_storeu_ps(second + 2 * b, _mm_unpacklo_ps(v, v2));
    _mm_storeu_ps(second + 2 * b + 4, _mm_unpackhi_ps(v, v2));
    const __m128 zero = _mm_setzero_ps();
    _mm_storeu_ps(alone + 2 * b, _mm_unpacklo_ps(v, zero));
    _mm_storeu_ps(alone + 2 * b + 4, _mm_unpackhi_ps(v, zero));
  }
  for (; b < end; ++b) {
    const float v = spectrum[b];
    same[2 * b] = same[2 * b + 1] = v;
    next[2 * b] = v;
    next[2 * b + 1] = spectrum[b + 1];
    second[2 * b] = v;
    second[2 * b + 1] = spectrum[b + 2];
    alone[2 * b] = v;
  }
}
#endif

// Repairs the frame four blocks back, the middle of the nine newest: its period is replaced by
// the voicing-weighted median of the nine when it strays more than about two semitones from it
// (an octave error of the detector), and its voicing is held at 0.75 or more when this frame or
// one of the two before it is unvoiced, so that the synthesis does not drop the correction for
// one frame at the edge of a voiced stretch. The synthesis reads the histories several blocks
// behind, so the repair always lands before the frame is used.
//
// The median weighs each frame by its voicing as detected, not as held: the hold says nothing
// about how well a period was measured. Weighed by the held voicing, frames already repaired (or
// the mid-range period the histories start with) counted 0.75 against the new frames' own
// voicing, and where a voice reads only faintly voiced (a tone near the top of the range, whose
// band holds its fundamental alone) they outvoted every new frame for good: a 999 Hz tone was
// synthesised at the 186 Hz the histories started with.
void PsolaClass::ApplyMedianGuard() {
  float periods[kGuardFrames];
  float voicings[kGuardFrames];
  periods[0] = periodHistory[newestFrame];
  voicings[0] = rawVoicingHistory[newestFrame];
  for (int k = 1; k < kGuardFrames; ++k) {
    int32_t j = newestFrame - k;
    if (j < 0) j += historyLength;
    periods[k] = periodHistory[j];
    voicings[k] = rawVoicingHistory[j];
  }
  const float hold = voicings[0] < 0.5f || voicings[1] < 0.5f || voicings[2] < 0.5f ? 0.75f : 0.0f;
  const float median = WeightedMedian(periods, voicings, kGuardFrames);

  int32_t d = newestFrame - 4;
  if (d < 0) d += historyLength;
  if (hold > voicingHistory[d]) voicingHistory[d] = hold;
  const float read = periodHistory[d];
  const float ratio = read / median;
  if (ratio > kGuardHigh || ratio < kGuardLow) periodHistory[d] = median;
  PitchReader::Revise(
      PitchReader::VerdictHistory{voiceHistory.data(), aboveHistory.data(), periodHistory.data(), historyLength, sampleRate},
      d, sampleRate / read);
}

// ---------------------------------------------------------------------------------------------
// Correction toward the scale

// The nearest allowed note is the tonic below or above, or one of the scale tones, whichever is
// nearest in semitones (the earlier one on a tie). Ignored notes, judged by the input's own
// nearest semitone, and frames of voicing exactly 0 aim at no correction. The ratio glides to its
// target by the smoothing coefficient at every call.
float PsolaClass::CorrectionRatio(float pitch, float voicing) {
  // Octaves above the reference, then the position within the octave in semitones, 0 to 12.
  const float octaves = float(std::log10(double(pitch / referencePitch)) / std::log10(2.0));
  const float x = octaves * 12.0f + std::floor(octaves) * -12.0f;

  float targetRatio = 1.0f;
  // A reference pitch so far from the input that the octave cannot be formed aims at no
  // correction rather than at an undefined note.
  if (std::isfinite(x)) {
    const float u = float(int32_t(double(x / 12.0f) + 0.5));
    float target = 12.0f * u;
    const float toTonic = (12.0f - x) * u + (1.0f - u) * x;
    float best = toTonic * toTonic;
    for (int32_t i = 0; i < scaleToneCount; ++i) {
      const float d = (x - scaleTones[i]) * (x - scaleTones[i]);
      if (d < best) {
        best = d;
        target = scaleTones[i];
      }
    }
    const int32_t note = int32_t(double(x) + 0.5) % 12;
    const bool ignored = ignoredNotes && uint32_t(note) < ignoredNotes->GetLength() &&
                         ignoredNotes->GetData()[note] == 1.0f;
    if (!ignored && voicing != 0.0f) targetRatio = float(std::pow(2.0, double((target - x) / 12.0f)));
  }
  correctionRatio = smoothingCoefficient * correctionRatio + (1.0f - smoothingCoefficient) * targetRatio;
  return correctionRatio;
}

// ---------------------------------------------------------------------------------------------
// Pitch-synchronous overlap-add synthesis

// A channel whose input has been exact zeros for longer than both rings hold has nothing but zeros
// in either ring, and every grain cut from it is zero: its synthesis is skipped, which changes no
// output sample. The one-channel types of a plug-in feed their second channel such silence.
void PsolaClass::SynthesizeStereo() {
  int channels[2];
  int count = 0;
  for (int c = 0; c < 2; ++c)
    if (silentFrames[c] < silenceBeforeSkipping) channels[count++] = c;
  Synthesize(channels, count);
}

// Positions the input ring no longer holds, or not yet, are not asked for: a grain reads only
// what the ring holds.
inline bool PsolaClass::SilentAt(int c, int64_t position) const {
  if (position < silentBefore) return true;
  if (position >= inputPosition) return inSilence[c];
  const int64_t block = (position - latency) / blockSize;
  const int32_t leading = blockSilences[c][size_t(block) % blockSilences[c].size()];
  return position - latency - block * blockSize < leading;
}

// Whether a grain reaching `reach` samples back from `mark` starts in a silence, or within a block
// after one, in every channel listed.
bool PsolaClass::StartsAtAnOnset(double mark, float reach, const int* channels, int count) const {
  const int64_t start = int64_t(mark) - int64_t(reach);
  bool onset = count > 0;
  for (int n = 0; n < count && onset; ++n)
    onset = SilentAt(channels[n], start) || SilentAt(channels[n], start - blockSize);
  return onset;
}

void PsolaClass::SynthesizeMono() {
  const int first[1] = {0};
  Synthesize(first, 1);
}

// The frames' positions rise from the oldest to the newest, and the marks lie nearer the newest:
// the frames are walked back from it to the first that lies before the position, and the position
// lies between that frame and the one after.
PsolaClass::HistoryPoint PsolaClass::Locate(double position) const {
  if (position >= framePositions[newestFrame]) return HistoryPoint{newestFrame, newestFrame, 0.0f};
  if (position <= framePositions[oldestFrame]) return HistoryPoint{oldestFrame, oldestFrame, 0.0f};
  int32_t k = newestFrame;
  int32_t j = k == 0 ? historyLength - 1 : k - 1;
  while (!(framePositions[j] < position)) {
    k = j;
    j = j == 0 ? historyLength - 1 : j - 1;
  }
  const double f = (position - framePositions[j]) / (framePositions[k] - framePositions[j]);
  return HistoryPoint{j, k, float(f)};
}

float PsolaClass::ValueAt(const std::vector<float>& history, const HistoryPoint& point) {
  if (point.j == point.k) return history[point.j];
  return history[point.j] + point.f * (history[point.k] - history[point.j]);
}

// A silence's period is no voice's, and a mark just after a sound's onset read the pitch between
// the two (E0 after a quarter block of silence: 88 Hz on the input read-out).
float PsolaClass::VoicePeriodAt(const HistoryPoint& point) const {
  if (!(voiceHistory[point.j] > 0.0f)) return periodHistory[point.k];
  if (!(voiceHistory[point.k] > 0.0f)) return periodHistory[point.j];
  return ValueAt(periodHistory, point);
}

// Output pitch marks (synthesis marks) follow each other at the local period divided by the
// pitch ratio; each takes the input pitch mark (analysis mark, moved in whole periods) nearest to
// it, and a grain cut around that mark is added into the output centred on the synthesis mark.
// Every grain whose synthesis mark lies before the sample clock is placed now: its samples all lie
// after the last output sample emitted and before the newest input sample.
//
// A voice's marks are pitch-synchronous. The output repeats each grain's cycle at the spacing of
// the synthesis marks, so it is heard at that spacing only where the analysis marks step through
// the input by whole cycles of the voice; a step longer or shorter than the cycle shifts the
// output's pitch by as much. The periods read from the frames are means over a frame, a block
// apart, while a voice with a vibrato changes its cycle within one, so a voice's analysis mark
// steps by the interval after which the input around it repeats and moves to the voice's sharpest
// edge (MarkPlacement). Both that interval and the synthesis marks' spacing follow the period read
// halfway along the step, the pitch the correction aims from: the interval is looked for around
// it, and while correcting the spacing is that period over the ratio, which lands the output on its
// note whatever that reading's error. Where nothing is corrected, the interval over the ratio keeps
// the voice's own cycles. Where the input holds no voice the marks step by the period read.
void PsolaClass::Synthesize(const int* channels, int count) {
  const float transposition = transposeEnabled ? pitchFactor : 1.0f;
  const float formantReading = transposeEnabled ? formantFactor : 1.0f;
  const double clock = double(sampleClock);

  if (clock > synthesisMark) {
    while (synthesisMark < clock) {
      MarkStep step = MoveAnalysisMark();
      // A grain that starts, on either side, in a silence or in the first block of the sound after
      // it is cut where it is placed: a sound that starts from silence comes out in time and in
      // shape with its input for its first block, and the correction's grains take over from
      // there. A render of a region that starts mid-note hands over from the dry signal to the
      // engine's output 73 samples in (at 44.1 and 48 kHz; later at higher rates, always within
      // the first block); with the marks as far apart as the silence before had left them, or
      // a grain's input a few samples from its place, the output jumped there, by up to ten times
      // the input's steps around it.
      if (StartsAtAnOnset(std::min(analysisMark, synthesisMark), float(grainReach), channels, count)) {
        analysisMark = synthesisMark;
        step = StepFrom(analysisMark);
      }
      const float voicing = ValueAt(voicingHistory, step.at);
      // The correction compares the note with the pitch the grains hold. The next grain's input
      // lies a period on, so the voice between the two marks, halfway along the step, sets the
      // pitch the output is heard at. A frame is entered one block before its centre, so the
      // history holds that pitch a block earlier. Read at the mark itself, the correction ran a
      // block ahead of a gliding voice (10 ms: 6 cents at 600 cents/s).
      const float heldPeriod = step.held;
      const float inputPitch = 1.0f / (heldPeriod / sampleRate);
      // Where the input holds no voice (noise, silence) the correction aims at no correction, as it
      // does for voicing 0: the held voicing of a breath or a pause was moved to its note like a
      // voice (silence before a phrase by 90 cents, to the note of the period the histories start
      // with). The input read-out holds the pitch of the last mark that held a voice (before the
      // first, the value the engine was made or reset with), and the output read-out is that pitch
      // times the ratio applied at this mark.
      const float ratio = correctionEnabled
                              ? transposition * CorrectionRatio(inputPitch, step.voice ? voicing : 0.0f)
                              : transposition;
      if (step.voice) inputPitchMeter = inputPitch;
      outputPitchMeter = inputPitchMeter * ratio;

      // The period the next mark steps by: the output repeats each grain at it over the ratio.
      float length = ValueAt(periodHistory, Locate(synthesisMark));
      if (step.voice) length = correctionEnabled ? heldPeriod : float(step.interval);
      // The grain reaches back as far as the last one reached forward, and forward by that period:
      // each half of a grain ends where the neighbouring grain's half of the same length starts,
      // so the grains add up to the gain of two one period apart, however the period changes
      // from mark to mark. Unvoiced sound lowered in pitch reaches further, so that the wider
      // spacing of its marks leaves no gaps of silence.
      const float rawVoicing = ValueAt(rawVoicingHistory, Locate(synthesisMark));
      float reach = length;
      if (ratio < 1.0f && rawVoicing <= 0.3f)
        reach *= std::min(2.0f, (1.0f - rawVoicing) * 0.5f * (1.0f / ratio - 1.0f) + 1.0f);
      const int32_t right = std::min(grainReachLimit, std::max(int32_t(1), int32_t(reach)));
      if (count > 0) PlaceGrain(channels, count, grainReach, right, formantReading);
      grainReach = right;

      // The next mark; a step below one sample (only a broken ratio could give one) still moves
      // on, so the loop always ends.
      float next = length / ratio;
      if (!(next >= 1.0f)) next = 1.0f;
      synthesisMark += next;
    }
  }

  // Keep the analysis mark at the period boundary nearest the synthesis mark between blocks.
  MoveAnalysisMark();
}

// The analysis mark moves forward only, by whole steps, to the one nearest the synthesis mark; on
// a tie it stays. A move to an edge that would not leave the mark behind is not taken, so every
// step gains at least a sample and the walk ends within the distance to the synthesis mark.
PsolaClass::MarkStep PsolaClass::MoveAnalysisMark() {
  MarkStep step = StepFrom(analysisMark);
  while (std::fabs(analysisMark + step.interval - synthesisMark) < std::fabs(analysisMark - synthesisMark)) {
    const double next = analysisMark + step.interval;
    const double edge = step.repeats ? marks.SharpestEdgeNear(Analysed(), next, step.interval, step.period) : next;
    analysisMark = edge >= analysisMark + 1.0 ? edge : next;
    step = StepFrom(analysisMark);
  }
  return step;
}

// A mark's step is asked for again where the synthesis takes up the mark the last block's catch-up
// left: the histories and the input it reads no longer change there, so the step is kept.
PsolaClass::MarkStep PsolaClass::StepFrom(double mark) {
  if (mark == lastStepMark) return lastStep;
  MarkStep step;
  step.at = Locate(mark);
  step.period = ValueAt(periodHistory, step.at);
  step.voice = ValueAt(voiceHistory, step.at) > 0.0f;
  const HistoryPoint heldAt = Locate(mark + 0.5 * double(step.period) - double(blockSize));
  step.held = step.voice ? VoicePeriodAt(heldAt) : ValueAt(periodHistory, heldAt);
  step.interval = step.voice ? marks.VoiceInterval(Analysed(), mark, step.held) : 0.0;
  step.repeats = step.interval > 0.0;
  if (!step.repeats) step.interval = double(step.voice ? step.held : step.period);
  lastStepMark = mark;
  lastStep = step;
  return step;
}

// One grain: the input from `left` samples before the analysis mark to `right` samples after it,
// windowed, then read at the formant factor into left / factor and right / factor output samples
// either side of the synthesis mark.
void PsolaClass::PlaceGrain(const int* channels, int count, int32_t left, int32_t right, float formantReading) {
  grainInputIndex = RingIndex(analysisMark, inputRingLength);
  grainOutputIndex = RingIndex(synthesisMark, outputRingLength);
  const int32_t grainLength = left + right;
  const int32_t outputLeft = int32_t(float(left) / formantReading);
  const int32_t outputLength = outputLeft + int32_t(float(right) / formantReading);

  int32_t startIn = grainInputIndex - left;
  if (startIn < 0) startIn += inputRingLength;
  int32_t startOut = grainOutputIndex - outputLeft;
  if (startOut < 0) startOut += outputRingLength;
  const float phi = float(analysisMark - std::trunc(analysisMark));
  const float psi = float(synthesisMark - std::trunc(synthesisMark));

  FillGrainWindow(left, right, phi);

  // Cut the windowed grain from each channel. The two samples past its end read as silence: the
  // interpolation below may touch them.
  for (int n = 0; n < count; ++n) {
    const int c = channels[n];
    float* grain = grains[c].data();
    const float* ring = inputRings[c].data();
    for (int32_t k = 0, index = startIn; k < grainLength;) {
      const int32_t run = std::min(grainLength - k, inputRingLength - index);
      const float* source = ring + index;
      const float* window = grainWindow.data() + k;
      float* out = grain + k;
      for (int32_t i = 0; i < run; ++i) out[i] = window[i] * source[i];
      k += run;
      index = 0;
    }
    grain[grainLength] = 0.0f;
    grain[grainLength + 1] = 0.0f;
  }

  // Resample about the grain's mark so that it lands on the synthesis mark's fraction, adding
  // each sample into the output ring as it is made, one run of the ring at a time.
  const float half = float(outputLeft);
  const float centre = float(left) + phi;
  // Read at its own pace (no formant shift), output sample k reads the grain phi - psi on: a whole
  // number of samples and a fixed fraction of one. The first sample, where that falls before the
  // grain's first, is carried on from its first two, as the reading about the centre does.
  const float shift = phi - psi;
  const int32_t whole = int32_t(std::floor(shift));
  const float fraction = shift - float(whole);
  for (int n = 0; n < count; ++n) {
    const float* grain = grains[channels[n]].data();
    float* ring = outputRings[channels[n]].data();
    for (int32_t k = 0, index = startOut; k < outputLength;) {
      const int32_t end = k + std::min(outputLength - k, outputRingLength - index);
      if (formantReading != 1.0f) {
        AddResampled(grain, ring + index, k, end, half, formantReading, centre, psi);
      } else {
        int32_t from = k;
        if (from == 0 && whole < 0 && end > 0) {
          ring[index] += grain[0] + (grain[1] - grain[0]) * shift;
          from = 1;
        }
        AddShifted(grain, ring + index + (from - k), from, end, whole, fraction);
      }
      k = end;
      index = 0;
    }
  }
}

// The window: w(u) = 0.5 (1 + 1.125 cos(pi u) - 0.125 cos(3 pi u)), 0 at u = -1 and +1, with
// w(u) + w(u - 1) = 1, so a grain's half that ends where the next grain's half of the same length
// starts adds up with it to a flat gain. Sample k of a grain whose halves are `left` and `right`
// samples sits at d = k - left - phi from the mark, and at u = (d + 0.5) / (left + 0.5) before it,
// (d + 0.5) / (right + 0.5) after it, so that its angle pi u steps by a constant in each half.
void PsolaClass::FillGrainWindow(int32_t left, int32_t right, float phi) {
  const double before = M_PI / (double(left) + 0.5), after = M_PI / (double(right) + 0.5);
  if (left == right) {  // the usual grain: one step all the way
    FillWindowRun(grainWindow.data(), left + right, (0.5 - double(left) - double(phi)) * before, before);
    return;
  }
  const int32_t split = left + (phi > 0.5f ? 1 : 0);  // the first sample at or after the mark
  FillWindowRun(grainWindow.data(), split, (0.5 - double(left) - double(phi)) * before, before);
  FillWindowRun(grainWindow.data() + split, left + right - split, (double(split - left) + 0.5 - double(phi)) * after,
                after);
}

int32_t PsolaClass::FrameIndex(int framesBack) const {
  int32_t index = (newestFrame - 1 - framesBack) % historyLength;
  if (index < 0) index += historyLength;
  return index;
}

}  // namespace tarvo
