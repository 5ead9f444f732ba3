// ZNavServicesGetFileDialog: the application-modal open dialog. It shows folders and the files of
// its list of file types (by Finder type code, else by extension) and answers a new ZFile for the
// first file chosen. Made, run once and destroyed by the application for each request.
//
// Thread rule: main thread; its callbacks arrive on it while Run waits.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZLockedList.h"
#include "ZString.h"
#include "carbon/Navigation.h"

namespace tarvo {

class ZFile;
class ZFiletype;

class ZNavServicesGetFileDialog {
 public:
  typedef ZLockedList<boost::shared_ptr<ZFiletype>> FiletypeList;

  // The text is shown nowhere (the dialog keeps the system's title and message). The list is
  // copied element by element into a list of the dialog's own, without taking the caller's lock.
  ZNavServicesGetFileDialog(const ZString& text, const FiletypeList& types);
  virtual ~ZNavServicesGetFileDialog();
  ZNavServicesGetFileDialog(const ZNavServicesGetFileDialog&) = delete;
  ZNavServicesGetFileDialog& operator=(const ZNavServicesGetFileDialog&) = delete;

  // False when the user cancels. Otherwise true, with a new ZFile for the first chosen item in
  // `file`; an item that cannot be turned into a file leaves `file` as it was.
  virtual bool Run(boost::shared_ptr<ZFile>& file);
  // Whether the dialog lists the item: folders always; files whose non-zero type code equals a
  // listed type's non-zero code, or whose extension equals a listed extension exactly.
  virtual bool Filter(AEDesc* item, NavFileOrFolderInfo* info, NavFilterModes mode);
  // Hands the events to the hooks below: 0 OnEvent, 1 OnCustomize, 2 OnStart, 3 OnTerminate,
  // 4 OnAdjustRect; others are ignored.
  virtual void HandleEvent(NavEventCallbackMessage selector, NavCBRecPtr params);

  // Hooks for derived dialogs; they do nothing here.
  virtual void OnAdjustRect(NavDialogRef dialog, NavCBRecPtr params);
  virtual void OnCustomize(NavDialogRef dialog, NavCBRecPtr params);
  virtual void OnStart(NavDialogRef dialog, NavCBRecPtr params);
  virtual void OnTerminate(NavDialogRef dialog, NavCBRecPtr params);
  virtual void OnEvent(NavDialogRef dialog, NavCBRecPtr params);

 private:
  static Boolean FilterCallback(AEDesc* item, void* info, void* clientData, NavFilterModes mode);
  static void EventCallback(NavEventCallbackMessage selector, NavCBRecPtr params, void* clientData);

  NavDialogRef dialog;  // null when it could not be made
  FiletypeList types;   // the dialog's own copy, lock "list"
};

}  // namespace tarvo
