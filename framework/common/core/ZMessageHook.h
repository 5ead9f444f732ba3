// ZMessageHook: an observer that a window runs on every message of one id before it handles the
// message itself. A hook sees the message; it cannot stop it. The window holds its hooks by
// shared pointer, so a hook may add or remove hooks, itself included, while it runs.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>

namespace tarvo {

class ZMessage;

class ZMessageHook {
 public:
  virtual ~ZMessageHook() {}
  virtual void HandleMessage(boost::shared_ptr<ZMessage> message) = 0;
};

}  // namespace tarvo
