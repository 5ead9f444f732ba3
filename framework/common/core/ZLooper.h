// ZLooper: the framework's message queue. A named handler (attached to itself) that keeps the
// list of its attached handlers and a first-in, first-out queue of (message, target) records.
// Posting only appends a record: it never runs a handler and never wakes a thread. Records are
// delivered, in the order they were appended, to the target's HandleZMessage on whichever thread
// dispatches: the looper's own timer, a plug-in's run-loop timer, DispatchAll, or "ZQUEUECHANGED"
// handed to HandleZMessage.
//
// Delivery guarantees:
// - each record is delivered once, to the target named when it was posted, with no looper lock
//   held, so a handler may post, broadcast, attach, detach and dispatch again;
// - a record is queued only for a handler attached to this looper, and detaching a handler (or
//   destroying it) removes every record queued for it, so nothing reaches a handler that has left;
// - an exception raised by a handler leaves the dispatch call that delivered it; that record is
//   spent, and the records behind it stay queued for the next dispatch.
//
// Element changes: a queued "ZELEMENTCHANGED" carrying "elementid" marks its (element id, target)
// as pending until a record of that pair is taken off for delivery (before the handler runs;
// that clears the mark of every record of the pair) or purged.
// Elements ask IsElementChangePending before posting, so an observer has at most one such message
// per element waiting.
//
// The audio side. A thread that must never wait or free (a host's audio callback, a fill thread)
// drains with DispatchWithoutWaiting: it tries the queue lock once per record and leaves the rest
// for its next call when the lock is busy; a record it has delivered is not freed there but kept
// as spent, and ReleaseSpent (any other thread; DispatchAll and FlushQueue do it too) frees it.
// Records are list nodes, so taking one off the queue and keeping it as spent moves a node and
// allocates nothing.
//
// Locks: "looper locker" guards the queue and the spent records; "handlers list lock" guards the
// handler list and is never held with the other.
//
// A looper is abstract: ZApp, ZPlugin and the signal looper derive from it.
#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ZException.h"
#include "ZHandler.h"
#include "ZMessage.h"
#include "ZSemaphore.h"
#include "ZThread.h"
#include "carbon/CarbonEvents.h"

namespace tarvo {

class ZApp;
class ZTimer;

class ZLooper : public ZHandler {
 public:
  // `owner` is the application answered by GetApp (null for none); the looper keeps its serial
  // too (GetAppSerial). Starts no thread and no timer.
  ZLooper(const char* name, ZApp* owner);
  // Stops the message thread (when there is one) and the timer, detaches every handler and drops
  // every queued record undelivered. A looper that runs a message thread is Quit by its owner
  // before the derived parts of it are destroyed. Owner's thread.
  ~ZLooper() override = 0;

  ZApp* GetApp() override;  // any thread
  // "ZQUEUECHANGED" drains the queue, "ZLOOPERSTART" runs Startup and then signals "looper
  // active", "ZQUIT" raises ZException -2 (a looper that can quit handles it
  // itself); other messages are ignored. Dispatching thread.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  // Waits until the message loop of the message thread has returned; 0. Any thread but the
  // message thread.
  virtual int32_t WaitUntilAlive();
  // Starts the looper timer: every 33333 microseconds, on the thread that runs the main event
  // loop, the queue is drained. A second call replaces (and stops) the first timer. Owner's thread
  // or the message thread.
  virtual EventLoopTimerRef StartTimer();
  // Hooks called after a handler has been added to, or taken off, the handler list. Attaching
  // thread.
  virtual void OnHandlerAdded(ZHandler* handler);
  virtual void OnHandlerRemoved(ZHandler* handler);
  // Starts the "looper message thread", which runs StartTimer and MessageLoop, and waits until it
  // has handled "ZLOOPERSTART"; 0. When the thread's start-up fails, raises its exception here.
  // Owner's thread.
  virtual int Run();
  // Drops the queue, asks the message thread to quit and waits until its loop has ended.
  // Owner's thread, never the message thread.
  virtual void Quit();
  // The message thread's loop: a looper that runs one posts "ZLOOPERSTART" to itself, dispatches
  // it, and ends on "ZQUIT". ZLooper raises ZException -2.
  virtual void MessageLoop();
  // True when `message` is "ZELEMENTCHANGED" with an "elementid" and a change of that element for
  // `target` is still queued. Any thread.
  virtual bool IsElementChangePending(boost::shared_ptr<ZMessage> message, ZHandler* target);
  // Appends (message, target) to the queue; 0, or -1 when nothing was queued: for a null message,
  // for a target that is not attached to this looper, or when the queue lock fails. Any thread.
  virtual int32_t PostMessage(boost::shared_ptr<ZMessage> message, ZHandler* target);
  // Posts the same message to every attached handler, the looper first, in order of attachment.
  // Any thread.
  virtual void Broadcast(boost::shared_ptr<ZMessage> message);
  // Frees the spent records first, then delivers records until the queue is empty, also those
  // posted meanwhile. Any thread but an audio thread; several threads may dispatch at once, each
  // record going to one of them.
  virtual void DispatchAll();
  // Delivers records until the queue is empty without waiting and without freeing: false, at
  // once, when the queue lock is busy (what is queued waits for the next call), true when the
  // queue was found empty. Delivered records are kept as spent for ReleaseSpent. What the
  // handlers do is theirs: a handler that allocates still does. Audio thread, one at a time.
  bool DispatchWithoutWaiting();
  // Frees the records DispatchWithoutWaiting has delivered. Any thread but the audio thread.
  void ReleaseSpent();
  // The owner's start-up, run when "ZLOOPERSTART" is handled; empty here. Dispatching thread.
  virtual void Startup();
  // Delivers the oldest record, if there is one. Any thread.
  virtual void DispatchOne();

