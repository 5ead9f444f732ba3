// EventScript: a script of user actions against one window, read whole before any of it is played,
// so that a bad line stops a program before it has done or written anything.
//
// One action a line; blank lines are skipped and a word beginning with '#' starts a comment (except
// the text `key` types). A UTF-8 byte order mark before the first line is skipped. Points are in
// the window's content coordinates and must lie inside it.
//   at SECONDS                     waits until SECONDS after the script began (never backwards)
//   wait SECONDS                   waits SECONDS
//   click X Y [COUNT] [MODS]       a press and, unless the reader keeps clicks pressed, its release
//   double-click X Y [MODS]        two clicks, the second with a click count of 2
//   release X Y   move X Y         the button's release; a move with the button up
//   drag X Y                       one move with the button down
//   drag X1 Y1 X2 Y2 [STEPS]       a press at the first point, STEPS moves to the second (8 when
//                                  not given), the release there
//   wheel X Y DELTA                the vertical wheel
//   wheel X Y AXIS DELTA           axis 0 horizontal, 1 vertical
//   key TEXT [KEYCODE] [MODS]      each character of TEXT typed in turn
//   size WIDTH HEIGHT              new content size; later points are checked against it
//   choose X Y ITEM                a click at the point that opens a popup menu, and the item of
//                                  that text (the rest of the line) chosen in it
//   dialog ok [NAME]               an answer for the next modal dialog: NAME typed (when given),
//   dialog cancel                  then OK; or Cancel. It precedes the action that opens the dialog.
//   dialog open FILE               the answer for the next file dialog: FILE chosen in an open
//   dialog save FILE               dialog, or FILE given as the name and place in a save dialog.
//                                  It precedes the action that opens the dialog; an answer that no
//                                  dialog takes by the end of the script is an error.
//   snapshot FILE.png              the window as it is drawn now
// MODS are `shift`, `command`, `option` and `control`, as separate words or joined by '+'.
//
// The script is outside input: the file and its lines are bounded, every number is checked
// (finite, whole where a whole number is meant, within its range) and a failure raises
// EventScriptError "script line N: what is wrong", for the first bad line only. The files a script
// names (snapshots, dialog answers) are listed, so that a program compares them with its own before
// anything runs (a clash first, then each file on its own: EditorScriptSession.h), and CheckFiles
// tells whether each can be used, so that a script never stops half way for a file after it has
// written others.
//
// Thread rule: any thread; an EventScript is a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "NamedFiles.h"

namespace tarvo {
namespace host {

class EventScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file the script names that cannot be used; `Written()` tells an output (a snapshot, a file a
// save dialog is given) from a file the script has read (an open dialog's answer).
class ScriptFileError : public EventScriptError {
 public:
  ScriptFileError(const std::string& what, bool written) : EventScriptError(what), fWritten(written) {}
  bool Written() const { return fWritten; }

 private:
  bool fWritten;
};

struct ScriptPoint {
  int x = 0;
  int y = 0;
};

struct ScriptAction {
  enum Kind {
    kAt,            // seconds
    kWait,          // seconds
    kPress,         // from, modifiers, count
    kClick,         // from, modifiers, count: press and release
    kDoubleClick,   // from, modifiers
    kRelease,       // from
    kMove,          // from
    kDragMove,      // from: one move with the button down
    kDrag,          // from, to, steps, modifiers
    kWheel,         // from, axis, delta
    kKey,           // text, keyCode, modifiers
    kSize,          // width, height
    kDialogConfirm, // text, typesText
    kDialogCancel,
    kSnapshot,      // text: the file
    kChoose,        // from, text: the item
    kFileOpen,      // text: the file
    kFileSave,      // text: the file
  };

  Kind kind = kWait;
  int line = 0;  // 1-based, for messages
  ScriptPoint from, to;
  uint32_t modifiers = 0;  // the Carbon event modifier bits
  uint32_t count = 1;
  int steps = 0;
  int axis = 1;
  int delta = 0;
  uint32_t keyCode = 0;
  int width = 0, height = 0;
  double seconds = 0.0;
  bool typesText = false;
  std::string text;
};

class EventScript {
 public:
  static constexpr size_t kMaxBytes = 1 << 20;
  static constexpr size_t kMaxLineBytes = 1024;
  static constexpr int kMaxSteps = 1000;
  static constexpr double kMaxSeconds = 24.0 * 60 * 60;

  struct Options {
    // The window's content size when the script begins. 0 x 0 when it is not known yet (a program
    // reads the script before it opens the window): points are then checked against the
    // coordinate range only, and against the window once the script is read again with its size.
    int width = 0;
    int height = 0;
    // tarvo-window's clicks leave the button down until `release`, so that a script can hold a key.
    bool clicksRelease = true;
  };

  // A file the script names: what it is for ("snapshot, script line 3") and whether the script
  // writes it (snapshots, save dialogs) or reads it (open dialogs).
  struct NamedFile {
    std::string role;
    std::string path;
    bool written;
  };

  // Reads the whole script; raises EventScriptError on the first bad line.
  static EventScript Read(const std::string& text, const Options& options);
  // Reads a file of at most kMaxBytes; raises EventScriptError "cannot read NAME: reason" for a
  // file that cannot be read, a folder or anything else that is no file.
  static EventScript ReadFile(const std::string& path, const Options& options);
  // The text of such a file, for a program that reads the script before it knows the window.
  static std::string ReadText(const std::string& path);
  // The same, read through the walk of its name (WalkedName.h).
  static std::string ReadText(const WalkedName& name);

  const std::vector<ScriptAction>& Actions() const { return fActions; }
  // Every file the script names, in its order.
  std::vector<NamedFile> Files() const;
  // Raises ScriptFileError "script line N: ROLE 'FILE': reason" for the first file that cannot be
  // used, each as the walk of its name in `files` found it (NamedFiles::Walked): one to read that is missing, unreadable or no ordinary file; one to write that the safe
  // save would refuse (OutputFile's Unwritable: its links followed, a folder, a socket or a block
  // device, a file it may not write, a mount point, an append-only or immutable file or folder,
  // another user's file in a sticky folder, another user's link, FIFO or file in a sticky folder
  // others may write to, a folder missing or taking no new file); a snapshot while no scratch file
  // with room for a picture can be made (it is drawn through one, ScratchFile.h). A save dialog's file
  // replaces only XML text (the programs' save dialogs write presets) or makes a new file, as a
  // snapshot replaces only a PNG (NamedFiles.h).
  void CheckFiles(const NamedFiles& files) const;

 private:
  std::vector<ScriptAction> fActions;
};

// Adds a file the script names to a command's files: a snapshot as a picture, a saved file as an
// output, an opened one as an input.
void NameScriptFile(const EventScript::NamedFile& named, NamedFiles* files);

}  // namespace host
}  // namespace tarvo
