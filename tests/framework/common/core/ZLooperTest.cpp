/*
 * Checks a looper's queue from posting to delivery. Recording loopers and handlers write each
 * message they receive to a shared log, and the tests compare that log with the order of posting.
 * Next to the queue the looper keeps marks for pending element changes, by element and target, and
 * much of the work here is to show that marks and records go together when a record is delivered,
 * dropped or flushed. Other tests cover handlers that leave, throw or post while being served. The
 * last ones run a looper on its own thread.
 */
#include <boost/shared_ptr.hpp>
#include <pthread.h>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZException.h"
#include "ZLooper.h"
#include "ZMessage.h"
#include "ZSemaphore.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef std::vector<std::string> Names;

boost::shared_ptr<ZMessage> Message(int what) { return boost::shared_ptr<ZMessage>(new ZMessage(what)); }

// A looper, two handlers on it and the log of what each received.
class ZLooperTest : public ::testing::Test {
 protected:
  // Declared first because the looper and handlers keep its address: members are destroyed in
  // reverse, so the log goes last, and the handlers go before their looper.
  DeliveryLog log;
  RecordingLooper looper{"looper", &log};
  RecordingHandler a{"a", &looper, &log};
  RecordingHandler b{"b", &looper, &log};
};

TEST_F(ZLooperTest, RecordsAreDeliveredInPostingOrderOneAtATimeOrAll) {
  RecordingHandler c("c", &looper, &log);
  // Dispatching from an empty queue must return without a delivery and without waiting.
  looper.DispatchOne();
  looper.DispatchAll();
  EXPECT_TRUE(log.empty());
  looper.PostMessage(Message(ZBUTTON), &b);
  looper.PostMessage(Message(ZKNOB), &a);
  c.PostMessage(ZSLIDER);
  looper.DispatchOne();
  EXPECT_EQ(Receivers(log), (Names{"b"}));
  looper.DispatchAll();
  EXPECT_EQ(Receivers(log), (Names{"b", "a", "c"}));
  EXPECT_EQ(log[2].what, ZSLIDER);
  EXPECT_EQ(looper.CountQueued(), 0);
}

TEST_F(ZLooperTest, MessagesPostedWhileHandlingOneAreDeliveredInTheSameDrain) {
  // The queue starts as ZBUTTON for a, ZOK for b. Serving ZBUTTON adds ZKNOB at the end, and
  // serving that adds ZSLIDER, so a drain has to look at the queue again after each delivery, not
  // work from a list taken at the start.
  a.onMessage = [&](boost::shared_ptr<ZMessage> m) {
    if (m->what == ZBUTTON) b.PostMessage(ZKNOB);
  };
  b.onMessage = [&](boost::shared_ptr<ZMessage> m) {
    if (m->what == ZKNOB) a.PostMessage(ZSLIDER);
  };
  const char* drains[] = {"DispatchAll", "ZQUEUECHANGED"};
  for (const char* drain : drains) {
    SCOPED_TRACE(drain);
    log.clear();
    a.PostMessage(ZBUTTON);
    looper.PostMessage(Message(ZOK), &b);
    if (std::string(drain) == "DispatchAll")
      looper.DispatchAll();
    else
      looper.HandleZMessage(Message(ZQUEUECHANGED));
    // Entries of the looper itself are left out, so that both ways of draining can be compared
    // with the same list.
    std::vector<int32_t> order;
    for (const Delivery& d : log)
      if (d.receiver != "looper") order.push_back(d.what);
    EXPECT_EQ(order, (std::vector<int32_t>{ZBUTTON, ZOK, ZKNOB, ZSLIDER}));
    EXPECT_EQ(looper.CountQueued(), 0);
  }
}

