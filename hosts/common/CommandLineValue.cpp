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

// The power of ten of the first digit that is not 0, with the exponent counted in: 2 for "123",
// -3 for "0.001", 398 for "1.5e398". `begin` .. `end` is a decimal number from_chars has read
// whole, and not 0. Far outside any double the count stops, as only its sign is asked for.
long DecimalOrder(const char* begin, const char* end) {
  const long kFar = 1000000000L;
  if (begin != end && *begin == '-') ++begin;
  long integerDigits = 0, leading = 0;  // digits before the point; digits before the first non-zero
  bool point = false, significant = false;
  const char* at = begin;
  for (; at != end && *at != 'e' && *at != 'E'; ++at) {
    if (*at == '.') {
      point = true;
      continue;
    }
    if (!point) integerDigits = std::min(integerDigits + 1, kFar);
    if (*at != '0') significant = true;
    if (!significant) leading = std::min(leading + 1, kFar);
  }
  long exponent = 0;
  if (at != end) {
    ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    for (; at != end; ++at) exponent = std::min(exponent * 10 + (*at - '0'), kFar);
    if (negative) exponent = -exponent;
  }
  return integerDigits - 1 - leading + exponent;
}

// Read, and whether a number was too small to tell from 0.
Reading ReadNumber(const std::string& text, double* number, bool* belowRange) {
  *belowRange = false;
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
    // Too large for a double is an infinity, whether or not an exponent says so ("1" and 400
    // zeros); too small to tell from 0 is 0 ("0." and 400 zeros and "1e1").
    if (DecimalOrder(begin, end) >= 0) return kNotFinite;
    *number = *begin == '-' ? -0.0 : 0.0;
    *belowRange = true;
    return kNumber;
  }
  if (read.ec != std::errc() || !std::isfinite(value)) return kNoNumber;
  *number = value;
  return kNumber;
}

}  // namespace

Reading Read(const std::string& text, double* number) {
  bool belowRange = false;
  return ReadNumber(text, number, &belowRange);
}

bool IsBelowRange(const std::string& text) {
  double ignored = 0.0;
  bool belowRange = false;
  return ReadNumber(text, &ignored, &belowRange) == kNumber && belowRange;
}

bool IsNotFinite(const std::string& text) {
  double ignored = 0.0;
  return Read(text, &ignored) == kNotFinite;
}

std::string NotFiniteReason(const std::string& text) {
  if (NamesNotFinite(text)) return "NaN and infinities are no value";
  return "it is beyond the range of a number (at most " + Text(std::numeric_limits<double>::max()) + " either way)";
}

double Clamped(double value, double minimum, double maximum) {
  const double low = std::min(minimum, maximum), high = std::max(minimum, maximum);
  return std::max(low, std::min(high, value));
}

double InElementRange(double value, double minimum, double maximum) {
  const double ranged = minimum == -1.0 && maximum == 1.0 ? value : Clamped(value, minimum, maximum);
  return Clamped(ranged, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max()));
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

std::string Numbered(const std::vector<std::string>& names, char quote) {
  std::string text;
  for (size_t k = 0; k < names.size(); ++k)
    text += (k == 0 ? "" : ", ") + std::to_string(k) + " " + quote + names[k] + quote;
  return text;
}

std::string NumberChosen(const std::vector<std::string>& names, const std::string& value, const std::string& setting,
                         char quote) {
  for (size_t k = 0; k < names.size(); ++k)
    if (names[k] == value) return "; " + setting + "=" + std::to_string(k) + " chooses " + quote + value + quote;
  return std::string();
}

std::string ScaleNumbers(const std::vector<std::string>& scales, const std::string& value, const std::string& setting,
                         char quote) {
  return "the number of a scale" + std::string(scales.empty() ? "" : ", ") + Numbered(scales, quote) +
         NumberChosen(scales, value, setting, quote);
}

}  // namespace CommandLineValue
}  // namespace host
}  // namespace tarvo
