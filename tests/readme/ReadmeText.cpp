/*
 * Splits Markdown into fenced code blocks and the prose around them, and splits shell text into
 * commands and words. FencedBlocks and Prose both run on WalkFences, so they agree on which lines
 * belong to a block. A block's body can go on to ShellCommands and a command's words to Words,
 * while the result of Prose suits CodeSpans. The functions share no state, and they report no
 * errors: an unclosed fence or here-document simply runs to the end of the text.
 */
#include "ReadmeText.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace tarvo {
namespace test {
namespace readme {

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Strips spaces and tabs only. Blank text gives an empty string, which callers use as their test
// for a blank line.
std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

struct Fence {
  size_t indent = 0;
  char mark = 0;  // '`' or '~'
  size_t length = 0;
  std::string rest;  // what follows the fence
};

// The fence `line` begins with, if any.
bool FenceOf(const std::string& line, Fence* fence) {
  const size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos || (line[indent] != '`' && line[indent] != '~')) return false;
  // For "  ```sh" the indent is 2, the run ends at 5, so the length is 3 and the rest is "sh".
  const size_t end = line.find_first_not_of(line[indent], indent);
  const size_t length = (end == std::string::npos ? line.size() : end) - indent;
  if (length < 3) return false;
  fence->indent = indent;
  fence->mark = line[indent];
  fence->length = length;
  fence->rest = end == std::string::npos ? std::string() : line.substr(end);
  return true;
}

enum class LineRole { kProse, kOpening, kBody, kClosing };

// Calls `take(number, line, role, fence)` for each line of `markdown`, from 1, with the fence of the
// block it belongs to (of no use for prose).
template <typename Take>
void WalkFences(const std::string& markdown, Take take) {
  Fence open;
  bool inside = false;
  size_t number = 0;
  for (const std::string& line : Lines(markdown)) {
    ++number;
    Fence fence;
    const bool isFence = FenceOf(line, &fence);
    if (!inside) {
      // A run of backticks with a backtick after it is a code span, no fence.
      inside = isFence && !(fence.mark == '`' && fence.rest.find('`') != std::string::npos);
      // Kept until the next opening, so body and closing lines are handed the opening fence, not
      // their own. A block opened with four backticks can thus hold a line of three as body.
      if (inside) open = fence;
      take(number, line, inside ? LineRole::kOpening : LineRole::kProse, open);
    } else if (isFence && fence.mark == open.mark && fence.length >= open.length && Trimmed(fence.rest).empty()) {
      inside = false;
      take(number, line, LineRole::kClosing, open);
    } else {
      take(number, line, LineRole::kBody, open);
    }
  }
}

// Splits a line of shell into its code and its comment (without the '#').
void SplitComment(const std::string& line, std::string* code, std::string* comment) {
  // Quoting starts afresh on each line. In `echo "a # b" # c` the first '#' is quoted, so the
  // comment is "c"; in `a#b` no blank comes before the '#', so it stays code.
  char quote = 0;
  for (size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (quote) {
      if (c == quote) quote = 0;
      else if (c == '\\' && quote == '"') ++at;
    } else if (c == '\\') {
      ++at;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '#' && (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t')) {
      *code = line.substr(0, at);
      *comment = Trimmed(line.substr(at + 1));
      return;
    }
  }
  *code = line;
  comment->clear();
}

}  // namespace

std::vector<FencedBlock> FencedBlocks(const std::string& markdown) {
  std::vector<FencedBlock> blocks;
  WalkFences(markdown, [&](size_t number, const std::string& line, LineRole role, const Fence& fence) {
    if (role == LineRole::kOpening) {
      FencedBlock block;
      // The number of the opening fence; the body starts one line later.
      block.line = number;
      std::istringstream(fence.rest) >> block.info;
      blocks.push_back(block);
    } else if (role == LineRole::kBody) {
      // Removes at most the fence's own indent: under a fence indented by 2, four leading spaces
      // become two. For a line without other characters the search gives npos, and the line's size
      // keeps substr in range.
      const size_t spaces = std::min(fence.indent, std::min(line.size(), line.find_first_not_of(' ')));
      blocks.back().body += line.substr(spaces) + "\n";
    }
  });
  return blocks;
}

std::string Prose(const std::string& markdown) {
  std::string prose;
  WalkFences(markdown, [&](size_t, const std::string& line, LineRole role, const Fence&) {
    // Lines of a block, fences included, become empty rather than vanish, so line numbers in the
    // prose still match the Markdown.
    prose += (role == LineRole::kProse ? line : std::string()) + "\n";
  });
  return prose;
}

std::vector<ShellCommand> ShellCommands(const std::string& shell, size_t firstLine) {
  const std::vector<std::string> lines = Lines(shell);
  // Group 1 is the terminator without its quotes, so <<EOF, <<-EOF and <<'EOF' all give EOF.
  const std::regex hereDocument("<<-?\\s*['\"]?([A-Za-z_][A-Za-z0-9_]*)['\"]?");
  std::vector<ShellCommand> commands;
  for (size_t at = 0; at < lines.size(); ++at) {
    std::string code, comment;
    SplitComment(lines[at], &code, &comment);
    if (Trimmed(code).empty()) continue;
    ShellCommand command;
    command.line = firstLine + at;
    // Its lines while each ends in a backslash; a comment ends the command.
    for (;;) {
      command.text += lines[at] + "\n";
      const std::string trimmed = Trimmed(code);
      if (comment.empty() && !trimmed.empty() && trimmed.back() == '\\' && at + 1 < lines.size()) {
        // Drops the backslash but keeps the blank before it: "a \" followed by "  --b" gives the
        // words "a --b", while the text keeps both lines as written.
        command.words += trimmed.substr(0, trimmed.size() - 1);
        SplitComment(lines[++at], &code, &comment);
        continue;
      }
      command.words += trimmed;
      command.comment = comment;
      break;
    }
    // The here-documents it opens, in order, each to its terminator.
    for (std::sregex_iterator document(command.words.begin(), command.words.end(), hereDocument), end;
         document != end; ++document) {
      const std::string terminator = (*document)[1];
      // Stops on the terminator's line, from which the next here-document or the outer loop moves
      // on. Lines read here go into the text only, so they are never taken for commands.
      while (++at < lines.size()) {
        command.text += lines[at] + "\n";
        if (Trimmed(lines[at]) == terminator) break;
      }
    }
    commands.push_back(command);
  }
  return commands;
}

std::vector<std::string> Words(const std::string& words) {
  std::vector<std::string> split;
  std::string word;
  // Tells an empty quoted word from no word at all: `a "" b` gives three words, the second empty.
  bool inWord = false;
  char quote = 0;
  for (size_t at = 0; at < words.size(); ++at) {
    const char c = words[at];
    if (quote) {
      if (c == quote) quote = 0;
      else if (c == '\\' && quote == '"' && at + 1 < words.size()) word += words[++at];
      else word += c;
    } else if (c == ' ' || c == '\t') {
      if (inWord) split.push_back(word);
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      // A quote does not end the word, so a"b c"d is the single word "ab cd".
      if (c == '\'' || c == '"') quote = c;
      else if (c == '\\' && at + 1 < words.size()) word += words[++at];
      else word += c;
    }
  }
  if (inWord) split.push_back(word);
  return split;
}

std::vector<std::string> CodeSpans(const std::string& prose) {
  std::vector<std::string> spans;
  for (size_t at = prose.find('`'); at != std::string::npos;) {
    const size_t runEnd = prose.find_first_not_of('`', at);
    if (runEnd == std::string::npos) break;
    const std::string run = prose.substr(at, runEnd - at);
    // The span closes at the next run of as many backticks, and at no other.
    size_t close = prose.find(run, runEnd);
    // A match with another backtick after it is the start of a longer run, which is skipped whole.
    // In `a``b` the pair in the middle is passed over and the span is "a``b".
    while (close != std::string::npos && close + run.size() < prose.size() && prose[close + run.size()] == '`')
      close = prose.find(run, prose.find_first_not_of('`', close));
    if (close == std::string::npos) break;
    std::string span = prose.substr(runEnd, close - runEnd);
    for (char& c : span)
      if (c == '\n') c = ' ';
    // Tables escape a bar inside a cell, so `a\|b` becomes "a|b". Erasing the backslash leaves the
    // bar at this index, and the search goes on from there.
    for (size_t bar = span.find("\\|"); bar != std::string::npos; bar = span.find("\\|", bar)) span.erase(bar, 1);
    spans.push_back(Trimmed(span));
    at = prose.find('`', close + run.size());
  }
  return spans;
}

}  // namespace readme
}  // namespace test
}  // namespace tarvo
