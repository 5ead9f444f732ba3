#include <clocale>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLineValue.h"

namespace cv = tarvo::host::CommandLineValue;

namespace {

// Numbers are read whole in the C locale; NaN and the infinities (also a number too large for a
// double) are their own kind, refused by the programs as a bad command line. A number beyond the
// range used to be told from one below it by its exponent alone: "1" and 400 zeros was taken as 0
// and "0." and 400 zeros and "1e1" refused as an infinity. Now its size decides, and one below the
// range is 0 and known to be so, for the programs to say.
TEST(CommandLineValueTest, TextsReadAsNumbersNotFiniteValuesOrNeither) {
  const std::string zeros(400, '0');
  const struct {
    std::string text;
    cv::Reading reading;
    double number;
    bool belowRange = false;
  } rows[] = {
      {"1" + zeros, cv::kNotFinite, 0},
      {"-1" + zeros + ".5", cv::kNotFinite, 0},
      {"0." + zeros + "1e1", cv::kNumber, 0, true},
      {"1e-400", cv::kNumber, 0, true},
      {"-1e-400", cv::kNumber, 0, true},
      {"1e-99999999999999999999", cv::kNumber, 0, true},
      {"1e99999999999999999999", cv::kNotFinite, 0},
      {"0." + zeros + "1e400", cv::kNumber, 1e-1},
      {"0e999", cv::kNumber, 0},
      {"1e-320", cv::kNumber, 1e-320},
      {"0.5", cv::kNumber, 0.5},      {"-3", cv::kNumber, -3},         {"1e2", cv::kNumber, 100},
      {"+7", cv::kNumber, 7},         {"nan", cv::kNotFinite, 0},      {"NaN", cv::kNotFinite, 0},
      {"-nan", cv::kNotFinite, 0},    {"nan(0x1)", cv::kNotFinite, 0}, {"inf", cv::kNotFinite, 0},
      {"-Infinity", cv::kNotFinite, 0}, {"1e999", cv::kNotFinite, 0},  {"-1e999", cv::kNotFinite, 0},
      {"", cv::kNoNumber, 0},         {" 1", cv::kNoNumber, 0},        {"1 ", cv::kNoNumber, 0},
      {"0,5", cv::kNoNumber, 0},      {"On", cv::kNoNumber, 0},        {"infinite", cv::kNoNumber, 0},
      {"0x10", cv::kNoNumber, 0},     {"1e", cv::kNoNumber, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 24));
    double number = -1;
    EXPECT_EQ(cv::Read(row.text, &number), row.reading);
    if (row.reading == cv::kNumber) {
      EXPECT_EQ(number, row.number);
    }
    EXPECT_EQ(cv::IsNotFinite(row.text), row.reading == cv::kNotFinite);
    EXPECT_EQ(cv::IsBelowRange(row.text), row.belowRange);
  }
}

// A number too large for a double used to be refused as "NaN and infinities are no value"; the
// reason now says which it is.
TEST(CommandLineValueTest, ARefusedValueIsNamedNaNAndInfinitiesOrBeyondTheRange) {
  for (const std::string text : {"nan", "-Infinity", "+inf"})
    EXPECT_EQ(cv::NotFiniteReason(text), "NaN and infinities are no value") << text;
  for (const std::string& text : {std::string("1e400"), std::string("-1e999"), "1" + std::string(400, '0')})
    EXPECT_EQ(cv::NotFiniteReason(text), "it is beyond the range of a number (at most 1.79769e+308 either way)") << text.substr(0, 24);
}

// A continuous value is brought into its range, a number for a list to its nearest item.
TEST(CommandLineValueTest, ValuesAreBroughtIntoTheRangeOrToTheNearestItem) {
  const struct {
    double value, minimum, maximum, clamped;
  } ranges[] = {{-50, 0, 400, 0}, {1000, 0, 400, 400}, {12.5, 0, 400, 12.5}, {5, 10, 0, 5}, {-1e300, -50, 50, -50}};
  for (const auto& r : ranges) EXPECT_EQ(cv::Clamped(r.value, r.minimum, r.maximum), r.clamped) << r.value;
  // A float element left at the range it starts with holds any value a float holds; one given a
  // range, only that. A value beyond a float's range used to be handed over as it was, and the
  // plug-in, which reads it as an infinity, kept the value it had.
  const double most = std::numeric_limits<float>::max();
  const struct {
    double value, minimum, maximum, taken;
  } elements[] = {{2.9, -1, 1, 2.9}, {-3, -1, 1, -3},     {0.5, -1, 1, 0.5},   {2.9, -1, 2, 2},
                  {-3, -50, 50, -3}, {-1e9, -50, 50, -50}, {3.5e38, -1, 1, most}, {1e300, -1, 1, most},
                  {-1e300, -1, 1, -most}, {3.4e38, -1, 1, 3.4e38}};
  for (const auto& e : elements)
    EXPECT_EQ(cv::InElementRange(e.value, e.minimum, e.maximum), e.taken) << e.value << " in " << e.minimum << " .. " << e.maximum;
  const struct {
    double value;
    long count, index;
  } lists[] = {{2.4, 4, 2}, {2.5, 4, 3}, {2.9, 4, 3}, {-3, 4, 0}, {99, 12, 11}, {0.49, 1, 0}, {1e300, 4, 3}};
  for (const auto& l : lists) EXPECT_EQ(cv::NearestIndex(l.value, l.count), l.index) << l.value;
  EXPECT_EQ(cv::Text(0.25), "0.25");
  EXPECT_EQ(cv::Text(-1e9), "-1e+09");
}

}  // namespace
