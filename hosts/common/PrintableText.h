// PrintableText: a message line as a terminal can show it, the counts in it, and the line itself,
// for the host programs and the build's tools alike. It sits with the host programs' common code,
// which the tools already use (the signer saves through its outputs) and which uses nothing of the
// tools; its library (tarvo_printable) links nothing else, so the key generator and the artwork
// tool, built before the framework, take it alone. A message may quote bytes of a file
// the user named (a tag of a file read as XML, the header of a file read as a chunk, a folder's
// name); a bell, an escape sequence or bytes that are no UTF-8 would ring, move the cursor or print
// as garbage.
//
// Thread rule: free functions without state; any thread (Say: one stream at a time).
#pragma once

#include <ostream>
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
// Writes the message line `line` to `to` as every program writes one: after `program` (the
// program's name and a colon, "tarvo-keygen: ", as each program holds it), as PrintableText shows
// it, and a line feed.
void Say(std::ostream& to, const std::string& program, const std::string& line);

}  // namespace host
}  // namespace tarvo
