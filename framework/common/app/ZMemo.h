// ZMemo: one recorded change of a document, kept by a ZTransaction for undo and redo. The document
// class that records edits supplies the memos. A memo covers one piece of state with two values,
// the one before the change and the one after it: each Toggle switches the state to the other
// value, so the first Toggle after recording restores the old value, the next one the new value,
// and so on. Undo and redo both toggle.
//
// Thread rule: toggled on the thread that delivers the application's messages to the document.
#pragma once

namespace tarvo {

class ZMemo {
 public:
  virtual ~ZMemo() {}
  virtual void Toggle() = 0;
};

}  // namespace tarvo
