// ZTransactionManager: a document's undo and redo history. Finished transactions wait on the undo
// list, undone ones on the redo list, newest first on both. Undo moves the newest transaction from
// the undo list to the redo list and toggles its memos backwards; Redo moves it back and toggles
// them forwards. Nested BeginTransaction and EndTransaction calls make one transaction, named by
// the outermost call; a transaction that ends without memos leaves no trace. Recording anything
// new after an undo discards the whole history first. The undo list keeps at most
// GetMaxTransactions() transactions (4096 unless changed; negative: no limit), the oldest going
// first; the redo list is never trimmed.
//
// The manager raises nothing of its own: operations that find an empty list do nothing. An
// exception of a memo's Toggle reaches the caller of Undo, Redo, UndoRedo or
// RevertLastTransaction; that transaction has then left its list and is on neither.
//
// Thread rule: used by the one thread that delivers the application's messages to the document.
// Each list has its own lock, both named "TransactionList", taken for insertions and removals
// only; no lock is held while memos are toggled.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZLockedList.h"
#include "ZMemo.h"
#include "ZObject.h"
#include "ZString.h"
#include "ZTransaction.h"

namespace tarvo {

class ZTransactionManager : private ZObject {
 public:
  ZTransactionManager();
  // Cancels an open transaction and releases the whole history without toggling anything.
  ~ZTransactionManager() override;
  ZTransactionManager(const ZTransactionManager&) = delete;
  ZTransactionManager& operator=(const ZTransactionManager&) = delete;

  // At depth 0 starts a new transaction named `name` at the front of the undo list (after
  // clearing the history when anything waits to be redone); at any depth adds one level.
  virtual void BeginTransaction(boost::shared_ptr<ZString> name);
  // Appends to the current transaction, also one that has ended; nothing before the first begin.
  virtual void AddMemo(boost::shared_ptr<ZMemo> memo);
  // Closes one level. Back at depth 0 the transaction is finished: dropped when it holds no memo,
  // undo comes next, and the undo list is trimmed to the maximum.
  virtual void EndTransaction();
  // Abandons the open transaction at any depth; its memos are not toggled, so the document keeps
  // what was already changed. Nothing at depth 0.
  virtual void CancelTransaction();
  virtual bool CanUndo();
  virtual bool CanRedo();
  // CanUndo when undo comes next, else CanRedo.
  virtual bool CanUndoRedo();
  // "Undo " and "Redo " followed by the name of the transaction concerned (the blank stays when
  // there is none).
  virtual boost::shared_ptr<ZString> GetUndoText();
  virtual boost::shared_ptr<ZString> GetRedoText();
  virtual void Undo();
  virtual void Redo();
  // Undo when undo comes next, else Redo: one command that alternates.
  virtual void UndoRedo();
  // True after a transaction ended or was cancelled and after a redo; false after an undo.
  virtual bool IsUndoNext();
  // Forgets the newest undoable transaction without toggling it.
  virtual void DiscardLastTransaction();
  // Undoes the newest undoable transaction and forgets it (it cannot be redone).
  virtual void RevertLastTransaction();
  virtual int32_t GetMaxTransactions();
  // Stores the maximum and trims the undo list to it at once.
  virtual void SetMaxTransactions(int32_t count);
  // Cancels the open transaction, then empties the redo list and the undo list.
  virtual void Clear();
  // The transaction of the latest outermost begin; it stays after it ended or left the lists.
  virtual boost::shared_ptr<ZTransaction> GetCurrentTransaction();

 private:
  typedef ZLockedList<boost::shared_ptr<ZTransaction>> TransactionList;

  // Takes the newest transaction off `list`; null when it is empty.
  static boost::shared_ptr<ZTransaction> TakeFirst(TransactionList& list);

  TransactionList undoList{"TransactionList"};  // finished transactions, newest first
  TransactionList redoList{"TransactionList"};  // undone transactions, latest undone first
  int32_t depth;    // begins not yet matched by an end
  int32_t maximum;  // undo list limit; negative: none
  boost::shared_ptr<ZTransaction> current;
  bool undoNext;
};

}  // namespace tarvo
