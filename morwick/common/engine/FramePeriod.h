// FramePeriod: what the analysed frame's samples say of its period, beside what its band says.
// A voice repeats after its period; noise, however slowly it changes, does not repeat better after
// one lag than it stays alike over the lags before it. From the frame's power (the engine's
// spectrum) it takes the frame's autocorrelation at lags a step apart, corrected for the analysis
// window's taper, finds the shortest lag the frame repeats after about as well as after any, and
// places that period between samples on the frame itself. The same comparisons serve the reading
// on the band: how well the frame repeats near a pitch read there, after its multiples, and the
// frame summed in runs for the low voices' checks. It also measures what the frame's spectrum
// holds, for the reader's rules on partials: a partial's share of the frame's power, a bin's
// power, a partial's peak, the power past the range's voices and the loudest partial there.
//
// Units: Hz; lags, periods and lengths in samples (a lag of the summed frame is a run of Stride()
// samples); correlations normalised, -1 to 1; tonality 0 to 1.
//
// Set-up: the engine calls Allocate (sized for its largest frame and its FFT), SetWindow whenever
// it fills its analysis window, Begin before each frame, SetInput once the frame's samples are in
// place, then Read once the frame's power is known; Free gives everything back. Nothing is
// allocated per frame.
//
// Thread rule: owned by one PitchReader and called only from the engine's methods, under its
// rules: no lock, one thread at a time; Allocate and Free at set-up only; SetWindow allocates
// nothing and may run between blocks.
//
// Ownership: owns its buffers and its transform. What it is handed stays the caller's. The window
// and its power (SetWindow) and the input (SetInput) are read only during the call. The frame's
// power and the transform holding the frame's spectrum (Read) are kept, not copied, from Read until
// the next Begin: the measures of the spectrum (PartialShare, BinPower, PeakNear, MostPastTheVoices,
// LoudestPartialPastTheVoices) read them after Read has returned, so the caller leaves both as they
// are until it calls Begin again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "EngineArithmetic.h"
#include "ZZeroedArray.h"

namespace tarvo {

class ZAutocorrelation;
class ZPrunedFourierTransform;

// The engine's input as the reading takes it: two rings of `length` samples, and the channel
// analysed (0 left, 1 right, any other value the sum of both).
struct AnalysedInput {
  const float* rings[2];
  int32_t length;
  uint16_t channel;
  // `count` samples of the channel analysed from ring index `index` on (wrapping) into `to`.
  void Copy(int32_t index, int32_t count, float* to) const;
};

class FramePeriod {
 public:
  // A pitch, Hz, at the lag of the best correlation near a period, with that correlation, and
  // whether the correlation peaks there: false where it still rose at the end of the lags looked at.
  // `readAt`: where the pitch was read, samples from the frame's middle: the middle of the samples
  // that placed it where they reached back before the frame (PlaceOverALongerRun), else 0.
  // `atThePeriod`: the correlation was taken at the period itself, between samples (a short
  // period, PlaceShortPeriod), not on the lags either side of it, where a tone whose period lies
  // between them correlates far below 1.
  struct Periodicity {
    float pitch;
    float correlation;
    bool peaked = true;
    float readAt = 0.0f;
    bool atThePeriod = false;
  };
  // The frame's own period, as Read finds it. `clear`: the frame repeats after it with a
  // correlation of kClearRepeat or more and far better than it stays alike over shorter lags.
  // `tonality`: how periodic the frame is, 0 to 1. `pitch` is 0 where no period was found.
  struct Reading {
    bool clear;
    float pitch;        // Hz
    float correlation;  // at the period
    float tonality;
    float readAt = 0.0f;  // samples from the frame's middle, as Periodicity's
  };

  FramePeriod();
  ~FramePeriod();
  FramePeriod(const FramePeriod&) = delete;
  FramePeriod& operator=(const FramePeriod&) = delete;

