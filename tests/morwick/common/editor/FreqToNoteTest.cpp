#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "FreqToNote.h"

using namespace tarvo;

namespace {

struct NoteRow {
  float hz;
  int semitones, octave, pitchClass;
};

TEST(FreqToNoteTest, AFrequencyGivesItsNearestSemitoneAboveC0WithOctaveAndPitchClass) {
  const NoteRow rows[] = {
      {16.35f, 0, 0, 0},    {440.0f, 57, 4, 9},   {261.63f, 48, 4, 0},
      {246.94f, 47, 3, 11},
      {508.9f, 60, 5, 0},   // just under C5: the semitone rounds up into the next octave
      {8.0f, -12, -1, 0},   // below C0, rounding up to C-1
      {932.33f, 70, 5, 10},
  };
  for (const NoteRow& row : rows) {
    int semitones = 99, octave = 99, pitchClass = 99;
    EXPECT_TRUE(FreqToNote(row.hz, &semitones, &octave, &pitchClass)) << row.hz;
    EXPECT_EQ(semitones, row.semitones) << row.hz;
    EXPECT_EQ(octave, row.octave) << row.hz;
    EXPECT_EQ(pitchClass, row.pitchClass) << row.hz;
  }
}

TEST(FreqToNoteTest, NullOutPointersAreSkippedAndTheOthersStillWritten) {
  int octave = 99;
  EXPECT_TRUE(FreqToNote(440.0f, nullptr, &octave, nullptr));
  EXPECT_EQ(octave, 4);
  int pitchClass = 99;
  EXPECT_TRUE(FreqToNote(16.35f, nullptr, nullptr, &pitchClass));
  EXPECT_EQ(pitchClass, 0);
  EXPECT_TRUE(FreqToNote(16.35f, nullptr, nullptr, nullptr));
}

// The conversion used to run on any input, taking the logarithm of 0 or of a negative ratio and
// converting infinities and NaN to int (undefined); a frequency that names no note now writes
// nothing and answers false.
TEST(FreqToNoteTest, ZeroNegativeAndNonFiniteFrequenciesWriteNothing) {
  const float rows[] = {0.0f, -0.0f, -440.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (float hz : rows) {
    int semitones = 7, octave = 8, pitchClass = 9;
    EXPECT_FALSE(FreqToNote(hz, &semitones, &octave, &pitchClass)) << hz;
    EXPECT_EQ(semitones, 7) << hz;
    EXPECT_EQ(octave, 8) << hz;
    EXPECT_EQ(pitchClass, 9) << hz;
  }
}

}  // namespace
