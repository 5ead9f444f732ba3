// PrintableText: a message line as a terminal can show it, and the counts in it. A message may
// quote bytes of a file the user named (a tag of a file read as XML, the header of a file read as
// a chunk); a bell, an escape sequence or bytes that are no UTF-8 would ring, move the cursor or
// print as garbage.
//
// Thread rule: free functions without state; any thread.
#pragma once

#include <string>

namespace tarvo {
namespace host {

// The text with each ASCII control character (line feeds and tabs too), DEL and each byte that
// begins no valid UTF-8 sequence written as "\xNN"; every other byte, valid UTF-8 included, as it
// is.
std::string PrintableText(const std::string& text);
// At most the first `most` bytes of the text as PrintableText shows them, followed by "..." when
// the text goes on: for a message that quotes bytes of a file, which may be long or no text at all.
std::string PrintableExcerpt(const std::string& text, size_t most);
// A count and its noun as a line says them: "1 channel", "2 channels", "0 frames" (the noun given
// in the singular takes an "s" for every count but 1).
std::string Counted(long long count, const std::string& noun);

}  // namespace host
}  // namespace tarvo
