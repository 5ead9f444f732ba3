// The pitch reader's verdict on a frame, where it can be checked without a frame: the last rule,
// which holds a voice to what the range reads whatever the rules before it made of the frame.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "PitchReader.h"

namespace {

using tarvo::PitchReader;

// `hertz` moved by `cents`.
float MovedBy(double hertz, double cents) { return float(hertz * std::exp2(cents / 1200.0)); }

// A voiced verdict keeps its voice only at a pitch from a semitone below the range's lowest pitch to
// a semitone above its highest. With a rule switched off (as tools/measure/decision-parts.py
// switches them) the verdict was a voice at 0 Hz, a period without end, and the engine's test
// program crashed on it; nothing a range reads is 0, below 0, infinite or not a number. The rows
// stand a cent inside and a cent outside each end, on the range's ends themselves, and at the
// pitches no range reads. The verdict is otherwise left as it is, and one without a voice stays so.
TEST(PitchReaderVerdict, AVoiceLiesWithinWhatTheRangeReadsAndAtAPitchOrIsNoVoice) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    float lowestPitch, highestPitch;  // the range, Hz
    float pitch;                      // Hz, the verdict's
    bool voiced;                      // what it keeps
  };
  const Row rows[] = {
      {"inside the range", 73.0f, 1318.0f, 440.0f, true},
      {"on the range's lowest pitch", 73.0f, 1318.0f, 73.0f, true},
      {"on the range's highest pitch", 73.0f, 1318.0f, 1318.0f, true},
      {"a semitone below the lowest, less a cent", 73.0f, 1318.0f, MovedBy(73.0, -99.0), true},
      {"a semitone and a cent below the lowest", 73.0f, 1318.0f, MovedBy(73.0, -101.0), false},
      {"a semitone above the highest, less a cent", 73.0f, 1318.0f, MovedBy(1318.0, 99.0), true},
      {"a semitone and a cent above the highest", 73.0f, 1318.0f, MovedBy(1318.0, 101.0), false},
      {"half a semitone below 20 Hz, where the band reads the lowest range", 20.0f, 330.0f, MovedBy(20.0, -50.0), true},
      {"a semitone and a cent below 20 Hz", 20.0f, 330.0f, MovedBy(20.0, -101.0), false},
      {"an octave above the range", 330.0f, 1500.0f, 3000.0f, false},
      {"0 Hz", 73.0f, 1318.0f, 0.0f, false},
      {"-0 Hz", 73.0f, 1318.0f, -0.0f, false},
      {"below 0 Hz", 73.0f, 1318.0f, -440.0f, false},
      {"not a number", 73.0f, 1318.0f, nan, false},
      {"infinite", 73.0f, 1318.0f, infinity, false},
      {"infinitely below 0", 73.0f, 1318.0f, -infinity, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const PitchReader::Verdict voiced{row.pitch, true, 12.5f, 0.0f};
    const PitchReader::Verdict kept = PitchReader::WithinTheRange(voiced, row.lowestPitch, row.highestPitch);
    EXPECT_EQ(kept.voiced, row.voiced);
    EXPECT_TRUE(kept.pitch == row.pitch || (std::isnan(kept.pitch) && std::isnan(row.pitch)));
    EXPECT_EQ(kept.readAt, 12.5f);
    EXPECT_EQ(kept.above, 0.0f);

    const PitchReader::Verdict none{row.pitch, false, 0.0f, 2000.0f};
    const PitchReader::Verdict still = PitchReader::WithinTheRange(none, row.lowestPitch, row.highestPitch);
    EXPECT_FALSE(still.voiced);
    EXPECT_EQ(still.above, 2000.0f);
  }
}

}  // namespace