  using ZHandler::PostMessage;

  // Attach and detach a handler; other code uses the handler's SetLooper. A handler attached to
  // another looper leaves that one first. RemoveHandler drops the handler's queued records and
  // their pending element changes, and clears the handler's looper when it is this one.
  // Attaching thread.
  void AddHandler(ZHandler* handler);
  void RemoveHandler(ZHandler* handler);
  // The handler at that place in the list, or null past its end. Any thread.
  ZHandler* GetHandler(int index);
  int CountHandlers();
  // Drops every queued record (with its pending element change) and frees the spent ones. Any
  // thread but the audio thread.
  void FlushQueue();
  // Drops every queued record whose message carries "elementid" naming `element`, with its pending
  // mark: an element that goes calls it on its observers' loopers, so that no notice names a
  // destroyed element. Any thread.
  void DropElementMessages(ZElementId element);
  // Records waiting now. Any thread.
  int CountQueued() const { return static_cast<int>(queued.load()); }

  // Records delivered by the audio side and not yet freed. Any thread.
  int CountSpent() const { return static_cast<int>(spentCount.load()); }

  // The serial of the application the looper was made for (ZAppServices::SerialOf), or of the
  // application that is this looper, by which its handlers find that application's services:
  // once it has gone they find nothing, even where a later application sits in its memory. 0 for
  // none. Not virtual: the table of virtual operations is the looper's interface, and an entry
  // added here would move every entry after it. Any thread.
  uint64_t GetAppSerial() const { return appSerial; }

  // The looper timer's procedure: drains the queue of the looper given as user data. An
  // exception from a handler ends the tick and is dropped; the rest waits for the next tick.
  static void TimerCallback(EventLoopTimerRef timer, void* looper);

 protected:
  // The queue lock, for a derived looper or a test that must hold the queue across a step.
  ZSemaphore& GetQueueLock() { return queueLock; }

  // For a looper that is itself an application: its own serial, once it has one. The application's
  // constructor, before the looper is shared with another thread.
  void SetAppSerial(uint64_t serial) { appSerial = serial; }

  // For a looper whose message loop ran on the owner's thread (a stand-alone application's Run):
  // marks the loop ended, as the message thread does when its loop returns, and takes back the
  // "looper active" that the start-up gave.
  void EndOwnMessageLoop() {
    aliveEvent.Signal();
    activeEvent.Wait();
  }

 private:
  struct Record {
    boost::shared_ptr<ZMessage> message;
    ZHandler* target;
    bool hasElementId;  // a "ZELEMENTCHANGED" carrying "elementid"
    ZElementId elementId;
    bool pending;  // hasElementId, and no record of the same pair has been taken off since
  };

  static void* ThreadEntry(void* looper);
  // Clears the pending mark of every queued record of the pair of `taken`. Queue lock held.
  void ClearPending(const Record& taken);
  void Purge(ZHandler* handler);
  void StopTimer();

  // Made in this order: the two locks, then the two events, which start unsignalled.
  ZSemaphore handlersLock{"handlers list lock", 1};
  ZSemaphore queueLock{"looper locker", 1};
  ZSemaphore activeEvent{"looper active", 0};  // signalled each time "ZLOOPERSTART" is handled
  ZSemaphore aliveEvent{"looper alive", 0};    // signalled when the message thread's loop ends

  ZApp* owner;  // not owned
  uint64_t appSerial;  // the owner's when the looper was made, or the application's own
  EventLoopTimerRef timerRef = nullptr;
  std::unique_ptr<ZTimer> timer;
  std::unique_ptr<ZThread> messageThread;
  std::unique_ptr<ZException> threadFailure;  // what ended the message thread, for Run

  std::vector<ZHandler*> handlers;  // in order of attachment; guarded by handlersLock

  // Guarded by queueLock: the queue, its count for lock-free emptiness tests, the handlers that
  // records may name, and the records the audio side has delivered, waiting to be freed.
  std::list<Record> queue;
  std::atomic<size_t> queued{0};
  std::unordered_set<const ZHandler*> attached;
  std::list<Record> spent;
  std::atomic<size_t> spentCount{0};
  // The audio side's own: records it has taken and delivered, handed to `spent` the next time it
  // holds the lock.
  std::list<Record> audioTaken;
};

}  // namespace tarvo
