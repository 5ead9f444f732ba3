/*
 * Hosts a plug-in's editor in a simulated Carbon window. Open asks the instance for the editor's
 * rectangle, makes a window to fit, sets the port's origin and only then hands the port to the
 * plug-in; the other methods work on that window. The instance is held by reference and must
 * outlive the editor. fPortGiven remembers whether the plug-in holds the port, and the destructor
 * uses it to decide whether to close the plug-in's editor.
 */
#include "protools/host/PlugInEditor.h"

#include "carbon/HostSimulator.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/QuickDraw.h"
#include "carbon/WindowRecorder.h"
#include "protools/host/PlugInInstance.h"

namespace tarvo {
namespace protools {

namespace {

// Sets the origin of `port`, leaving the current port as it was.
void SetPortOrigin(CGrafPtr port, Point origin) {
  CGrafPtr saved = nullptr;
  // SetOrigin acts on the current port, so the wanted port is made current for the call and the
  // saved one put back.
  QDSwapPort(port, &saved);
  SetOrigin(origin.h, origin.v);
  SetPort(saved);
}

}  // namespace

Status PlugInEditor::Open(PlugInInstance& instance, const EditorWindowSetup& setup,
                          std::unique_ptr<PlugInEditor>* out) {
  if (!out) return kDAEErr_Param;
  out->reset();
  DAERect rect{0, 0, 0, 0};
  if (Status status = instance.OpenEditor(&rect)) return status;
  const int16_t width = int16_t(rect.right - rect.left), height = int16_t(rect.bottom - rect.top);
  // A plug-in that reports an empty or inverted rectangle counts as having no editor, and no
  // window is made.
  if (width <= 0 || height <= 0) return kDAEErr_NoEditor;
  carbon::HostWindowSpec spec;
  // Rect runs top, left, bottom, right. With the top left at 100, 100, an offset of h 10, v 20 and
  // a view 400 wide and 300 high, the content is {100, 100, 420, 510}.
  spec.content = Rect{setup.contentTopLeft.v, setup.contentTopLeft.h,
                      int16_t(setup.contentTopLeft.v + setup.offset.v + height),
                      int16_t(setup.contentTopLeft.h + setup.offset.h + width)};
  spec.compositing = false;
  carbon::HostWindow made = carbon::MakeHostWindow(spec);
  if (!made.window) return kDAEErr_MemFull;
  std::unique_ptr<PlugInEditor> editor(new PlugInEditor(instance, made.window, rect, setup));
  // By default the origin is the negated offset, which puts local 0, 0 at the offset inside the
  // content. It is set before GivePort so the plug-in receives the port with its final
  // coordinates.
  SetPortOrigin(GetWindowPort(made.window), setup.customOrigin ? setup.origin
                                                               : Point{int16_t(-setup.offset.v), int16_t(-setup.offset.h)});
  if (Status status = editor->GivePort()) return status;
  *out = std::move(editor);
  return kDAENoErr;
}

PlugInEditor::PlugInEditor(PlugInInstance& instance, WindowRef window, const DAERect& rect,
                           const EditorWindowSetup& setup)
    : fInstance(instance), fWindow(window), fRect(rect), fSetup(setup) {}

PlugInEditor::~PlugInEditor() {
  // The plug-in must let go of the port while the window that owns it still exists.
  if (fPortGiven) fInstance.CloseEditor();
  DisposeWindow(fWindow);
  if (fOther) DisposeWindow(fOther);
}

Point PlugInEditor::ToContent(int16_t h, int16_t v) const {
  // Point stores v before h, the reverse of the parameters. With an offset of h 10, v 20, the view
  // point h 5, v 7 becomes v 27, h 15.
  return Point{int16_t(v + fSetup.offset.v), int16_t(h + fSetup.offset.h)};
}

Status PlugInEditor::ClearPort() {
  const Status status = fInstance.SetEditorPort(nullptr);
  // The flag changes only when the plug-in accepts, so after a refused clear the destructor still
  // closes the editor.
  if (status == kDAENoErr) fPortGiven = false;
  return status;
}

Status PlugInEditor::GivePort() {
  const Status status = fInstance.SetEditorPort(GetWindowPort(fWindow));
  if (status == kDAENoErr) fPortGiven = true;
  return status;
}

void PlugInEditor::SetFocus(bool focus) {
  if (focus) {
    SetUserFocusWindow(fWindow);
    return;
  }
  // The second window is made on the first loss of focus and reused until the destructor disposes
  // of it.
  if (!fOther) {
    carbon::HostWindowSpec spec;
    spec.content = Rect{600, 600, 650, 700};
    fOther = carbon::MakeHostWindow(spec).window;
    // The editor's window stays the active one; only the keyboard focus moves.
    carbon::Activate(fWindow);
  }
  SetUserFocusWindow(fOther);
}

Status PlugInEditor::Update(bool all) {
  CGrafPtr port = GetWindowPort(fWindow);
  Rect bounds;
  GetPortBounds(port, &bounds);
  if (all) return fInstance.DrawEditor(DAERect{fRect.top, fRect.left, fRect.bottom, fRect.right});
  // With nothing invalid the plug-in is not called, and this counts as success.
  if (!carbon::HasInvalidRegion(fWindow)) return kDAENoErr;
  // The region is in content coordinates; the plug-in draws in the port's local ones. As a host's
  // update does, drawing lands only inside the region, not all over its bounding rectangle.
  RgnHandle region = carbon::TakeInvalidRegion(fWindow);
  // The port's bounds start at its origin: with an origin of h -10, v -20, content point h 10, v
  // 20 becomes local 0, 0.
  OffsetRgn(region, bounds.left, bounds.top);
  Rect area{0, 0, 0, 0};
  GetRegionBounds(region, &area);
  carbon::SetPortUpdateRegion(port, region);
  DisposeRgn(region);
  const Status status = fInstance.DrawEditor(DAERect{area.top, area.left, area.bottom, area.right});
  // Lifted whether or not drawing succeeded; otherwise later drawing would stay confined to this
  // old region.
  carbon::SetPortUpdateRegion(port, nullptr);
  return status;
}

Status PlugInEditor::ClickThroughView(int16_t h, int16_t v, uint16_t modifiers) {
  // The point is already in the view's coordinates, so the offset of ToContent is not applied.
  return fInstance.ClickEditor(DAEEditorClick{h, v, modifiers, 0});
}

bool PlugInEditor::WritePNG(const std::string& path) const { return carbon::WriteWindowPNG(fWindow, path); }

}  // namespace protools
}  // namespace tarvo
