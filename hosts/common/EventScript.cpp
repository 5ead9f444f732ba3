/*
 * Turns the text of an event script into an ordered list of actions and checks the files those
 * actions name. ReadText loads the bytes under a size limit, and Read takes them a line at a time:
 * WordsOf splits a line, and a LineReader hands its words to the branch for the action's name.
 * Files then lists the paths in the script, NameScriptFile enters each into a NamedFiles, and
 * CheckFiles looks them up there, so the names go in before the check. The first fault ends the
 * work with an exception that carries the line number. Nothing is played here.
 */
#include "EventScript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <sstream>

#include "NamedFiles.h"
#include "OutputFile.h"
#include "ScratchFile.h"
#include "carbon/CarbonEventTargets.h"

namespace tarvo {
namespace host {

namespace {

// The words of one line, read left to right; every failure names the line.
class LineReader {
 public:
  LineReader(std::vector<std::string> words, int line) : fWords(std::move(words)), fLine(line) {}

  // Never returns, which lets Modifier end without a return value and lets the checks below run
  // straight on after a failed test.
  [[noreturn]] void Fail(const std::string& what) const {
    throw EventScriptError("script line " + std::to_string(fLine) + ": " + what);
  }

  size_t Left() const { return fWords.size() - fNext; }
  bool AtEnd() const { return fNext == fWords.size(); }
  // Peek and Take index without a check, so a caller makes sure first that AtEnd is false.
  const std::string& Peek() const { return fWords[fNext]; }
  std::string Take() { return fWords[fNext++]; }
  // The words left, joined by single spaces; empty at the end.
  std::string Rest() {
    // The line was split at white space, so a run of spaces or tabs between two words comes back
    // as one space.
    std::string rest;
    while (!AtEnd()) rest += (rest.empty() ? "" : " ") + Take();
    return rest;
  }

  // Takes one word and accepts it only when strtod uses all of it: "12px" stops at 'p' and is
  // refused. Both ends of the range are allowed.
  double Number(const std::string& action, const char* what, double low, double high) {
    if (AtEnd()) Fail(action + " needs " + what);
    const std::string word = Take();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    const double value = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
      Fail(action + ": " + what + " \"" + word + "\" is not a number");
    if (value < low || value > high)
      Fail(action + ": " + what + " " + word + " is outside " + Text(low) + " to " + Text(high));
    return value;
  }

  // Goes through Number, so "1e2" is taken as 100 and "2.5" is refused. The range is tested before
  // the cast, which keeps the conversion to int defined as long as low and high fit an int.
  int Whole(const std::string& action, const char* what, int low, int high) {
    const double value = Number(action, what, low, high);
    if (value != std::floor(value)) Fail(action + ": " + what + " " + Text(value) + " is not a whole number");
    return int(value);
  }

  // A point inside a window of `width` x `height`; any point of the coordinate range while the
  // window's size is not known (0 x 0).
  ScriptPoint Point(const std::string& action, int width, int height) {
    ScriptPoint point;
    point.x = Whole(action, "x", -32768, 32767);
    point.y = Whole(action, "y", -32768, 32767);
    // The coordinate range has been checked by now; without a size there is no tighter limit to
    // apply.
    if (width == 0 && height == 0) return point;
    // The far edges are outside: in a window 800 wide the last x is 799, and 800 is refused.
    if (point.x < 0 || point.y < 0 || point.x >= width || point.y >= height)
      Fail(action + ": " + std::to_string(point.x) + " " + std::to_string(point.y) + " is outside the window (" +
           std::to_string(width) + " x " + std::to_string(height) + ")");
    return point;
  }

  // Modifier names up to the end of the line, separate or joined by '+'; `count` (when given)
  // takes a leading click count and `keyCode` a leading key code.
  uint32_t Modifiers(const std::string& action, uint32_t* count = nullptr, uint32_t* keyCode = nullptr) {
    // Only a word made of digits alone is a count or key code. Anything else, "+2" included, stays
    // in place and is read as a modifier name below.
    if (count && !AtEnd() && IsDigits(Peek())) *count = uint32_t(Whole(action, "a click count", 1, 9));
    if (keyCode && !AtEnd() && IsDigits(Peek())) *keyCode = uint32_t(Whole(action, "a key code", 0, 127));
    uint32_t mods = 0;
    while (!AtEnd()) {
      const std::string word = Take();
      // For "shift+command" the first pass takes "shift" and moves start to 6; the second finds no
      // '+', and substr cuts the oversized length at the end of the word, giving "command". An
      // empty piece, as in "shift+", fails as an unknown word. Naming a modifier twice changes
      // nothing, since the bits are joined with OR.
      for (size_t start = 0;;) {
        const size_t plus = word.find('+', start);
        mods |= Modifier(word.substr(start, plus - start));
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
    }
    return mods;
  }

 private:
  static bool IsDigits(const std::string& word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
  }

  // Stream formatting gives "9" where std::to_string would give "9.000000", which keeps the ranges
  // in messages short.
  static std::string Text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
  }

