/*
 * Moves one transaction object between two lists, with depth, current and undoNext as the state
 * that steers it. The outermost begin puts the transaction on the undo list at once, memos then
 * reach it through current, and the outermost end drops it if it is empty and trims the list. An
 * open transaction therefore already counts for CanUndo and the undo text. Undo and redo pass on
 * the same object, not a copy.
 */
#include "ZTransactionManager.h"

namespace tarvo {

namespace {
const int32_t kDefaultMaxTransactions = 4096;
}  // namespace

ZTransactionManager::ZTransactionManager() : depth(0), maximum(kDefaultMaxTransactions), undoNext(false) {}

ZTransactionManager::~ZTransactionManager() {
  CancelTransaction();
  redoList.Clear();
  undoList.Clear();
  current.reset();
}

void ZTransactionManager::BeginTransaction(boost::shared_ptr<ZString> name) {
  if (depth == 0) {
    // Must come before the insertion below, because it empties the undo list as well.
    if (redoList.Count() > 0) Clear();
    boost::shared_ptr<ZTransaction> transaction(new ZTransaction);
    transaction->SetName(name);
    current = transaction;
    undoList.InsertAt(0, transaction);
  }
  ++depth;
}

void ZTransactionManager::AddMemo(boost::shared_ptr<ZMemo> memo) {
  if (current) current->AddMemo(memo);
}

void ZTransactionManager::EndTransaction() {
  if (!current) return;
  // Begin, Begin, End, End takes depth through 1, 2, 1, 0, and only the last End goes on to finish
  // the transaction.
  if (depth > 0) --depth;
  if (depth != 0) return;
  if (!current->GetMemo(0)) undoList.Remove(current);
  undoNext = true;
  // While a transaction is open the list may be one over the limit: with a maximum of 3 and three
  // finished, the begin makes 4 and this drops the oldest.
  SetMaxTransactions(maximum);
}

void ZTransactionManager::CancelTransaction() {
  if (depth <= 0) return;
  depth = 0;
  undoList.Remove(current);
  undoNext = true;
}

bool ZTransactionManager::CanUndo() { return undoList.Count() > 0; }

bool ZTransactionManager::CanRedo() { return redoList.Count() > 0; }

bool ZTransactionManager::CanUndoRedo() { return undoNext ? CanUndo() : CanRedo(); }

boost::shared_ptr<ZString> ZTransactionManager::GetUndoText() {
  boost::shared_ptr<ZString> text(new ZString("Undo "));
  if (undoList.Count() > 0)
    if (boost::shared_ptr<ZString> name = undoList.GetAt(0)->GetName()) text->Append(*name);
  return text;
}

boost::shared_ptr<ZString> ZTransactionManager::GetRedoText() {
  boost::shared_ptr<ZString> text(new ZString("Redo "));
  if (redoList.Count() > 0)
    if (boost::shared_ptr<ZString> name = redoList.GetAt(0)->GetName()) text->Append(*name);
  return text;
}

boost::shared_ptr<ZTransaction> ZTransactionManager::TakeFirst(TransactionList& list) {
  if (list.Count() == 0) return boost::shared_ptr<ZTransaction>();
  // Held here before the removal, so the transaction outlives the list's own reference to it.
  boost::shared_ptr<ZTransaction> first = list.GetAt(0);
  list.Remove(first);
  return first;
}

void ZTransactionManager::Undo() {
  boost::shared_ptr<ZTransaction> transaction = TakeFirst(undoList);
  if (!transaction) return;
  transaction->Undo();
  redoList.InsertAt(0, transaction);
  undoNext = false;
}

void ZTransactionManager::Redo() {
  boost::shared_ptr<ZTransaction> transaction = TakeFirst(redoList);
  if (!transaction) return;
  transaction->Redo();
  undoList.InsertAt(0, transaction);
  undoNext = true;
}

void ZTransactionManager::UndoRedo() {
  if (undoNext)
    Undo();
  else
    Redo();
}

bool ZTransactionManager::IsUndoNext() { return undoNext; }

void ZTransactionManager::DiscardLastTransaction() { TakeFirst(undoList); }

void ZTransactionManager::RevertLastTransaction() {
  if (boost::shared_ptr<ZTransaction> transaction = TakeFirst(undoList)) transaction->Undo();
}

int32_t ZTransactionManager::GetMaxTransactions() { return maximum; }

void ZTransactionManager::SetMaxTransactions(int32_t count) {
  maximum = count;
  // Without this return a negative count would keep the loop running, as Count() > -1 holds even
  // for an empty list.
  if (count < 0) return;
  while (undoList.Count() > count) undoList.RemoveAt(undoList.Count() - 1);
}

void ZTransactionManager::Clear() {
  CancelTransaction();
  redoList.Clear();
  undoList.Clear();
}

boost::shared_ptr<ZTransaction> ZTransactionManager::GetCurrentTransaction() { return current; }

}  // namespace tarvo
