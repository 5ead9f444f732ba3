// PsolaClass: the pitch-correction engine. It takes a two-channel signal block by block, detects
// the pitch of the monophonic voice in it, decides once per pitch period how far the voice is to
// be moved towards the nearest allowed note of a scale, and resynthesises both channels by
// pitch-synchronous overlap-add, with optional transposition and formant shift. The output is the
// input delayed by a fixed latency (GetLatency), which depends only on the sample rate and the
// block size.
//
// Units: frequencies in hertz, periods, lengths and positions in samples, shifts in octaves,
// times as each setter says. The engine computes in single precision except where a comment says
// double; a value becomes an integer by truncation toward zero.
//
// Set-up: construct, then SetSampleRateAndBlockSize (which sizes every buffer for the longest
// period the engine can meet, 20 Hz, and builds the FFT plan), then the configuration setters.
// Process runs one block of exactly the block size; it allocates nothing and takes no lock.
//
// Thread rule: no lock and no thread of its own. Set-up, the setters and Process are called by
// the owner from one thread at a time; a setter must never run while Process runs. The setters
// allocate nothing, so the owner may call them on the audio thread between blocks; only
// SetSampleRateAndBlockSize, SetSampleRate, SetBlockSize and Allocate allocate.
//
// Ownership: the engine owns every buffer, table and DSP object it uses, each in a container or
// a unique_ptr sized at set-up (the candidate tables by the constructor, everything that depends
// on the rate or the block size by Allocate); only the ignored-note flags are borrowed. It owns
// its PitchReader too, which keeps the detector's own reading rules (the octave, the placement,
// the frame's periodicity, the voice) and their buffers, sized by Allocate with the rest, and
// reads the candidate tables through a view that the engine hands it for each frame.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "MarkPlacement.h"
#include "PitchReader.h"
#include "ZZeroedArray.h"

namespace tarvo {

class ZBuffer;
class ZGain;
class ZPrunedFourierTransform;

class PsolaClass {
 public:
  // 5-cent steps between pitch candidates, the grid's (CandidateGrid::kStep).
  static inline const float kCandidateStep = CandidateGrid::kStep;
  // Candidates of the widest grid (20 to 1500 Hz): ceil(log10(75) / log10(step)) = 1495.
  static const int32_t kCandidateCount;
  // Most harmonics a candidate can have, the grid's (CandidateGrid::kHarmonicLimit).
  static constexpr int32_t kHarmonicLimit = CandidateGrid::kHarmonicLimit;
  static constexpr int32_t kMaxScaleTones = 32;
  // The candidate search scores this many neighbouring candidates side by side.
  static constexpr int32_t kSearchLanes = 8;
  // The search reads two neighbouring lanes at once from a table of bin pairs of these kinds.
  static constexpr int32_t kLanePairs = kSearchLanes / 2;
  static constexpr int32_t kPairKinds = 4;

  // 44100 Hz, 512-frame blocks, range 100 to 1300 Hz, reference 440 Hz, the major scale, 0.2 s
  // correction time, correction and transposition off. Nothing is sized until Allocate.
  PsolaClass();
  virtual ~PsolaClass();
  PsolaClass(const PsolaClass&) = delete;
  PsolaClass& operator=(const PsolaClass&) = delete;

  // One block: inputs and outputs each point to two channel arrays of `frames` samples, and
  // frames is the block size. Before a successful Allocate the outputs are silence. Audio thread.
  virtual void Process(float** inputs, float** outputs, int frames);
  virtual void ProcessStereo(float** inputs, float** outputs, int frames);
  // The one-channel form: inputs[0] is analysed and resynthesised; the result goes to outputs[0]
  // and is copied to outputs[1]. Process never chooses it: the engine is built for two channels.
  // The one channel is read at its own level whatever the analysis channel: as the left, the
  // right or the sum of the left and a silent right. inputs[1] is never read.
  virtual void ProcessMono(float** inputs, float** outputs, int frames);

