#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "CommandLineValue.h"

namespace cv = tarvo::host::CommandLineValue;

namespace {

// Numbers are read whole in the C locale; NaN and the infinities (also a number too large for a
// double) are their own kind, refused by the programs as a bad command line.
TEST(CommandLineValueTest, TextsReadAsNumbersNotFiniteValuesOrNeither) {
  const struct {
    const char* text;
    cv::Reading reading;
    double number;
  } rows[] = {
      {"0.5", cv::kNumber, 0.5},      {"-3", cv::kNumber, -3},         {"1e2", cv::kNumber, 100},
      {"+7", cv::kNumber, 7},         {"nan", cv::kNotFinite, 0},      {"NaN", cv::kNotFinite, 0},
      {"-nan", cv::kNotFinite, 0},    {"nan(0x1)", cv::kNotFinite, 0}, {"inf", cv::kNotFinite, 0},
      {"-Infinity", cv::kNotFinite, 0}, {"1e999", cv::kNotFinite, 0},  {"-1e999", cv::kNotFinite, 0},
      {"", cv::kNoNumber, 0},         {" 1", cv::kNoNumber, 0},        {"1 ", cv::kNoNumber, 0},
      {"0,5", cv::kNoNumber, 0},      {"On", cv::kNoNumber, 0},        {"infinite", cv::kNoNumber, 0},
      {"0x10", cv::kNoNumber, 0},     {"1e", cv::kNoNumber, 0},
  };
  for (const auto& row : rows) {
    double number = -1;
    EXPECT_EQ(cv::Read(row.text, &number), row.reading) << row.text;
    if (row.reading == cv::kNumber) EXPECT_EQ(number, row.number) << row.text;
    EXPECT_EQ(cv::IsNotFinite(row.text), row.reading == cv::kNotFinite) << row.text;
  }
}

// A continuous value is brought into its range, a number for a list to its nearest item.
TEST(CommandLineValueTest, ValuesAreBroughtIntoTheRangeOrToTheNearestItem) {
  const struct {
    double value, minimum, maximum, clamped;
  } ranges[] = {{-50, 0, 400, 0}, {1000, 0, 400, 400}, {12.5, 0, 400, 12.5}, {5, 10, 0, 5}, {-1e300, -50, 50, -50}};
  for (const auto& r : ranges) EXPECT_EQ(cv::Clamped(r.value, r.minimum, r.maximum), r.clamped) << r.value;
  const struct {
    double value;
    long count, index;
  } lists[] = {{2.4, 4, 2}, {2.5, 4, 3}, {2.9, 4, 3}, {-3, 4, 0}, {99, 12, 11}, {0.49, 1, 0}, {1e300, 4, 3}};
  for (const auto& l : lists) EXPECT_EQ(cv::NearestIndex(l.value, l.count), l.index) << l.value;
  EXPECT_EQ(cv::Text(0.25), "0.25");
  EXPECT_EQ(cv::Text(-1e9), "-1e+09");
}

}  // namespace
