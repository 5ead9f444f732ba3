#include "PitchReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "EngineArithmetic.h"

namespace tarvo {

namespace {

// Candidates on either side of a pitch among which the best score is looked for (50 cents); the
// placement climbs up to four times as far from the best score, and this far past the grid's ends.
constexpr int32_t kRefineCandidates = 10;
// The largest divisor of a pitch at which a lower voice is looked for.
constexpr int32_t kLowerDivisors = 8;

// How far, on the normalised band (-1 to +1), the harmonics between a candidate's multiples lie
// below the multiples on average when a voice at the multiple explains the frame.
const float kWeakHarmonics = 0.2f;
// How far the candidate's own fundamental lies below its multiples then, for a multiple of 2 and
// of 3. A voice read at a third of its pitch is rare; a voice whose third harmonic stands out of
// a dip (a formant on it) is not, so the twelfth asks for the clearer valley.
const float kWeakFundamental[2] = {0.1f, 0.25f};
// How far, on average, the harmonics between a candidate's multiples stand above the band half a
// harmonic away on either side when they are peaks of their own, so that the candidate is the voice.
const float kRisingHarmonics = 0.35f;

// How far, on the normalised band, a harmonic stands above the band half a harmonic away on
// either side when it is a peak, and the share of a candidate's harmonics between a higher
// pitch's own that must be peaks for the candidate to be the voice.
const float kBetweenPeakRise = 0.02f;
const float kBetweenPeakShare = 0.8f;
// How far those harmonics may lie below the higher pitch's own, on average.
const float kBetweenPeakDepth = 0.4f;

// A pitch read within this many semitones of the grid's bottom, at a frame after a voiced one,
// is checked against the voice at twice or three times it.
const float kBottomEdgeSemitones = 4.0f;
// How far, in semitones, that multiple may lie from the last clearly voiced frame's pitch.
const float kVoiceNearSemitones = 3.0f;
// How far, in semitones, the band's pitch may lie from a whole multiple of the frame's period to be
// read as a voice at that multiple.
const float kWholeMultipleSemitones = 0.5f;
// How far, on the normalised band, those of a bottom pitch's harmonics that are the multiple's
// must lie above the others, on average, for the multiple to explain the frame.
const float kMultipleLead = 0.1f;
// A voice read below this factor above the range's lowest pitch is near its bottom, and the next
// frame's reads it as the range's a semitone further down (FramePeriod::InRange).
const float kNearTheBottom = 1.0594631f;  // 2^(1/12)
// The voicing from which a frame's pitch is remembered as the voice's.
const float kClearlyVoiced = 0.5f;

// Pitches from this factor above such a pitch up to kPeriodicAboveHighest times it are checked as
// the voice: from past the median guard's step up to just past the octave.
const float kPeriodicAboveLowest = kGuardHigh;
const float kPeriodicAboveHighest = 2.1f;
// The periods of those pitches are sampled this factor apart (half a semitone), well within the
// width of a voice's correlation peak.
const float kPeriodicSearchStep = 1.03f;
// The normalised correlation a voice above the pitch must reach, and by how much it must exceed
// the pitch's own, for that voice to be taken; it must lie at least kPeriodicStep above the pitch.
const float kPeriodicVoice = 0.7f;
const float kPeriodicLead = 0.25f;
const float kPeriodicStep = 1.08f;
// A clearly voiced frame's pitch read on the band is placed at the frame's own period when the
// frame repeats after it this well (normalised correlation) and that period lies within
// kPeriodPlacementCents of the band's reading: the band's placement strays by that much where a
// voice has few harmonics over a floor.
const float kPeriodPlacementCorrelation = 0.95f;
const float kPeriodPlacementCents = 100.0f;
// A short period's correlation is taken at the period itself, between samples, where a tone in
// white noise correlates as much as the noise lets it, s / (1 + s) at a power ratio s: 0.91 at
// 10 dB. The period is taken at this, a tone 7.5 dB over the noise, for a reading of the range's
// notes whose fundamental the frame holds (PlacesAShortPeriod). From 0.88 up a note 8 dB over the
// noise is read on the band and strays; from 0.83 down a tone above the range 6 dB over the noise,
// read at half its pitch, is placed there where the noise stands as a partial, and corrected.
const float kShortPeriodPlacementCorrelation = 0.85f;

// Rules 0 and 10: most of the frame's power lies past the range's voices, more than this share of
// it, where its loudest partial there is a voice's 2nd or 3rd harmonic (0) or a sound above (10).
const float kMostPastTheVoices = 0.5f;
// Rule 10: and one partial there holds more than this share of the frame.
const float kMostInOnePartial = 0.5f;
// Rule 11: a sound above the range more than this far from a voice beside it (octaves: half a
// semitone) is another sound; nearer, it is the voice's own, read above the range for a frame.
const float kSameSoundOctaves = 1.0f / 24.0f;
// P1: a partial where the window parts the pitches read stands this many times (6 dB) over the
// mean of the bins half a spacing either side.
const float kProminence = 4.0f;
// P2: the bound, this share of what white noise of the frame's power puts in a bin on average.
const float kNoiseShare = 0.5f;
// P2's floor, and the least P3 lowers the bound to: a thousandth of the frame, what the window's
// sidelobes beside a tone hold.
const float kLeastShare = 0.001f;
// P3: the bound is lowered in proportion where one partial past the voices leaves less than this
// of the frame outside it: less than noise 10 dB under it holds.
const float kNoiseUnderATone = 1.0f / 11.0f;

}  // namespace

// The band and the frame are sized once for the largest frame and the whole spectrum; the pages
// a frame does not reach stay untouched.
void PitchReader::Allocate(int32_t frameCapacity, int32_t bins, int log2n) {
  smoothedBand.Assign(size_t(bins));
  frame.Allocate(frameCapacity, log2n);
}

void PitchReader::Free() {
  smoothedBand.Assign(0);
  bandLow = bandHigh = 0;
  frame.Free();
}

void PitchReader::BeginFrame(const CandidateGrid& view) {
  grid = view;
  repeatsTaken = 0;
  frame.Begin(grid.sampleRate, grid.windowLength, grid.lowestPitch, grid.highestPitch, voiceNearTheBottom);
  voiceNearTheBottom = false;
}

float PitchReader::ReadPeriod(const float* power, int32_t bins, float energy,
                              const ZPrunedFourierTransform& transform) {
  frame.Read(power, bins, energy, transform);
  // Rule 0 of Decide.
  if (frame.Searched() && frame.Last().tonality < 1.0f) {
    const float voice = VoiceWithoutItsFundamental();
    if (voice > 0.0f) frame.ReadAtAVoice(voice);
  }
  return frame.Last().tonality;
}

// The rules, numbered as the header lists them.
PitchReader::Verdict PitchReader::Decide(int32_t winner, float voicing) {
  // 1. Nothing to read.
  if (winner < 0 || !(voicing > 0.0f)) return Verdict{0.0f, false};
  const FramePeriod::Reading& own = frame.Last();
  // The voice of the range each pitch holds (P3), asked of the frame's partials once a pitch:
  // where the frame repeats at the reading's period, rule 9 asks for the pitch rule 6 has asked
  // for. A frame asks for three pitches at most: its clear period (rules 2, 7 and 8), the repeat
  // (rule 6) and the verdict's pitch (rule 9).
  constexpr int kAskedLimit = 3;
  float askedPitches[kAskedLimit], askedVoices[kAskedLimit];
  int asked = 0;
  const auto voiceOf = [&](float pitch) {
    for (int i = 0; i < asked; ++i)
      if (askedPitches[i] == pitch) return askedVoices[i];
    const float voice = VoiceOfTheRange(pitch);
    if (asked < kAskedLimit) {
      askedPitches[asked] = pitch;
      askedVoices[asked++] = voice;
    }
    return voice;
  };
  // 2. The clear period's reading: a voice in the range; below it, a voice at its multiple (P3); or
  // none.
  const auto clearReading = [&]() {
    if (frame.InRange(own.pitch)) return Verdict{own.pitch, true, own.readAt};
    const float voice = voiceOf(own.pitch);
    if (voice > own.pitch && frame.InRange(voice)) return Verdict{voice, true, own.readAt};
    return Verdict{own.pitch, false, own.readAt};
  };
  const auto read = [&]() {
    // 2. A clear period the last voice does not lie near a multiple of.
    if (own.clear && !AtAMultiple(voicedPitch, own.pitch, kVoiceNearSemitones)) return clearReading();
    // 3. The band's reading, or rule 2 where a clear period is no whole multiple of it.
    const BandReading chosen = PeriodicVoiceAbove(VoiceAboveBottom(BandReading{ChooseOctave(winner)}), voicing);
    if (own.clear && !AtAMultiple(chosen.pitch, own.pitch, kWholeMultipleSemitones)) return clearReading();
    // 4. The reading placed at the frame's period near it.
    const FramePeriod::Periodicity repeat = RepeatAt(chosen);
    const float pitch = PitchAtThePeriod(chosen.pitch, repeat, voicing);
    // 5. A voice repeats, and not as a sound below the range.
    const bool repeats = frame.VoiceRepeats(repeat) && !frame.RepeatsBelowTheRange(repeat);
    // 6. A repeat that is no voice of the range is a sound above it.
    const bool above = repeats && !(voiceOf(repeat.pitch) > 0.0f);
    const bool voiced = repeats && !above;
    // 7. No voice repeating at its own period, and a clear period an octave below the reading.
    if ((!voiced || !frame.RepeatsAtItsPeriod(repeat)) && own.clear && std::round(chosen.pitch / own.pitch) == 2.0f)
      return clearReading();
    // 8. No voice, and a clear period whose multiple in the range is a voice without its
    // fundamental (P3).
    if (!voiced && own.clear) {
      const float voice = voiceOf(own.pitch);
      if (voice > own.pitch && frame.InRange(voice)) return Verdict{voice, true, own.readAt};
    }
    return Verdict{pitch, voiced, pitch == repeat.pitch ? repeat.readAt : 0.0f,
                   above ? SoundAboveTheRange(false) : 0.0f};
  };
  Verdict verdict = read();
  if (verdict.voiced) {
    // 9. A voice where the frame holds the reading's partials, at the pitch they show; else a sound
    // above the range.
    const float voice = voiceOf(verdict.pitch);
    if (voice > 0.0f) {
      verdict.pitch = voice;
    } else {
      verdict.voiced = false;
      verdict.above = SoundAboveTheRange(false);
    }
  } else if (!(verdict.above > 0.0f)) {
    // 10. No voice and no sound above yet: a sound above where one partial past the voices holds
    // most of the frame.
    verdict.above = SoundAboveTheRange(true);
  }
  // 12. A voice lies within what the range reads (rule 11 is Revise's, four frames later).
  verdict = WithinTheRange(verdict, grid.lowestPitch, grid.highestPitch);
  voiceNearTheBottom = verdict.voiced && verdict.pitch < grid.lowestPitch * kNearTheBottom;
  return verdict;
}

// The rules before make no voice outside the range; this holds the verdict to it where one of them
// is changed or switched off, so that no period of none, of a negative length or of no number
// reaches the engine's histories as a voice's.
PitchReader::Verdict PitchReader::WithinTheRange(Verdict verdict, float lowestPitch, float highestPitch) {
  const float lowest = lowestPitch * FramePeriod::kSemitoneBelow,
              highest = highestPitch * FramePeriod::kHighestVoiceFactor;
  if (verdict.voiced && !(verdict.pitch >= lowest && verdict.pitch <= highest)) verdict.voiced = false;
  return verdict;
}

// Rule 11 of Decide.
void PitchReader::Revise(const VerdictHistory& history, int32_t d, float voice) {
  if (!(history.voice[d] > 0.0f)) return;
  const int32_t length = history.length;
  const auto at = [length](int32_t frame) { return (frame % length + length) % length; };
  const auto voiced = [&](int32_t step) { return history.voice[at(d + step)] > 0.0f; };
  const auto above = [&](int32_t step) {
    const float sound = history.above[at(d + step)];
    return sound > 0.0f && std::fabs(std::log2(sound / voice)) > kSameSoundOctaves;
  };
  const bool shortRun = (!voiced(-1) || !voiced(-2)) && (!voiced(1) || !voiced(2)) && !(voiced(-1) && voiced(1));
  if (!shortRun || !(above(-2) || above(-1) || above(1) || above(2))) return;
  history.voice[d] = 0.0f;
  history.above[d] = history.sampleRate / history.period[d];
}

// ---------------------------------------------------------------------------------------------
// The frame's partials

// P2 of Decide. Never below kLeastShare, what the window's sidelobes beside a tone hold: in "Lower Register"'s
// frames at 44.1 kHz half a noise bin is a few ten-thousandths of the frame, and noise 10 dB under
// a tone above the range made a partial of a subharmonic there (E5 + 27 cents came out corrected in
// a tenth of its hops).
float PitchReader::NoiseBound() const { return std::max(kLeastShare, kNoiseShare * float(frame.NoiseBinShare())); }

// P1 of Decide.
bool PitchReader::HoldsAPartial(float hertz, float spacing, float least) const {
  if (!(frame.PartialShare(hertz) >= least)) return false;
  if (spacing < FramePeriod::kMainLobeBins * grid.sampleRate / float(grid.windowLength)) return true;
  const double binsPerHertz = double(frame.TransformSize()) / double(grid.sampleRate);
  const double bin = double(hertz) * binsPerHertz, half = 0.5 * double(spacing) * binsPerHertz;
  const double around = 0.5 * (frame.BinPower(int32_t(bin - half + 0.5)) + frame.BinPower(int32_t(bin + half + 0.5)));
  return frame.BinPower(int32_t(bin + 0.5)) >= double(kProminence) * around;
}

// P3 of Decide: the bound, then the bound lowered beside a loud partial past the voices.
float PitchReader::VoiceOfTheRange(float pitch) const {
  if (!(pitch > 0.0f) || !frame.HoldsASpectrum()) return 0.0f;
  const float least = NoiseBound();
  const float voice = VoiceOfPartials(pitch, least);
  if (voice > 0.0f) return voice;
  const float quieter = BoundBesideALoudPartial(least);
  return quieter < least ? VoiceOfPartials(pitch, quieter) : 0.0f;
}

// P3 of Decide: the reading or one of its multiples up to the highest voice.
float PitchReader::VoiceOfPartials(float pitch, float least) const {
  const float highestVoice = frame.HighestVoice();
  for (int32_t multiple = 1; float(multiple) * pitch <= highestVoice; ++multiple)
    if (HoldsAPartial(float(multiple) * pitch, pitch, least)) return pitch;
  for (int32_t multiple = 1; float(multiple) * pitch <= highestVoice; ++multiple) {
    const float voice = float(multiple) * pitch;
    if (HoldsAPartial(2.0f * voice, voice, least) && HoldsAPartial(3.0f * voice, voice, least)) return voice;
  }
  return 0.0f;
}

// P3 of Decide: the bound lowered in proportion (kNoiseUnderATone), not below kLeastShare.
float PitchReader::BoundBesideALoudPartial(float least) const {
  const float bin = frame.LoudestPartialPastTheVoices(NoiseBound());
  if (!(bin > 0.0f)) return least;
  const float outside = 1.0f - frame.PartialShare(bin / float(frame.TransformSize()) * grid.sampleRate);
  if (!(outside < kNoiseUnderATone)) return least;
  return std::min(least, std::max(kLeastShare, least * outside / kNoiseUnderATone));
}

// P4 of Decide; with `most`, rule 10's.
float PitchReader::SoundAboveTheRange(bool most) const {
  if (!frame.HoldsASpectrum()) return 0.0f;
  const float binsPerHertz = float(frame.TransformSize()) / grid.sampleRate;
  float peak = 0.0f;
  if (!most || frame.MostPastTheVoices(kMostPastTheVoices)) {
    peak = frame.LoudestPartialPastTheVoices(NoiseBound());
    if (most && peak != 0.0f &&
        !(frame.PartialShare(peak / float(frame.TransformSize()) * grid.sampleRate) >= kMostInOnePartial))
      peak = 0.0f;
  }
  const float loudest = peak / binsPerHertz;
  if (!(loudest > 0.0f)) return 0.0f;
  const float highestVoice = frame.HighestVoice();
  for (int32_t divisor = int32_t(loudest / highestVoice); divisor >= 2; --divisor) {
    const float lower = loudest / float(divisor);
    if (lower > highestVoice && HoldsAPartial(lower, lower, NoiseBound()))
      return frame.PeakNear(lower * binsPerHertz) / binsPerHertz;
  }
  return loudest;
}

// Rule 0 of Decide.
float PitchReader::VoiceWithoutItsFundamental() const {
  if (!frame.MostPastTheVoices(kMostPastTheVoices)) return 0.0f;
  const float loudest = frame.LoudestPartialPastTheVoices(0.0f) / float(frame.TransformSize()) * grid.sampleRate;
  const float least = NoiseBound();
  for (int32_t harmonic = 2; harmonic <= 3; ++harmonic) {
    const float voice = loudest / float(harmonic);
    if (frame.InRange(voice) && voice <= frame.HighestVoice() && HoldsAPartial(2.0f * voice, voice, least) &&
        HoldsAPartial(3.0f * voice, voice, least))
      return voice;
  }
  return 0.0f;
}

// Half a pitch lies past the main lobe of the analysis window, half of kMainLobeBins on either
// side of a peak, where the pitch's harmonics are more than the lobe's width apart.
bool PitchReader::ResolvedByTheWindow(float pitch) const {
  return 0.5f * pitch > 0.5f * FramePeriod::kMainLobeBins * grid.sampleRate / float(grid.windowLength);
}

bool PitchReader::AtAMultiple(float pitch, float base, float semitones) {
  if (!(pitch > 0.0f) || !(base > 0.0f)) return false;
  const float multiple = pitch / base, whole = std::round(multiple);
  return whole >= 2.0f && std::fabs(12.0f * std::log2(multiple / whole)) <= semitones;
}

// ---------------------------------------------------------------------------------------------
// The band

// The blend runs without a branch, so it vectorises, as the scores' blend does.
void PitchReader::BlendBand(float voicing, const float* spectrum, int32_t low, int32_t high) {
  const float keep = 1.0f - voicing;
  float* smoothed = smoothedBand.data();
  for (int32_t i = low; i <= high; ++i) smoothed[i] = keep * smoothed[i] + voicing * spectrum[i];
  bandLow = low;
  bandHigh = high;
}

// The pitch of the frame, near the candidate of the best score. That score, a sum over the
// candidate's harmonics, decides the octave: the candidate an octave up reaches only every second
// harmonic of the voice. It cannot decide the note: a lower candidate has more harmonic weight
// below the top frequency, so the sums lean flat, and they read each harmonic at its nearest bin,
// so they step as the harmonics cross bins (a bin is 28 cents wide at the fundamental of 330 Hz).
// The placement instead reads the smoothed band between the bins, always with the winner's
// harmonics and weights, so that its score is smooth in the frequency and has its peak at the
// voice's pitch. It climbs the grid to the step whose placement score is at least both
// neighbours', and the vertex of the parabola through the three puts the pitch between the steps.
float PitchReader::PitchNear(int32_t winner) const {
  // From the winner uphill along the grid, scoring its harmonics, with its weights, on the
  // smoothed band, to the step whose score is at least both its neighbours'.
  // The climb may go two semitones either side of the winner, and half a semitone past either
  // end of the grid, where the steps go on at the grid's own ratio: the candidate sums are pulled
  // flat where the band's peaks are broad (the short frames of the upper range: a D6 20 cents
  // flat there had its best score 106 cents below it and was placed 8 cents flat), and
  // a voice sung a little outside the range (its bottom note 20 cents flat) still has its pitch
  // placed on the band instead of at the grid's end.
  const int32_t lowest = std::max(-kRefineCandidates, winner - 4 * kRefineCandidates);
  const int32_t highest = std::min(grid.size - 1 + kRefineCandidates, winner + 4 * kRefineCandidates);
  const auto frequencyAt = [this](int32_t c) {
    if (c < 0) return grid.frequencies[0] * std::pow(CandidateGrid::kStep, float(c));
    if (c >= grid.size)
      return grid.frequencies[grid.size - 1] * std::pow(CandidateGrid::kStep, float(c - grid.size + 1));
    return grid.frequencies[c];
  };
  const int32_t count = grid.harmonicCounts[winner];
  const float topWeight = grid.topWeights[winner];
  const float none = -std::numeric_limits<float>::infinity();
  const auto scoreAt = [&](int32_t c) {
    if (c < lowest || c > highest) return none;
    const float bin = frequencyAt(c) * grid.binsPerHertz;
    float sum = topWeight * BandAt(float(count) * bin);
    for (int32_t h = count - 1; h >= 1; --h) sum += grid.harmonicWeights[h - 1] * BandAt(float(h) * bin);
    return sum;
  };
  int32_t note = winner;
  float here = scoreAt(note), below = scoreAt(note - 1), above = scoreAt(note + 1);
  for (;;) {
    if (above > here && above >= below) {
      below = here;
      here = above;
      above = scoreAt(++note + 1);
    } else if (below > here) {
      above = here;
      here = below;
      below = scoreAt(--note - 1);
    } else {
      break;
    }
  }
  // The vertex of the parabola through it and its neighbours, in grid steps from the note.
  const float offset = below > none && above > none ? VertexThrough(below, here, above, 1.0f).offset : 0.0f;
  return frequencyAt(note) * std::pow(CandidateGrid::kStep, offset);
}

// The octave among candidates whose harmonics explain the same peaks. The scores read the
// normalised band, where the valleys between a voice's harmonics often lie above its middle (the
// band's minimum is far below them, at its top or in the noise floor), so a candidate at half or a
// third of the voice's pitch gains from its extra harmonics in the valleys and can outscore the
// voice. The band itself tells them apart: when the pitch placed near the winner has its harmonics
// that are multiples of 2 (or 3) on peaks and the others, above its fundamental, well below them,
// the voice is the candidate near twice (three times) the pitch. The harmonics are compared from
// the second up, and the fundamental apart, with a smaller margin: a voice whose fundamental is
// weak or missing still has its odd harmonics, while a voice read at half its pitch has that
// 'fundamental' in a valley too. A candidate near the multiple counts up to the top of the grid,
// also one that has only its fundamental in the table. A pitch that none of these moves, whose
// harmonics are only some of a lower voice's, is brought down to that voice (LowestVoiceBelow). The
// grid, the scores and the placement are left as they are.
float PitchReader::ChooseOctave(int32_t winner) const {
  const float pitch = PitchNear(winner);
  int32_t higher = -1;
  for (int32_t multiple = 2; multiple <= 3 && higher < 0; ++multiple)
    if (OnlyMultiplesSound(pitch, multiple)) higher = BestNear(float(multiple) * pitch);
  return higher >= 0 ? PitchNear(higher) : LowestVoiceBelow(pitch, kGuardLow * pitch);
}

// At the edges of a voiced stretch the frame can be read at the grid's bottom, a third or a half
// of the voice (an espeak-ng female voice near 222 Hz read 71 to 89 Hz there), and the median
// guard then carries that pitch into the start of the next stretch. Its harmonics that are
// multiples of 3 (of 2) stand out, the voice's own, but the band at its 'fundamental' is often
// high there, 0.4 to 0.8, so OnlyMultiplesSound does not move it up. Such a pitch, within
// kBottomEdgeSemitones of the grid's bottom, moves to the multiple (2 or 3) nearest the pitch of
// the last clearly voiced frame above that edge when the multiple lies within kVoiceNearSemitones
// of it and the pitch's harmonics that are its multiples stand above the others by more than
// kMultipleLead on average: the multiple's harmonics explain the band's peaks and the voice has
// gone on at its pitch. A voice that moves to a third of the last one has its harmonics between
// the multiples as strong as those, and is followed.
// The frame can tell against the move: a voice whose second harmonic leads (/a/ and /o/ near the
// bottom of "Upper Register") repeats clearly after its own period and far less after the
// multiple's, where a voice gone on at the multiple repeats after its own period at least as
// clearly as after two or three of them. And the last voice may be such a voice's second harmonic,
// read at a note's first frame, which repeated clearly after neither: the example phrase's G4 sung
// on /a/ 17 cents flat under "Upper Register" at 44.1 kHz was read at 770 Hz there, every later
// reading at the grid's bottom (375 to 390 Hz, as the band strays) was moved up to twice itself,
// 748 to 777 Hz, either side of the midpoint between F#5 and G5, and the note came out on F#4 and
// G4 by turns, up to 97 cents off. So a pitch the frame repeats clearly after, where it does not
// after the multiple's period, moves up only to a voice the frame last repeated clearly after
// (clearVoice): a sound that joins a voice at its third repeats clearly after the third's period
// alone, and the voice, clear before it joined, goes on.
PitchReader::BandReading PitchReader::VoiceAboveBottom(BandReading reading) const {
  const float pitch = reading.pitch;
  if (!(voicedPitch > 0.0f) || !AtBottomEdge(pitch)) return reading;
  int32_t multiple = 0;
  float nearest = kVoiceNearSemitones;
  for (int32_t m = 2; m <= 3; ++m) {
    const float semitones = std::fabs(12.0f * std::log2(voicedPitch / (float(m) * pitch)));
    if (semitones <= nearest) {
      nearest = semitones;
      multiple = m;
    }
  }
  if (multiple == 0 || !(MultiplesLead(pitch, multiple) > kMultipleLead)) return reading;
  const int32_t higher = BestNear(float(multiple) * pitch);
  if (higher < 0) return reading;
  const float voice = PitchNear(higher);
  const bool clearBefore =
      clearVoice > 0.0f && std::fabs(12.0f * std::log2(clearVoice / (float(multiple) * pitch))) <= kVoiceNearSemitones;
  const BandReading moved{voice, true};
  if (!clearBefore && !frame.RepeatsClearly(RepeatAt(moved)) && frame.RepeatsClearly(RepeatAt(reading)))
    return BandReading{pitch, false, true};
  return moved;
}

bool PitchReader::AtBottomEdge(float pitch) const {
  return grid.size > 0 && pitch < grid.frequencies[0] * std::exp2(kBottomEdgeSemitones / 12.0f);
}

// The weighted means of the smoothed band at the harmonics 2, 3, ... of `pitch` (Hz) up to the
// top frequency, those that are multiples of `multiple` and the others.
PitchReader::HarmonicMeans PitchReader::MeansByMultiple(float pitch, int32_t multiple) const {
  const float bin = pitch * grid.binsPerHertz;
  float shared = 0.0f, sharedWeight = 0.0f, others = 0.0f, otherWeight = 0.0f;
  for (int32_t h = 2; h <= CandidateGrid::kHarmonicLimit && float(h) * pitch <= grid.topFrequency; ++h) {
    const float weight = grid.harmonicWeights[h - 1];
    const float value = BandAt(float(h) * bin);
    if (h % multiple == 0) {
      shared += weight * value;
      sharedWeight += weight;
    } else {
      others += weight * value;
      otherWeight += weight;
    }
  }
  if (!(sharedWeight > 0.0f && otherWeight > 0.0f)) return HarmonicMeans{false, 0.0f, 0.0f, 0.0f};
  return HarmonicMeans{true, shared / sharedWeight, others / otherWeight, otherWeight};
}

float PitchReader::MultiplesLead(float pitch, int32_t multiple) const {
  const HarmonicMeans means = MeansByMultiple(pitch, multiple);
  return means.found ? means.multiples - means.others : 0.0f;
}

// A low voice's frame holds few of its periods, so its harmonics are only shallow ripples on the
// band while the formants stand out as its strongest peaks; the scores, which weigh the lower
// harmonics more, then favour a candidate whose fundamental lies on a formant: in the default
// range male vowels at 100 and 120 Hz with formants 120 Hz wide read at their 6th harmonic in
// most frames, and with formants 250 Hz wide in some. Such a pitch is told by the voice below
// it: at a pitch / d on the grid, the harmonics between the pitch's own (those not multiples of
// d) are peaks too, standing above the band half a harmonic away on either side, where a
// candidate below the voice has its harmonics in the voice's valleys. The lowest such voice wins
// (d up to kLowerDivisors). Only voices more than about two semitones below the winner are
// looked for: the checks for a higher voice move up from the winner because its harmonics
// between the higher pitch's lie in valleys (a female voice near 260 Hz was otherwise moved up
// from its half and straight back down in a frame at a voice's edge).
float PitchReader::LowestVoiceBelow(float pitch, float ceiling) const {
  for (int32_t divisor = kLowerDivisors; divisor >= 2; --divisor) {
    if (pitch / float(divisor) > ceiling) break;
    // Past the window's main lobe (FramePeriod::kMainLobeBins), the voice's harmonics are
    // resolved and this one's would stand in its valleys, among the lobes.
    if (ResolvedByTheWindow(pitch / float(divisor))) continue;
    const int32_t lower = BestNear(pitch / float(divisor));
    if (lower >= 0 && BetweenHarmonicsArePeaks(pitch / float(divisor), divisor)) return PitchNear(lower);
  }
  return pitch;
}

// Whether the harmonics 2, 3, ... of `lower` (Hz) up to the top frequency that are not multiples
// of `divisor` are peaks on the smoothed band: at least kBetweenPeakShare of them stand above the
// band half a harmonic away on either side by more than kBetweenPeakRise, and on average by more
// than kRisingHarmonics, as a voice's own harmonics do; and on average they lie less than
// kBetweenPeakDepth below the pitch's own harmonics. Speech often has small bumps between its
// harmonics (a female voice near 260 Hz had most of them above the band around them, but by 0.03
// to 0.3 on average, or far below the voice's harmonics; the vowels above stand 0.45 to 1 above
// the band around them and 0.3 at most below the pitch's harmonics).
bool PitchReader::BetweenHarmonicsArePeaks(float lower, int32_t divisor) const {
  const float bin = lower * grid.binsPerHertz;
  int32_t peaks = 0, count = 0, shared = 0;
  float rise = 0.0f, level = 0.0f, sharedLevel = 0.0f;
  for (int32_t h = 2; h <= CandidateGrid::kHarmonicLimit && float(h) * lower <= grid.topFrequency; ++h) {
    const float value = BandAt(float(h) * bin);
    if (h % divisor == 0) {
      sharedLevel += value;
      ++shared;
      continue;
    }
    const float above = RiseOverHalfway(float(h), bin);
    ++count;
    rise += above;
    level += value;
    if (above > kBetweenPeakRise) ++peaks;
  }
  if (count == 0 || float(peaks) < kBetweenPeakShare * float(count) || !(rise > kRisingHarmonics * float(count)))
    return false;
  return shared == 0 || level / float(count) > sharedLevel / float(shared) - kBetweenPeakDepth;
}

int32_t PitchReader::BestNear(float hertz) const {
  const float steps = std::log(hertz / grid.frequencies[0]) / std::log(CandidateGrid::kStep);
  const int32_t centre = int32_t(std::lround(steps));
  const int32_t from = std::max(0, centre - kRefineCandidates);
  const int32_t to = std::min(grid.size - 1, centre + kRefineCandidates);
  int32_t best = -1;
  for (int32_t c = from; c <= to; ++c)
    if (best < 0 || grid.scores[c] > grid.scores[best]) best = c;
  return best;
}

// Whether the harmonics 2, 3, ... of `pitch` (Hz) up to the top frequency that are not multiples of
// `multiple` lie on the smoothed band well below those that are: their weighted means differ by
// more than kWeakHarmonics. Those harmonics may be weaker and still the voice's own, as when
// narrow formants lift every second harmonic of a voice with a weak fundamental: they are peaks
// then, standing above the band half a harmonic away, where a voice at the multiple has its own
// peaks' flanks; such a pitch stays.
bool PitchReader::OnlyMultiplesSound(float pitch, int32_t multiple) const {
  const float bin = pitch * grid.binsPerHertz;
  const HarmonicMeans means = MeansByMultiple(pitch, multiple);
  if (!means.found) return false;
  if (!(means.multiples - means.others > kWeakHarmonics &&
        means.multiples - BandAt(bin) > kWeakFundamental[multiple - 2]))
    return false;
  // Half a harmonic away is only off the peak when it lies past the window's main lobe; closer
  // harmonics cannot be told from flanks.
  if (!ResolvedByTheWindow(pitch)) return true;
  float rise = 0.0f;
  for (int32_t h = 2; h <= CandidateGrid::kHarmonicLimit && float(h) * pitch <= grid.topFrequency; ++h) {
    if (h % multiple == 0) continue;
    rise += grid.harmonicWeights[h - 1] * RiseOverHalfway(float(h), bin);
  }
  return rise / means.otherWeight <= kRisingHarmonics;
}

float PitchReader::RiseOverHalfway(float harmonic, float bin) const {
  return BandAt(harmonic * bin) - 0.5f * (BandAt((harmonic - 0.5f) * bin) + BandAt((harmonic + 0.5f) * bin));
}

// The smoothed band at a fractional bin: the parabola through the three bins nearest it, kept
// inside the band. The log power of a harmonic's peak is close to a parabola over the window's
// main lobe, many bins wide, so this follows the peak between the bins.
float PitchReader::BandAt(float bin) const {
  if (bandHigh - bandLow < 2) return smoothedBand[std::min(std::max(int32_t(bin + 0.5f), bandLow), bandHigh)];
  const int32_t i = std::min(std::max(int32_t(bin + 0.5f), bandLow + 1), bandHigh - 1);
  const float d = bin - float(i);
  const float below = smoothedBand[i - 1], at = smoothedBand[i], above = smoothedBand[i + 1];
  return at + 0.5f * d * (above - below) + 0.5f * d * d * (above - 2.0f * at + below);
}

void PitchReader::RememberVoice(float pitch, float voicing) {
  if (!(voicing >= kClearlyVoiced) || AtBottomEdge(pitch)) return;
  voicedPitch = pitch;
  const FramePeriod::Reading& own = frame.Last();
  if (own.clear && std::fabs(12.0f * std::log2(pitch / own.pitch)) <= kWholeMultipleSemitones) clearVoice = pitch;
}

// ---------------------------------------------------------------------------------------------
// The band and the frame together

// A low voice's harmonics are closer together than the window's main lobe, so its band holds the
// formants rather than the harmonics, and the candidate whose harmonics fall best on the formants
// can lie a third or a fourth below the voice, a ratio no octave step reaches: an espeak-ng male
// voice at 95 Hz was read at 72 to 75 Hz through a whole syllable, which moved its transposed
// output 300 to 450 cents off the expected note. The frame itself tells them apart: it repeats
// after the voice's period, and not after the longer one of such a pitch. For a voiced frame whose
// harmonics the window does not resolve, the normalised correlation of the frame with itself one
// period later is taken at the pitch and at the pitches above it (kPeriodicAboveLowest to
// kPeriodicAboveHighest times it, each at the best lag within kPeriodicSpan); the best of those is
// the voice when it correlates clearly (kPeriodicVoice) and better than the pitch by kPeriodicLead.
// A voice at a multiple of the pitch correlates at the pitch's lag too, so this moves only where
// the pitch is plainly not a period of the frame; the octave stays the band's choice. The scores,
// the band and the histories are left as they are.
PitchReader::BandReading PitchReader::PeriodicVoiceAbove(BandReading reading, float voicing) {
  const float pitch = reading.pitch;
  if (!(pitch > 0.0f) || !(voicing > 0.0f) || reading.repeatsClearly || ResolvedByTheWindow(pitch)) return reading;
  frame.SumFrame();
  // No correlation exceeds 1, so a pitch that correlates within kPeriodicLead of it stays.
  const FramePeriod::Periodicity own = frame.SummedPeriodicityNear(pitch);
  if (own.correlation + kPeriodicLead >= 1.0f) return reading;
  // The periods from 1 / kPeriodicAboveLowest of the pitch's down to 1 / kPeriodicAboveHighest
  // of it (or the grid's top), a step of kPeriodicSearchStep apart, then up the best one's hill.
  const float top = std::min(kPeriodicAboveHighest * pitch, grid.frequencies[size_t(grid.size - 1)]);
  const float step = float(frame.Stride());
  FramePeriod::Periodicity best{pitch, -1.0f};
  for (float f = kPeriodicAboveLowest * pitch; f <= top; f *= kPeriodicSearchStep) {
    const float correlation = frame.SummedCorrelation(int32_t(grid.sampleRate / (f * step) + 0.5f));
    if (correlation > best.correlation) best = FramePeriod::Periodicity{f, correlation};
  }
  if (!(best.correlation > -1.0f)) return reading;
  best = frame.SummedPeriodicityNear(best.pitch);
  if (best.correlation > kPeriodicVoice && best.correlation > own.correlation + kPeriodicLead &&
      best.pitch > kPeriodicStep * pitch)
    return BandReading{best.pitch, true};
  return reading;
}

// Rule 4 asks for the reading chosen, and VoiceAboveBottom, before it, for the pitch at the grid's
// bottom and the voice above it: the one chosen is one of those, and its climb, placed over a longer
// run at the bottom of the range, is taken once.
FramePeriod::Periodicity PitchReader::RepeatAt(BandReading reading) const {
  const int32_t span = PlacementSpan(reading);
  for (int32_t i = 0; i < repeatsTaken; ++i)
    if (repeatsAt[i].pitch == reading.pitch && repeatsAt[i].span == span) return repeatsAt[i].repeat;
  const FramePeriod::Periodicity repeat = frame.RepeatNear(reading.pitch, span);
  if (repeatsTaken < kRepeatsKept) repeatsAt[repeatsTaken++] = TakenRepeat{reading.pitch, span, repeat};
  return repeat;
}

// At least two lags for the band's own reading: the climb starts at the lag nearest the reading,
// and a period of a few samples may lie past the lag on the other side; its peak then lies a lag
// away, and a span of one ends there, where the climb, taken as still rising, finds no period (the
// singer's /i/ on D#6 30 cents sharp under "Female" at 12 kHz, 9.5 samples, read a few cents flat
// on the band: no voice in a block of three, and the output went back towards the sung pitch).
// A reading moved up from the band's, to twice or three times a pitch at the grid's bottom or to
// the period the frame repeats after, is the band's error multiplied, and the climb about it is
// what tells whether the frame repeats there; a frame that repeats only a lag away stays no voice.
// Two lags there made voices of them at the moved reading: the example phrase's G4 (28 samples)
// under "Upper Register" at 11.025 kHz, read at its bottom and moved up to 754-757 Hz, 60 cents
// flat of G5, where the frame repeated at 774 Hz, a lag away, came out up to 100 cents flat for
// 200 ms.
int32_t PitchReader::PlacementSpan(BandReading reading) const {
  const float share = std::exp2(kPeriodPlacementCents / 1200.0f) - 1.0f;  // of the period
  const int32_t span = 1 + int32_t(float(int32_t(grid.sampleRate / reading.pitch + 0.5f)) * share);
  return reading.moved ? span : std::max(2, span);
}

// The placement on the band reads the harmonics at the bins around them, so it strays where the
// frame holds only two or three periods (an upper register E4 read 2 to 30 cents off from frame to
// frame) and where a voice has few harmonics over a floor (a soft C3 with five was placed 30 to 60
// cents off). A clearly voiced frame that repeats after a period near the placed one (a
// correlation of kPeriodPlacementCorrelation or more, or of kShortPeriodPlacementCorrelation for a
// short period PlacesAShortPeriod takes, within kPeriodPlacementCents) is placed at that period,
// between samples. The octave and the note are the band's; the period only moves the
// pitch within a semitone.
float PitchReader::PitchAtThePeriod(float pitch, FramePeriod::Periodicity repeat, float voicing) const {
  if (voicing < kClearlyVoiced) return pitch;
  if (!(repeat.correlation >= kPeriodPlacementCorrelation) &&
      !(repeat.correlation >= kShortPeriodPlacementCorrelation && PlacesAShortPeriod(repeat)))
    return pitch;
  return std::fabs(1200.0f * std::log2(repeat.pitch / pitch)) <= kPeriodPlacementCents ? repeat.pitch : pitch;
}

// In white noise 10 dB under a tone the band's reading strayed a semitone either way from frame to
// frame at 8 kHz, where the frame's period, placed over its multiples, stayed within a few cents;
// but the frame repeated 0.91 at most, short of kPeriodPlacementCorrelation, and A#4 sung 30 cents
// sharp under "Female" came out 42 cents sharp of its note. A short period is taken at the lower
// bar only where it is a note of the range's, at or below its highest pitch: above it lie only the
// top note's vibrato and sounds above the range, and a tone a few cents past the highest voice,
// read inside it at its period by the noise, was corrected for a frame at a time. And only where
// the frame holds a partial at it: a sound above the range repeats after two of its periods too,
// and read exactly at that subharmonic, noise at its third partial made a voice without its
// fundamental of it for three frames.
bool PitchReader::PlacesAShortPeriod(FramePeriod::Periodicity repeat) const {
  return repeat.atThePeriod && repeat.pitch <= grid.highestPitch && frame.HoldsASpectrum() &&
         HoldsAPartial(repeat.pitch, repeat.pitch, NoiseBound());
}

}  // namespace tarvo