  // Transposition and formant shift, octaves, applied only while transposition is enabled. Both
  // are held to -1 to +1 octave (the grain buffers are sized for that); a value that is not
  // finite is ignored.
  virtual void SetPitchShift(float octaves);
  virtual void SetFormantShift(float octaves);
  // Frequency of scale degree 0, Hz; 440 for a value that is not above 0.
  virtual void SetReferencePitch(float hertz);
  // The allowed notes besides the tonic: semitones above the reference within one octave,
  // fractional for tunings other than equal temperament. At most kMaxScaleTones are kept.
  virtual void SetScale(const float* tones, int count);
  // Twelve flags, one per semitone above the reference; 1.0 marks a note that is not corrected.
  // The buffer stays the caller's and must outlive the engine's use of it; null ignores no note.
  virtual void SetIgnoredNotes(ZBuffer* flags);
  // Time for the correction to close three quarters of the way to its target, ms; a negative
  // value or a non-number gives 0 (immediate correction).
  virtual void SetCorrectionTime(float milliseconds);
  // Range of pitches looked for, Hz: low is held to 20 to 400, high to 300 to 1500 (a non-number
  // gives the lower end of each). Nothing is reallocated.
  virtual void SetPitchRange(float lowHertz, float highHertz);
  // Either value restarts the correction from no correction.
  virtual void SetCorrectionEnabled(bool enabled);
  // Channel analysed for pitch: 0 left, 1 right, any other value the sum of both.
  virtual void SetReferenceChannel(short channel);
  virtual void SetTransposeEnabled(bool enabled);

  // Meters, read after each block: the smoothed correction in cents (without the transposition),
  // the input pitch at the last analysis mark and that pitch times the ratio applied there, Hz.
  // The input pitch is the last voice's; until a voice is read, 700 Hz after construction and the
  // range's middle after Reset (a range or rate change leaves it). The output pitch is the input
  // pitch times the ratio applied at every mark, voice or not, so where the input holds no voice
  // it follows the correction gliding back to none, and the transposition stays in it.
  virtual float GetCorrectionCents() const;
  virtual float GetInputPitch() const;
  virtual float GetOutputPitch() const;
  virtual int GetLatency() const;  // samples

  // Stores both and allocates; false when a buffer cannot be made or the values cannot size the
  // engine (a rate that is not above 0, a block below 1). A DSP factory's ZException passes on.
  virtual bool SetSampleRateAndBlockSize(float hertz, int frames);
  // Clears the signal state (rings, scores, tonality, correction, meters) without reallocating;
  // marks, clock and histories are kept.
  virtual void Reset();
  // Each reallocates only when the value changes; true when nothing needed reallocating.
  virtual bool SetSampleRate(float hertz);
  virtual bool SetBlockSize(int frames);
  // Sizes and builds every buffer, the FFT and the candidate tables for the current rate and
  // block size, with silent rings. Set-up only.
  virtual bool Allocate();

 protected:
  // Detects the pitch of the newest frame and enters it in the histories, then repairs the frame
  // four blocks back with the median guard. Runs after the block is in the input rings.
  virtual void AnalyzePitch();
  // Places every grain whose synthesis mark falls before the sample clock into the output rings.
  virtual void SynthesizeStereo();
  virtual void SynthesizeMono();

 public:
  // Moves the correction ratio towards the nearest allowed note of `pitch` (Hz, above 0) and
  // answers it; voicing 0 to 1, where exactly 0 aims at no correction. Called by the synthesis
  // once per output pitch mark while correction is enabled.
  virtual float CorrectionRatio(float pitch, float voicing);

