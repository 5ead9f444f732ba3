// PitchReader: the detector's own reading rules, beside the candidate search of PsolaClass, and
// the frame's verdict. The engine scores a 5-cent grid of pitch candidates on the frame's
// normalised log spectrum and takes the best score; the reader turns the frame and that winner
// into the frame's pitch, and decides what the frame holds (Decide):
//  - on the frame's samples (FramePeriod): the frame's own period, which is its pitch where the
//    frame clearly repeats after it, and how periodic the frame is, as tonality;
//  - on the band, where the frame does not repeat clearly or the last voice lies at a multiple of
//    its period: the pitch placed between the grid's steps, the octave chosen among candidates
//    whose harmonics explain the same peaks, a reading at the grid's bottom moved back up to the
//    voice it left, and a low voice's read where the frame repeats; then placed at the frame's
//    period near it;
//  - on the frame's partials (FramePeriod's measures of its spectrum): whether the pitch read is a
//    voice of the range, a sound above the range, or neither.
// It keeps what only these rules use: the band smoothed from frame to frame as the scores are,
// the frame and what is read of it, and the pitch of the last clearly voiced frame.
//
// Units: frequencies in hertz, bins of the engine's FFT (the analysis window's own bins, of
// sampleRate / windowLength Hz, only where named so), periods, lags and lengths in samples (a
// lag of the summed frame is a run of periodicStride samples), the band normalised to -1 to +1,
// correlations normalised, -1 to 1; voicing 0 to 1; shares of the frame's power 0 to 1.
//
// Set-up: the engine calls Allocate with its buffers and Free with them, and SetWindow whenever it
// fills its analysis window. For each frame it hands the grid with BeginFrame, fills FrameSamples
// (the newest windowLength input samples of the analysis channel), reads the period from the
// frame's power (ReadPeriod), blends the band in with the scores (BlendBand) and then asks for the
// frame's verdict (Decide); four frames later, once its median guard has repaired that frame's
// period, it has the verdict revised (Revise). Nothing here is allocated per frame.
//
// Thread rule: owned by one PsolaClass and called only from its methods, under its rules: no lock,
// one thread at a time, Allocate and Free at set-up only.
//
// Ownership: the reader owns its working buffers. The grid's tables stay the engine's: the reader
// only reads them, through the view of the last BeginFrame, while the engine lives. The frame's
// power and the transform holding its spectrum stay the engine's too: ReadPeriod keeps them, and
// Decide reads them again, until the next BeginFrame (FramePeriod's ownership note).
#pragma once

#include <cmath>
#include <cstdint>

#include "FramePeriod.h"
#include "ZZeroedArray.h"

namespace tarvo {

// The median guard's bounds: the engine replaces a frame's period that strays from the median of
// the frames around it by more than these ratios (about two semitones); the reader's checks of a
// voice above a pitch start past them.
constexpr float kGuardHigh = 1.1225f;
constexpr float kGuardLow = 0.8909f;

// What the reader reads of the engine's candidate grid and frame, handed for each frame. Each
// table has an entry per candidate of the grid.
struct CandidateGrid {
  // 5-cent steps between the candidates: 2^(1/240) in single precision.
  static inline const float kStep = float(std::pow(2.0, 1.0 / 240.0));
  // Most harmonics a candidate can have: floor(1.5 x 1500 Hz / 20 Hz).
  static constexpr int32_t kHarmonicLimit = 112;

