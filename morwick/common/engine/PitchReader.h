// PitchReader: the detector's own reading rules, beside the candidate search of PsolaClass. The
// engine scores a 5-cent grid of pitch candidates on the frame's spectrum and takes the best score;
// the reader checks that reading against the frame itself. It owns the frame's samples (not
// windowed), and answers how well the frame repeats after a period: as tonality, to find the voice
// above a pitch whose period the frame does not repeat, to place a clearly voiced pitch at the
// frame's own period, and to tell a voice from noise that the band reads as voiced.
//
// Units: frequencies in hertz, periods, lags and lengths in samples (a lag of the summed frame is
// a run of periodicStride samples), correlations normalised, -1 to 1; voicing 0 to 1.
//
// Set-up: the engine calls Allocate with its buffers and Free with them. For each frame it fills
// FrameSamples (the newest windowLength input samples of the analysis channel), hands the grid
// with BeginFrame and then asks; nothing here is allocated per frame.
//
// Thread rule: owned by one PsolaClass and called only from its methods, under its rules: no lock,
// one thread at a time, Allocate and Free at set-up only.
//
// Ownership: the reader owns its working buffers. The grid's tables stay the engine's: the reader
// only reads them, through the view of the last BeginFrame, while the engine lives.
#pragma once

#include <cstdint>

#include "ZZeroedArray.h"

namespace tarvo {

// What the reader reads of the engine's candidate grid and frame, handed for each frame.
struct CandidateGrid {
  const float* frequencies;  // the grid's candidates, Hz, in 5-cent steps from the lowest pitch up
  const float* sums;         // each candidate's weighted sum over its harmonics in this frame
  int32_t size;              // candidates of the grid
  float sampleRate;          // Hz
  int32_t windowLength;      // samples in the analysed frame
};

class PitchReader {
 public:
  // The voicing from which a frame's pitch is remembered as the voice's.
  static constexpr float kClearlyVoiced = 0.5f;

  // A pitch, Hz, at the lag of the best correlation near a period, with that correlation.
  struct Periodicity {
    float pitch;
    float correlation;
  };

  // Sizes the frame buffers for frames of up to `frameCapacity` samples, zeroed (their pages are
  // touched only where a frame reaches); std::bad_alloc leaves it. Free gives the memory back.
  void Allocate(int32_t frameCapacity);
  void Free();
  // Where the engine puts the frame's samples before BeginFrame: frameCapacity entries.
  float* FrameSamples() { return frameSamples.data(); }
  // Takes the view of the grid and frame for the frame about to be read.
  void BeginFrame(const CandidateGrid& view);

  // How clearly the frame repeats after the period of the candidate whose harmonic sum (the
  // frame's own reading) is best, as tonality, 0 to 1.
  float RepeatingTonality() const;
  // `pitch` (Hz), or the voice above it whose period the frame repeats where `pitch`'s it does
  // not, for pitches whose harmonics the window does not resolve, Hz; `voicing` is the frame's.
  float PeriodicVoiceAbove(float pitch, float voicing);
  // The frame compared with itself one period later, over RepeatLength samples from its middle:
  // the pitch at the lag of the best correlation within `span` lags of the period
  // of `hertz` (at most kPeriodPlacementSpanLimit), between lags, with that correlation; the
  // correlation is not a number where the frame cannot hold the lags.
  Periodicity RepeatNear(float hertz, int32_t span) const;
  // The lags either side of the period of `hertz` within kPeriodPlacementCents of it.
  int32_t PlacementSpan(float hertz) const;
  // `pitch` (Hz), or the pitch at the frame's own period (`repeat`, found near `pitch`), up to 30
  // cents from it, when the frame is clearly voiced (`voicing`) and repeats after that period, Hz.
  float PitchAtThePeriod(float pitch, Periodicity repeat, float voicing) const;
  // Whether the frame holds a voice by `repeat`, its correlation at the period read: it repeats
  // there or after two or three of those periods (or cannot be compared there at all).
  bool VoiceRepeats(Periodicity repeat) const;

 private:
  // Sums frameSamples in runs of periodicStride samples into summedFrame, with summedEnergies.
  void SumFrame();
  // The normalised correlation of summedFrame with itself `lag` entries later, -1 to 1.
  float CorrelationAt(int32_t lag) const;
  // A pitch, Hz, at the lag of the best correlation near the period of `hertz`, with that
  // correlation.
  Periodicity PeriodicityNear(float hertz) const;
  // The normalised correlation of `count` samples from the frame's middle with the same `lag`
  // samples later, -1 to 1.
  float FrameRepeat(int32_t lag, int32_t count) const;
  // Samples compared for a lag: two of it, or kRepeatSamples where those are more, at most what the
  // frame holds beyond the lag.
  int32_t RepeatLength(int32_t lag) const;

  CandidateGrid grid{};                 // the engine's, as handed for the frame being read
  ZZeroedArray<float> frameSamples;     // the analysed frame, not windowed
  ZZeroedArray<float> summedFrame;      // frameSamples summed in runs of periodicStride
  ZZeroedArray<double> summedEnergies;  // running sums of summedFrame's squares, one more entry
  int32_t periodicStride = 1;           // samples summed into each entry of summedFrame
};

}  // namespace tarvo
