// Handlers and loopers that record what reaches them, for the looper, timer and element tests.
#pragma once

#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>
#include <vector>

#include "ZApp.h"
#include "ZException.h"
#include "ZHandler.h"
#include "ZLooper.h"
#include "ZMessage.h"

namespace tarvo {
namespace test {

// One delivery: who received which message object, in order.
struct Delivery {
  std::string receiver;
  int32_t what;
  const ZMessage* message;
};
typedef std::vector<Delivery> DeliveryLog;

// A handler that appends every message it gets to a log, then runs `onMessage` when one is set.
class RecordingHandler : public ZHandler {
 public:
  RecordingHandler(const char* name, ZLooper* looper, DeliveryLog* log) : ZHandler(name, looper), log(log) {}
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    if (log) log->push_back({GetName(), message->what, message.get()});
    if (onMessage) onMessage(message);
  }
  std::function<void(boost::shared_ptr<ZMessage>)> onMessage;

 private:
  DeliveryLog* log;
};

// A concrete looper that logs the messages it gets itself before handling them as a looper does.
class RecordingLooper : public ZLooper {
 public:
  explicit RecordingLooper(const char* name, DeliveryLog* log = nullptr, ZApp* owner = nullptr)
      : ZLooper(name, owner), log(log) {}
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    if (log) log->push_back({GetName(), message->what, message.get()});
    ZLooper::HandleZMessage(message);
  }

 private:
  DeliveryLog* log;
};

// An application with nothing of its own: ZApp is abstract. It reads no application XML, installs
// no event handlers and has no audio manager.
class TestApp : public ZApp {
 public:
  void AddAudioManager(boost::shared_ptr<ZXMLElement>) override { ZTHROW(-2, "Implement TestApp::AddAudioManager"); }
  void LoadXMLSetup() override {}
  int32_t InstallAppleEventHandlers() override { return 0; }
};

// The receivers of a log, in order.
inline std::vector<std::string> Receivers(const DeliveryLog& log) {
  std::vector<std::string> names;
  for (const Delivery& d : log) names.push_back(d.receiver);
  return names;
}

// A "ZELEMENTCHANGED" naming the element at `element`.
inline boost::shared_ptr<ZMessage> ElementChanged(ZElementId element) {
  boost::shared_ptr<ZMessage> message(new ZMessage(ZELEMENTCHANGED));
  message->AddItem("elementid", element);
  return message;
}

}  // namespace test
}  // namespace tarvo
