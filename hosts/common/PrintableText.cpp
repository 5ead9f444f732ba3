/*
 * Makes message text fit for a terminal in one pass from left to right. PrintableText copies
 * printable ASCII, has SequenceAt measure what starts at a byte of 0x80 or more, and escapes the
 * rest; excerpts and message lines go through it too.
 */
#include "PrintableText.h"

#include <cstdio>
#include <string>

namespace tarvo {
namespace host {
namespace {

// The length of the valid UTF-8 sequence of more than one byte at `at`, or 0: a lead byte, its
// continuation bytes, no overlong form, no surrogate, nothing above U+10FFFF.
size_t SequenceAt(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  unsigned long value = 0, least = 0;
  // C0 and C1 could begin only overlong forms, and F5 upwards only values above U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // E0 80 80 gets this far with value 0, under its least of 0x800, and is refused.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string PrintableText(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += char(byte);
      ++at;
      continue;
    }
    if (const size_t length = byte >= 0x80 ? SequenceAt(text, at) : 0) {
      shown.append(text, at, length);
      at += length;
      continue;
    }
    // Room for a backslash, "x", two digits and the final null. One byte is escaped at a time, so
    // a broken sequence is tried again from its next byte.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    shown += escaped;
    ++at;
  }
  return shown;
}

std::string PrintableExcerpt(const std::string& text, size_t most) {
  if (text.size() <= most) return PrintableText(text);
  // The cut counts bytes and may split a character: C3 A9 cut after one byte shows as "\xC3...".
  return PrintableText(text.substr(0, most)) + "...";
}

std::string Counted(long long count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

void Say(std::ostream& to, const std::string& program, const std::string& line) {
  // Only `line` is escaped; `program` goes out as given.
  to << program << PrintableText(line) << "\n";
}

}  // namespace host
}  // namespace tarvo
