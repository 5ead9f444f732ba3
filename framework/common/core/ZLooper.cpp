#include "ZLooper.h"

#include <algorithm>
#include <iterator>

#include "ZAppServices.h"
#include "ZTimer.h"

namespace tarvo {

ZLooper::ZLooper(const char* name, ZApp* owner)
    : ZHandler(name, nullptr), owner(owner), appSerial(ZAppServices::SerialOf(owner)) {
  SetLooper(this);
}

ZLooper::~ZLooper() {
  if (messageThread) {
    PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZQUIT)), this);
    aliveEvent.Wait();
    aliveEvent.Signal();
    messageThread->Join();
  }
  // Every handler leaves with its records, the looper itself among them.
  while (ZHandler* handler = GetHandler(0)) {
    handler->SetLooper(nullptr);
    if (GetHandler(0) == handler) RemoveHandler(handler);  // a SetLooper that kept it
  }
  StopTimer();
  FlushQueue();
}

ZApp* ZLooper::GetApp() { return owner; }

void ZLooper::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZQUEUECHANGED:
      while (queued.load() > 0) DispatchOne();
      break;
    case ZLOOPERSTART:
      Startup();
      activeEvent.Signal();
      break;
    case ZQUIT:
      ZTHROW(-2, "Implement ZQUIT");
    default:
      break;
  }
}

int32_t ZLooper::WaitUntilAlive() {
  aliveEvent.Wait();
  return aliveEvent.Signal();
}

void ZLooper::OnHandlerAdded(ZHandler*) {}

void ZLooper::OnHandlerRemoved(ZHandler*) {}

int ZLooper::Run() {
  threadFailure.reset();
  messageThread.reset(new ZThread("looper message thread", ThreadEntry, this));
  messageThread->Start();
  activeEvent.Wait();
  if (threadFailure) throw ZException(*threadFailure);
  return 0;
}

// A failure of the start-up or of the loop is kept for Run and releases it; "looper alive" is
// signalled whichever way the loop ends.
void* ZLooper::ThreadEntry(void* argument) {
  auto* looper = static_cast<ZLooper*>(argument);
  try {
    looper->StartTimer();
    looper->MessageLoop();
  } catch (const ZException& failure) {
    looper->threadFailure.reset(new ZException(failure));
    looper->activeEvent.Signal();
  } catch (...) {
    looper->threadFailure.reset(
        new ZException(-1, ZString("The looper message thread ended by an unknown exception"), ZString(__FILE__), __LINE__));
    looper->activeEvent.Signal();
  }
  looper->aliveEvent.Signal();
  return nullptr;
}

void ZLooper::Quit() {
  FlushQueue();
  if (messageThread) PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZQUIT)), this);
  WaitUntilAlive();
}

bool ZLooper::IsElementChangePending(boost::shared_ptr<ZMessage> message, ZHandler* target) {
  ZElementId id;
  if (!message || message->what != ZELEMENTCHANGED || !message->FindItem("elementid", id)) return false;
  ZSemaphoreLocker queueGuard(queueLock);
  for (const Record& record : queue)
    if (record.pending && record.elementId == id && record.target == target) return true;
  return false;
}

int32_t ZLooper::PostMessage(boost::shared_ptr<ZMessage> message, ZHandler* target) {
  if (!message) return -1;
  Record record{message, target, false, 0, false};
  if (message->what == ZELEMENTCHANGED) record.hasElementId = message->FindItem("elementid", record.elementId);
  record.pending = record.hasElementId;
  if (queueLock.Wait() != 0) return -1;
  // A record for a handler that is not attached here could never be purged when that handler
  // goes, so it is not queued at all.
  if (!attached.count(target)) {
    queueLock.Signal();
    return -1;
  }
  queue.push_back(std::move(record));
  queued.store(queue.size());
  return queueLock.Signal();
}

void ZLooper::Broadcast(boost::shared_ptr<ZMessage> message) {
  std::vector<ZHandler*> targets;
  {
    ZSemaphoreLocker guard(handlersLock);
    targets = handlers;
  }
  for (ZHandler* target : targets) PostMessage(message, target);
}

void ZLooper::DispatchAll() {
  ReleaseSpent();
  while (queued.load() > 0) DispatchOne();
}