  // Sizes the frame buffers for frames of up to `frameCapacity` samples (zeroed, their pages
  // touched only where a frame reaches) and the autocorrelation for the spectrum of an FFT of
  // 2^log2n points. std::bad_alloc leaves it, and a ZException of the DSP toolkit passes on.
  void Allocate(int32_t frameCapacity, int log2n);
  void Free();
  // The analysis window, its `length` samples and its linear power over `bins` bins of the FFT, and
  // the top of the band (Hz) at `sampleRate`: the window's own autocorrelation corrects the
  // frame's, the frame's power is tapered to zero at the band's top, and the window's sums scale a
  // partial's share of the frame's power. Allocates nothing; a no-op before Allocate.
  void SetWindow(const float* window, const float* power, int32_t bins, int32_t length, float topFrequency,
                 float sampleRate);
  // Where the engine puts the frame's samples: frameCapacity entries.
  float* FrameSamples() { return frameSamples.data() + leadCapacity; }
  // The input the frame was taken from, the frame starting at ring index `frameStart`, after
  // Begin: the lead before the frame is copied from it.
  void SetInput(const AnalysedInput& input, int32_t frameStart);
  // The frame about to be read: its rate, its length and the range's pitches, Hz, and whether the
  // frame before held a voice near the range's lowest pitch. Forgets the last frame's reading.
  void Begin(float sampleRate, int32_t windowLength, float lowestPitch, float highestPitch, bool voiceNearTheBottom);

  // The frame's own period from `power`, its linear power over `bins` bins of the FFT (the frame
  // times the analysis window, transformed by `spectrum`), whose windowed samples' squares sum to
  // `energy`. The reading is kept for Last; `power` and `spectrum` are kept and read by the measures
  // of the spectrum below until the next Begin.
  const Reading& Read(const float* power, int32_t bins, float energy, const ZPrunedFourierTransform& spectrum);
  const Reading& Last() const { return reading; }
  // Whether Read took the frame's lags (the frame holds power and the range can be spanned).
  bool Searched() const { return lagsFilled > 0; }
  // Reads the frame's period again at the period of `voice` (Hz), and keeps that reading where the
  // frame repeats there and more periodically than at the period Read found.
  void ReadAtAVoice(float voice);

  // The frame compared with itself one period later, over one run of its sound for every lag:
  // the pitch at the lag of the best correlation uphill from the period of `hertz`, at most
  // `span` lags from it (and kSpanLimit), between lags, with that correlation; the correlation is
  // not a number where the frame cannot hold the lags, and 0 where its sound cannot.
  Periodicity RepeatNear(float hertz, int32_t span) const;
  // Whether the frame holds a voice of the range by `repeat`, RepeatNear's answer for a pitch of
  // the range: it repeats at the period read, or where its correlation peaks after two or three of
  // those periods, far better than it stays alike over the lags before, and that period lies in the
  // range. A frame too short for the period holds no voice, nor one whose climb still rose at the
  // end of its span.
  bool VoiceRepeats(Periodicity repeat) const;
  // Whether it does so at the period read itself, not only after two or three of them.
  bool RepeatsAtItsPeriod(Periodicity repeat) const;
  // Whether the frame repeats clearly after `repeat`'s period, as Read's reading is clear there: a
  // correlation of kClearRepeat or more, far better than the frame stays alike over shorter lags
  // (kClearAperiodicity), at a peak.
  bool RepeatsClearly(Periodicity repeat) const;
  // Whether a voice at `pitch` (Hz) lies in the range: down to half a semitone below its lowest
  // pitch, the part of a semitone that the correction takes to the lowest note, and a semitone
  // below it for a voice that goes on from a frame near the lowest pitch.
  bool InRange(float pitch) const { return pitch >= lowestVoice; }
  // Whether a voice read by `repeat` within a semitone above the range's lowest pitch is a sound
  // below the range: the frame repeats at least as well after a lag from half a semitone to three
  // and a half semitones below the lowest pitch.
  bool RepeatsBelowTheRange(Periodicity repeat) const;