  const float* frequencies;      // Hz, in 5-cent steps from the lowest pitch up
  const float* scores;           // each candidate's smoothed score
  const float* sums;             // each candidate's weighted sum over its harmonics in this frame
  const int32_t* harmonicCounts;  // harmonics of each candidate
  const float* harmonicWeights;  // 0.8^h, the weight of harmonic h + 1, kHarmonicLimit entries
  const float* topWeights;       // the weight of each candidate's top harmonic (faded)
  int32_t size;                  // candidates of the grid
  float lowestPitch;             // Hz: the range's ends
  float highestPitch;
  float binsPerHertz;            // FFT size / rate
  float sampleRate;              // Hz
  int32_t windowLength;          // samples in the analysed frame
  float topFrequency;            // Hz: the top of the band looked at
};

class PitchReader {
 public:
  // The frame's verdict: a voice of the range at `pitch` (Hz) where `voiced`, read `readAt` samples
  // from the frame's middle (FramePeriod::Periodicity's readAt); else no voice, `pitch` the pitch
  // the frame was read at, and `above` the pitch of the sound above the range it holds (Hz; 0 for
  // none). A voice's pitch always lies within what the range reads, from a semitone below its
  // lowest pitch to a semitone above its highest (WithinTheRange): never 0, below 0, infinite or
  // not a number, whatever the rules before made of the frame.
  // That holds for the verdict, not for the period the engine keeps of a voiced frame: four frames
  // later its median guard (PsolaClass::ApplyMedianGuard) may replace the period by the
  // voicing-weighted median of the nine frames about it (WeightedMedian), and where most of their
  // voicing is a sound above the range's, that median is the sound's period. That is safe: the
  // median is always one of the nine periods the engine recorded, each a voice's within the range,
  // a sound above the range's own (a partial below half the rate: two samples or more), or the
  // period the histories start with, so the period is never 0, below 0, infinite or not a number;
  // and a voice of a frame or two beside such a sound becomes that sound (rule 11).
  struct Verdict {
    float pitch;
    bool voiced;
    float readAt = 0.0f;
    float above = 0.0f;
  };
  // The engine's histories the revision four frames later reads and writes, one entry a frame:
  // the voicing where the frame holds a voice (0 for none), the pitch of the sound above the range
  // (Hz, 0 for none) and the period (samples), each `length` entries, at `sampleRate` (Hz).
  struct VerdictHistory {
    float* voice;
    float* above;
    const float* period;
    int32_t length;
    float sampleRate;
  };

