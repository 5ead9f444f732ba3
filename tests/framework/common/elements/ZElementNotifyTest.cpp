#include <atomic>
#include <boost/shared_ptr.hpp>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZElement.h"
#include "ZElementBinding.h"
#include "ZLooper.h"
#include "ZMessage.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;
typedef std::vector<int32_t> Ids;

// One message as its receiver saw it; the message itself is gone once delivered.
struct Notice {
  std::string receiver;
  int32_t what;
  ZElementId element;  // 0 when the message names none
};
typedef std::vector<Notice> NoticeLog;

// An observer that logs each message with the element it names.
class NoticeHandler : public ZHandler {
 public:
  NoticeHandler(const char* name, ZLooper* looper, NoticeLog* log) : ZHandler(name, looper), log(log) {}
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    ZElementId element = 0;
    message->FindItem("elementid", element);
    log->push_back({GetName(), message->what, element});
  }

 private:
  NoticeLog* log;
};

// The ids of the messages that `receiver` got about `element`, in order.
Ids IdsFor(const NoticeLog& log, const std::string& receiver, const ZElement* element) {
  Ids ids;
  for (const Notice& n : log)
    if (n.receiver == receiver && n.element == ToElementId(element)) ids.push_back(n.what);
  return ids;
}

// One looper, two observers on it and a float element in a group, as a document holds them.
// The group's flush stands for the document's tick.
class ZElementNotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    group->AddChildElement(knob);
    knob->AddObserver(&a);
    knob->AddObserver(&b);
    looper.DispatchAll();
    log.clear();
  }

  void Tick() {
    group->FlushDeferredChanges();
    looper.DispatchAll();
  }

  NoticeLog log;
  RecordingLooper looper{"looper"};
  NoticeHandler a{"a", &looper, &log};
  NoticeHandler b{"b", &looper, &log};
  ElementPtr group{new ZElement("group", ZGROUP, &looper, 0)};
  ElementPtr knob{new ZElement("knob", ZFLOAT, &looper, 0)};
};

TEST_F(ZElementNotifyTest, ANewObserverIsToldItIsAttachedNamingTheElement) {
  ZElement other("other", ZDISCRETE, &looper, 0);
  other.AddObserver(&a);
  EXPECT_EQ(other.CountObservers(), 1);
  EXPECT_EQ(other.GetObserver(0), &a);
  EXPECT_EQ(other.GetObserver(1), nullptr);
  EXPECT_EQ(other.GetObserver(-1), nullptr);
  looper.DispatchAll();
  EXPECT_EQ(IdsFor(log, "a", &other), (Ids{ZATTACHEDTOELEMENT}));
}

TEST_F(ZElementNotifyTest, ChangesBetweenTwoTicksReachEachObserverOnceAndSilentOnesNotAtAll) {
  knob->SetZFloat(0.1f, false);
  knob->SetZFloat(0.2f, false);
  knob->SetZFloat(0.3f, false);
  EXPECT_EQ(looper.CountQueued(), 0);  // a setter only marks
  Tick();
  EXPECT_EQ(IdsFor(log, "a", knob.get()), (Ids{ZELEMENTCHANGED}));
  EXPECT_EQ(IdsFor(log, "b", knob.get()), (Ids{ZELEMENTCHANGED}));
  EXPECT_FALSE(knob->HasDeferredChange());

  log.clear();
  knob->SetZFloat(0.4f, true);
  Tick();
  EXPECT_TRUE(log.empty());

  knob->SetZFloat(0.5f, false);
  Tick();
  EXPECT_EQ(IdsFor(log, "a", knob.get()), (Ids{ZELEMENTCHANGED}));
}

// Marks made before a tick whose notices are still undelivered at the next tick coalesce with them.
TEST_F(ZElementNotifyTest, AFlushWhileANoticeIsStillQueuedQueuesNoSecondOne) {
  knob->SetZFloat(0.1f, false);
  group->FlushDeferredChanges();
  knob->SetZFloat(0.2f, false);
  group->FlushDeferredChanges();
  EXPECT_EQ(looper.CountQueued(), 2);  // one per observer
  looper.DispatchAll();
  EXPECT_EQ(IdsFor(log, "a", knob.get()).size(), 1u);
}