  // What the frame's spectrum holds, once Read: the measures the reader's rules weigh a partial by.
  // Whether Read was handed the frame's spectrum, and the size of the transform that holds it.
  bool HoldsASpectrum() const { return frameTransform != nullptr; }
  uint32_t TransformSize() const;
  // The share of the frame's power that white noise carrying it puts in a bin on average:
  // 2 (sum of the window's squares) / (sum of the window)^2. A sinusoid of amplitude A in the frame
  // has a transform of A / 2 times the window's sum at its frequency, and a power of A^2 / 2 times
  // the sum of the window's squares.
  double NoiseBinShare() const { return partialScale; }
  // The share of the frame's power that a partial at `hertz` holds: 1 for a frame that is one
  // sinusoid at that frequency, next to 0 where no partial lies within the window's main lobe of
  // it, and 0 past the bins the engine's transform holds.
  float PartialShare(float hertz) const;
  // The power of bin `bin` of the frame's transform, as the engine's spectrum holds it (the
  // transform divided by its size, squared); 0 past the bins the transform holds.
  double BinPower(int32_t bin) const;
  // The fractional bin of the peak of the partial whose main lobe holds `bin`.
  float PeakNear(float bin) const;
  // Whether more than `most` of the frame's power lies past the range's highest voice (false
  // where the frame holds no power or its power is not held that far up).
  bool MostPastTheVoices(float most) const;
  // The fractional bin of the loudest partial past the range's voices, looked for up to three
  // times the highest voice and, where the loudest there holds less than `skirts` of the frame (0:
  // never), on to the bins' end; 0 where the frame holds nothing there.
  float LoudestPartialPastTheVoices(float skirts) const;
  float HighestVoice() const { return highestVoice; }  // Hz: a semitone above the range's highest pitch

  // The frame summed in runs of Stride() samples, and its normalised correlation with itself
  // `lag` runs later: the low voices' checks need only the harmonics well below the band.
  void SumFrame();
  int32_t Stride() const { return periodicStride; }
  float SummedCorrelation(int32_t lag) const;
  // The pitch at the peak of the summed frame's correlation near the period of `hertz`.
  Periodicity SummedPeriodicityNear(float hertz) const;

  // The width of the analysis window's main lobe (a Hamming window's), in the window's bins of
  // sampleRate / windowLength Hz each (FFT size / windowLength bins of the engine's FFT): a
  // partial's peak spreads over two of them either side. Partials closer than this share a lobe;
  // farther apart they stand as peaks with a valley between them.
  static constexpr float kMainLobeBins = 4.0f;
  // A voice of the range lies no higher than this factor above its highest pitch, a semitone: the
  // top note sung with a vibrato of half a semitone stays the range's.
  static constexpr float kHighestVoiceFactor = 1.0594631f;  // 2^(1/12)
  // A voice that goes on from a frame near the range's lowest pitch is the range's down to a
  // semitone below it: the lowest note sung with a vibrato of half a semitone reaches the boundary
  // above at each low point, where frames read on either side of it were corrected and let go by
  // turns. No voice of the range is read lower.
  static constexpr float kSemitoneBelow = 0.94387431f;  // 2^(-1/12)
  // The highest partial the reader's rules read, as a factor of the range's highest pitch: the third
  // harmonic of its highest voice. The engine's transform must hold the bins up to it.
  static constexpr float kHighestPartialFactor = 3.0f * kHighestVoiceFactor;