  uint32_t Modifier(const std::string& word) const {
    if (word == "shift") return shiftKey;
    if (word == "command") return cmdKey;
    if (word == "option") return optionKey;
    if (word == "control") return controlKey;
    Fail("unknown word \"" + word + "\"");
  }

  std::vector<std::string> fWords;
  // Index of the next word to take; it equals the size of fWords once the line is used up.
  size_t fNext = 0;
  int fLine;
};

// The words of a line up to a comment: a word that begins with '#', except the text `key` types.
std::vector<std::string> WordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    // "click 10 20 # note" gives three words, while "key # shift" keeps all three because '#'
    // stands directly after "key". A '#' inside a word does not start a comment.
    if (word[0] == '#' && !(words.size() == 1 && words[0] == "key")) break;
    words.push_back(word);
  }
  return words;
}

// Why the file a walk found cannot be read; empty when it can. A FIFO or a device is refused: the
// preset's reader would wait on it for a writer, or read without end.
std::string Unreadable(const WalkedName& name) {
  const posix::PathEnd& end = name.End();
  const int named = name.NamedDescriptor();
  // A process link is let through even when the walk did not find a file, because its target is
  // looked up below.
  if (named < 0 && !end.Exists() && end.kind != posix::PathKind::kProcessLink) return name.Unreached();
  struct stat status = end.status;
  if (named >= 0 && status.st_mode == 0) return name.DescriptorUnusable(O_RDONLY);
  // With flags 0 fstatat follows the link, so the type tests below see the target and not the link
  // itself.
  if (end.kind == posix::PathKind::kProcessLink && fstatat(end.folder.Get(), end.name.c_str(), &status, 0) != 0)
    return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "it is a folder";
  if (!S_ISREG(status.st_mode)) return "it is no ordinary file";
  if (named >= 0) return name.DescriptorUnusable(O_RDONLY);
  if (faccessat(end.folder.Get(), end.name.c_str(), R_OK, 0) != 0) return std::strerror(errno);
  return std::string();
}

// True for a file that is missing, empty, no ordinary file, or begins as XML text does: with '<'
// after any white space and byte order mark.
bool HoldsXMLOrNothing(const WalkedName& name) {
  const posix::PathEnd& end = name.End();
  if (end.kind != posix::PathKind::kFile || end.status.st_size == 0) return true;
  std::string text;
  name.Head(64, &text);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string::npos || text[first] == '<';
}

}  // namespace

