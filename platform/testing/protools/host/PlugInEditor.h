// A plug-in's editor in a host window, as a DAW's plug-in window shows it: the host simulator makes
// a window of the editor's size plus the room before it, sets the window port's origin so that the
// editor's top-left lies `offset` pixels into the content (the port's bounds then start at
// (-offset.h, -offset.v)), hands the port to the plug-in and draws what the plug-in invalidates
// through the library's draw call. The user's mouse reaches the editor through the simulator's
// events on that window (content coordinates), or through the library's view (ClickThroughView).
//
// The host owns the window; the editor never disposes of, moves or shows it. Closing (or the
// destructor) takes the port away before the window goes.
//
// Thread rule: the thread that runs the main event loop. The instance must outlive the editor.
#pragma once

#include <memory>
#include <string>

#include "carbon/MacWindows.h"
#include "protools/DAEPlugInInterface.h"
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace protools {

class PlugInInstance;

struct EditorWindowSetup {
  Point offset{0, 0};  // where the editor's top-left lies in the content (v, h)
  // A port origin of the host's own choice instead of (-offset.h, -offset.v), for hosts that
  // place their port otherwise (bounds at or after (0, 0) put the editor at the port's top-left).
  bool customOrigin = false;
  Point origin{0, 0};
  Point contentTopLeft{100, 100};  // global, (v, h)
};

class PlugInEditor {
 public:
  // Opens the instance's editor and gives it the new window's port; the answer of the first call
  // that fails, with nothing left open.
  static Status Open(PlugInInstance& instance, const EditorWindowSetup& setup, std::unique_ptr<PlugInEditor>* out);
  ~PlugInEditor();
  PlugInEditor(const PlugInEditor&) = delete;
  PlugInEditor& operator=(const PlugInEditor&) = delete;

  // The rectangle the plug-in answered, (0, 0, height, width) of its editor.
  const DAERect& EditorRect() const { return fRect; }
  WindowRef Window() const { return fWindow; }
  // Content coordinates of a point of the editor.
  Point ToContent(int16_t h, int16_t v) const;

  // The host takes its port away (null) or gives it again.
  Status ClearPort();
  Status GivePort();
  // The window becomes the user focus window, or another window of the host (its mixer) does.
  void SetFocus(bool focus);
  // Draws what the plug-in invalidated since the last update; with `all`, the whole editor.
  Status Update(bool all = false);
  // A click as the library's view gets it, at a point of the editor.
  Status ClickThroughView(int16_t h, int16_t v, uint16_t modifiers = 0);
  // The window's content as PNG.
  bool WritePNG(const std::string& path) const;

 private:
  PlugInEditor(PlugInInstance& instance, WindowRef window, const DAERect& rect, const EditorWindowSetup& setup);

  PlugInInstance& fInstance;
  WindowRef fWindow;
  WindowRef fOther = nullptr;  // the host's other window, made when the focus first leaves
  DAERect fRect;
  EditorWindowSetup fSetup;
  bool fPortGiven = false;
};

}  // namespace protools
}  // namespace tarvo