TEST_F(ZElementNotifyTest, AnImmediateNoticeIsQueuedOnlyWhenNoneIsWaiting) {
  knob->NotifyChanged(nullptr, false);
  knob->NotifyChanged(nullptr, false);
  EXPECT_EQ(looper.CountQueued(), 2);
  EXPECT_FALSE(knob->HasDeferredChange());
  looper.DispatchAll();
  knob->NotifyChanged(nullptr, false);
  EXPECT_EQ(looper.CountQueued(), 2);
}

TEST_F(ZElementNotifyTest, TheSenderOfANoticeIsNotToldOfItsOwnChange) {
  knob->NotifyChanged(&a, false);
  looper.DispatchAll();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].receiver, "b");
}

// A handler observing twice is attached twice and updated twice, but the second change notice
// finds the first one waiting.
TEST_F(ZElementNotifyTest, AHandlerAddedTwiceGetsOneChangeButEveryUpdate) {
  ZElement twice("twice", ZFLOAT, &looper, 0);
  twice.AddObserver(&a);
  twice.AddObserver(&a);
  twice.NotifyChanged(nullptr, false);
  twice.SetRange(0.0f, 2.0f, false);
  looper.DispatchAll();
  EXPECT_EQ(IdsFor(log, "a", &twice),
            (Ids{ZATTACHEDTOELEMENT, ZATTACHEDTOELEMENT, ZELEMENTCHANGED, ZELEMENTUPDATED, ZELEMENTUPDATED}));
  twice.RemoveObserver(&a);
  EXPECT_EQ(twice.CountObservers(), 1);
  twice.RemoveObserver(&b);
  EXPECT_EQ(twice.CountObservers(), 1);
  twice.RemoveAllObservers();
  EXPECT_EQ(twice.CountObservers(), 0);
}

TEST_F(ZElementNotifyTest, BoundsAreAnnouncedAtOnceAndTheChangeFollowsAtTheNextTick) {
  knob->SetRange(0.0f, 10.0f, false);
  looper.DispatchAll();
  EXPECT_EQ(IdsFor(log, "a", knob.get()), (Ids{ZELEMENTUPDATED}));
  Tick();
  EXPECT_EQ(IdsFor(log, "a", knob.get()), (Ids{ZELEMENTUPDATED, ZELEMENTCHANGED}));
}

TEST_F(ZElementNotifyTest, AListChangeIsAnnouncedButNotMarked) {
  ElementPtr list(new ZElement("list", ZDISCRETE, &looper, 0));
  group->AddChildElement(list);
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) list->AddDiscreteValue(name);
  list->SetDiscrete(5, true);
  list->AddObserver(&a);
  looper.DispatchAll();
  log.clear();

  list->RemoveDiscreteValues(true);
  EXPECT_EQ(list->GetDiscrete(), 0);
  Tick();
  EXPECT_EQ(IdsFor(log, "a", list.get()), (Ids{ZELEMENTUPDATED}));

  log.clear();
  list->AddDiscreteValue("G");
  list->RemoveDiscreteValues(false);
  Tick();
  EXPECT_EQ(IdsFor(log, "a", list.get()), (Ids{ZELEMENTUPDATED, ZELEMENTUPDATED, ZELEMENTCHANGED}));
}

TEST_F(ZElementNotifyTest, WithoutObserversNothingIsPostedButTheElementIsStillMarked) {
  ZElement lonely("lonely", ZFLOAT, &looper, 0);
  lonely.NotifyChanged(nullptr, false);
  lonely.NotifyUpdated(nullptr);
  EXPECT_EQ(looper.CountQueued(), 0);
  EXPECT_TRUE(lonely.HasDeferredChange());
}

TEST_F(ZElementNotifyTest, TheFlushNotifiesMarkedLeavesAtAnyDepthButNeverAGroup) {
  ElementPtr inner(new ZElement("inner", ZGROUP, &looper, 0));
  ElementPtr deep(new ZElement("deep", ZPOS, &looper, 0));
  inner->AddChildElement(deep);
  group->AddChildElement(inner);
  inner->AddObserver(&a);
  deep->AddObserver(&a);
  looper.DispatchAll();
  log.clear();

  deep->SetZPos(12);
  inner->NotifyChanged(nullptr, true);
  Tick();
  EXPECT_EQ(IdsFor(log, "a", deep.get()), (Ids{ZELEMENTCHANGED}));
  EXPECT_TRUE(IdsFor(log, "a", inner.get()).empty());
  EXPECT_TRUE(inner->HasDeferredChange());
}

