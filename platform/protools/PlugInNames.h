// Names as the plug-in library declares them: one text holding the forms of a name separated by
// "\n", from the longest to the shortest ("Master Bypass\nBypass"). Empty forms (a trailing "\n")
// do not count.
#pragma once

#include <string>
#include <vector>

// The forms in their order, empty ones left out.
std::vector<std::string> SplitPlugInNames(const char* names);

// The name shown where at most maxLength characters fit: the longest form that fits; when none
// does, the shortest form cut to maxLength. A maxLength of 0 or less asks for the longest form.
// Null or empty names give "".
std::string PlugInNameOfLength(const char* names, int maxLength);

// Copies text into a buffer of bufferSize bytes: at most bufferSize - 1 characters and always a
// terminating 0. Nothing is written when the buffer is null or has no room at all.
void CopyPlugInString(const std::string& text, char* buffer, int bufferSize);
