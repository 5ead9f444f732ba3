#include <string>

#include <gtest/gtest.h>

#include "PrintableText.h"

using tarvo::host::PrintableExcerpt;
using tarvo::host::PrintableText;

namespace {

// A message quoting a file's bytes used to ring the terminal's bell (a WAV read as a preset) or
// pass on an escape sequence. What a terminal shows as characters stays, UTF-8 included; the rest
// is written as \xNN.
TEST(PrintableTextTest, ShowsCharactersAsTheyAreAndEveryOtherByteAsItsCode) {
  const struct {
    std::string text;
    std::string shown;
  } rows[] = {
      {"plain 'text' <preset>", "plain 'text' <preset>"},
      {"", ""},
      {"bell\a", "bell\\x07"},
      {"\x1B[31mred", "\\x1B[31mred"},
      {"two\nlines\tand a tab", "two\\x0Alines\\x09and a tab"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7F", "del\\x7F"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},  // é € and a note
      {"cut \xC3", "cut \\xC3"},
      {"lone \xA9 continuation", "lone \\xA9 continuation"},
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
      {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
      {"beyond \xF4\x90\x80\x80", "beyond \\xF4\\x90\\x80\\x80"},
  };
  for (const auto& row : rows) EXPECT_EQ(PrintableText(row.text), row.shown) << row.shown;
}

// A file's bytes quoted in a message are cut to a few, with a mark when more follow.
TEST(PrintableTextTest, AnExcerptIsTheFirstBytesShownAndMarkedWhenCut) {
  const struct {
    std::string text;
    std::string shown;
  } rows[] = {
      {"", ""},
      {"12345678", "12345678"},
      {"123456789", "12345678..."},
      {std::string("RIFF\x24\0\0\0WAVEfmt ", 16), "RIFF$\\x00\\x00\\x00..."},
  };
  for (const auto& row : rows) EXPECT_EQ(PrintableExcerpt(row.text, 8), row.shown) << row.shown;
}

}  // namespace
