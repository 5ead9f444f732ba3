#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZException.h"
#include "ZTransactionManager.h"

using namespace tarvo;

namespace {

typedef std::vector<std::string> ToggleLog;

// A memo that notes each toggle; one may be told to fail on its next toggle.
class LoggingMemo : public ZMemo {
 public:
  LoggingMemo(const char* name, ToggleLog* log) : name(name), log(log) {}
  void Toggle() override {
    if (failNext) {
      failNext = false;
      ZTHROW(-1, "toggle failed");
    }
    log->push_back(name);
  }
  bool failNext = false;

 private:
  std::string name;
  ToggleLog* log;
};

boost::shared_ptr<ZString> Name(const char* text) { return boost::shared_ptr<ZString>(new ZString(text)); }

class ZTransactionManagerTest : public ::testing::Test {
 protected:
  boost::shared_ptr<LoggingMemo> Memo(const char* name) {
    return boost::shared_ptr<LoggingMemo>(new LoggingMemo(name, &log));
  }
  // A finished transaction of that name holding one memo of the same name.
  void Record(const char* name) {
    history.BeginTransaction(Name(name));
    history.AddMemo(Memo(name));
    history.EndTransaction();
  }
  std::string UndoText() { return history.GetUndoText()->ToStdString(); }
  std::string RedoText() { return history.GetRedoText()->ToStdString(); }

