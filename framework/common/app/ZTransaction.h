// ZTransaction: one undoable action of a document, made by ZTransactionManager::BeginTransaction:
// the memos recorded for it, in recording order, and the name the menus show after "Undo " and
// "Redo ". It owns its memos and its name; memos released without being toggled leave the
// document as it is.
//
// Thread rule: used by the one thread that drives the document; the memo list's lock "MemoList"
// guards appending and clearing only.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZLockedList.h"
#include "ZMemo.h"
#include "ZString.h"

namespace tarvo {

class ZTransaction {
 public:
  ZTransaction();
  virtual ~ZTransaction();
  ZTransaction(const ZTransaction&) = delete;
  ZTransaction& operator=(const ZTransaction&) = delete;

  // Toggles every memo, from the last recorded to the first. An exception of a memo leaves the
  // memos before it toggled and the rest untouched.
  virtual void Undo();
  // Toggles every memo, from the first recorded to the last.
  virtual void Redo();
  // The memo at a 0-based index in recording order; null outside the list.
  virtual boost::shared_ptr<ZMemo> GetMemo(int index);
  virtual void ClearMemos();
  virtual void AddMemo(boost::shared_ptr<ZMemo> memo);
  // Keeps a copy of the text; null (or a null string) leaves the transaction without a name.
  virtual void SetName(boost::shared_ptr<ZString> name);
  // A new copy of the name, or null when there is none.
  virtual boost::shared_ptr<ZString> GetName();

 private:
  ZLockedList<boost::shared_ptr<ZMemo>> memos{"MemoList"};
  boost::shared_ptr<ZString> name;  // own copy; null when unnamed
};

}  // namespace tarvo
