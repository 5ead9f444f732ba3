/*
 * Splits a newline-separated text into name forms, picks the one that fits a given length, and
 * copies text into fixed buffers.
 */
#include "protools/PlugInNames.h"

#include <algorithm>
#include <cstring>

std::vector<std::string> SplitPlugInNames(const char* names) {
  std::vector<std::string> forms;
  if (!names) return forms;
  const char* start = names;
  for (;;) {
    const char* end = std::strchr(start, '\n');
    size_t length = end ? size_t(end - start) : std::strlen(start);
    if (length > 0) forms.emplace_back(start, length);
    if (!end) break;
    start = end + 1;
  }
  return forms;
}

std::string PlugInNameOfLength(const char* names, int maxLength) {
  std::vector<std::string> forms = SplitPlugInNames(names);
  if (forms.empty()) return std::string();
  if (maxLength <= 0) return forms.front();
  // Longest first, so the first fit is the longest: "Master Bypass\nBypass" gives "Bypass" for 6
  // and, through the cut below, "Byp" for 3.
  for (const std::string& form : forms)
    if (form.size() <= size_t(maxLength)) return form;
  return forms.back().substr(0, size_t(maxLength));
}

void CopyPlugInString(const std::string& text, char* buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return;
  // One byte stays reserved for the terminator.
  size_t n = std::min(text.size(), size_t(bufferSize - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}
