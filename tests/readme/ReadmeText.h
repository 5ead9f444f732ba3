// How tests/readme reads README.md for what it asks a reader to run: its fenced blocks at any
// indentation (a block inside a list item too), the commands of a block of shell one by one with
// their trailing comments, and the code spans of the prose between the blocks.
//
// A fence is three or more backticks or tildes, indented by any number of spaces; the word after
// it says what the block holds ("sh", "text"), and a block without one is unmarked. It closes at a
// fence of the same character at least as long, with nothing after it. The body loses the opening
// fence's indentation.
//
// A command is one logical line of shell: lines joined where one ends in a backslash, and the body
// of a here-document (`<<'END'` to `END`) kept with the command that opens it, so that a `#` inside
// the document's text is no comment. Its comment is what follows a `#` that begins a word outside
// quotes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvo {
namespace test {
namespace readme {

struct FencedBlock {
  size_t line = 0;   // of the opening fence, from 1
  std::string info;  // the first word after the fence; empty for an unmarked block
  std::string body;  // the lines between the fences, without the fence's indentation
};

// Every fenced block of `markdown`, in order. A block left open runs to the end of the text.
std::vector<FencedBlock> FencedBlocks(const std::string& markdown);

// `markdown` with every fenced block's lines, fences included, left empty: its prose.
std::string Prose(const std::string& markdown);

struct ShellCommand {
  size_t line = 0;      // where it begins, from 1 (of the text given to ShellCommands)
  std::string text;     // as written: its lines, continuations and here-document included
  std::string words;    // the command without its comment, continuations joined, here-document left out
  std::string comment;  // the text after its '#', trimmed; empty when it has none
};

// The commands of a block of shell whose first line is line `firstLine`; blank lines and lines that
// are only a comment are none.
std::vector<ShellCommand> ShellCommands(const std::string& shell, size_t firstLine);

// The words of a command as the shell splits them, with the quotes taken off (no expansion).
std::vector<std::string> Words(const std::string& words);

// The code spans of prose, in order: the text between single backticks, a line break in one read
// as a space, and `\|` (a bar inside a table's cell) as `|`.
std::vector<std::string> CodeSpans(const std::string& prose);

}  // namespace readme
}  // namespace test
}  // namespace tarvo
