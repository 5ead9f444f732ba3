#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostFailure.h"
#include "NoteSchedule.h"

using tarvo::host::HostFailure;
using tarvo::host::NoteSchedule;
using tarvo::host::NoteSpec;

namespace {

TEST(NoteScheduleTest, ANoteIsANumberOrANameWithItsStartAndOptionalLength) {
  const struct {
    const char* text;
    int note;
    double start, length;
  } rows[] = {
      {"60@1.5", 60, 1.5, -1.0},   {"C4@0+0.5", 60, 0.0, 0.5}, {"c4@0", 60, 0.0, -1.0},  {"F#3@2", 54, 2.0, -1.0},
      {"Bb2@.25", 46, 0.25, -1.0}, {"C-1@0", 0, 0.0, -1.0},    {"G9@0", 127, 0.0, -1.0}, {"127@10+0", 127, 10.0, 0.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const NoteSpec spec = NoteSchedule::Parse(row.text);
    EXPECT_EQ(spec.note, row.note);
    EXPECT_EQ(spec.start, row.start);
    EXPECT_EQ(spec.length, row.length);
  }
}

TEST(NoteScheduleTest, ATextThatIsNoNoteIsAUsageErrorThatSaysWhy) {
  const struct {
    const char* text;
    const char* why;
  } rows[] = {
      {"60", "no '@' before the start"},
      {"128@0", "the note is no number 0 to 127 or name C-1 to G9"},
      {"H4@0", "the note is no number 0 to 127 or name C-1 to G9"},
      {"G#9@0", "the note is no number 0 to 127 or name C-1 to G9"},
      {"@1", "the note is no number 0 to 127 or name C-1 to G9"},
      {"60@-1", "the start is no number of seconds"},
      {"60@1s", "the start is no number of seconds"},
      {"60@", "the start is no number of seconds"},
      {"60@1+", "the length is no number of seconds"},
      {"60@1+nan", "the length is no number of seconds"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      NoteSchedule::Parse(row.text);
      ADD_FAILURE() << "taken";
    } catch (const HostFailure& failure) {
      EXPECT_EQ(failure.Status(), tarvo::host::kHostUsageError);
      EXPECT_EQ(std::string(failure.what()), "--midi takes NOTE@SECONDS[+SECONDS] (60@1.5, C4@0+0.5), not \"" +
                                                 std::string(row.text) + "\": " + row.why);
    }
  }
}

// The rounding to a frame is defined for every start a note may have: one past the range of a
// 64-bit count (2^63 frames) used to be rounded to whatever llround answers out of range.
TEST(NoteScheduleTest, ATimeIsRoundedToItsFrameAndOnePastEveryFrameACountHoldsToNone) {
  const struct {
    double seconds, rate;
    int64_t frame;
  } rows[] = {
      {0.0, 44100.0, 0},
      {1.5, 44100.0, 66150},
      {0.5 / 44100.0, 44100.0, 1},  // halfway rounds away from zero
      {2e14, 44100.0, 8820000000000000000},
      {0x1p63 - 1024.0, 1.0, INT64_MAX - 1023},  // the last double below 2^63
      {0x1p63, 1.0, NoteSchedule::kNever},
      {2.2e14, 44100.0, NoteSchedule::kNever},
      {1e300, 44100.0, NoteSchedule::kNever},
      {1.7e308, 1e300, NoteSchedule::kNever},  // past a double: infinite
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.seconds);
    EXPECT_EQ(NoteSchedule::Frame(row.seconds, row.rate), row.frame);
  }
}

// 100 Hz makes a frame of every hundredth of a second.
TEST(NoteScheduleTest, EventsComeInTheBufferThatHoldsTheirFrameAtTheirOffsetWithEndingNotesFirst) {
  const NoteSchedule schedule({{62, 0.25, 0.5}, {60, 0.0, 0.25}, {64, 0.75, -1.0}, {65, 0.75, 0.0}}, 100.0);
  auto events = [&](int64_t first, int32_t frames) {
    std::vector<std::vector<int>> list;
    for (const DAEMIDIEvent& e : schedule.EventsIn(first, frames))
      list.push_back({e.sampleOffset, e.length, e.bytes[0], e.bytes[1], e.bytes[2]});
    return list;
  };
  EXPECT_EQ(events(0, 20), (std::vector<std::vector<int>>{{0, 3, 0x90, 60, 100}}));
  EXPECT_EQ(events(20, 10), (std::vector<std::vector<int>>{{5, 3, 0x80, 60, 0}, {5, 3, 0x90, 62, 100}}));
  EXPECT_EQ(events(30, 45), (std::vector<std::vector<int>>{}));
  EXPECT_EQ(events(75, 1), (std::vector<std::vector<int>>{
                               {0, 3, 0x80, 62, 0}, {0, 3, 0x90, 64, 100}, {0, 3, 0x90, 65, 100}, {0, 3, 0x80, 65, 0}}))
      << "a note of no length still starts before it ends";
  EXPECT_TRUE(NoteSchedule({}, 44100.0).Empty());
}

}  // namespace