// Whatever way a handler leaves the looper, nothing queued for it before is delivered, the other
// records keep their order, and its pending element changes are gone.
TEST(ZLooperDetach, AHandlerThatLeavesGetsNoneOfItsQueuedRecords) {
  // The lambdas capture nothing, so they fit a plain function pointer. The handler is passed by
  // its unique_ptr so that the last case can destroy it.
  struct Case {
    const char* name;
    void (*leave)(std::unique_ptr<RecordingHandler>& h, ZLooper& looper, ZLooper& other);
  };
  const Case cases[] = {
      {"detached", [](std::unique_ptr<RecordingHandler>& h, ZLooper&, ZLooper&) { h->SetLooper(nullptr); }},
      {"re-attached to the same looper",
       [](std::unique_ptr<RecordingHandler>& h, ZLooper& looper, ZLooper&) { h->SetLooper(&looper); }},
      {"moved to another looper",
       [](std::unique_ptr<RecordingHandler>& h, ZLooper&, ZLooper& other) { h->SetLooper(&other); }},
      {"removed by the looper",
       [](std::unique_ptr<RecordingHandler>& h, ZLooper& looper, ZLooper&) { looper.RemoveHandler(h.get()); }},
      {"added to another looper",
       [](std::unique_ptr<RecordingHandler>& h, ZLooper&, ZLooper& other) { other.AddHandler(h.get()); }},
      {"destroyed", [](std::unique_ptr<RecordingHandler>& h, ZLooper&, ZLooper&) { h.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeliveryLog log;
    RecordingLooper looper("looper", &log);
    RecordingLooper other("other", &log);
    RecordingHandler keep("keep", &looper, &log);
    std::unique_ptr<RecordingHandler> leaving(new RecordingHandler("leaving", &looper, &log));
    const ZElementId element = 0x1000;
    keep.PostMessage(ZBUTTON);
    // Leaves a queued record and a pending mark behind for the leaving handler, placed between
    // those of keep so that a purge in mid-queue is tested.
    leaving->PostMessage(ElementChanged(element));
    keep.PostMessage(ZKNOB);
    leaving->PostMessage(ZSLIDER);
    // Taken before the handler leaves, since leaving may be null afterwards.
    ZHandler* address = leaving.get();

    c.leave(leaving, looper, other);

    // In the "destroyed" case this address points at a dead object, so the looper may use it as a
    // key to compare but must not look inside it.
    EXPECT_FALSE(looper.IsElementChangePending(ElementChanged(element), address));
    looper.DispatchAll();
    // The other looper is drained too: a handler that moves must not take its old records along.
    other.DispatchAll();
    EXPECT_EQ(Receivers(log), (Names{"keep", "keep"}));
    EXPECT_EQ(log[0].what, ZBUTTON);
    EXPECT_EQ(log[1].what, ZKNOB);
    if (leaving) {
      // Re-attaching ends on the same looper, yet the records queued before it are gone there as
      // well.
      EXPECT_EQ(leaving->GetLooper() == &looper, std::string(c.name) == "re-attached to the same looper");
      // Still reachable where it now lives.
      log.clear();
      leaving->PostMessage(ZOK);
      if (ZLooper* now = leaving->GetLooper()) now->DispatchAll();
      // After "detached" and "removed by the looper" there is no looper, so the new message goes
      // nowhere and the log stays empty.
      EXPECT_EQ(log.size(), leaving->GetLooper() ? 1u : 0u);
    }
  }
}

// A handler attached elsewhere used to lose its looper when another looper's RemoveHandler was
// called for it, leaving it in the first looper's list with records nobody purged when it went.
TEST(ZLooperDetach, RemovingAHandlerFromALooperItIsNotOnLeavesItAttachedWhereItIs) {
  RecordingLooper looper("looper");
  RecordingLooper stranger("stranger");
  RecordingHandler handler("h", &looper, nullptr);
  // A looper counts itself among its handlers, so the number is compared with the one before, not
  // with zero.
  const int before = stranger.CountHandlers();
  stranger.RemoveHandler(&handler);
  EXPECT_EQ(handler.GetLooper(), &looper);
  EXPECT_EQ(stranger.CountHandlers(), before);
  handler.PostMessage(ZOK);
  EXPECT_EQ(looper.CountQueued(), 1);
}

// Records may only name handlers of this looper: no one could purge them when such a handler went.
TEST_F(ZLooperTest, AMessageForAHandlerNotOnThisLooperIsNotQueued) {
  RecordingLooper other("other");
  RecordingHandler elsewhere("elsewhere", &other, &log);
  // With no looper at all it is refused just like one that is attached elsewhere.
  RecordingHandler detached("detached", nullptr, &log);
  EXPECT_EQ(looper.PostMessage(Message(ZOK), &elsewhere), -1);
  EXPECT_EQ(looper.PostMessage(Message(ZOK), &detached), -1);
  EXPECT_EQ(looper.PostMessage(Message(ZOK), nullptr), -1);
  EXPECT_EQ(looper.PostMessage(boost::shared_ptr<ZMessage>(), &a), -1);
  EXPECT_EQ(looper.PostMessage(Message(ZOK), &a), 0);
  // The four refused posts must leave nothing behind, so the one accepted message is all that is
  // queued.
  EXPECT_EQ(looper.CountQueued(), 1);
}

// Notes the hook calls in order, to compare them with the looper's handler list.
class HookLooper : public ZLooper {
 public:
  HookLooper() : ZLooper("hooks", nullptr) {}
  void OnHandlerAdded(ZHandler* h) override { added.push_back(h); }
  void OnHandlerRemoved(ZHandler* h) override { removed.push_back(h); }
  std::vector<ZHandler*> added, removed;
};

TEST(ZLooperHandlers, AHandlerIsListedOnceAndTheHooksFollowTheList) {
  HookLooper looper;
  ZHandler handler("h", nullptr);
  looper.AddHandler(&handler);
  // Adding a handler that is already listed changes neither the list nor the hook's record.
  looper.AddHandler(&handler);
  EXPECT_EQ(looper.CountHandlers(), 2);  // the looper itself and the handler
  EXPECT_EQ(looper.GetHandler(0), &looper);
  EXPECT_EQ(looper.GetHandler(1), &handler);
  EXPECT_EQ(looper.GetHandler(2), nullptr);
  // The looper is handler 0 of its own list but does not appear here; only the handler added from
  // outside does.
  EXPECT_EQ(looper.added, (std::vector<ZHandler*>{&handler}));
  EXPECT_EQ(handler.GetLooper(), &looper);

  ZHandler stranger("s", nullptr);
  looper.RemoveHandler(&stranger);
  // Removing a handler that is not on the list must not call the hook.
  EXPECT_TRUE(looper.removed.empty());
  looper.RemoveHandler(&handler);
  EXPECT_EQ(looper.removed, (std::vector<ZHandler*>{&handler}));
  EXPECT_EQ(handler.GetLooper(), nullptr);
}

TEST(ZLooperBroadcast, OneSharedMessageGoesToTheLooperAndThenEachHandlerInOrderOfAttachment) {
  DeliveryLog log;
  RecordingLooper looper("looper", &log);
  RecordingHandler first("first", &looper, &log);
  RecordingHandler second("second", &looper, &log);
  boost::shared_ptr<ZMessage> message = Message(ZRESET);
  looper.Broadcast(message);
  // Three records, for the looper and its two handlers, all holding the same message object; the
  // pointer check below shows that none got a copy.
  EXPECT_EQ(looper.CountQueued(), 3);
  looper.DispatchAll();
  EXPECT_EQ(Receivers(log), (Names{"looper", "first", "second"}));
  for (const Delivery& d : log) EXPECT_EQ(d.message, message.get());
}

// Coalescing bookkeeping: which (element, target) pairs are pending after each sequence.
TEST_F(ZLooperTest, PendingElementChangesFollowTheQueue) {
  const ZElementId e1 = 0x1000;
  const ZElementId e2 = 0x2000;
  // An element whose address differs from e1 only above the low 32 bits.
  const ZElementId high = ZElementId(uintptr_t(e1) | (uintptr_t(1) << (sizeof(void*) * 8 - 2)));
  enum Kind { Post, PostUpdated, PostWithoutId, Dispatch, Remove, Flush };
  // Dispatch and Flush use neither element nor target, and Remove uses only the target; their
  // unused fields are filled with 0.
  struct Step {
    Kind kind;
    ZElementId element;
    int target;  // 0 a, 1 b
  };
  struct Check {
    ZElementId element;
    int target;
    bool pending;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Check> checks;
    size_t delivered;  // by a DispatchAll afterwards
  };
  // A mark says that a pair is pending, not how often. After two posts for one pair, dispatching
  // the first clears the mark while the second is still queued, so the check gives false although
  // one more delivery follows.
  const std::vector<Case> cases = {
      {"a posted change is pending for its element and target only",
       {{Post, e1, 0}},
       {{e1, 0, true}, {e1, 1, false}, {e2, 0, false}},
       1},
      {"taking the record off clears the mark", {{Post, e1, 0}, {Dispatch, 0, 0}}, {{e1, 0, false}}, 0},
      {"two changes for one pair are both delivered and the first clears both marks",
       {{Post, e1, 0}, {Post, e1, 0}, {Dispatch, 0, 0}},
       {{e1, 0, false}},
       1},
      // Element ids used to be 32 bits: two elements whose addresses differed only above them
      // shared one mark, so one element's change silenced the other's. They are pointer-wide now.
      {"addresses that differ only in the high bits are different elements",
       {{Post, e1, 0}, {Post, high, 0}, {Dispatch, 0, 0}},
       {{e1, 0, false}, {high, 0, true}},
       1},
      {"removing the target clears its marks and no others",
       {{Post, e1, 0}, {Post, e1, 1}, {Remove, 0, 0}},
       {{e1, 0, false}, {e1, 1, true}},
       1},
      {"flushing clears every mark", {{Post, e1, 0}, {Post, e2, 1}, {Flush, 0, 0}}, {{e1, 0, false}, {e2, 1, false}}, 0},
      {"other messages are never pending", {{PostUpdated, e1, 0}}, {{e1, 0, false}}, 1},
      {"a change without elementid is never pending", {{PostWithoutId, e1, 0}}, {{e1, 0, false}}, 1},
      {"a change posted after a flush is pending and delivered",
       {{Post, e1, 0}, {Flush, 0, 0}, {Post, e1, 0}},
       {{e1, 0, true}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a log, looper and targets of its own, so no mark or record carries over from
    // the case before.
    DeliveryLog caseLog;
    RecordingLooper caseLooper("looper", &caseLog);
    std::unique_ptr<RecordingHandler> targets[] = {
        std::unique_ptr<RecordingHandler>(new RecordingHandler("a", &caseLooper, &caseLog)),
        std::unique_ptr<RecordingHandler>(new RecordingHandler("b", &caseLooper, &caseLog))};
    for (const Step& s : c.steps) {
      ZHandler* target = targets[s.target].get();
      switch (s.kind) {
        case Post: caseLooper.PostMessage(ElementChanged(s.element), target); break;
        case PostUpdated: {
          // Carries an elementid like a change does, which shows that the message's kind, not just
          // the id, decides whether it is marked.
          boost::shared_ptr<ZMessage> m = Message(ZELEMENTUPDATED);
          m->AddItem("elementid", s.element);
          caseLooper.PostMessage(m, target);
          EXPECT_FALSE(caseLooper.IsElementChangePending(m, target));
          break;
        }
        case PostWithoutId: {
          // With the right kind but no id there is no pair to mark; the message is queued and
          // delivered all the same.
          boost::shared_ptr<ZMessage> m = Message(ZELEMENTCHANGED);
          caseLooper.PostMessage(m, target);
          EXPECT_FALSE(caseLooper.IsElementChangePending(m, target));
          break;
        }
        case Dispatch: caseLooper.DispatchOne(); break;
        // Takes the target off the looper but does not destroy it, so the checks below can still
        // ask about it.
        case Remove: caseLooper.RemoveHandler(target); break;
        case Flush: caseLooper.FlushQueue(); break;
      }
    }
    for (const Check& k : c.checks)
      EXPECT_EQ(caseLooper.IsElementChangePending(ElementChanged(k.element), targets[k.target].get()), k.pending)
          << "element " << std::hex << k.element << " target " << k.target;
    // Drops what the Dispatch steps delivered, so that only the records still queued after the
    // checks are counted.
    caseLog.clear();
    caseLooper.DispatchAll();
    EXPECT_EQ(caseLog.size(), c.delivered);
  }
}

TEST_F(ZLooperTest, TheMarkIsGoneWhileTheTargetHandlesTheChangeAndTheFullAddressArrives) {
  const ZElementId element = ToElementId(&b);
  // Starts as true, so the test also fails if the handler is never called.
  bool pendingDuringHandling = true;
  ZElementId received = 0;
  a.onMessage = [&](boost::shared_ptr<ZMessage> m) {
    // The mark has to go before the handler runs: a change made while handling this one then
    // counts as new and is posted, instead of being taken for one already on its way.
    pendingDuringHandling = looper.IsElementChangePending(m, &a);
    m->FindItem("elementid", received);
  };
  looper.PostMessage(ElementChanged(element), &a);
  looper.DispatchAll();
  EXPECT_FALSE(pendingDuringHandling);
  EXPECT_EQ(received, element);
  // The id is the address itself, so it must survive the trip through the message at full pointer
  // width to be cast back.
  EXPECT_EQ(reinterpret_cast<RecordingHandler*>(received), &b);
}

// The notices of an element that goes are dropped, whatever message carries them; the rest keep
// their order and their marks.
TEST_F(ZLooperTest, DroppingAnElementsMessagesLeavesEveryOtherRecord) {
  const ZElementId gone = 0x5000;
  const ZElementId kept = 0x6000;
  auto about = [](int what, ZElementId element) {
    boost::shared_ptr<ZMessage> m = Message(what);
    m->AddItem("elementid", element);
    return m;
  };
  looper.PostMessage(about(ZATTACHEDTOELEMENT, gone), &a);
  looper.PostMessage(ElementChanged(gone), &a);
  looper.PostMessage(ElementChanged(kept), &a);
  looper.PostMessage(ElementChanged(gone), &b);
  looper.PostMessage(about(ZELEMENTUPDATED, gone), &b);
  b.PostMessage(ZOK);
  // Of the six records four name the element that goes, two for a and two for b, in three kinds of
  // message. What stays is the change of kept for a and the ZOK for b, which has no elementid.
  looper.DropElementMessages(gone);
  EXPECT_FALSE(looper.IsElementChangePending(ElementChanged(gone), &a));
  EXPECT_FALSE(looper.IsElementChangePending(ElementChanged(gone), &b));
  EXPECT_TRUE(looper.IsElementChangePending(ElementChanged(kept), &a));
  looper.DispatchAll();
  EXPECT_EQ(Receivers(log), (Names{"a", "b"}));
  EXPECT_EQ(log[0].what, ZELEMENTCHANGED);
  EXPECT_EQ(log[1].what, ZOK);
}

// The plain looper leaves quitting to derived classes and says so with code -2; a looper that is
// to end by message must handle ZQUIT before passing the rest on, as ThreadLooper does below.
TEST_F(ZLooperTest, QuitReachingAPlainLooperRaisesImplementZQUIT) {
  try {
    looper.HandleZMessage(Message(ZQUIT));
    FAIL() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -2);
    EXPECT_EQ(e.GetMessage(), "Implement ZQUIT");
  }
}

// A handler's exception leaves the drain that delivered it, with no lock held and nothing lost:
// the record it was handling is spent, and the ones behind it wait, pending marks and all, for the
// next drain.
TEST_F(ZLooperTest, AFailingHandlerLeavesTheRecordsBehindItForTheNextDrain) {
  const ZElementId element = 0x4000;
  // Throws for element changes only, so the same handler could still take other messages.
  a.onMessage = [](boost::shared_ptr<ZMessage> m) {
    if (m->what == ZELEMENTCHANGED) ZTHROW(-1, "Couldn't find elementid in Message");
  };
  const char* drains[] = {"DispatchAll", "ZQUEUECHANGED"};
  for (const char* drain : drains) {
    SCOPED_TRACE(drain);
    log.clear();
    // The failing record comes first, so that two untouched ones, a change and a ZKNOB for b,
    // stand behind it when the drain breaks off.
    looper.PostMessage(ElementChanged(element), &a);
    looper.PostMessage(ElementChanged(element), &b);
    b.PostMessage(ZKNOB);
    if (std::string(drain) == "DispatchAll")
      EXPECT_THROW(looper.DispatchAll(), ZException);
    else
      EXPECT_THROW(looper.HandleZMessage(Message(ZQUEUECHANGED)), ZException);
    EXPECT_EQ(looper.CountQueued(), 2);
    // The mark went when the record was taken off, before the handler threw. If it stayed, later
    // changes of this element would be held back for a record that no longer exists.
    EXPECT_FALSE(looper.IsElementChangePending(ElementChanged(element), &a));
    EXPECT_TRUE(looper.IsElementChangePending(ElementChanged(element), &b));
    log.clear();
    // Finishes the two left over. This also empties the queue for the second pass, and it would
    // hang or fail if the broken drain had kept a lock.
    looper.DispatchAll();
    EXPECT_EQ(Receivers(log), (Names{"b", "b"}));
  }
}

TEST(ZLooperLifetime, DestroyingALooperDetachesItsHandlersAndDropsTheirRecords) {
  DeliveryLog log;
  // Both handlers are declared before the looper's block and so outlive it; the looper's
  // destructor has to clear their pointers to it.
  RecordingHandler first("first", nullptr, &log);
  RecordingHandler second("second", nullptr, &log);
  {
    RecordingLooper looper("looper", &log);
    first.SetLooper(&looper);
    second.SetLooper(&looper);
    first.PostMessage(ZOK);
    // Puts a record for the looper itself in the queue as well, next to those of the two handlers;
    // none may be delivered on destruction.
    looper.Broadcast(Message(ZRESET));
  }
  EXPECT_EQ(first.GetLooper(), nullptr);
  EXPECT_EQ(second.GetLooper(), nullptr);
  EXPECT_TRUE(log.empty());
}

// A looper with a message loop of its own: it wakes whenever something is posted, and ends on
// "ZQUIT".
class ThreadLooper : public ZLooper {
 public:
  ThreadLooper() : ZLooper("threaded", nullptr) {}
  // Quit is called here, not left to the base class: by the time the base destructor runs, wake
  // and the overrides the message thread uses are gone.
  ~ThreadLooper() override { Quit(); }
  int32_t PostMessage(boost::shared_ptr<ZMessage> message, ZHandler* target) override {
    int32_t status = ZLooper::PostMessage(message, target);
    // Signals after the message is queued, so the loop that wakes finds it. A refused message
    // signals too, which costs no more than one empty drain.
    wake.Signal();
    return status;
  }
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    if (message->what == ZQUIT)
      quit = true;
    else
      ZLooper::HandleZMessage(message);
  }
  void Startup() override { startupThread = pthread_self(); }
  void MessageLoop() override {
    // Posted from the message thread to the looper itself, and passed on to
    // ZLooper::HandleZMessage by the first drain below.
    PostMessage(Message(ZLOOPERSTART), this);
    for (;;) {
      // Draining comes before waiting. A message posted between the two leaves its signal in the
      // semaphore, so Wait returns at once and nothing is overlooked. Signals left from messages
      // already drained only cause an empty turn.
      DispatchAll();
      if (quit) return;
      wake.Wait();
    }
  }

  ZSemaphore wake{"wake", 0};
  bool quit = false;  // message thread only
  pthread_t startupThread{};
};

TEST(ZLooperThread, RunReturnsOnceTheMessageThreadHasStartedAndQuitEndsIt) {
  // Declared outside the block, together with handlerThread, so both outlive the looper and its
  // message thread.
  ZSemaphore handled("handled", 0);
  pthread_t handlerThread{};
  {
    ThreadLooper looper;
    RecordingHandler handler("h", &looper, nullptr);
    handler.onMessage = [&](boost::shared_ptr<ZMessage>) {
      handlerThread = pthread_self();
      handled.Signal();
    };
    EXPECT_EQ(looper.Run(), 0);
    // startupThread is set on the message thread; reading it here relies on Run returning only
    // after Startup has been called.
    EXPECT_FALSE(pthread_equal(looper.startupThread, pthread_self()));
    handler.PostMessage(ZBUTTON);
    // Must come before handlerThread is read: the handler writes it first and signals afterwards.
    handled.Wait();
    EXPECT_TRUE(pthread_equal(handlerThread, looper.startupThread));
  }
}

// A looper without a message loop of its own used to end its message thread by an exception
// that nothing caught, while Run waited for a start-up that never came. Run raises it now.
TEST(ZLooperThread, RunOfALooperWithoutAMessageLoopRaisesItsException) {
  // RecordingLooper serves here as a looper without a MessageLoop of its own, so the base class
  // version runs and raises code -2.
  RecordingLooper looper("plain");
  try {
    looper.Run();
    FAIL() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -2);
    EXPECT_EQ(e.GetMessage(), "Implement ZLooper::MessageLoop");
  }
  // After the failed start this must return at once with 0 and not wait for a thread that will
  // never come alive.
  EXPECT_EQ(looper.WaitUntilAlive(), 0);
}

}  // namespace
