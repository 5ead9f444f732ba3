/*
 * Exercises semaphores, threads and the locked list, first from one thread and then with several
 * threads blocked on one semaphore. The queue tests read the number of blocked threads through
 * __semaphore_waiters, so the order of arrival is settled before the gate is signalled. A single
 * signal then passes down the queue, since a released waiter records itself and signals the gate
 * again. The thread tests share a RunRecord with the entry function to see whether it ran. The
 * list tests compare positions, results and reference counts after each change.
 */
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ZLockedList.h"
#include "ZSemaphore.h"
#include "ZThread.h"
#include "mach/SemaphoreProbe.h"

using tarvo::ZLockedList;
using tarvo::ZSemaphore;
using tarvo::ZThread;

namespace {

TEST(ZSemaphore, ASignalBeforeTheWaitIsKept) {
  ZSemaphore event("event", 0);
  EXPECT_EQ(event.Signal(), 0);
  EXPECT_EQ(event.Wait(), 0);
}

TEST(ZSemaphore, ATimedWaitWithoutSignalTimesOutWith49) {
  ZSemaphore event("event", 0);
  EXPECT_EQ(event.TimedWait(20000), 49);
  // The wait that timed out must leave no trace in the count: this signal has to satisfy the next
  // wait, not be swallowed by the one that gave up.
  event.Signal();
  EXPECT_EQ(event.TimedWait(20000), 0);
}

TEST(ZSemaphore, ALockOfCountOneAdmitsOneHolder) {
  ZSemaphore lock("lock", 1);
  EXPECT_EQ(lock.Wait(), 0);
  // The first Wait took the count from 1 to 0, so a second wait times out even on the thread that
  // holds the lock; it is not recursive.
  EXPECT_EQ(lock.TimedWait(1000), 49);
  EXPECT_EQ(lock.Signal(), 0);
  EXPECT_EQ(lock.TimedWait(1000), 0);
}

// Points at objects on the test's stack. The one behind queued lives for a single turn of the
// start loop, so the thread must not touch it after its first signal.
struct OrderRecord {
  ZSemaphore* gate;
  ZSemaphore* queued;
  std::vector<int>* order;
  ZSemaphore* orderLock;
  int id;
};

// Passes the gate on: a released thread appends its id under orderLock and only then signals the
// gate, so the next waiter cannot record itself earlier.
void* WaitAndRecord(void* p) {
  auto* r = static_cast<OrderRecord*>(p);
  r->queued->Signal();
  r->gate->Wait();
  r->orderLock->Wait();
  r->order->push_back(r->id);
  r->orderLock->Signal();
  r->gate->Signal();
  return nullptr;
}

TEST(ZSemaphore, WaitersAreReleasedInArrivalOrder) {
  ZSemaphore gate("gate", 0);
  ZSemaphore orderLock("order", 1);
  std::vector<int> order;
  // Sized once, before the threads start, because each thread keeps the address of its element and
  // a growing vector would move them.
  std::vector<OrderRecord> records(4);
  std::vector<std::unique_ptr<ZThread>> threads;
  for (int i = 0; i < 4; ++i) {
    // Each thread is started only after the previous one is queued on the gate.
    ZSemaphore queued("queued", 0);
    records[i] = {&gate, &queued, &order, &orderLock, i};
    threads.emplace_back(new ZThread("waiter", WaitAndRecord, &records[i]));
    threads.back()->Start();
    queued.Wait();
    // The thread signalled "queued" just before it waits; go on once it is really blocked.
    while (__semaphore_waiters(gate.GetHandle()) < i + 1) std::this_thread::yield();
  }
  // One signal serves all four: waiter 0 hands it to 1, and so on to 3, whose own signal is left
  // over in the gate.
  gate.Signal();
  for (auto& t : threads) t->Join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

// The waiters queue through themselves; one that times out must leave the queue whole, from its
// middle (behind the first, before the last) or from its end.
TEST(ZSemaphore, AWaiterThatTimesOutLeavesTheOthersInArrivalOrder) {
  ZSemaphore gate("gate", 0);
  std::mutex orderLock;
  std::vector<char> order;
  // Each waiter released records itself, then releases the next: the records follow the queue.
  auto waitAndRecord = [&](char name) {
    gate.Wait();
    {
      std::lock_guard<std::mutex> hold(orderLock);
      order.push_back(name);
    }
    gate.Signal();
  };
  // Spins until exactly this many threads are blocked on the gate, so it can wait for the queue to
  // shrink as well as to grow.
  auto queued = [&](int count) {
    while (__semaphore_waiters(gate.GetHandle()) != count) std::this_thread::yield();
  };
  std::thread a(waitAndRecord, 'A');
  queued(1);
  int middle = 0;
  // B's timeout is much longer than D's, since the test has to see B blocked behind A, and start C
  // behind it, before B gives up.
  std::thread b([&] { middle = gate.TimedWait(100000); });
  queued(2);
  std::thread c(waitAndRecord, 'C');
  b.join();
  queued(2);  // A and C
  int last = 0;
  // D queues last and times out with nobody behind it, which covers removal from the end; E then
  // has to link up behind C.
  std::thread d([&] { last = gate.TimedWait(1000); });
  d.join();
  queued(2);
  std::thread e(waitAndRecord, 'E');
  queued(3);
  gate.Signal();
  a.join();
  c.join();
  e.join();
  // Both results are written by other threads and may be read here only because b and d have been
  // joined.
  EXPECT_EQ(middle, 49);
  EXPECT_EQ(last, 49);
  EXPECT_EQ(order, (std::vector<char>{'A', 'C', 'E'}));
  EXPECT_EQ(__semaphore_waiters(gate.GetHandle()), 0);
}

struct RunRecord {
  std::atomic<bool> ran{false};
  ZSemaphore done{"done", 0};
};

// Sets ran before it signals done, so whoever gets through the wait on done finds ran already
// true.
void* MarkRan(void* p) {
  auto* r = static_cast<RunRecord*>(p);
  r->ran = true;
  r->done.Signal();
  return nullptr;
}

TEST(ZThread, RunsOnlyAfterStart) {
  RunRecord record;
  ZThread thread("worker", MarkRan, &record);
  EXPECT_EQ(record.done.TimedWait(20000), 49);
  EXPECT_FALSE(record.ran);
  EXPECT_EQ(thread.Start(), 0);
  EXPECT_EQ(record.done.Wait(), 0);
  EXPECT_EQ(thread.Join(), 0);
  EXPECT_TRUE(record.ran);
}

TEST(ZThread, DestroyedUnstartedItNeverRunsItsEntry) {
  RunRecord record;
  { ZThread thread("never", MarkRan, &record); }
  // The record outlives the thread object, so an entry that ran late would still show up here as a
  // signal.
  EXPECT_EQ(record.done.TimedWait(20000), 49);
  EXPECT_FALSE(record.ran);
}

TEST(ZThread, PriorityClassesAreRecordedAndOutOfRangeOnesOnlyRecorded) {
  RunRecord record;
  ZThread thread("worker", MarkRan, &record);
  EXPECT_EQ(thread.GetPriority(), 2);
  for (int c : {0, 1, 2, 3, 4, 5, 7, -1}) {
    thread.SetPriority(c);
    EXPECT_EQ(thread.GetPriority(), c);
  }
  // The last class set was -1; the thread must still start and run with it.
  thread.Start();
  thread.Join();
  EXPECT_TRUE(record.ran);
}

TEST(ZLockedList, InsertAtPrependsAndAppends) {
  ZLockedList<int*> list("test");
  int a, b, c;
  // The list goes from [b] to [b, c] to [a, b, c]: index 0 prepends, and an index equal to Count()
  // appends.
  list.InsertAt(0, &b);
  list.InsertAt(list.Count(), &c);
  list.InsertAt(0, &a);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetAt(0), &a);
  EXPECT_EQ(list.GetAt(1), &b);
  EXPECT_EQ(list.GetAt(2), &c);
  list.RemoveAt(1);
  EXPECT_EQ(list.GetAt(1), &c);
  list.Remove(&a);
  EXPECT_EQ(list.Count(), 1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ZLockedList, AddSortedKeepsAddressOrder) {
  // The pointers come from one array, so their address order p0 < p1 < p2 is defined by the
  // language.
  int slots[4];
  int* p0 = &slots[0];
  int* p1 = &slots[1];
  int* p2 = &slots[2];
  struct Case {
    const char* name;
    std::vector<int*> before;
    int* value;
    bool unique;
    bool result;
    std::vector<int*> after;
  };
  // The result is false in one case, when unique is asked for and the value is already there.
  // Without unique the equal value goes in again, next to its twin.
  const Case cases[] = {
      {"empty list", {}, p1, true, true, {p1}},
      {"before all", {p1, p2}, p0, true, true, {p0, p1, p2}},
      {"between", {p0, p2}, p1, true, true, {p0, p1, p2}},
      {"after all", {p0, p1}, p2, true, true, {p0, p1, p2}},
      {"equal and unique", {p0, p1}, p1, true, false, {p0, p1}},
      {"equal, not unique", {p0, p1, p2}, p1, false, true, {p0, p1, p1, p2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZLockedList<int*> list("sorted");
    for (int* v : c.before) list.PushBack(v);
    EXPECT_EQ(list.AddSorted(c.value, c.unique), c.result);
    std::vector<int*> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list.GetAt(i));
    EXPECT_EQ(got, c.after);
  }
}

TEST(ZLockedList, SharedElementsAreHeldOncePerListAndCopiesHaveTheirOwnLock) {
  auto value = boost::shared_ptr<int>(new int(7));
  ZLockedList<boost::shared_ptr<int>> list("shared");
  list.PushBack(value);
  // One reference is held by the test and one by the list. The copy below adds a third and gives
  // it back at the end of its block.
  EXPECT_EQ(value.use_count(), 2);
  {
    ZLockedList<boost::shared_ptr<int>> copy(list);
    EXPECT_EQ(copy.GetLockName(), "list");
    EXPECT_EQ(value.use_count(), 3);
  }
  list.Clear();
  EXPECT_EQ(value.use_count(), 1);
}

}  // namespace