  // Sizes the frame buffers for frames of up to `frameCapacity` samples and the band for `bins`
  // FFT bins of an FFT of 2^log2n points, zeroed (their pages are touched only where a frame
  // reaches); std::bad_alloc leaves it, and a ZException of the DSP toolkit passes on. Free gives
  // the memory back.
  void Allocate(int32_t frameCapacity, int32_t bins, int log2n);
  void Free();
  // The engine's analysis window, its `length` samples and its linear power over `bins` bins of
  // the engine's FFT, the band's top (Hz) and the rate (Hz).
  void SetWindow(const float* window, const float* power, int32_t bins, int32_t length, float topFrequency,
                 float sampleRate) {
    frame.SetWindow(window, power, bins, length, topFrequency, sampleRate);
  }
  // Takes the view of the grid and frame for the frame about to be read.
  void BeginFrame(const CandidateGrid& view);
  // Where the engine puts the frame's samples after BeginFrame: frameCapacity entries.
  float* FrameSamples() { return frame.FrameSamples(); }
  // The input the frame was taken from, from ring index `frameStart` on: the samples before the
  // frame that its comparisons may reach back to are copied from it.
  void SetInput(const AnalysedInput& input, int32_t frameStart) { frame.SetInput(input, frameStart); }
  // The frame's own period, read from its linear power over `bins` bins of the engine's FFT
  // (`transform` holding the frame's spectrum; the windowed frame's squares summing to `energy`),
  // for Decide; answers how periodic the frame is, as tonality, 0 to 1. `power` and `transform` are
  // kept, and read again by Decide: the engine leaves both as they are until the next BeginFrame.
  float ReadPeriod(const float* power, int32_t bins, float energy, const ZPrunedFourierTransform& transform);
  // Blends bins low to high of the frame's normalised band into the smoothed band with the
  // frame's voicing as the weight, as the engine blends the scores.
  void BlendBand(float voicing, const float* spectrum, int32_t low, int32_t high);
  // The frame's verdict, from its period and, where that does not settle it, from `winner` (the
  // candidate of the best score, -1 for none) on the band; `voicing` is the frame's, 0 to 1.
  //
  // The rules, in the order they apply, each numbered as its branch in Decide. For each: what it
  // tests; why: the signal it mends; its constants (those of FramePeriod marked FP); and a test
  // that fails with it switched off, as tools/measure/decision-parts.py switches it (its moves, in
  // parentheses; docs/pitch-detector.md, "The decision's parts", lists what fails with each part
  // off, raised and lowered).
  //  0. In ReadPeriod: a searched frame that is not wholly tonal, with most of its power past the
  //     range's voices, whose loudest partial there is the 2nd or 3rd harmonic of a voice in the
  //     range that holds its 2nd and 3rd partials (P1), is read again at that voice's period, and
  //     that reading is kept where the frame is more tonal there than at the period found before
  //     (FramePeriod::ReadAtAVoice).
  //     Why: a voice at the range's top without its fundamental, whose partials the coarse lags miss.
  //     Constants: kMostPastTheVoices, kHighestVoiceFactor (FP).
  //     Test (voice-without-its-fundamental):
  //     PsolaClassAboveTheRange.AVoiceAtTheTopOfTheRangeWithoutItsFundamentalIsReadAtItsPitch
  //  1. No winner or no voicing: nothing.
  //     Why: a frame without voicing (a soft attack or release) read a voice off a band it left stale.
  //     Test (nothing-to-read):
  //     PsolaClassVowels.AFrameWithoutVoicingAtANotesStartOrEndLeavesThePitchWhereItStood
  //  2. A clear period (the frame repeats after it) that the last voice does not lie near a multiple
  //     of is the reading: a pitch in the range is a voice there; one below the range is a voice at
  //     its multiple in the range where that multiple is a voice without its fundamental (P3); else
  //     nothing, read at the period.
  //     Why: soft voices with few harmonics were read 30 to 60 cents off on the band, or not at all.
  //     Constants: kClearRepeat, kClearAperiodicity (FP), kVoiceNearSemitones.
  //     Test (clear-period):
  //     PsolaClassDetection.ALowVoiceWhoseEveryThirdHarmonicStandsOutIsReadAtItsOwnPeriod
  //     The last voice near a multiple (kVoiceNearSemitones):
  //     PsolaClassDetection.ACreakBelowTheRangeIsNotTakenForAVoiceAFifthBelowTheLast
  //     The multiple below the range (clear-multiple):
  //     PsolaClassAboveTheRange.AVoiceAtTheTopOfTheRangeWithoutItsFundamentalIsReadAtItsPitch
  //  3. Else the band's reading (the octave chosen, a voice moved up from the grid's bottom or to
  //     the period it repeats after); where a clear period is no whole multiple of it, rule 2 reads
  //     the frame.
  //     Why: a voice leaping down an octave was read on the band a semitone off its clear period.
  //     Constants: kWholeMultipleSemitones.
  //     Test (clear-beside-the-band):
  //     PsolaClassVowels.AVoiceLeapingDownOntoTheRangesBottomNoteIsReadAtItsPitch
  //     The whole multiple (kWholeMultipleSemitones off):
  //     PsolaClassDetection.AVoiceIsNotReadAtAThirdWhileASoundAtTheThirdJoinsIt
  //     A reading at the grid's bottom moved up to twice or three times itself near the last voice
  //     (VoiceAboveBottom) stays where the frame repeats clearly after its period (FramePeriod::
  //     RepeatsClearly) and not after the voice's, unless the voice the frame last repeated clearly
  //     after (clearVoice, within kWholeMultipleSemitones of a clear period) lies near that multiple.
  //     Why: a vowel whose second harmonic leads was read an octave up at its note's first frame,
  //     and every later reading at the bottom moved up to it, twice the band's error: the phrase's
  //     G4 on /a/ under "Upper Register" at 44.1 kHz came out on F#4 and G4 by turns, up to 97
  //     cents off. A voice clear before a sound joins it at its third goes on all the same.
  //     Constants: kClearRepeat, kClearAperiodicity (FP), kVoiceNearSemitones.
  //     Test (bottom-repeats-clearly):
  //     PsolaClassEdges.AVowelWhoseSecondHarmonicLeadsStaysOnItsNoteNearTheRangesBottom
  //     The voice clear before (clear-voice-before):
  //     PsolaClassDetection.AVoiceIsNotReadAtAThirdWhileASoundAtTheThirdJoinsIt
  //  4. The reading placed at the frame's period near it, looked for over the lags within
  //     kPeriodPlacementCents of it, and two lags at least either side of the band's own reading
  //     (PlacementSpan; one for a reading moved up from it).
  //     Why: the band's placement strays where a frame holds few periods or a voice few harmonics.
  //     Constants: kPeriodPlacementCorrelation, kPeriodPlacementCents.
  //     Test (kPeriodPlacementCorrelation off): PsolaClassRanges.AWeakFundamentalIsPlacedAtTheFramesOwnPeriod
  //     A short period, its correlation taken at the period itself, of a note at or below the
  //     range's highest pitch whose fundamental the frame holds (P1), is taken at the lower bar
  //     kShortPeriodPlacementCorrelation (PlacesAShortPeriod).
  //     Why: in white noise 10 dB under a tone the frame repeats 0.91 at most, and the band's
  //     reading strayed a semitone either way: A#4 30 cents sharp at 8 kHz came out 42 cents sharp.
  //     Above the highest pitch, or without the fundamental, a sound above the range read exactly
  //     at its period or at a subharmonic was made a voice for a frame or three. The bar itself:
  //     at 0.88 or more E5 30 cents sharp in noise 8 dB under (0.86 at most) went unplaced, 24
  //     cents off in median; at 0.83 or less tones above the range in noise 6 dB under (0.8 at
  //     most), read at half their pitch where the noise stood as a partial, became voices there.
  //     Constants: kShortPeriodPlacementCorrelation.
  //     Test (kShortPeriodPlacementCorrelation off, at 0.9 and at 0.7):
  //     PsolaClassAboveTheRange.TonesInNoiseComeOutAsSungAboveTheRangeAndOnTheTopNoteWithinIt
  //     The highest pitch (short-period-above-the-top) and the fundamental (short-period-fundamental):
  //     PsolaClassAboveTheRange.TonesInNoiseComeOutAsSungAboveTheRangeAndOnTheTopNoteWithinIt
  //     The two lags (placement-span): a period of a few samples climbed over one lag stopped a lag
  //     short of its peak and slipped back toward the pitch sung:
  //     PsolaClassEdges.TheSingersTopVowelAtTwelveKilohertzDoesNotSlipBackAsSung
  //     One lag for a moved reading (placement-span-moved): a frame repeating only a lag from a
  //     reading moved up an octave flat made a voice of it, and the phrase's G4 at 11.025 kHz
  //     slipped flat. No test holds it alone since a reading at the grid's bottom that the frame
  //     repeats clearly after stays there (rule 3): docs/pitch-detector.md says what it changes.
  //  5. It repeats as a voice after that period, or after two or three of them, and not as a sound
  //     below the range.
  //     Why: noise the band reads as voiced does not repeat; a tone just below the range repeats at its bottom too.
  //     Constants: kVoiceRepeats, kVoiceAperiodicity, and below the range kHalfSemitoneBelow,
  //     kSemitoneBelow, kLowestVoice (all FP).
  //     Tests (kVoiceRepeats off): PsolaClassRanges.TonesWithoutTheirFundamentalOneAfterAnotherAreReadAtTheirOwnPitches
  //     (kVoiceAperiodicity off): PsolaClassNoVoice.QuietRoomToneAndRumbleAreNotReadAsAVoice
  //     (below-the-range): PsolaClassRanges.AToneBelowTheRangeComesOutAsItWentInFromItsStartToItsEnd
  //     (kSemitoneBelow off): PsolaClassLowestNotes.ALowestNoteWithAVibratoOfHalfASemitoneStaysTheRangesVoice
  //     (kLowestVoice off): PsolaClassLowVoices.AToneBelowTheLowestRangesBottomNoteIsNoVoiceOfIt
  //     The two or three periods alone no test holds (repeats-after-multiples): docs/pitch-detector.md
  //     says what they change.
  //  6. A repeat that is no voice of the range (P3) is a sound above it.
  //     Why: a tone above the range repeats after periods in it where it holds no partial.
  //     Test (repeats-above): PsolaClassEdges.TonesAboveARangeComeOutAsSungOrOnTheirNoteByOneDecision
  //  7. No voice repeating at its own period, and a clear period an octave below the reading: rule 2
  //     reads the frame.
  //     Why: a weak fundamental read an octave up on the band, where the frame does not repeat, went uncorrected.
  //     Test (octave-below-the-clear):
  //     PsolaClassRanges.TonesWithoutTheirFundamentalOneAfterAnotherAreReadAtTheirOwnPitches
  //  8. No voice, and a clear period whose multiple in the range is a voice without its fundamental
  //     (P3: the frame holds no partial at the period's multiples up to the highest voice, and the
  //     2nd and 3rd partials of one of them): a voice at that multiple.
  //     Why: a voice at the range's top without its fundamental, its clear period a subharmonic.
  //     Test (clear-multiple-unvoiced):
  //     PsolaClassAboveTheRange.AVoiceAtTheTopOfTheRangeWithoutItsFundamentalIsReadAtItsPitch
  //  9. A voice is one where the frame holds the reading's partials (P3), at the pitch they show;
  //     else no voice, and a sound above the range (P4).
  //     Why: a tone above the range was read as a voice at a subharmonic (a 2400 Hz sine at a 7th).
  //     Test (voice-holds-a-partial): PsolaClassEdges.TonesAtTheEdgesComeOutNoLouderAndOnTheirNoteOrAsSung
  // 10. No voice and no sound above yet: a sound above the range where most of the frame's power
  //     lies past the voices and one partial holds most of the frame.
  //     Why: a tone above the range that repeats as no voice still moves by its own period.
  //     Constants: kMostPastTheVoices, kMostInOnePartial.
  //     Test (most-of-the-frame-above): PsolaClassAboveTheRange.ASoundAboveTheRangeIsTransposedByItsOwnPeriod
  // 11. Revise, four frames later: a voice of at most two frames beside a sound above the range
  //     more than kSameSoundOctaves from it is that sound, at the frame's repaired period.
  //     Why: breath shaped by a vowel puts a partial at a reading's multiple for a frame or two.
  //     Constants: kSameSoundOctaves.
  //     Test (revision):
  //     PsolaClassAboveTheRange.AToneAboveTheRangeLeavesTheReadOutsWhereTheyStandFromItsStartToItsEnd
  //     The octaves apart (kSameSoundOctaves off):
  //     PsolaClassEdges.TonesOfAFewSamplesAPeriodAreCorrectedOntoTheirNoteInEveryBlock
  // 12. Last: a voice at a pitch outside what the range reads, from a semitone below its lowest pitch
  //     to a semitone above its highest, is none (WithinTheRange): so is one at 0 Hz, below 0,
  //     infinite or not a number.
  //     Why: a rule changed or switched off made a voice at 0 Hz, and the engine crashed on it.
  //     Constants: kSemitoneBelow, kHighestVoiceFactor (both FP).
  //     Test (within-the-range):
  //     PitchReaderVerdict.AVoiceReadPastASemitoneBelowTheRangeIsNoneThroughTheWholeDecision
  //     Its ends and the pitches no range reads (WithinTheRange alone):
  //     PitchReaderVerdict.AVoiceLiesWithinWhatTheRangeReadsAndAtAPitchOrIsNoVoice
  // The partials, by which rules 0, 2, 4, 6, 8, 9 and 10 weigh the frame:
  // P1. A partial at f: its share of the frame's power at least the bound, and, where partials lie
  //     a main lobe or more apart (FramePeriod::kMainLobeBins, the window's bins), its bin
  //     kProminence times the mean of the bins half a spacing either side (HoldsAPartial).
  //     Why: a tone's start or end within the frame spreads its power smoothly over the band, and the
  //     first and last frames of an 880 Hz sine under "Male" held 0.4% of the frame at 440 Hz, read
  //     as a voice at half its pitch; that spread stands no higher at the reading than around it.
  //     Constants: kProminence, kMainLobeBins (FP).
  //     Test (kProminence off):
  //     PsolaClassAboveTheRange.AToneAboveTheRangeLeavesTheReadOutsWhereTheyStandFromItsStartToItsEnd
  // P2. The bound: kNoiseShare of the share of the frame noise puts in one bin on average, and not
  //     below kLeastShare, what the window's sidelobes beside a tone hold (NoiseBound).
  //     Why: counted by a thousandth of the frame alone, a sine above "Upper Register" 10 dB over
  //     white noise was taken for a voice in a third to half of its blocks; and where half a noise
  //     bin fell below the tone's own sidelobes ("Lower Register"'s long frames), noise 10 dB under
  //     E5 sung 27 cents sharp made partials of its subharmonics.
  //     Constants: kNoiseShare, kLeastShare.
  //     Test (kNoiseShare off and halved): PsolaClassAboveTheRange.NoiseBesideAToneAboveTheRangeDoesNotMakeItAVoice
  //     The floor: a tone in noise above the range read as a voice where the noise's bound fell
  //     below the tone's own sidelobes (noise-bound-floor):
  //     PsolaClassAboveTheRange.TonesInNoiseComeOutAsSungAboveTheRangeAndOnTheTopNoteWithinIt
  // P3. The voice of the range a reading holds: the reading where one of its multiples up to the
  //     range's highest voice (kHighestVoiceFactor, FP) is a partial, else a multiple of it that
  //     holds its 2nd and 3rd partials; where none is and one partial past the voices leaves less
  //     than kNoiseUnderATone of the frame outside it, asked again with the bound lowered in
  //     proportion, not below kLeastShare (VoiceOfTheRange, VoiceOfPartials, BoundBesideALoudPartial).
  //     Why: a sound above the range read at a subharmonic holds nothing at the reading or its
  //     multiples in the range, and the 2nd and 3rd partials of none of them both, where a voice
  //     without its fundamental, read an octave or a twelfth below itself, holds them; and /i/ on
  //     F#6, its 2nd harmonic 96 to 99.5% of the frame, held its fundamental below the bound in the
  //     short frames of 8 to 16 kHz and came out as sung.
  //     Constants: kHighestVoiceFactor (FP), kNoiseUnderATone, kLeastShare.
  //     Test (multiples-of-the-reading): PsolaClassEdges.TheSingersTopVowelsAtEightKilohertzAreCorrectedOntoTheirNotes
  //     The 2nd and 3rd partials (second-and-third):
  //     PsolaClassRanges.TonesWithoutTheirFundamentalOneAfterAnotherAreReadAtTheirOwnPitches
  //     The lowered bound (kNoiseUnderATone off):
  //     PsolaClassVowels.EveryVowelOnARangesTopAndBottomNotesIsCorrectedOntoItsNote
  // P4. The sound above the range: the loudest partial past the voices and their window's skirts
  //     (past-the-skirts), or the lowest partial above the voices that it is a whole multiple of
  //     (lowest-partial-above; the rows "a louder second harmonic") (SoundAboveTheRange).
  //     Why: a sound above the range is no voice, but a transposition moves it, its grains stepping
  //     by its own cycles: stepped through by the period of the last voice read, an 880 Hz sine
  //     under "Male" transposed a fifth up came out at its own pitch.
  //     Constants: none of its own: the bound (P2) marks the skirts; rule 10 asks it for most of the
  //     frame with kMostPastTheVoices and kMostInOnePartial.
  //     Test (both): PsolaClassAboveTheRange.ASoundAboveTheRangeIsTransposedByItsOwnPeriod
  Verdict Decide(int32_t winner, float voicing);
  // Rule 12 of Decide: `verdict`, no voice where it is voiced at a pitch outside what a range from
  // `lowestPitch` to `highestPitch` (Hz) reads: a semitone below the lowest (FramePeriod::kSemitoneBelow)
  // to a semitone above the highest (FramePeriod::kHighestVoiceFactor), both ends within.
  static Verdict WithinTheRange(Verdict verdict, float lowestPitch, float highestPitch);
  // Rule 11 of Decide: the revision of frame `d` of `history` four frames after its verdict,
  // `voice` the pitch it was read at (Hz), once the median guard has repaired its period.
  static void Revise(const VerdictHistory& history, int32_t d, float voice);
  // Remembers `pitch` (Hz) as the voice's when the frame is clearly voiced (`voicing`) and lies
  // off the grid's bottom edge; and as the voice the frame repeated clearly after where its own
  // period is clear within half a semitone of the pitch (kWholeMultipleSemitones).
  void RememberVoice(float pitch, float voicing);

