/*
 * Replays recorded memos with the same Toggle call for undo and redo, only the walking order
 * differing, so that a change built on an earlier one is taken back first.
 */
#include "ZTransaction.h"

namespace tarvo {

ZTransaction::ZTransaction() {}

ZTransaction::~ZTransaction() { memos.Clear(); }

void ZTransaction::Undo() {
  for (int i = memos.Count() - 1; i >= 0; --i)
    if (boost::shared_ptr<ZMemo> memo = memos.GetAt(i)) memo->Toggle();
}

void ZTransaction::Redo() {
  for (int i = 0; i < memos.Count(); ++i)
    if (boost::shared_ptr<ZMemo> memo = memos.GetAt(i)) memo->Toggle();
}

boost::shared_ptr<ZMemo> ZTransaction::GetMemo(int index) {
  if (index < 0 || index >= memos.Count()) return boost::shared_ptr<ZMemo>();
  return memos.GetAt(index);
}

void ZTransaction::ClearMemos() { memos.Clear(); }

void ZTransaction::AddMemo(boost::shared_ptr<ZMemo> memo) { memos.PushBack(memo); }

void ZTransaction::SetName(boost::shared_ptr<ZString> newName) {
  // The pointer is tested before IsNull is called through it; either kind of null drops a name set
  // earlier.
  if (newName && !newName->IsNull())
    name.reset(new ZString(*newName));
  else
    name.reset();
}

boost::shared_ptr<ZString> ZTransaction::GetName() {
  return name ? boost::shared_ptr<ZString>(new ZString(*name)) : boost::shared_ptr<ZString>();
}

}  // namespace tarvo