  // The most lags a search looks at either side of where it starts: a semitone of the longest
  // period the engine meets (20 Hz at 48 kHz is 2400 samples) is 143.
  static constexpr int32_t kSpanLimit = 160;
  // The lags a stage of the climb looks at either side of where it starts.
  static constexpr int32_t kStageSpan = 8;
  // A voice's period shorter than this many samples (the upper ranges' at 8 to 22.05 kHz) is placed over
  // its multiples up to kMultiplesReach lags, and its correlation is taken at the period itself,
  // between samples (PlaceOverMultiples, FractionalRepeat): on the lags either side of it, the peak
  // of a tone whose harmonics reach towards half the rate is placed several cents off, and the tone
  // correlates far below 1 there. Both users, the frame's reading (PlaceShortPeriod) and the marks'
  // interval (MarkPlacement::VoiceInterval), compare whole periods, at least kMultiplesRun samples of
  // them (MultiplesCount), under a Hann taper, each multiple over the middle of their run.
  static constexpr float kShortPeriod = 24.0f;
  static constexpr int32_t kMultiplesReach = 128;
  static constexpr int32_t kMultiplesRun = 64;
  // The samples a short period of `period` samples is compared over: whole periods, at least
  // kMultiplesRun samples; fewer than kMultiplesRun + `period`.
  static int32_t MultiplesCount(double period);

 private:
  // The normalised correlation of `count` samples of the frame from sample `from` with the same
  // `lag` samples later.
  float FrameRepeat(int32_t from, int32_t lag, int32_t count) const;
  // Samples compared for a lag: two of it, or kRepeatSamples where those are more, at most what the
  // frame holds beyond the lag.
  int32_t RepeatLength(int32_t lag) const;
  // Whether the frame repeats as a voice of the range after `lag`, with `correlation` there.
  bool RepeatsAsAVoice(float lag, float correlation) const;
  // How much worse the frame repeats after `lag` (with `correlation`) than it stays alike, on
  // average, over the lags up to it: 0 for a voice that repeats exactly, 1 or more for noise.
  float Aperiodicity(float lag, float correlation) const;
  // The frame's autocorrelation at every lagStep-th lag up to `last`, normalised, with their running
  // means; false when the frame holds no power.
  bool FillLags(const float* power, int32_t bins, int32_t last);
  // The reading at a lag where the coarse autocorrelation peaks (samples).
  Reading RefineAt(float lag) const;
  // Where the frame's sound starts and ends: soundFrom and soundTo.
  void FindSound();
  // The climb to the best correlation near a period, in stages (RepeatNear): the run of the
  // frame the last stage compares its lags over, the correlations it has taken (lag `first` up),
  // and where the climb ended: the peak's lag, correlation and offset between lags, and whether
  // the correlation still rose there.
  struct Climb {
    int32_t first = 0;
    int32_t from = 0;
    int32_t count = 0;
    float correlations[2 * kStageSpan + 5];
    int32_t lag = 0;
    float value = 0.0f;
    float offset = 0.0f;
    bool rising = false;
  };
  // Climbs from the lag `start`, at most `span` lags from it; false where the sound holds too
  // little beyond the first stage's lags to compare them.
  bool ClimbFrom(int32_t start, int32_t span, Climb& climb) const;
  // Sets the run of the stage `stageSpan` lags either side of `centre`; false, and nothing
  // changed, where the sound holds less than the lead beyond its longest lag.
  bool StageAbout(int32_t centre, int32_t stageSpan, Climb& climb) const;
  // The correlation at `lag` over the stage's run, taken once.
  float CorrelationAt(Climb& climb, int32_t lag) const;
  // The period at the climb's peak, placed between lags.
  Periodicity PeakOf(Climb& climb) const;
  // Places the period at the climb's peak `lag` (the correlations v at lag - 2 .. lag + 2 and the
  // parabola's offset, over `count` samples from `from`) anew over a longer run, where that run
  // held fewer than one and a half of it; false, and nothing changed, where it does not.
  bool PlaceOverALongerRun(int32_t& lag, float* v, float& offset, int32_t& from, int32_t& count) const;
  // A short period (`repeat`, placed on the lags about its peak) placed over its multiples and its
  // correlation taken at it, over the newest of the frame's sound and what lies before it; read
  // at that run's middle. `repeat` where the sound holds too little for either.
  Periodicity PlaceShortPeriod(Periodicity repeat) const;