  // Inspection, for meters and tests.
  float GetDetectedPitch() const { return detectedPitch; }  // Hz; held while frames hold no voice
  float GetTonality() const { return tonality; }            // voicing of the last frame, 0 to 1
  float GetSmoothingCoefficient() const { return smoothingCoefficient; }
  float GetLowestPitch() const { return lowestPitch; }
  float GetHighestPitch() const { return highestPitch; }
  float GetTopFrequency() const { return topFrequency; }
  float GetReferencePitch() const { return referencePitch; }
  int32_t GetCandidateCount() const { return gridSize; }  // candidates of the current grid
  float GetCandidateFrequency(int32_t candidate) const { return candidateFrequencies[candidate]; }
  int32_t GetHarmonicCount(int32_t candidate) const { return harmonicCounts[candidate]; }
  // FFT bin of harmonic h (1 = the fundamental, up to the harmonic count) of a candidate.
  int32_t GetHarmonicBin(int32_t candidate, int32_t h) const {
    return h == harmonicCounts[candidate] ? topHarmonicBins[candidate] : harmonicBins[BinIndex(candidate, h - 1)];
  }
  // Weight of a candidate's top harmonic in its score: its place in the 0.8^h series, faded
  // out as the harmonic nears the top frequency (see BuildCandidateTables).
  float GetTopHarmonicWeight(int32_t candidate) const { return topHarmonicWeights[candidate]; }
  // History of the frames analysed so far, counted back from the last (0) up to 8: the period
  // (samples) after the median guard, the voicing after the hold, and the voicing as detected.
  float GetFramePeriod(int framesBack) const { return periodHistory[FrameIndex(framesBack)]; }
  float GetFrameVoicing(int framesBack) const { return voicingHistory[FrameIndex(framesBack)]; }
  float GetFrameRawVoicing(int framesBack) const { return rawVoicingHistory[FrameIndex(framesBack)]; }
  // Where that frame stands on the absolute scale of the pitch marks (samples).
  double GetFramePosition(int framesBack) const { return framePositions[FrameIndex(framesBack)]; }
  // The voicing as detected where the frame repeats after the period read, 0 where it does not
  // (noise, silence): what the correction and the read-outs follow.
  float GetFrameVoice(int framesBack) const { return voiceHistory[FrameIndex(framesBack)]; }


 private:
  // Where a position falls in the history: entries j and k and the weight f of k.
  struct HistoryPoint {
    int32_t j;
    int32_t k;
    float f;
  };

  // The FFT bins of the band the detector looks at, lowest pitch to top frequency, inclusive.
  struct Band {
    int32_t low;
    int32_t high;
  };

  void FreeBuffers();
  // The view of the candidate grid and frame that the reader reads.
  CandidateGrid Grid() const;
  // The part of Allocate that can run out of memory; std::bad_alloc leaves it.
  void AllocateBuffers(int32_t log2n);
  void UpdateSmoothingCoefficient();
  void UpdateRangeSizes();
  void FillAnalysisWindow();
  void BuildCandidateTables();
  void WriteInput(float* const* inputs, int channels, int frames);
  // Every channel's input silent up to the next input sample, as the rings are after Allocate
  // and Reset.
  void ForgetTheSound();
  // Whether a grain reaching `reach` samples back from `mark` starts in a silence, or in the first
  // block of the sound after it, in every channel listed.
  bool StartsAtAnOnset(double mark, float reach, const int* channels, int count) const;
  // Whether the input at absolute position `position` lies in a silence of channel `c`.
  bool SilentAt(int c, int64_t position) const;
  void ReadOutput(float** outputs, int channels, int frames);
  void AdvanceBlock(int frames);