// Parses the whole text or throws at the first bad line. It keeps no state between calls, so the
// same text can be read again with other options, as when the window's size becomes known. The
// size limit is tested here as well as in ReadText because the text may come from elsewhere.
EventScript EventScript::Read(const std::string& text, const Options& options) {
  if (text.size() > kMaxBytes)
    throw EventScriptError("the script is longer than " + std::to_string(kMaxBytes) + " bytes");
  EventScript script;
  int width = options.width, height = options.height;
  double lastAt = 0.0;
  // An editor that saves UTF-8 with a byte order mark puts it before the first action's name.
  static const char kByteOrderMark[] = "\xEF\xBB\xBF";
  std::istringstream lines(text.compare(0, 3, kByteOrderMark) == 0 ? text.substr(3) : text);
  std::string textLine;
  // Blank and comment lines advance the number too, so messages and ScriptAction::line match what
  // a text editor shows.
  for (int number = 1; std::getline(lines, textLine); ++number) {
    if (!textLine.empty() && textLine.back() == '\r') textLine.pop_back();
    // The reader is built before the line is checked so that Fail can name the line.
    LineReader words(WordsOf(textLine), number);
    if (textLine.size() > kMaxLineBytes) words.Fail("longer than " + std::to_string(kMaxLineBytes) + " bytes");
    // The bytes are taken as unsigned; as signed chars the bytes of UTF-8 letters would be
    // negative and pass for control characters. Comments are checked as well, since this comes
    // before the test for an empty line.
    for (unsigned char c : textLine)
      if ((c < 0x20 && c != '\t') || c == 0x7F) words.Fail("a control character");
    if (words.AtEnd()) continue;

    ScriptAction action;
    action.line = number;
    const std::string name = words.Take();
    if (name == "at" || name == "wait") {
      action.kind = name == "at" ? ScriptAction::kAt : ScriptAction::kWait;
      action.seconds = words.Number(name, "seconds", 0.0, kMaxSeconds);
      if (action.kind == ScriptAction::kAt) {
        // Equal times are allowed. A wait does not move lastAt, so "at 2", "wait 5", "at 3" is
        // accepted.
        if (action.seconds < lastAt) words.Fail("at " + std::to_string(action.seconds) + " is earlier than the line before");
        lastAt = action.seconds;
      }
    } else if (name == "click" || name == "double-click") {
      // When clicksRelease is off, "click" only presses, and the script lets go with its own
      // "release".
      action.kind = name == "double-click" ? ScriptAction::kDoubleClick
                                           : options.clicksRelease ? ScriptAction::kClick : ScriptAction::kPress;
      action.from = words.Point(name, width, height);
      // Only "click" takes a count; in "double-click 10 10 2" the 2 is refused as an unknown word.
      action.modifiers = words.Modifiers(name, name == "click" ? &action.count : nullptr);
    } else if (name == "release" || name == "move") {
      action.kind = name == "release" ? ScriptAction::kRelease : ScriptAction::kMove;
      action.from = words.Point(name, width, height);
    } else if (name == "drag") {
      action.from = words.Point(name, width, height);
      // Two numbers alone are one move of a drag under way; anything after them must begin with
      // the end point of a whole drag.
      if (words.AtEnd()) {
        action.kind = ScriptAction::kDragMove;
      } else {
        action.kind = ScriptAction::kDrag;
        action.to = words.Point(name, width, height);
        // "drag 10 10 50 50 shift" takes 8 steps with shift held, and "drag 10 10 50 50 4 shift"
        // takes 4. Words are never empty, so looking at the first character is sound.
        action.steps = words.AtEnd() || !std::isdigit(static_cast<unsigned char>(words.Peek()[0]))
                           ? 8
                           : words.Whole(name, "steps", 1, kMaxSteps);
        action.modifiers = words.Modifiers(name);
      }
    } else if (name == "wheel") {
      action.kind = ScriptAction::kWheel;
      action.from = words.Point(name, width, height);
      // The axis is optional and comes before the delta, so the words left decide: "wheel 10 10
      // -3" is a delta alone, "wheel 10 10 1 -3" is axis 1 and delta -3.
      if (words.Left() >= 2) action.axis = words.Whole(name, "an axis", 0, 1);
      action.delta = words.Whole(name, "a delta", -1000, 1000);
    } else if (name == "key") {
      action.kind = ScriptAction::kKey;
      if (words.AtEnd()) words.Fail("key needs a character");
      // The character is taken before any key code, so in "key 5 12" the 5 is the text and 12 the
      // code.
      action.text = words.Take();
      action.modifiers = words.Modifiers(name, nullptr, &action.keyCode);
    } else if (name == "size") {
      action.kind = ScriptAction::kSize;
      // The local width and height change too, so points on later lines are held to the new size;
      // those already read are not checked again.
      action.width = width = words.Whole(name, "a width", 1, 4096);
      action.height = height = words.Whole(name, "a height", 1, 4096);
    } else if (name == "choose") {
      action.kind = ScriptAction::kChoose;
      action.from = words.Point(name, width, height);
      action.text = words.Rest();
      if (action.text.empty()) words.Fail("choose needs the text of an item");
    } else if (name == "dialog") {
      const std::string answer = words.AtEnd() ? std::string() : words.Take();
      if (answer == "ok") {
        action.kind = ScriptAction::kDialogConfirm;
        action.text = words.Rest();
        // Tells a plain "dialog ok" from one that brings text.
        action.typesText = !action.text.empty();
      } else if (answer == "cancel") {
        action.kind = ScriptAction::kDialogCancel;
      } else if (answer == "open" || answer == "save") {
        action.kind = answer == "open" ? ScriptAction::kFileOpen : ScriptAction::kFileSave;
        action.text = words.Rest();
        if (action.text.empty()) words.Fail("dialog " + answer + " needs a file");
      } else {
        words.Fail("dialog needs ok, cancel, open or save");
      }
    } else if (name == "snapshot") {
      action.kind = ScriptAction::kSnapshot;
      if (words.AtEnd()) words.Fail("snapshot needs a file");
      action.text = words.Take();
    } else {
      words.Fail("unknown action \"" + name + "\"");
    }
    // Catches the surplus for actions that take a fixed number of words, such as a third number
    // after "release".
    if (!words.AtEnd()) words.Fail(name + ": unexpected \"" + words.Peek() + "\"");
    script.fActions.push_back(action);
  }
  return script;
}