  ToggleLog log;
  ZTransactionManager history;
};

TEST_F(ZTransactionManagerTest, ANewManagerHasNothingToUndoOrRedo) {
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(history.CanUndoRedo());
  EXPECT_EQ(UndoText(), "Undo ");
  EXPECT_EQ(RedoText(), "Redo ");
  EXPECT_FALSE(history.IsUndoNext());
  EXPECT_EQ(history.GetMaxTransactions(), 4096);
  EXPECT_FALSE(history.GetCurrentTransaction());
  history.Undo();
  history.Redo();
  history.UndoRedo();
  history.EndTransaction();
  history.DiscardLastTransaction();
  history.RevertLastTransaction();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(history.CanUndoRedo());
}

TEST_F(ZTransactionManagerTest, UndoRedoAlternatesOneNamedTransactionBetweenTheLists) {
  Record("Gain");
  EXPECT_EQ(UndoText(), "Undo Gain");
  EXPECT_TRUE(history.IsUndoNext());
  EXPECT_TRUE(history.CanUndoRedo());

  history.UndoRedo();
  EXPECT_EQ(log, (ToggleLog{"Gain"}));
  EXPECT_EQ(RedoText(), "Redo Gain");
  EXPECT_EQ(UndoText(), "Undo ");
  EXPECT_FALSE(history.IsUndoNext());
  EXPECT_TRUE(history.CanUndoRedo());

  history.UndoRedo();
  EXPECT_EQ(log, (ToggleLog{"Gain", "Gain"}));
  EXPECT_EQ(UndoText(), "Undo Gain");
  EXPECT_EQ(RedoText(), "Redo ");
}

TEST_F(ZTransactionManagerTest, UndoTogglesMemosLastFirstAndRedoFirstLast) {
  history.BeginTransaction(Name("Edit"));
  for (const char* name : {"m1", "m2", "m3"}) history.AddMemo(Memo(name));
  history.EndTransaction();
  history.Undo();
  EXPECT_EQ(log, (ToggleLog{"m3", "m2", "m1"}));
  log.clear();
  history.Redo();
  EXPECT_EQ(log, (ToggleLog{"m1", "m2", "m3"}));
}

TEST_F(ZTransactionManagerTest, NestedBeginsMakeOneTransactionNamedByTheOutermost) {
  history.BeginTransaction(Name("A"));
  history.BeginTransaction(Name("B"));
  history.AddMemo(Memo("m"));
  history.EndTransaction();
  EXPECT_FALSE(history.IsUndoNext()) << "still open after the inner end";
  history.EndTransaction();
  EXPECT_EQ(UndoText(), "Undo A");
  history.Undo();
  EXPECT_EQ(log, (ToggleLog{"m"}));
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(ZTransactionManagerTest, AnEmptyTransactionLeavesNoTraceButUndoComesNext) {
  history.BeginTransaction(Name("Nothing"));
  EXPECT_TRUE(history.CanUndo()) << "listed while open";
  history.EndTransaction();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.IsUndoNext());
  // The dropped transaction stays current: a late memo joins it, and nothing undoes it.
  history.AddMemo(Memo("late"));
  ASSERT_TRUE(history.GetCurrentTransaction());
  EXPECT_TRUE(history.GetCurrentTransaction()->GetMemo(0));
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(ZTransactionManagerTest, RecordingAfterAnUndoDiscardsTheWholeHistory) {
  Record("first");
  Record("second");
  history.Undo();
  Record("third");
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(UndoText(), "Undo third");
  history.Undo();
  EXPECT_FALSE(history.CanUndo()) << "only the new transaction was kept";
}

TEST_F(ZTransactionManagerTest, TheMaximumKeepsTheNewestTransactionsAndLeavesRedoAlone) {
  history.SetMaxTransactions(2);
  Record("one");
  Record("two");
  Record("three");
  history.Undo();
  history.Undo();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(log, (ToggleLog{"three", "two"}));

  history.Redo();
  history.SetMaxTransactions(0);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(RedoText(), "Redo three");

  ZTransactionManager unlimited;
  unlimited.SetMaxTransactions(-1);
  for (int i = 0; i < 5000; ++i) {
    unlimited.BeginTransaction(Name("x"));
    unlimited.AddMemo(Memo("x"));
    unlimited.EndTransaction();
  }
  int undone = 0;
  while (unlimited.CanUndo()) {
    unlimited.DiscardLastTransaction();
    ++undone;
  }
  EXPECT_EQ(undone, 5000);
}

TEST_F(ZTransactionManagerTest, CancellingAbandonsTheOpenTransactionWithoutTogglingIt) {
  history.BeginTransaction(Name("outer"));
  history.BeginTransaction(Name("inner"));
  history.AddMemo(Memo("m"));
  history.CancelTransaction();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.IsUndoNext());
  // Back at depth 0: a new begin starts a new transaction.
  Record("next");
  EXPECT_EQ(UndoText(), "Undo next");
}

TEST_F(ZTransactionManagerTest, DiscardForgetsAndRevertUndoesTheNewestWithoutRedo) {
  Record("kept");
  Record("discarded");
  history.DiscardLastTransaction();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(UndoText(), "Undo kept");
  history.RevertLastTransaction();
  EXPECT_EQ(log, (ToggleLog{"kept"}));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_TRUE(history.IsUndoNext());
}

TEST_F(ZTransactionManagerTest, AMemoThatFailsDropsItsTransactionFromTheHistory) {
  history.BeginTransaction(Name("Edit"));
  history.AddMemo(Memo("m1"));
  boost::shared_ptr<LoggingMemo> failing = Memo("m2");
  history.AddMemo(failing);
  history.EndTransaction();
  failing->failNext = true;
  EXPECT_THROW(history.Undo(), ZException);
  EXPECT_TRUE(log.empty()) << "m2 failed before m1 was reached";
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
}

TEST(ZTransaction, NamesAreCopiedAndMemosAreReadByIndex) {
  ZTransaction transaction;
  boost::shared_ptr<ZString> name = Name("Gain");
  transaction.SetName(name);
  name->Append(ZString(" changed"));
  EXPECT_EQ(transaction.GetName()->ToStdString(), "Gain");
  transaction.SetName(boost::shared_ptr<ZString>());
  EXPECT_FALSE(transaction.GetName());

  ToggleLog log;
  EXPECT_FALSE(transaction.GetMemo(0));
  transaction.AddMemo(boost::shared_ptr<ZMemo>(new LoggingMemo("a", &log)));
  EXPECT_TRUE(transaction.GetMemo(0));
  EXPECT_FALSE(transaction.GetMemo(1));
  EXPECT_FALSE(transaction.GetMemo(-1));
  transaction.ClearMemos();
  EXPECT_FALSE(transaction.GetMemo(0));
}

}  // namespace
