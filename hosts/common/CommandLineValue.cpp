#include "CommandLineValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <charconv>
#include <system_error>

namespace tarvo {
namespace host {
namespace CommandLineValue {

namespace {

// "nan", "+inf", "-Infinity": the words strtod takes for the values that are none.
bool NamesNotFinite(const std::string& text) {
  std::string word = text;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.erase(0, 1);
  for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
  return word == "nan" || word.compare(0, 4, "nan(") == 0 || word == "inf" || word == "infinity";
}

}  // namespace

Reading Read(const std::string& text, double* number) {
  if (NamesNotFinite(text)) return kNotFinite;
  // from_chars reads the same in every locale and takes no leading '+' or white space.
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  if (begin == end || std::isspace(static_cast<unsigned char>(*begin)) || *begin == '+') return kNoNumber;
  double value = 0.0;
  const std::from_chars_result read = std::from_chars(begin, end, value, std::chars_format::general);
  if (read.ptr != end) return kNoNumber;
  if (read.ec == std::errc::result_out_of_range) {
    // Too large for a double is an infinity; too small to tell from 0 is 0.
    const char* exponent = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
    if (exponent == end || exponent[1] == '-') {
      *number = 0.0;
      return kNumber;
    }
    return kNotFinite;
  }
  if (read.ec != std::errc() || !std::isfinite(value)) return kNoNumber;
  *number = value;
  return kNumber;
}

bool IsNotFinite(const std::string& text) {
  double ignored = 0.0;
  return Read(text, &ignored) == kNotFinite;
}

double Clamped(double value, double minimum, double maximum) {
  const double low = std::min(minimum, maximum), high = std::max(minimum, maximum);
  return std::max(low, std::min(high, value));
}

long NearestIndex(double value, long count) {
  const double last = double(std::max(count, 1L) - 1);
  return long(std::round(Clamped(value, 0.0, last)));
}

std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace CommandLineValue
}  // namespace host
}  // namespace tarvo
