// ZNavServicesPutFileDialog: the application-modal save dialog. Its format popup lists the file
// types' descriptions; picking a format rewrites the extension of the name being typed. Run
// answers a new ZFile for the chosen name, emptied (an earlier file of that name is deleted),
// given the chosen type and open for writing. Made, run once and destroyed by the application.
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

class ZNavServicesPutFileDialog {
 public:
  typedef ZLockedList<boost::shared_ptr<ZFiletype>> FiletypeList;

  // `name` is extended in place to the proposed name: "Untitled" when empty, then "." and the
  // default type's extension. The default type should be one of the listed types (the same
  // object); when it is not, no popup entry is selected at first and Run attaches the default
  // type unless the user picks a format. The second text is not used; `parent` may be null.
  ZNavServicesPutFileDialog(const ZString& title, const ZString& unused, ZString& name, const FiletypeList& types,
                            boost::shared_ptr<ZFiletype> defaultType, WindowRef parent);
  virtual ~ZNavServicesPutFileDialog();
  ZNavServicesPutFileDialog(const ZNavServicesPutFileDialog&) = delete;
  ZNavServicesPutFileDialog& operator=(const ZNavServicesPutFileDialog&) = delete;

  // False when the user cancels. Otherwise true, with the chosen file in `file`, closed and with
  // the chosen type: neither created nor emptied, so that a file of that name stays as it is until
  // the caller replaces it whole. A reply that names no usable file (no folder, or a name that
  // would leave it) leaves `file` as it was.
  virtual bool Run(boost::shared_ptr<ZFile>& file);
  // Start: selects the default type's popup entry. Popup selection: remembers the format and
  // replaces the name's extension (everything after its last ".") with the format's.
  void HandleEvent(NavEventCallbackMessage selector, NavCBRecPtr params);

 private:
  static void EventCallback(NavEventCallbackMessage selector, NavCBRecPtr params, void* clientData);
  boost::shared_ptr<ZFiletype> ChosenType();

  NavDialogRef dialog;  // null when it could not be made
  boost::shared_ptr<ZFiletype> defaultType;
  int initialIndex;  // the default type's position in the list; -1 when it is not there
  int currentIndex;  // the format picked in the popup
  FiletypeList types;
};

}  // namespace tarvo
