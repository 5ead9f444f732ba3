// ZHandler: an object that receives messages. It is attached to at most one looper, posts
// messages to itself through it, and is handed them back one by one in HandleZMessage on the
// thread that drains the looper's queue. Elements, bays, documents, managers, windows, views,
// controls and the loopers themselves are handlers.
//
// Invariant: a handler whose looper is not null is in that looper's handler list exactly once.
// Detaching (SetLooper, the looper's RemoveHandler, the destructor) discards every message still
// queued for the handler, so nothing reaches a handler after it has left its looper.
//
// Thread rule: PostMessage from any thread. Construct, attach, detach and destroy a handler on
// the thread that builds and tears down the object tree, never while another thread posts to it
// or drains its looper.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZObject.h"

namespace tarvo {

class ZApp;
class ZAppServices;
class ZLooper;
class ZMessage;

class ZHandler : public ZObject {
 public:
  // Each constructor attaches the new handler to `looper` when it is not null.
  explicit ZHandler(ZLooper* looper);  // named "ZHandler"
  ZHandler(const char* name, ZLooper* looper);
  ZHandler(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);  // named after the `name` attribute
  // Leaves the looper, which drops the messages still queued for this handler.
  ~ZHandler() override;
  // A handler belongs to its looper by identity; it is never copied.
  ZHandler(const ZHandler&) = delete;
  ZHandler& operator=(const ZHandler&) = delete;

  bool IsKindOf(const char* className) override;  // "ZHandlerClass" and "ZObject"
  // Raises ZException -2: handler classes that are written to XML
  // say how.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;

  // The application that owns the looper; null while detached.
  virtual ZApp* GetApp();
  // What this handler may ask of that application (ZAppServices), and the application as the
  // looper of the handlers it makes, found by the serial its looper keeps; null while detached
  // and once the application has left the process-wide list.
  ZAppServices* GetAppServices();
  ZLooper* GetAppLooper();
  // Leaves the current looper (losing the queued messages, also when `looper` is the same one)
  // and joins `looper` when it is not null.
  virtual void SetLooper(ZLooper* looper);
  virtual ZLooper* GetLooper();
  // Called with each message delivered to this handler; a plain handler ignores every message.
  // Subclasses switch on the id and pass the ids they do not handle to their base.
  virtual void HandleZMessage(boost::shared_ptr<ZMessage> message);

  // Queues the message for this handler on its looper; without a looper it is dropped silently.
  // Any thread.
  void PostMessage(boost::shared_ptr<ZMessage> message);
  // The same with a new message of that id and no items.
  void PostMessage(int what);

 private:
  friend class ZLooper;  // sets `looper` directly while it attaches and detaches

  void Attach(ZLooper* looper);

  ZLooper* looper;  // not owned; null when detached
};

}  // namespace tarvo