  // --- the frame ---
  // The analysed frame after leadCapacity samples, not windowed, and before it the input's
  // `placementLead` samples before the frame.
  ZZeroedArray<float> frameSamples;
  int32_t leadCapacity = 0;             // samples before the frame: a quarter of the largest frame
  int32_t lead = 0;                     // samples before the frame a comparison may read: half a longest period
  int32_t placementLead = 0;            // the same for the placement: a longest period or kRepeatSamples
  // The frame's sound, once Read: its first sample (-lead where the frame starts with sound) and one
  // past its last (windowLength down).
  int32_t soundFrom = 0;
  int32_t soundTo = 0;
  int32_t placementFrom = 0;            // the sound's first sample as the placement reads it: -placementLead
                                        // where the frame starts with sound
  ZZeroedArray<float> summedFrame;      // frameSamples summed in runs of periodicStride
  ZZeroedArray<double> summedEnergies;  // running sums of summedFrame's squares, one more entry
  int32_t periodicStride = 1;           // samples summed into each entry of summedFrame
  float sampleRate = 0.0f;              // Hz
  int32_t windowLength = 0;             // samples in the frame
  int32_t shortestPeriod = 0;           // samples: the rate over the range's highest pitch
  int32_t longestPeriod = 0;            // samples: the rate over the range's lowest pitch
  float lowestPitch = 0.0f;             // Hz: the range's
  float lowestVoice = 0.0f;             // Hz: half a semitone below the range's lowest pitch, or a
                                        // semitone for a voice that goes on near it
  float highestVoice = 0.0f;            // Hz: a semitone above the range's highest pitch
  // The engine's transform holding the frame's spectrum, and the frame's windowed samples' squares
  // summed, as Read was handed them, from Read to the next Begin; null before Read.
  const ZPrunedFourierTransform* frameTransform = nullptr;
  float frameEnergy = 0.0f;
  // The frame's power over framePowerBins bins, the caller's, as Read was handed it, from Read to the
  // next Begin; null before Read.
  const float* framePower = nullptr;
  int32_t framePowerBins = 0;
  mutable double belowTheVoices = -1.0;  // the frame's power below the highest voice, times N; -1: not yet counted
  // The frame's bins from scannedFrom up, past the range's voices, as the transform gives them:
  // assembled by the first look for a partial there (-1: not yet this frame).
  mutable ZZeroedArray<float> scannedRe;
  mutable ZZeroedArray<float> scannedIm;
  mutable int32_t scannedFrom = -1;
  mutable int32_t scannedStep = 1;      // bins between those held
  mutable int32_t scannedCount = 0;     // bins held
  // Bins whose power this frame has asked for, each in the slot its index picks (-1: none).
  struct Remembered {
    int32_t bin = -1;
    double power = 0.0;
  };
  mutable std::array<Remembered, 32> rememberedBins{};
  // 2 (sum of the window's squares) / (sum of the window)^2: a sinusoid of amplitude A in the frame
  // has a transform of A / 2 times the window's sum at its frequency, and a power of A^2 / 2 times
  // the sum of the window's squares.
  double partialScale = 0.0;
  Reading reading{false, 0.0f, 0.0f, 0.0f};  // this frame's, once Read
  mutable HannTaperOf multiplesTaper;         // PlaceShortPeriod's weights, kept from frame to frame

  // --- the coarse autocorrelation, lag m standing for lag m x lagStep ---
  std::unique_ptr<ZAutocorrelation> transform;
  int32_t lagStep = 1;                  // samples: FFT size / the transform's size
  int32_t lagCount = 0;                 // lags the transform gives: its size / 2 + 1
  int32_t taperBins = 0;                // bins up to the band's top, the ones the taper keeps
  ZZeroedArray<float> taper;            // lagCount weights: cos^2 from 1 at bin 0 to 0 at taperBins
  ZZeroedArray<float> windowScale;      // lagCount: 1 / the analysis window's autocorrelation
  ZZeroedArray<float> lags;             // lagCount: the frame's, normalised (1 at lag 0), -1 and up
  ZZeroedArray<float> lagMeans;         // lagCount: the mean of lags 1 to m
  int32_t lagsFilled = 0;               // lags and means taken for this frame, 0 before Read
};

}  // namespace tarvo
