// EventScriptPlayer: plays a read EventScript against a window of the host simulator, as the user
// and the passing time. The window is updated after every action (and between the steps of a
// drag) through `update`: the host simulator's update by default, or what draws the window for a
// host program whose window shows a plug-in's editor.
//
// Each gesture on the window (a click, a drag, a key, a `choose`, ...) is followed by `settle`
// seconds of the main thread before the next line runs, as a person's next action comes only once
// the last one has shown its effect: a plug-in's editor hands its changes to the processing side
// through message queues that its run-loop timers drain (kPlugInSettleSeconds). A gesture is whole
// once the button is up: a press that a later line releases (tarvo-window's `click`) and the moves
// and keys while it is held are not followed by it, so the press is held only as long as the
// script says. The settling counts as script time, so `at` still counts from the script's start;
// an `at` whose time has passed already plays at once and is warned of through `warn`
// ("script line 4: at 0.1 has passed: ...").
//
// Dialog answers are queued on carbon::NibDialogScript (modal dialogs), carbon::NavScript (file
// dialogs) and carbon::PopUpScript (popup menus), which the host program and a loaded bundle share
// through the platform library. These raise EventScriptError naming the script line:
//   - a `choose` whose click opens no popup, or whose popup has no item of its text;
//   - an action whose file dialog took an answer of the other kind: `dialog open` by a save dialog,
//     `dialog save` by an open dialog, which cancels it ("script line 7: a save dialog came, and
//     its answer "dialog open p.xml" (script line 6) is for an open dialog: nothing was saved");
//   - an action that opens a dialog no answer is queued for, which is then cancelled ("script line
//     7: a save dialog came, and no "dialog save" line answered it: nothing was saved");
//   - an action that takes a file dialog's answer and is answered with an alert: the file was not
//     loaded or saved ("script line 7: saving 'p.xml' (dialog save, script line 6) failed: ...");
//   - at the end of the script, an answer that no dialog took (the first of them).
// However a script ends, the answers it queued that no dialog took are taken back.
// Time goes through `advance` (the host simulator's main run loop for that span by default: a host
// program that plays audio meanwhile gives its own), and a snapshot through `snapshot` (by default
// the window's PNG, written whole or not at all). Warnings go to `warn` (by default the error
// stream). What a hook raises passes on unchanged; Line() tells which line was playing. The files
// a script names are found through `walked`, the walk of each name (WalkedName.h: the command's
// NamedFiles::Walked; by default a walk as the line plays): a snapshot is written through it, and a
// file dialog is answered through it. An open dialog's answer is the very file the walk found (the
// one the check before line 1 walked: another file put at the name since, a FIFO or another
// user's link, is never read), a save dialog's the folder the walk found and the name there, each
// named for the dialog's client by the system's link to a descriptor the player holds
// (/proc/self/fd/N, resolved through the descriptor alone), however long its path; where the
// system shows no such links, by the folder's absolute path and the name.
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EventScript.h"
#include "posix/PathWalk.h"
#include "carbon/MacWindows.h"

namespace tarvo {
namespace host {

class EventScriptPlayer {
 public:
  // The main thread's time after each action of a plug-in's editor: its message timers tick 24
  // times a second, and a change the editor makes reaches the processing side on one tick and
  // comes back to the editor on the next; six ticks leave room for a change handed on once more.
  static constexpr double kPlugInSettleSeconds = 0.25;

  struct Hooks {
    std::function<void(double seconds)> advance;
    std::function<void(const std::string& path)> snapshot;
    std::function<std::shared_ptr<const WalkedName>(const std::string& path)> walked;
    std::function<void()> update;
    std::function<void(const std::string& line)> warn;  // "script line N: ..."
    double settle = 0.0;  // seconds given through `advance` after each whole gesture on the window
  };

  explicit EventScriptPlayer(WindowRef window);
  EventScriptPlayer(WindowRef window, Hooks hooks);

  // Every line in order, then the check for answers that no dialog took.
  void Play(const EventScript& script);
  void Play(const ScriptAction& action);
  // The line of the action playing or played last; 0 before the first.
  int Line() const { return fLine; }

  // The window's PNG at `path`, reached through the walk of the name (WalkedName.h), drawn through a
  // scratch file (ScratchFile.h) and written whole, so that a failure leaves `path` as it was.
  // Raises std::runtime_error "cannot write 'PATH': reason".
  static void WriteSnapshot(WindowRef window, const std::string& path, const std::shared_ptr<const WalkedName>& name);

  // A file dialog's answer: the path the dialog gives its client, and the descriptor that path
  // names the file or folder through (null where the path names it by its names).
  struct DialogFile {
    std::string path;
    std::shared_ptr<const posix::Descriptor> held;
  };

 private:
  // An answer queued for a dialog: its line and what it says ("dialog save p.xml").
  struct Answer {
    int line;
    std::string words;
    std::string file;  // a file dialog's file; empty for a modal dialog's answer
    bool saves;        // a save dialog's answer
    std::shared_ptr<const posix::Descriptor> held = nullptr;  // what a file dialog's answer names
  };

  // How many file dialog answers were pending, file dialogs had run, alerts had come, modal dialog
  // answers were pending and modal dialogs had run before an action.
  struct DialogsBefore {
    size_t answers;
    size_t runs;
    size_t alerts;
    size_t dialogAnswers;
    size_t dialogRuns;
  };

  void Act(const ScriptAction& action);
  // Raises EventScriptError when a file dialog that `action` opened took an answer of the other
  // kind, when a dialog it opened found no answer, or when `action` took a file dialog's answer
  // and an alert came with it.
  void CheckFileAnswers(const ScriptAction& action, const DialogsBefore& before) const;
  static void CheckEveryDialogAnswered(const ScriptAction& action, const DialogsBefore& before);
  // How many of `queued`, the last ones, no dialog has taken, given how many answers are pending;
  // the first of them, or null.
  static size_t CountUnused(const std::vector<Answer>& queued, size_t pending);
  static const Answer* Unused(const std::vector<Answer>& queued, size_t pending);

  WindowRef fWindow;
  Hooks fHooks;
  double fScriptTime = 0.0;  // seconds since the script began
  int fLine = 0;
  bool fButtonDown = false;  // a press played that no release has ended yet
  std::vector<Answer> fFileAnswers;    // pushed on carbon::NavScript, in order
  std::vector<Answer> fDialogAnswers;  // pushed on carbon::NibDialogScript, in order
};

}  // namespace host
}  // namespace tarvo
