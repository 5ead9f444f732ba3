// ZEnvelopeDetector: follows the level of a signal block by block. Each Process measures the
// block's mean power in dB and moves a smoothed level towards it, with separate attack and
// release times; on the way it keeps the held peak power (cleared when no larger peak came for
// the hold time) and counts clipping events (runs of clipped samples).
//
// A time of T ms becomes a per-sample coefficient 1 - 0.25^(1 / (T / 1000 * rate)): following a
// constant target for T ms closes 75 % of the distance. A block of n samples moves the level by
// the factor 1 - (1 - coefficient)^n, so the smoothing does not depend on the block size. Until a
// time or the rate is set the coefficients are 0 and the level stays at -144 dB.
//
// Clipping: a square above 1 clips; a square of exactly 1 (a full-scale sample) clips only after
// a square of at least 1 in the same block. A clipping sample after a non-clipping one begins an
// event; runs continue across blocks.
//
// Thread rule: one thread (the audio thread of the owning bay) calls Process and reads and resets
// the clip events; the setters belong to set-up or to the same thread between blocks.
#pragma once

#include <cstdint>

#include "ZDSPObject.h"

namespace tarvo {

class ZBuffer;

class ZEnvelopeDetector : public ZDSPObject {
 public:
  ZEnvelopeDetector();  // named "ZEnvelopeDetector"; 44100 Hz, 1 ms attack and release, hold 3 s
  ~ZEnvelopeDetector() override;

  // generic true gives this class; otherwise processor types 1 and 2 give this class and 3 and 4
  // ZEnvelopeDetectorAccelerate. Raises ZException 2 "Unable to allocate a ZEnvelopeDetector."
  // for any other type or when memory runs out. The caller owns the object.
  static ZEnvelopeDetector* Create(bool generic);

  void SetAttack(float milliseconds);
  void SetRelease(float milliseconds);
  void SetSampleRate(float hertz);  // recomputes both coefficients from the stored times

  // The new level in dB, for a non-empty block.
  virtual float Process(const ZBuffer* block);

  float GetLevel() const { return level; }                   // dB
  float GetPeakPower() const { return peakPower; }           // largest square since the last clear
  float GetHoldTime() const { return holdTime; }             // seconds
  void SetHoldTime(float seconds) { holdTime = seconds; }
  uint32_t GetClipEvents() const { return clipEvents; }
  void SetClipEvents(uint32_t count) { clipEvents = count; }  // the meter's reset writes 0
  uint32_t GetClipRun() const { return clipRun; }            // samples in the current run
  float GetAttackCoefficient() const { return attackCoefficient; }
  float GetReleaseCoefficient() const { return releaseCoefficient; }
  float GetBlockAttackCoefficient() const { return blockAttackCoefficient; }
  float GetBlockReleaseCoefficient() const { return blockReleaseCoefficient; }

 protected:
  // The block factors for n samples, when a setting or the block length changed.
  void UpdateBlockCoefficients(uint32_t n);
  // Moves the level towards target (dB) by the block attack or release factor.
  void Smooth(float target);
  // Adds the block's duration to the time since the peak; clears the peak after the hold time.
  void AgeHeldPeak(uint32_t n);
  // Counts one square into the clipping runs; previous is the block's square before it (0 for
  // the first).
  void CountClip(float square, float previous);
  // Counts clipping runs over the squares of one block.
  void CountClips(const float* squares, uint32_t n);
  static float PowerToTarget(float meanPower);  // dB, or -144 for no power

  float sampleRate;               // Hz
  float attackTime;               // ms
  float releaseTime;              // ms
  float attackCoefficient;        // per sample, rising level
  float releaseCoefficient;       // per sample, falling level
  float blockAttackCoefficient;   // per block of blockLength samples
  float blockReleaseCoefficient;
  bool coefficientsChanged;
  float level;                    // dB
  float peakPower;                // largest square since the peak was last cleared
  float holdTime;                 // s
  float timeSincePeak;            // s
  uint32_t clipEvents;
  uint32_t clipRun;               // samples
  uint32_t blockLength;           // samples the block factors are computed for

 private:
  static float Coefficient(float milliseconds, float hertz);
};

}  // namespace tarvo