// A record is moved, node and all, from the queue to audioTaken and delivered from there; the
// next pass that gets the lock hands it to `spent`. A busy lock ends the drain, so nothing here
// waits, allocates or frees (the semaphore's try answers at once).
bool ZLooper::DispatchWithoutWaiting() {
  for (;;) {
    if (!queueLock.TryWait()) return false;
    if (!audioTaken.empty()) {
      spent.splice(spent.end(), audioTaken);
      spentCount.store(spent.size());
    }
    if (queue.empty()) {
      queueLock.Signal();
      return true;
    }
    audioTaken.splice(audioTaken.end(), queue, queue.begin());
    queued.store(queue.size());
    ClearPending(audioTaken.back());
    queueLock.Signal();
    const Record& record = audioTaken.back();
    record.target->HandleZMessage(record.message);
  }
}

void ZLooper::ReleaseSpent() {
  if (spentCount.load() == 0) return;
  std::list<Record> released;  // freed once the lock is given up: a message may own objects
  ZSemaphoreLocker guard(queueLock);
  released.swap(spent);
  spentCount.store(0);
}

void ZLooper::Startup() {}

// The pending mark is cleared before the target runs, so a change made while it handles the
// message queues a new one. The record is released after the call, outside every lock, also
// when the handler raises.
void ZLooper::DispatchOne() {
  std::list<Record> taken;
  {
    ZSemaphoreLocker guard(queueLock);
    if (queue.empty()) return;
    taken.splice(taken.end(), queue, queue.begin());
    queued.store(queue.size());
    ClearPending(taken.front());
  }
  taken.front().target->HandleZMessage(taken.front().message);
}

void ZLooper::ClearPending(const Record& taken) {
  if (!taken.hasElementId) return;
  for (Record& record : queue)
    if (record.pending && record.elementId == taken.elementId && record.target == taken.target) record.pending = false;
}

void ZLooper::AddHandler(ZHandler* handler) {
  if (!handler) return;
  if (handler->looper && handler->looper != this) handler->looper->RemoveHandler(handler);
  bool added = false;
  {
    ZSemaphoreLocker guard(handlersLock);
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) {
      handlers.push_back(handler);
      added = true;
    }
  }
  if (added) {
    {
      ZSemaphoreLocker guard(queueLock);
      attached.insert(handler);
    }
    OnHandlerAdded(handler);
  }
  handler->looper = this;
}

void ZLooper::RemoveHandler(ZHandler* handler) {
  if (!handler) return;
  bool removed = false;
  {
    ZSemaphoreLocker guard(handlersLock);
    auto end = std::remove(handlers.begin(), handlers.end(), handler);
    removed = end != handlers.end();
    handlers.erase(end, handlers.end());
  }
  if (removed) {
    OnHandlerRemoved(handler);
    Purge(handler);
  }
  // A handler attached elsewhere keeps its looper: clearing it would leave it in that looper's
  // list, with records nobody purges when it goes.
  if (handler->looper == this) handler->looper = nullptr;
}

void ZLooper::Purge(ZHandler* handler) {
  std::list<Record> dropped;  // released once the lock is given up: a message may own objects
  ZSemaphoreLocker guard(queueLock);
  attached.erase(handler);
  for (auto it = queue.begin(); it != queue.end();) {
    auto next = std::next(it);
    if (it->target == handler) dropped.splice(dropped.end(), queue, it);
    it = next;
  }
  queued.store(queue.size());
}

void ZLooper::DropElementMessages(ZElementId element) {
  std::list<Record> dropped;
  ZSemaphoreLocker guard(queueLock);
  for (auto it = queue.begin(); it != queue.end();) {
    auto next = std::next(it);
    ZElementId named = 0;
    const bool names = it->hasElementId ? it->elementId == element
                                        : it->message->FindItem("elementid", named) && named == element;
    if (names) dropped.splice(dropped.end(), queue, it);
    it = next;
  }
  queued.store(queue.size());
}

ZHandler* ZLooper::GetHandler(int index) {
  ZSemaphoreLocker guard(handlersLock);
  if (index < 0 || size_t(index) >= handlers.size()) return nullptr;
  return handlers[size_t(index)];
}

int ZLooper::CountHandlers() {
  ZSemaphoreLocker guard(handlersLock);
  return static_cast<int>(handlers.size());
}

void ZLooper::FlushQueue() {
  std::list<Record> dropped;
  std::list<Record> released;
  ZSemaphoreLocker guard(queueLock);
  dropped.swap(queue);
  queued.store(0);
  released.swap(spent);
  spentCount.store(0);
}

}  // namespace tarvo