 private:
  // The frame's partials: whether it holds one at `hertz` among partials `spacing` Hz apart, of at
  // least `least` of the frame; the share of the frame noise seldom puts in a bin; the voice of the
  // range a frame read at `pitch` holds (weighed with `least`, and beside a loud partial past the
  // voices); the pitch of the sound above the range it holds; and the voice without its
  // fundamental its partials show (all Hz, 0 for none).
  bool HoldsAPartial(float hertz, float spacing, float least) const;
  float NoiseBound() const;
  float VoiceOfTheRange(float pitch) const;
  float VoiceOfPartials(float pitch, float least) const;
  float BoundBesideALoudPartial(float least) const;
  float SoundAboveTheRange(bool most) const;
  float VoiceWithoutItsFundamental() const;
  // The frame's pitch, Hz, near `winner` or near twice or three times it when only the winner's
  // harmonics at those multiples sound, or a lower voice whose harmonics include it.
  float ChooseOctave(int32_t winner) const;
  // A pitch read on the band, Hz, whether a rule moved it up from the octave the band chose
  // (VoiceAboveBottom, PeriodicVoiceAbove), and whether the frame was found to repeat clearly after
  // its period (VoiceAboveBottom, where it keeps the pitch for it).
  struct BandReading {
    float pitch;
    bool moved = false;
    bool repeatsClearly = false;
  };
  // `reading`, or the voice at twice or three times it (moved) when the pitch lies at the grid's
  // bottom, near a third or a half of the last clearly voiced pitch, and its multiples of that
  // factor stand out of the band; unless the frame repeats clearly after the pitch's period and
  // not after the voice's, and the voice the frame last repeated clearly after lies near no
  // multiple of it.
  BandReading VoiceAboveBottom(BandReading reading) const;
  // `reading`, or the voice above it (moved) whose period the frame repeats where the reading's it
  // does not, for pitches whose harmonics the window does not resolve and that the frame was not
  // found to repeat clearly after; `voicing` is the frame's.
  BandReading PeriodicVoiceAbove(BandReading reading, float voicing);
  // The lags either side of the reading's period within kPeriodPlacementCents of it, two at least
  // where it is the band's own reading (the octave chosen, not moved up from it).
  int32_t PlacementSpan(BandReading reading) const;
  // The frame's repeat near `reading` over PlacementSpan (FramePeriod::RepeatNear), taken once a
  // frame for each of the first kRepeatsKept readings asked.
  FramePeriod::Periodicity RepeatAt(BandReading reading) const;
  // `pitch` (Hz), or the pitch at the frame's own period (`repeat`, found near `pitch`), up to
  // kPeriodPlacementCents from it, when the frame is clearly voiced (`voicing`) and repeats after
  // that period, Hz.
  float PitchAtThePeriod(float pitch, FramePeriod::Periodicity repeat, float voicing) const;
  // Whether `repeat` is a short period whose correlation was taken at the period itself, at or below
  // the range's highest pitch, where the frame holds a partial: the period is taken at
  // kShortPeriodPlacementCorrelation there.
  bool PlacesAShortPeriod(FramePeriod::Periodicity repeat) const;
  // Whether `pitch` lies within `semitones` of a whole multiple, 2 or more, of `base` (both Hz).
  static bool AtAMultiple(float pitch, float base, float semitones);
  // The frame's pitch, Hz, from the scores and the smoothed band near the candidate whose score
  // is best.
  float PitchNear(int32_t winner) const;
  bool OnlyMultiplesSound(float pitch, int32_t multiple) const;
  // The lowest voice at pitch / d (d from kLowerDivisors down to 2) on the grid and below
  // `ceiling` (Hz) whose harmonics between the pitch's own are peaks on the smoothed band, Hz; the
  // pitch when there is none.
  float LowestVoiceBelow(float pitch, float ceiling) const;
  // Whether `pitch` (Hz) lies within kBottomEdgeSemitones of the grid's lowest candidate.
  bool AtBottomEdge(float pitch) const;
  // The weighted mean of the smoothed band at the harmonics of `pitch` (Hz) from the second up
  // that are multiples of `multiple`, less that at the others; 0 when either set is empty.
  float MultiplesLead(float pitch, int32_t multiple) const;
  // The weighted means of the smoothed band at a pitch's harmonics from the second up, split into
  // those that are multiples of a number and the others (with the others' total weight).
  struct HarmonicMeans {
    bool found;  // false when either set is empty
    float multiples;
    float others;
    float otherWeight;
  };
  HarmonicMeans MeansByMultiple(float pitch, int32_t multiple) const;
  bool BetweenHarmonicsArePeaks(float lower, int32_t divisor) const;
  // Whether the analysis window resolves the harmonics of `pitch` (Hz) into peaks and valleys.
  bool ResolvedByTheWindow(float pitch) const;
  // The candidate of the best score within 50 cents of `hertz`, on the grid; -1 when none is.
  int32_t BestNear(float hertz) const;
  // How far the smoothed band at the harmonic `harmonic` of a pitch of `bin` FFT bins stands above
  // its mean half a harmonic away on either side.
  float RiseOverHalfway(float harmonic, float bin) const;
  // The smoothed normalised band at a fractional FFT bin.
  float BandAt(float bin) const;

  CandidateGrid grid{};  // the engine's, as handed for the frame being read
  // The repeats RepeatAt has taken this frame, with the pitch (Hz) and span (lags) each was asked at.
  struct TakenRepeat {
    float pitch;
    int32_t span;
    FramePeriod::Periodicity repeat;
  };
  static constexpr int32_t kRepeatsKept = 2;
  mutable TakenRepeat repeatsAt[kRepeatsKept]{};
  mutable int32_t repeatsTaken = 0;

  // --- the band ---
  // N/2 + 1 bins: the normalised band, blended from frame to frame as the scores are, so that
  // each score is the weighted sum of this band at the candidate's harmonics.
  ZZeroedArray<float> smoothedBand;
  int32_t bandLow = 0;               // first bin of the band last blended
  int32_t bandHigh = 0;              // last bin of the band last blended
  float voicedPitch = 0.0f;          // Hz: pitch of the last clearly voiced frame; 0 before any
  float clearVoice = 0.0f;           // Hz: the same, of the last such frame that repeated clearly
                                     // after it (its own period clear there); 0 before any
  bool voiceNearTheBottom = false;   // the frame read last held a voice near the range's lowest pitch

  // --- the frame ---
  FramePeriod frame;
};

}  // namespace tarvo
