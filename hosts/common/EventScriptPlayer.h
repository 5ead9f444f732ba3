// EventScriptPlayer: plays a read EventScript against a window of the host simulator, as the user
// and the passing time. The window is updated after every action (and between the steps of a
// drag) through `update`: the host simulator's update by default, or what draws the window for a
// host program whose window shows a plug-in's editor.
//
// Dialog answers are queued on carbon::NibDialogScript (modal dialogs), carbon::NavScript (file
// dialogs) and carbon::PopUpScript (popup menus), which the host program and a loaded bundle share
// through the platform library. A `choose` whose click opens no popup, or whose popup has no item
// of its text, raises EventScriptError naming the script line; the other actions cannot fail. Time goes through `advance` (the host simulator's main run
// loop for that span by default: a host program that plays audio meanwhile gives its own), and a
// snapshot through `snapshot` (by default the window's PNG, written whole or not at all).
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include <functional>
#include <string>

#include "EventScript.h"
#include "carbon/MacWindows.h"

namespace tarvo {
namespace host {

class EventScriptPlayer {
 public:
  struct Hooks {
    std::function<void(double seconds)> advance;
    std::function<void(const std::string& path)> snapshot;
    std::function<void()> update;
  };

  explicit EventScriptPlayer(WindowRef window, Hooks hooks = Hooks());

  void Play(const EventScript& script);
  void Play(const ScriptAction& action);

  // The window's PNG at `path`, through a temporary file, so that a failure leaves `path` as it was.
  // Raises std::runtime_error "cannot write 'PATH': reason".
  static void WriteSnapshot(WindowRef window, const std::string& path);

 private:
  WindowRef fWindow;
  Hooks fHooks;
  double fScriptTime = 0.0;  // seconds since the script began
};

}  // namespace host
}  // namespace tarvo