  // The steps of AnalyzePitch, in their order.
  // Windows the newest windowLength samples of the analysis channel into the FFT's input and
  // answers their mean square.
  float WindowFrame();
  Band BandBins() const;
  // The frame's power spectrum in dB over bins 0 to usedBins - 1 (the power buffer keeping the
  // linear power); answers the spectrum buffer's data, which holds N/2 + 1 bins and whole
  // vectors past them.
  float* PowerSpectrum(uint32_t usedBins);
  // The mean and the variance of the normalised band's values.
  struct Spread {
    float mean;
    float variance;
  };
  // Normalises the band of the dB spectrum to span -1 to +1 and answers its spread.
  Spread NormaliseBand(float* spectrum, Band band);
  // Scales values[lo..hi] to (value - mid) x scale in place and answers their spread.
  static Spread ScaleBand(float* values, int32_t lo, int32_t hi, float mid, float scale);
  // Tonality from the band's variance, 0 to 1.
  static float BandTonality(float variance);
  // The gate of the frame's level, 0 to 1: the voicing is the tonality measured times it.
  float EnergyGate() const;
  // Each candidate's weighted sum of the normalised spectrum at its harmonics, into harmonicSums.
  void ScoreCandidates(float* spectrum, int32_t lastBin);
  // Blends the new sums into the candidate scores, and the band into the reader's smoothed band.
  void BlendScores(float voicing, const float* spectrum, Band band);
  // The first candidate of the best score; -1 when no score is a number above -1e6.
  int32_t BestCandidate() const;
  // Enters the frame's period (samples), voicing and voice in the histories at the newest frame,
  // at the time its pitch was read: `readAt` samples from the frame's middle.
  void RecordFrame(float voicing, float voice, float readAt, float period);
  void ApplyMedianGuard();
  // Fills the pair table from the frame's spectrum (bins 0 to lastBin, the zero past them set).
  void FillHarmonicPairs(float* spectrum, int32_t lastBin);
  // Places the grains for the `count` channels listed (none: the marks and the correction still
  // move on).
  void Synthesize(const int* channels, int count);
  // Where the analysis mark's next step leads (see Synthesize): the history at the mark, whether
  // it holds a voice, and the interval to the next mark.
  struct MarkStep {
    HistoryPoint at;
    float period;     // samples: read at the mark
    float held;       // samples: read halfway along the step, the period the grains hold
    bool voice;
    bool repeats;     // the voice around the mark repeats after `interval`, found on the input
    double interval;  // samples: that, or `held` for a voice that does not repeat, or `period`
  };
  // Moves the analysis mark forward by whole steps to the one nearest the synthesis mark, and
  // answers the step from there.
  MarkStep MoveAnalysisMark();
  MarkStep StepFrom(double mark);
  // Places a grain reaching `left` input samples back from the analysis mark and `right` forward.
  void PlaceGrain(const int* channels, int count, int32_t left, int32_t right, float formantReading);
  // The grain window weights of a grain of halves `left` and `right` whose mark lies `phi` past a
  // sample.
  void FillGrainWindow(int32_t left, int32_t right, float phi);
  HistoryPoint Locate(double position) const;
  // The input rings as the reading takes them, with the channel analysed.
  AnalysedInput Analysed() const;
  static float ValueAt(const std::vector<float>& history, const HistoryPoint& point);
  // The period at `point` as the frames that hold a voice read it: between a frame without a voice
  // and one with it, the voice's (samples).
  float VoicePeriodAt(const HistoryPoint& point) const;
  int32_t FrameIndex(int framesBack) const;
  size_t BinIndex(int32_t candidate, int32_t harmonic) const {
    return (size_t(groupStarts[size_t(candidate / kSearchLanes)]) + size_t(harmonic)) * kSearchLanes +
           size_t(candidate % kSearchLanes);
  }

  // --- sizes and positions ---
  int32_t latency;             // samples from input to output
  float sampleRate;            // Hz
  int32_t blockSize;           // frames per Process
  int32_t inputRingLength;     // samples in each input ring
  std::vector<float> inputRings[2];   // the most recent input samples of each channel
  int32_t outputRingLength;    // samples in each output ring
  ZZeroedArray<float> outputRings[2];  // overlap-add accumulators of each channel
  int32_t inputWritePosition;  // input ring index of the next input sample
  int32_t analysisStart;       // input ring index of the first sample of the analysed frame
  int32_t outputReadPosition;  // output ring index of the next output sample
  bool allocated;              // Allocate has built everything; Process may run
  bool ringsSilent = true;     // nothing was written to the rings since they were made or cleared
  bool oneChannel = false;      // the block being processed came through ProcessMono: ring 0 alone