EventScript EventScript::ReadFile(const std::string& path, const Options& options) {
  return Read(ReadText(path), options);
}

// Lists files in script order, repeats included. NameScriptFile recognises a snapshot by the start
// of the role, so the wording here and the test there must change together.
std::vector<EventScript::NamedFile> EventScript::Files() const {
  std::vector<NamedFile> files;
  for (const ScriptAction& action : fActions) {
    const std::string line = ", script line " + std::to_string(action.line);
    if (action.kind == ScriptAction::kSnapshot) files.push_back({"snapshot" + line, action.text, true});
    if (action.kind == ScriptAction::kFileSave) files.push_back({"dialog save" + line, action.text, true});
    if (action.kind == ScriptAction::kFileOpen) files.push_back({"dialog open" + line, action.text, false});
  }
  return files;
}

// Checks each named file in script order and throws at the first that cannot be used; the flag in
// the error says whether the file was to be written.
void EventScript::CheckFiles(const NamedFiles& files) const {
  bool scratchChecked = false;
  for (const ScriptAction& action : fActions) {
    const bool written = action.kind == ScriptAction::kSnapshot || action.kind == ScriptAction::kFileSave;
    if (!written && action.kind != ScriptAction::kFileOpen) continue;
    const std::string named = std::string(action.kind == ScriptAction::kSnapshot   ? "snapshot"
                                          : action.kind == ScriptAction::kFileSave ? "dialog save"
                                                                                   : "dialog open") +
                              " '" + action.text + "': ";
    const std::string line = "script line " + std::to_string(action.line) + ": ";
    const std::shared_ptr<const WalkedName> walked = files.Walked(action.text);
    const std::string reason = written ? Unwritable(*walked) : Unreadable(*walked);
    if (!reason.empty()) throw ScriptFileError(line + named + reason, written);
    // The plug-in saves a preset by replacing a file, which a descriptor is not.
    if (action.kind == ScriptAction::kFileSave && walked->NamedDescriptor() >= 0)
      throw ScriptFileError(line + named + "it names a descriptor, and a preset is saved as a file; name a file",
                            true);
    if (action.kind == ScriptAction::kSnapshot && !scratchChecked) {
      // A snapshot is drawn through a scratch file before it is written.
      try {
        ScratchFile::CheckFolder();
      } catch (const std::runtime_error& e) {
        throw ScriptFileError(line + named + e.what(), true);
      }
      // The scratch folder is the same for every snapshot, so one successful check serves the
      // whole script.
      scratchChecked = true;
    }
    if (action.kind == ScriptAction::kFileSave && !HoldsXMLOrNothing(*walked))
      throw ScriptFileError(line + named + "it holds no XML text; a save dialog's file (a preset) replaces only XML "
                                           "text or makes a new file",
                            true);
  }
}

void NameScriptFile(const EventScript::NamedFile& named, NamedFiles* files) {
  if (!named.written)
    files->Input(named.role, named.path);
  else if (named.role.compare(0, 8, "snapshot") == 0)
    files->Picture(named.role, named.path);
  else
    files->Output(named.role, named.path);
}

std::string EventScript::ReadText(const std::string& path) { return ReadText(WalkedName(path)); }

// Reads to the end of the file, a pipe included, and keeps the name as given for the messages.
std::string EventScript::ReadText(const WalkedName& name) {
  const std::string& path = name.Given();
  std::string reason;
  const posix::Descriptor file(name.OpenForReading(&reason));
  if (!file) throw EventScriptError("cannot read " + path + ": " + reason);
  // A folder opens, and reads as nothing: it would pass for a script without actions.
  struct stat status;
  if (fstat(file.Get(), &status) == 0 && S_ISDIR(status.st_mode))
    throw EventScriptError("cannot read " + path + ": it is a folder");
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(file.Get(), buffer, sizeof buffer);
    // A signal that interrupts the read is no failure; the read is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw EventScriptError("cannot read " + path + ": " + std::strerror(errno));
    if (got == 0) return text;
    text.append(buffer, size_t(got));
    // Tested after each block, so an endless source is stopped at most one buffer beyond the
    // limit.
    if (text.size() > kMaxBytes) throw EventScriptError(path + " is longer than " + std::to_string(kMaxBytes) + " bytes");
  }
}

}  // namespace host
}  // namespace tarvo
