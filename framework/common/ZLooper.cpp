#include "ZLooper.h"

#include <algorithm>

#include "ZTimer.h"

namespace tarvo {

ZLooper::ZLooper(const char* name, ZApp* owner) : ZHandler(name, nullptr), owner(owner) { SetLooper(this); }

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
  ZSemaphoreLocker pendingGuard(pendingLock);
  return pending.count(PendingChange(id, target)) > 0;
}

int32_t ZLooper::PostMessage(boost::shared_ptr<ZMessage> message, ZHandler* target) {
  if (!message) return -1;
  Record record{message, target, false, 0};
  if (message->what == ZELEMENTCHANGED) record.hasElementId = message->FindItem("elementid", record.elementId);
  if (queueLock.Wait() != 0) return -1;
  // A record for a handler that is not attached here could never be purged when that handler
  // goes, so it is not queued at all.
  if (!attached.count(target)) {
    queueLock.Signal();
    return -1;
  }
  if (record.hasElementId) {
    ZSemaphoreLocker pendingGuard(pendingLock);
    pending.insert(PendingChange(record.elementId, target));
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
  while (queued.load() > 0) DispatchOne();
}

void ZLooper::Startup() {}

// The pending mark is cleared before the target runs, so a change made while it handles the
// message queues a new one. The record is released after the call, outside every lock, also
// when the handler raises.
void ZLooper::DispatchOne() {
  Record record{};
  {
    ZSemaphoreLocker guard(queueLock);
    if (queue.empty()) return;
    record = std::move(queue.front());
    queue.pop_front();
    queued.store(queue.size());
    if (record.hasElementId) {
      ZSemaphoreLocker pendingGuard(pendingLock);
      pending.erase(PendingChange(record.elementId, record.target));
    }
  }
  record.target->HandleZMessage(record.message);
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
  std::deque<Record> dropped;  // released once the lock is given up: a message may own objects
  {
    ZSemaphoreLocker guard(queueLock);
    attached.erase(handler);
    std::deque<Record> kept;
    for (Record& record : queue) {
      if (record.target != handler) {
        kept.push_back(std::move(record));
        continue;
      }
      if (record.hasElementId) {
        ZSemaphoreLocker pendingGuard(pendingLock);
        pending.erase(PendingChange(record.elementId, handler));
      }
      dropped.push_back(std::move(record));
    }
    queue.swap(kept);
    queued.store(queue.size());
  }
}

void ZLooper::DropElementMessages(ZElementId element) {
  std::deque<Record> dropped;
  {
    ZSemaphoreLocker guard(queueLock);
    std::deque<Record> kept;
    for (Record& record : queue) {
      ZElementId named = 0;
      const bool names = record.hasElementId ? record.elementId == element
                                             : record.message->FindItem("elementid", named) && named == element;
      if (!names) {
        kept.push_back(std::move(record));
        continue;
      }
      if (record.hasElementId) {
        ZSemaphoreLocker pendingGuard(pendingLock);
        pending.erase(PendingChange(record.elementId, record.target));
      }
      dropped.push_back(std::move(record));
    }
    queue.swap(kept);
    queued.store(queue.size());
  }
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
  std::deque<Record> dropped;
  {
    ZSemaphoreLocker guard(queueLock);
    dropped.swap(queue);
    queued.store(0);
    ZSemaphoreLocker pendingGuard(pendingLock);
    pending.clear();
  }
}

}  // namespace tarvo
