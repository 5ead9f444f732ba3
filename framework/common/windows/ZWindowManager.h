// ZWindowManager: the handler that owns a set of windows, built from a `windowmanager` element:
// the application's one (made through the class registry as "ZWindowManagerClass"), and one per
// `windowmanager` of a window's `windowmanagers`, whose parent window is that window.
//
// It keeps three lists: the document maps (which document calls for which window type, shown or
// hidden), the window types (by name, with the class that builds them) and the window instances
// (the open windows, oldest first, each held once by shared pointer), with an index of the current
// window into them. Documents open windows ("ZDOCUMENTNEW"), retarget them ("ZDOCUMENTCHANGED")
// and drop them ("ZDOCUMENTCLOSED"); "ZWINNEW" opens a window by type name, "ZSHOWDIALOG" one from
// a signed XML resource; "ZWINNEXT"/"ZWINPREV" move the current index when they name this
// manager and otherwise travel down through the current window's own managers. Whatever it does
// not handle goes to its windows, but not to their managers.
//
// The maps and types are read once, at construction. A window enters the instances only through
// "ZDOCUMENTNEW", "ZWINNEW" and LoadWindow, and leaves them only through "ZDOCUMENTCLOSED" and the
// manager's destruction; opening and closing never move the current index, which may therefore
// name no window.
//
// Failures: a missing message item raises ZException -1; the
// message is abandoned where it stood. Wrong tags in the XML are only traced.
//
// Thread rule: the thread that dispatches the application's looper. The list locks are taken only
// to append, remove or empty; counting and reading by index take none.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "ZHandler.h"
#include "ZLockedList.h"
#include "ZString.h"
#include "ZWindowManagerRole.h"

namespace tarvo {

class ZApp;
class ZDocument;
class ZDocumentMap;
class ZLooper;
class ZWindow;
class ZWindowType;
class ZXMLElement;

class ZWindowManager : public ZHandler, public ZWindowManagerRole {
 public:
  // Named by the `name` attribute of `xml` and attached to `looper` (the application); reads the
  // first `documenttypes` and the first `windowtypes` child. Another tag leaves it empty.
  ZWindowManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  // Deletes the maps and types, then lets go of every window it holds.
  ~ZWindowManager() override;

  // Raises ZException -2: a manager is not written back.
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // See the class comment; raises ZException -1 for a missing item, and passes on what building
  // a window raises (an unregistered class among them).
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // Opens the first `windowtype` of the bundle resource `sourceXML` when its name is `dialogName`,
  // lists it among the open windows and hands it `commandWindow` (SetCommandWindow). False when
  // that type has another name or no class, or the registry made nothing. Raises ZException -1
  // when the resource cannot be read, 4 without an XML declaration, 5 without a valid signature.
  virtual bool LoadWindow(boost::shared_ptr<ZString> dialogName, boost::shared_ptr<ZString> sourceXML,
                          ZWindow* commandWindow);
  // The tool windows of this manager and, before each window, of that window's managers, in
  // order; with `includeMDIFrames` the MDI frames too, so a window that is both comes twice.
  virtual boost::shared_ptr<ZLockedList<boost::shared_ptr<ZWindow>>> ForEachToolWindow(bool includeMDIFrames);

  // The open window at that index, in opening order; empty outside the list.
  virtual boost::shared_ptr<ZWindow> GetWindowAt(int32_t index);
  // The index of the current window; it may lie outside the list.
  virtual int32_t GetCurrentWindowIndex();
  // The window at the current index; empty when there is none.
  boost::shared_ptr<ZWindow> GetCurrentWindow() override;
  ZWindowManager* AsWindowManager() override { return this; }
  ZHandler* AsHandler() override { return this; }
  // Invalidates every open window, then the windows of their own window managers.
  void InvalidateAllWindows() override;
  // A diagnostic listing of the open windows through the trace hook, indented by `depth` tabs.
  void DumpWindows(int32_t depth) override;

  int32_t CountWindows() const { return windows.Count(); }
  int32_t CountDocumentMaps() const { return documentMaps.Count(); }
  int32_t CountWindowTypes() const { return windowTypes.Count(); }
  ZDocumentMap* GetDocumentMapAt(int32_t index) const { return documentMaps.GetAt(index); }
  ZWindowType* GetWindowTypeAt(int32_t index) const { return windowTypes.GetAt(index); }

  // The window that owns this manager; null for the application's.
  ZWindow* GetParentWindow() const { return parentWindow; }
  void SetParentWindow(ZWindow* window) { parentWindow = window; }

  void AddDocumentMapTypes(boost::shared_ptr<ZXMLElement> xml);
  void AddWindowTypes(boost::shared_ptr<ZXMLElement> xml);
  // The window of that type, made by the class registry of `app`; empty when it made none.
  boost::shared_ptr<ZWindow> CreateWindowOfType(ZWindowType* type, ZApp* app);

  // HandleZMessage of every open window, not of their managers.
  void BroadcastToWindows(boost::shared_ptr<ZMessage> message);
  // HandleZMessage of each manager of the current window; nothing when the index names none.
  void ForwardToCurrentWindowManagers(boost::shared_ptr<ZMessage> message);
  // HandleZMessage of each manager of every open window, in order.
  void ForwardToAllWindowManagers(boost::shared_ptr<ZMessage> message);

 private:
  void DocumentNew(boost::shared_ptr<ZMessage> message);
  void DocumentChanged(boost::shared_ptr<ZMessage> message);
  void DocumentClosed(boost::shared_ptr<ZMessage> message);
  void WindowNew(boost::shared_ptr<ZMessage> message);
  void ShowDialog(boost::shared_ptr<ZMessage> message);
  void MoveCurrent(boost::shared_ptr<ZMessage> message);
  void TileOrCascade(boost::shared_ptr<ZMessage> message);
  void ShowNamed(boost::shared_ptr<ZMessage> message);
  void ResizeNamed(boost::shared_ptr<ZMessage> message);
  void ToEachWindowManagersFirst(boost::shared_ptr<ZMessage> message, ZDocument* onlyOf, bool documentTest);
  bool NamesThisManager(const boost::shared_ptr<ZMessage>& message);
  void AddWindow(const boost::shared_ptr<ZWindow>& window);

  ZLockedList<std::unique_ptr<ZDocumentMap>> documentMaps;
  ZLockedList<std::unique_ptr<ZWindowType>> windowTypes;
  ZLockedList<boost::shared_ptr<ZWindow>> windows;
  int32_t currentWindowIndex;
  ZWindow* parentWindow;  // not owned
};

}  // namespace tarvo