// An observer whose looper is asked for while a notice to it goes out; once armed, the next time
// a write lands on the element right then, as the audio thread's read-out writes do.
class WriteDuringNotice : public NoticeHandler {
 public:
  WriteDuringNotice(ZLooper* looper, NoticeLog* log) : NoticeHandler("writer", looper, log) {}
  void WriteOnNextNotice(ZElement* element) { written = element; }
  ZLooper* GetLooper() override {
    if (written) {
      ZElement* target = written;
      written = nullptr;
      target->SetZFloat(0.75f, false);
    }
    return NoticeHandler::GetLooper();
  }

 private:
  ZElement* written = nullptr;  // null once written
};

// The flush clears a mark before it notifies, so a value written while the notice goes out marks
// the element again and reaches the observers at the next tick. (It used to notify first and then
// clear, dropping that write's mark.)
TEST_F(ZElementNotifyTest, AValueWrittenWhileTheFlushNotifiesIsToldAtTheNextTick) {
  ElementPtr meter(new ZElement("meter", ZFLOAT, &looper, 0));
  group->AddChildElement(meter);
  WriteDuringNotice writer(&looper, &log);
  ZElementBinding observation(meter, &writer);  // goes before the writer
  looper.DispatchAll();
  log.clear();
  writer.WriteOnNextNotice(meter.get());

  meter->SetZFloat(0.5f, false);
  Tick();
  EXPECT_TRUE(meter->HasDeferredChange()) << "the write during the notice stays marked";
  log.clear();
  Tick();
  EXPECT_EQ(IdsFor(log, "writer", meter.get()), (Ids{ZELEMENTCHANGED}));
  EXPECT_FALSE(meter->HasDeferredChange());
}

// An observer on another looper than the element's still loses every notice of an element that
// goes: none may name a destroyed element.
TEST_F(ZElementNotifyTest, TheQueuedNoticesOfADestroyedElementAreDropped) {
  RecordingLooper otherLooper("other");
  NoticeHandler remote("remote", &otherLooper, &log);
  ElementPtr going(new ZElement("going", ZFLOAT, &looper, 0));
  going->AddObserver(&a);
  going->AddObserver(&remote);
  going->NotifyUpdated(nullptr);
  going->NotifyChanged(nullptr, false);
  knob->NotifyChanged(nullptr, false);
  const ZElement* address = going.get();
  going.reset();

  looper.DispatchAll();
  otherLooper.DispatchAll();
  EXPECT_TRUE(IdsFor(log, "a", address).empty());
  EXPECT_TRUE(IdsFor(log, "remote", address).empty());
  EXPECT_EQ(IdsFor(log, "a", knob.get()), (Ids{ZELEMENTCHANGED}));
  EXPECT_FALSE(looper.IsElementChangePending(ElementChanged(ToElementId(address)), &a));
}

// The audio side writes a meter value every block while the message thread ticks. Invariant: an
// observer that reads the element when told sees the values in order, and after the writer stops
// a last tick brings it the final value; no change is lost between a mark and its flush.
TEST(ZElementNotifyConcurrency, AWriterThreadsLastValueAlwaysReachesTheObserver) {
  RecordingLooper looper("looper");
  ElementPtr group(new ZElement("group", ZGROUP, &looper, 0));
  ElementPtr meter(new ZElement("meter", ZFLOAT, &looper, 0));
  group->AddChildElement(meter);
  std::vector<float> seen;
  RecordingHandler observer("observer", &looper, nullptr);
  observer.onMessage = [&](boost::shared_ptr<ZMessage> m) {
    if (m->what == ZELEMENTCHANGED) seen.push_back(meter->GetZFloat());
  };
  meter->AddObserver(&observer);

  const int kWrites = 20000;
  std::atomic<bool> done(false);
  pthread_barrier_t start;
  pthread_barrier_init(&start, nullptr, 2);
  std::thread writer([&] {
    pthread_barrier_wait(&start);
    for (int i = 1; i <= kWrites; ++i) meter->SetZFloat(float(i), false);
    done.store(true);
  });
  pthread_barrier_wait(&start);
  while (!done.load()) {
    group->FlushDeferredChanges();
    looper.DispatchAll();
  }
  writer.join();
  pthread_barrier_destroy(&start);
  group->FlushDeferredChanges();
  looper.DispatchAll();

  ASSERT_FALSE(seen.empty());
  for (size_t i = 1; i < seen.size(); ++i) ASSERT_LE(seen[i - 1], seen[i]);
  EXPECT_EQ(seen.back(), float(kWrites));
  meter->RemoveObserver(&observer);
}

}  // namespace