  // --- pitch detection ---
  ZZeroedArray<float> analysisWindow;       // windowCapacity entries, the first windowLength filled
  PitchReader reader;                       // the reading rules beyond the candidate search
  std::vector<float> candidateScores;       // kCandidateCount smoothed scores
  std::vector<float> candidateFrequencies;  // kCandidateCount candidate frequencies, Hz
  int32_t gridSize;             // candidates of the current grid
  float detectedPitch;          // Hz, between the grid steps near the best score
  float detectedPeriod;         // samples
  float lowestPitch;            // Hz
  float highestPitch;           // Hz
  float pitchShift;             // octaves
  float pitchFactor;            // 2^pitchShift, the frequency ratio of the transposition
  float topFrequency;           // Hz: the top of the band looked at (UpdateRangeSizes)
  int32_t shortestPeriod;       // samples: rate / highestPitch
  int32_t longestPeriod;        // samples: rate / lowestPitch
  int32_t period20Hz;           // samples: the longest period the engine is sized for
  int32_t windowLength;         // samples in the analysis frame: two longest periods
  int32_t windowCapacity;       // samples: two 20 Hz periods
  float windowFactor;           // periods per analysis frame
  float frameEnergy;            // mean square of the last windowed frame
  // Entries per history, one per block. The histories share one array of frame positions:
  // they are always written together with the same position.
  std::vector<float> periodHistory;      // samples per period of each frame
  std::vector<float> rawVoicingHistory;  // voicing of each frame as detected, 0 to 1
  std::vector<float> voicingHistory;     // voicing after the hold of the median guard
  std::vector<float> voiceHistory;       // voicing where the frame repeats after its period, else 0
  std::vector<float> aboveHistory;       // Hz: the sound above the range the frame holds, else 0
  std::vector<double> framePositions;    // absolute sample position of each frame
  int32_t historyLength;        // entries of each history
  int32_t newestFrame;          // history index of the frame being or last written
  int32_t oldestFrame;          // history index of the oldest valid frame
  float tonality;               // voicing of the last frame, 0 to 1
  int16_t analysisChannel;      // 0 left, 1 right, otherwise the sum (read as unsigned)
  float binsPerHertz;           // FFT size / rate
  std::vector<int32_t> harmonicCounts;  // kCandidateCount harmonic counts
  // The FFT bin of every harmonic but the top one of every candidate, laid out for the search:
  // groups of kSearchLanes neighbouring candidates, one after the other, in each group harmonic by
  // harmonic up to the group's most, in each harmonic candidate by candidate (BinIndex).
  // Harmonics a candidate does not have, and its top harmonic, name the bin past the spectrum,
  // which holds 0 during the search. Sized for the most harmonics every group could have; a grid
  // fills only its front.
  ZZeroedArray<int32_t> harmonicBins;
  std::vector<int32_t> groupHarmonicCounts;  // per group: the most harmonics below the top one of any candidate
  std::vector<int32_t> groupStarts;  // per group: the harmonics of the groups before it, summed
  // harmonicBins again, as offsets into harmonicPairs: for each group, harmonic by harmonic, one
  // offset per pair of lanes, at the lower lane's bin in the table of the kind of pair the two
  // lanes make (the span between their bins, or the upper lane lacking the harmonic).
  ZZeroedArray<int32_t> harmonicPairOffsets;
  std::vector<uint8_t> groupsInPairs;  // per group, 1: every pair of its lanes has a kind in the table
  // kPairKinds tables of pairStride floats, the frame's spectrum as pairs of values
  // (FillHarmonicPairs), so that the search loads two lanes at once.
  ZZeroedArray<float> harmonicPairs;
  int32_t pairStride;           // floats per kind of pair: two per bin and the zero past the spectrum
  // Each with an entry for every search lane (kCandidateCount rounded up to whole groups):
  std::vector<int32_t> topHarmonicBins;   // the FFT bin of each candidate's top harmonic
  std::vector<float> topHarmonicWeights;  // the weight of each candidate's top harmonic
  std::vector<float> harmonicSums;        // each candidate's weighted sum over its harmonics
  int32_t highestHarmonicBin;   // the highest bin the candidate tables name
  std::array<float, kHarmonicLimit> harmonicWeights;  // 0.8^h

