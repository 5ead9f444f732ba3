/*
 * Puts one looper under load from four posting threads and checks that no record is lost, doubled
 * or, with a single drainer, out of order. The messages carry poster and sequence numbers, from
 * which the handler keeps its books. A StartGate releases the threads together so that their work
 * overlaps. In the first test the main thread drains alone; in the second two threads drain at
 * once, so the books there are atomic.
 */
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZLooper.h"
#include "ZMessage.h"
#include "ZSemaphore.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const int kPosters = 4;
const int kPerPoster = 4000;

// Holds threads until every one of them is ready, then lets them all go at once.
class StartGate {
 public:
  // The count must equal the number of threads that call Arrive: with fewer arrivals Open waits
  // for ever, with more some are never released.
  explicit StartGate(int threads) : threads(threads) {}
  void Arrive() {
    ready.Signal();
    gate.Wait();
  }
  // Called from a thread that is not itself counted. It collects all arrivals before giving the
  // first signal, so nobody starts early.
  void Open() {
    for (int i = 0; i < threads; ++i) ready.Wait();
    for (int i = 0; i < threads; ++i) gate.Signal();
  }

 private:
  int threads;
  ZSemaphore ready{"ready", 0};
  ZSemaphore gate{"gate", 0};
};

boost::shared_ptr<ZMessage> Numbered(int poster, int sequence) {
  boost::shared_ptr<ZMessage> message(new ZMessage(ZBUTTON));
  message->AddItem("poster", poster);
  message->AddItem("sequence", sequence);
  return message;
}

// Each poster numbers its messages; the one drainer must see every poster's numbers once each, in
// order. The posters also report changes of an element of their own, coalesced as elements do.
TEST(ZLooperConcurrency, PostsFromManyThreadsReachTheDrainerOnceEachAndInOrder) {
  RecordingLooper looper("looper");
  RecordingHandler handler("h", &looper, nullptr);
  // Needs no lock, like changes and outOfOrder: the handler runs inside DispatchAll, which only
  // the main thread calls in this test.
  std::vector<int> next(kPosters, 0);
  std::vector<int> changes(kPosters, 0);
  int outOfOrder = 0;
  handler.onMessage = [&](boost::shared_ptr<ZMessage> m) {
    if (m->what == ZELEMENTCHANGED) {
      ZElementId element = 0;
      m->FindItem("elementid", element);
      // Element ids are the poster number plus 1, hence the subtraction to get the index.
      ++changes[size_t(element - 1)];
      return;
    }
    int poster = -1, sequence = -1;
    m->FindItem("poster", poster);
    m->FindItem("sequence", sequence);
    if (sequence != next[size_t(poster)]) ++outOfOrder;
    // Picks up the count from the number received, so one gap is counted as one error and not
    // again for all that follow.
    next[size_t(poster)] = sequence + 1;
  };

  StartGate start(kPosters);
  std::atomic<int> finished{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p)
    posters.emplace_back([&, p] {
      start.Arrive();
      for (int i = 0; i < kPerPoster; ++i) {
        handler.PostMessage(Numbered(p, i));
        boost::shared_ptr<ZMessage> change = ElementChanged(ZElementId(p + 1));
        // The check and the post are two steps, yet no double can slip between them, because
        // poster p alone reports element p + 1. At most 4000 / 8 = 500 changes are posted.
        if (i % 8 == 0 && !looper.IsElementChangePending(change, &handler)) looper.PostMessage(change, &handler);
      }
      ++finished;
    });
  start.Open();
  while (finished.load() < kPosters) looper.DispatchAll();
  for (std::thread& t : posters) t.join();
  // Takes what was posted after the last drain had emptied the queue but before finished reached
  // kPosters.
  looper.DispatchAll();

  EXPECT_EQ(outOfOrder, 0);
  for (int p = 0; p < kPosters; ++p) {
    EXPECT_EQ(next[size_t(p)], kPerPoster) << "poster " << p;
    EXPECT_GE(changes[size_t(p)], 1) << "poster " << p;
    EXPECT_LE(changes[size_t(p)], kPerPoster / 8 + 1) << "poster " << p;
    EXPECT_FALSE(looper.IsElementChangePending(ElementChanged(ZElementId(p + 1)), &handler));
  }
  EXPECT_EQ(looper.CountQueued(), 0);
}

// Two threads drain one looper while others post: each record is taken by exactly one of them.
TEST(ZLooperConcurrency, TwoDrainersDeliverEveryRecordExactlyOnce) {
  const int total = kPosters * kPerPoster;
  RecordingLooper looper("looper");
  RecordingHandler handler("h", &looper, nullptr);
  std::unique_ptr<std::atomic<int>[]> deliveries(new std::atomic<int>[size_t(total)]);
  // The atomics in the new array are not relied on to start at zero, so each is set before a
  // thread can see it.
  for (int i = 0; i < total; ++i) deliveries[size_t(i)] = 0;
  std::atomic<int> delivered{0};
  handler.onMessage = [&](boost::shared_ptr<ZMessage> m) {
    int poster = 0, sequence = 0;
    m->FindItem("poster", poster);
    m->FindItem("sequence", sequence);
    // Gives each message a slot of its own: poster 2, sequence 5 lands in 2 * 4000 + 5 = 8005.
    ++deliveries[size_t(poster * kPerPoster + sequence)];
    ++delivered;
  };

  // The two drainers also pass the gate, so draining and posting begin together.
  StartGate start(kPosters + 2);
  std::vector<std::thread> threads;
  for (int p = 0; p < kPosters; ++p)
    threads.emplace_back([&, p] {
      start.Arrive();
      for (int i = 0; i < kPerPoster; ++i) handler.PostMessage(Numbered(p, i));
    });
  for (int d = 0; d < 2; ++d)
    threads.emplace_back([&] {
      start.Arrive();
      while (delivered.load() < total) looper.DispatchAll();
    });
  start.Open();
  for (std::thread& t : threads) t.join();

  int wrong = 0;
  for (int i = 0; i < total; ++i)
    if (deliveries[size_t(i)] != 1) ++wrong;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(looper.CountQueued(), 0);
}

}  // namespace
