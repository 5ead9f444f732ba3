// MarkPlacement: where a voice's analysis marks fall, beside the period histories that PsolaClass
// steps the marks by. The output repeats each grain's cycle at the spacing of the synthesis marks,
// so it is heard at that spacing only where the analysis marks step through the input by whole
// cycles of the voice. The periods read from the frames are means over a frame, a block apart,
// and a voice with a vibrato changes its cycle within one; so a voice's mark steps by the interval
// after which the input around it repeats (VoiceInterval), and moves to the voice's sharpest edge
// where it has a narrow one (SharpestEdgeNear), where a cycle's length is the same whichever cycle
// a mark starts in.
//
// Units: positions absolute, on the engine's scale of samples; periods, intervals and lags in
// samples; correlations normalised, -1 to 1.
//
// Set-up: the engine calls Allocate with its grain capacity (the longest run a mark reads) and
// Free with its other buffers. Nothing is allocated per mark.
//
// Thread rule: owned by one PsolaClass and called only from its methods, under its rules: no lock,
// one thread at a time, Allocate and Free at set-up only.
#pragma once

#include <cstdint>

#include "EngineArithmetic.h"
#include "FramePeriod.h"
#include "ZZeroedArray.h"

namespace tarvo {

class MarkPlacement {
 public:
  // The interval of a voice's mark is looked for this share of the period either side of the
  // period it is expected at (about half a semitone).
  static constexpr float kIntervalSpan = 0.03f;

  // Sizes the run of samples a mark reads for runs of up to `capacity` samples, zeroed;
  // std::bad_alloc leaves it. Free gives the memory back.
  void Allocate(int32_t capacity);
  void Free();

  // The interval after which the voice around `mark` repeats: the lag, within kIntervalSpan of
  // `period` and between samples, at which a period of `input` around the mark correlates best with
  // the same that lag later; 0 where nothing there repeats. The walk to the best lag takes at most
  // kIntervalSpan x period / 3 + 1 steps of five lags.
  // Where `period` (the frames' reading) is shorter than FramePeriod::kShortPeriod, that interval is
  // placed anew over its multiples up to FramePeriod::kMultiplesReach lags, comparing whole
  // periods of it (FramePeriod::MultiplesCount) under a taper over a run centred on the cycle the
  // interval steps over (PlaceOverMultiples). Where that run is longer than Capacity() (the
  // engine's grains at rates of a few hundred hertz), the interval stays as the lags about it place it.
  double VoiceInterval(const AnalysedInput& input, double mark, float period);
  // `mark`, moved to the voice's sharpest edge where it has one (the jump of a sawtooth, a glottal
  // pulse) within half a `period`: where the cycles around `mark` and `interval` before it change
  // fastest together, when that is narrow beside the period; else `mark` itself.
  double SharpestEdgeNear(const AnalysedInput& input, double mark, double interval, float period);

 private:
  // `count` samples (at most Capacity()) of the channel analysed from absolute position `from`: in
  // the ring itself where the run lies in one channel without wrapping, else copied into `samples`.
  const float* Samples(const AnalysedInput& input, int64_t from, int32_t count);
  int32_t Capacity() const { return int32_t(samples.size()); }

  ZZeroedArray<float> samples;  // capacity: the run read around a mark, summed or across the ring's end
  HannTaperOf intervalTaper;    // the placement over multiples' weights, kept from mark to mark
};

}  // namespace tarvo