  // --- synthesis ---
  double analysisMark;          // absolute position of the current analysis pitch mark
  double synthesisMark;         // absolute position of the next synthesis pitch mark
  int64_t sampleClock;          // absolute position, advanced by each block
  int32_t grainInputIndex;      // input ring index of the current analysis mark
  int32_t grainOutputIndex;     // output ring index of the current synthesis mark
  ZZeroedArray<float> grainWindow;  // grainCapacity weights of the current grain
  int32_t grainCapacity;        // samples in the longest grain: 4 x period20Hz + 2
  ZZeroedArray<float> grains[2];    // grainCapacity windowed input samples per channel
  MarkPlacement marks;              // where a voice's analysis marks fall
  MarkStep lastStep{};              // the step StepFrom found last
  double lastStepMark = -1.0;       // the mark it was found for; none below 0
  int32_t resampledCapacity;    // 2 x grainCapacity + 1: the most output samples of one grain
  float grainFactor;            // a grain's buffers hold this many of the longest period
  int32_t grainReach = 0;       // samples: how far the last grain reached forward of its mark
  int32_t grainReachLimit = 0;  // samples: the most a grain's half may reach, (grainCapacity - 2) / 2
  int64_t silentFrames[2];      // exact zeros at the end of each channel's input so far, samples
  int64_t inputPosition = 0;    // absolute position of the next input sample
  // Each channel's silences (whole blocks of exact zeros, and the rings before the first input or
  // a Reset), for every block the input ring still holds: how many samples at the start of the
  // block belong to a silence (all of a silent block, the zeros before a sound that follows one,
  // none otherwise), in the slot of the block's number modulo the slots. A grain is placed a
  // latency after its input was written, and a short sound can end in a new silence before its
  // start is reached: each start is kept until the ring lets go of its block.
  std::vector<int32_t> blockSilences[2];
  int64_t silentBefore = 0;     // absolute position: the rings hold silence before it
  bool inSilence[2] = {true, true};  // the channel's last block ended in silence
  int64_t silenceBeforeSkipping;  // samples of silence after which a channel's rings hold only zeros
  float formantShift;           // octaves
  float formantFactor;          // 2^formantShift, the factor the grains are read at

  // --- correction ---
  float correctionRatio;        // smoothed pitch ratio towards the scale
  float smoothingCoefficient;   // weight of the old ratio at each update
  bool correctionEnabled;
  bool transposeEnabled;
  ZBuffer* ignoredNotes;        // borrowed; twelve flags, or null
  float referencePitch;         // Hz of scale degree 0
  float correctionTime;         // s
  float scaleTones[kMaxScaleTones];  // semitones above the reference
  int32_t scaleToneCount;
  float inputPitchMeter;        // Hz
  float outputPitchMeter;       // Hz

  // --- spectrum ---
  int32_t fftSize;              // N, a power of two at least windowCapacity
  std::unique_ptr<ZBuffer> spectrumBuffer;  // N/2 + 1 bins: real part, then power, then dB
  std::unique_ptr<ZBuffer> powerBuffer;     // N/2 + 1 bins: imaginary part, then linear power
  std::unique_ptr<ZGain> gain;
  // The forward real transform of N points over the bins read. Its input array holds the
  // windowed frame, the transform the zero padding.
  std::unique_ptr<ZPrunedFourierTransform> fft;
};

}  // namespace tarvo
