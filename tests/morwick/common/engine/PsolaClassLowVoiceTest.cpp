// The lowest voices: their periods fill the frames, their cycles change within a frame where they
// sing a vibrato, and the ranges' edges lie among them. Each test corrects tones at once under a
// range of the product and reads the output with the tests' own tracker.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "PitchTracker.h"
#include "PsolaClass.h"
#include "RangeSupport.h"
#include "TestSignals.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::Concatenate;
using tarvo::test::HarmonicTone;
using tarvo::test::Silence;
using tarvo::test::ToneSpec;
using namespace tarvo::test::ranges;

}  // namespace

// A range's bottom note sung with a vibrato of half a semitone reaches below the range at each low
// point. The frame's own period was looked for only two coarse lags past the range's longest, so
// there it found none, and a near-sine on D2 under "Male" and "Normal" was let go at each low
// point, up to 49 cents flat, where under "Lower Register" it stays within 2 cents.
TEST(PsolaClassLowVoices, ANearSineOnARangesBottomNoteWithAVibratoIsCorrectedAsUnderALowerRange) {
  ToneSpec spec;
  spec.frequencyHz = MidiHz(38);  // D2
  spec.vibratoCents = 50.0;
  spec.partialGains = {1.0, 0.1, 0.03};
  spec.frames = size_t(2.0 * kRangeRate);
  const Steadiness below = SteadinessOn(CorrectedUnder(kRanges[3], spec), MidiHz(38), true);
  for (const RangeRow& range : {kRanges[0], kRanges[1]}) {
    SCOPED_TRACE(range.name);
    const Steadiness at = SteadinessOn(CorrectedUnder(range, spec), MidiHz(38), true);
    EXPECT_LE(at.beyond5, below.beyond5 + 2) << "under Lower Register: " << below.beyond5;
    EXPECT_LE(at.worst, below.worst + 3.0) << "under Lower Register: " << below.worst;
  }
}
