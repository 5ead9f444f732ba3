/*
 * Finds the user's locale name from the environment and parses numbers written with a locale's
 * decimal separator. A formatter keeps only the locale's name and a style; the separator is looked
 * up again on each parse. Parsing checks the text by hand, rebuilds it in C notation, converts
 * that to a double and then narrows it to the requested type.
 */
#include "corefoundation/CFLocale.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace {
// The first variable that is set and not empty wins, so LC_ALL overrides LC_NUMERIC, which
// overrides LANG.
std::string CurrentLocaleName() {
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

// The decimal separator of the named locale; "." when the locale is not installed.
std::string DecimalSeparator(const std::string& name) {
  locale_t loc = newlocale(LC_NUMERIC_MASK, name.c_str(), (locale_t)0);
  if (!loc) return ".";
  std::string sep = nl_langinfo_l(RADIXCHAR, loc);
  freelocale(loc);
  return sep.empty() ? "." : sep;
}
}  // namespace

CFLocaleRef CFLocaleCopyCurrent() {
  auto* loc = new __CFLocale;
  loc->identifier = CurrentLocaleName();
  return loc;
}

CFNumberFormatterRef CFNumberFormatterCreate(CFAllocatorRef, CFLocaleRef locale,
                                             CFNumberFormatterStyle style) {
  auto* f = new __CFNumberFormatter;
  f->locale = locale ? locale->identifier : "C";
  f->style = style;
  return f;
}

// On failure the function returns false and leaves the output untouched, since the stores come
// after the checks.
Boolean CFNumberFormatterGetValueFromString(CFNumberFormatterRef formatter, CFStringRef text,
                                            CFRange* range, CFNumberType type, void* value) {
  if (!formatter || !text || !value) return false;
  std::string s = __CFStringToUTF8(text);
  if (range) {
    std::u16string part = text->text.substr(size_t(range->location), size_t(range->length));
    __CFString tmp;
    tmp.text = part;
    s = __CFStringToUTF8(&tmp);
  }
  const std::string sep = DecimalSeparator(formatter->locale);

  // Rewrite the text into the C form while checking its shape.
  std::string c;
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) c.push_back(s[i++]);
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) c.push_back(s[i++]), ++digits;
  // With the separator "," the text "3,5" becomes "3.5". Digits on both sides share one count, so
  // ",5" and "5," pass while a lone "," fails.
  if (s.compare(i, sep.size(), sep) == 0) {
    c.push_back('.');
    i += sep.size();
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) c.push_back(s[i++]), ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    c.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) c.push_back(s[i++]);
    size_t expDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) c.push_back(s[i++]), ++expDigits;
    // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
    if (expDigits == 0) return false;
  }
  // Leftover text fails the parse, including spaces and grouping marks: "1,234.5" read with "."
  // stops at the comma.
  if (i != s.size()) return false;

  // The rebuilt text has "." as its separator, so it is converted under the C locale whatever
  // locale the process has set.
  locale_t cloc = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
  double d = strtod_l(c.c_str(), nullptr, cloc);
  freelocale(cloc);
  switch (type) {
    case kCFNumberFloat32Type:
      *static_cast<float*>(value) = static_cast<float>(d);
      return true;
    case kCFNumberFloat64Type:
      *static_cast<double*>(value) = d;
      return true;
    case kCFNumberSInt32Type:
      // Fractions are refused, not rounded: "2.5" fails and "2e3" gives 2000. The range test must
      // precede the cast, which is undefined for values outside the type.
      if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return false;
      *static_cast<int32_t*>(value) = static_cast<int32_t>(d);
      return true;
    case kCFNumberSInt64Type:
      // The bound lies a little below 2^63, about 9.223e18, which keeps the cast defined; an
      // infinity from an overflowing exponent is refused here too.
      if (d != std::floor(d) || std::fabs(d) > 9.2e18) return false;
      *static_cast<int64_t*>(value) = static_cast<int64_t>(d);
      return true;
    default:
      return false;
  }
}
