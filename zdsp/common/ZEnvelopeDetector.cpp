/*
 * Follows a signal's level in decibels, one block at a time, and keeps a held peak and a count of
 * clips beside it. Process squares the samples, turns their mean into a decibel target and moves
 * the level towards it at the attack or release rate. The setters derive per-sample coefficients,
 * which are converted for a whole block only when a setting or the block length has changed.
 */
#include "ZEnvelopeDetector.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ZBuffer.h"
#include "ZDebug.h"
#include "ZEnvelopeDetectorAccelerate.h"
#include "ZException.h"

namespace tarvo {

namespace {

const float kSilenceDb = -144.0f;

bool ZeroOrDenormal(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits & 0x7F800000u) == 0;
}

}  // namespace

// The coefficients start at 0, so the level stays at -144 dB until a setter has derived them;
// SetSampleRate derives both from the stored times.
ZEnvelopeDetector::ZEnvelopeDetector()
    : sampleRate(44100.0f),
      attackTime(1.0f),
      releaseTime(1.0f),
      attackCoefficient(0.0f),
      releaseCoefficient(0.0f),
      blockAttackCoefficient(0.0f),
      blockReleaseCoefficient(0.0f),
      coefficientsChanged(false),
      level(kSilenceDb),
      peakPower(0.0f),
      holdTime(3.0f),
      timeSincePeak(0.0f),
      clipEvents(0),
      clipRun(0),
      blockLength(0) {
  SetName("ZEnvelopeDetector");
}

ZEnvelopeDetector::~ZEnvelopeDetector() = default;

ZEnvelopeDetector* ZEnvelopeDetector::Create(bool generic) {
  ZEnvelopeDetector* detector = nullptr;
  if (generic) {
    detector = new (std::nothrow) ZEnvelopeDetector;
  } else {
    switch (GetProcessorType()) {
      case kProcessorScalar:
      case kProcessorAltiVec:
        detector = new (std::nothrow) ZEnvelopeDetector;
        break;
      case kProcessorSSE:
      case kProcessorSSE2:
        detector = new (std::nothrow) ZEnvelopeDetectorAccelerate;
        break;
    }
  }
  if (!detector) ZTHROW(2, "Unable to allocate a ZEnvelopeDetector.");
  return detector;
}

// The per-sample step that leaves a quarter of the distance after the given time: 1 ms at 44100 Hz
// is 44.1 samples, and 1 - 0.25^(1/44.1) is about 0.031. A zero, negative or NaN time gives 1, a
// jump straight to the target.
float ZEnvelopeDetector::Coefficient(float milliseconds, float hertz) {
  if (!(milliseconds > 0.0f)) return 1.0f;
  const float samples = milliseconds * 0.001f * hertz;
  return 1.0f - std::pow(0.25f, 1.0f / samples);
}

void ZEnvelopeDetector::SetAttack(float milliseconds) {
  attackTime = milliseconds;
  attackCoefficient = Coefficient(attackTime, sampleRate);
  coefficientsChanged = true;
}

void ZEnvelopeDetector::SetRelease(float milliseconds) {
  releaseTime = milliseconds;
  releaseCoefficient = Coefficient(releaseTime, sampleRate);
  coefficientsChanged = true;
}

void ZEnvelopeDetector::SetSampleRate(float hertz) {
  sampleRate = hertz;
  attackCoefficient = Coefficient(attackTime, sampleRate);
  releaseCoefficient = Coefficient(releaseTime, sampleRate);
  coefficientsChanged = true;
}

void ZEnvelopeDetector::UpdateBlockCoefficients(uint32_t n) {
  if (!coefficientsChanged && n == blockLength) return;
  // n single steps towards a constant target leave (1 - a)^n of the distance, so one step does for
  // the block: 0.5 over 2 samples gives 0.75.
  blockAttackCoefficient = 1.0f - std::pow(1.0f - attackCoefficient, float(n));
  blockReleaseCoefficient = 1.0f - std::pow(1.0f - releaseCoefficient, float(n));
  coefficientsChanged = false;
  blockLength = n;
}

void ZEnvelopeDetector::Smooth(float target) {
  if (level <= target)
    level += (target - level) * blockAttackCoefficient;
  else
    level += (target - level) * blockReleaseCoefficient;
}

void ZEnvelopeDetector::AgeHeldPeak(uint32_t n) {
  timeSincePeak += float(n) / sampleRate;
  if (timeSincePeak > holdTime) peakPower = 0.0f;
}

// A square above 1 clips alone, one of exactly 1 only after another of at least 1: squares 1, 1,
// 1.2 make one event with a run of 2.
void ZEnvelopeDetector::CountClip(float square, float previous) {
  if (std::isnan(square)) return;  // neither clips nor ends a run
  if (square > 1.0f || (square == 1.0f && previous >= 1.0f)) {
    if (clipRun == 0) ++clipEvents;
    ++clipRun;
  } else {
    clipRun = 0;
  }
}

void ZEnvelopeDetector::CountClips(const float* squares, uint32_t n) {
  float previous = 0.0f;  // the full-scale rule looks back within the block only
  for (uint32_t i = 0; i < n; ++i) {
    CountClip(squares[i], previous);
    previous = squares[i];
  }
}

// A NaN mean fails the test too and gives the silence target, which keeps it out of the level.
float ZEnvelopeDetector::PowerToTarget(float meanPower) {
  return meanPower > 0.0f ? 10.0f * std::log10(meanPower) : kSilenceDb;
}

float ZEnvelopeDetector::Process(const ZBuffer* block) {
  const uint32_t n = block->GetLength();
  ZAssert(n > 0);
  const float* x = block->GetData();
  // Ages the peak before the scan, so that one past its hold is dropped and this block's largest
  // square can replace it.
  AgeHeldPeak(n);
  float sum = 0.0f;
  float previous = 0.0f;  // the full-scale rule looks back within the block only
  for (uint32_t i = 0; i < n; ++i) {
    float p = x[i] * x[i];
    if (ZeroOrDenormal(p)) p = 0.0f;
    sum += p;
    if (p > peakPower) {
      peakPower = p;
      timeSincePeak = 0.0f;
    }
    CountClip(p, previous);
    previous = p;
  }
  const float target = PowerToTarget(sum / float(n));
  UpdateBlockCoefficients(n);
  Smooth(target);
  return level;
}

}  // namespace tarvo
