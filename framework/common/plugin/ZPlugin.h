// ZPlugin: the application object of a framework application inside a host process. It owns no
// process and no event loop and installs no Apple-event handler; a failed start-up never shows the
// fatal alert or ends the process, it raises its ZException to whoever dispatched "ZLOOPERSTART",
// so that the host wrapper can refuse the instance.
//
// Queue. StartTimer schedules a Core Foundation run-loop timer on the calling thread's run loop,
// first due at once and then every 1/24 s (0.0416666679084301 s), in the default mode only. Each
// tick lets the current document send its deferred element changes ("ZELEMENTCHANGED", queued)
// and then drains the queue on that thread. Nothing raised in a tick leaves it; what a failing
// handler left queued waits for the next tick.
//
// Parameters, the host wrapper's interface:
//   publication  AddElementsRecursive(document) walks the leaves depth first, in child order, and
//                publishes each exposed "ZFLOAT" or "ZDISCRETE" leaf with AddParameter; parameter
//                numbers count from 0 in publication order. Publishing the same elements again
//                gives them further numbers: an element may hold several.
//   reading      GetParameterCount, GetParameter(index), GetParameterName(index) (the full label).
//   values       GetParameterValue(element) and SetParameterValue(element, value), for the
//                element taken with GetParameter(index). A discrete value is its index as a
//                float; a float value is stored as given, without clamping. A set is not silent:
//                observers, the host among them, hear of it at the next tick.
//   gestures     BeginParameterGesture(element), EndParameterGesture(element).
//   callback     SetParameterFn installs the ZSetParameterFn through which every change of a
//                published element (made by anyone, not silently) and every gesture reach the
//                host, once per number the element holds, in number order.
//
// Stand-alone use: Run starts the looper's message thread, whose run loop then carries the timer;
// Quit stops that run loop and waits for the thread. Destroying a plug-in that was Run quits and
// joins its message thread first.
//
// Thread rule: made, started, used and destroyed on one thread, the host's main thread (the timer's
// thread); messages may be posted from any thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "ZApp.h"
#include "ZParameterGestures.h"
#include "ZElementBinding.h"
#include "ZString.h"
#include "corefoundation/CFRunLoop.h"

namespace tarvo {

class ZElement;
class ZSetParameterFn;

class ZPlugin : public ZApp, public ZParameterGestures {
 public:
  // Interval of the queue timer: 1/24 s as single precision, widened.
  static const CFTimeInterval kTimerInterval;
  // The bundle font file that StartTimer activates for the process.
  static const char* const kBitmapFontResource;

  // An application inside a host, with no parameters, callback or timer. Its class registry knows
  // the framework's classes (as every application's does) and makes ZPluginAudioManager under
  // "ZPluginAudioManagerClass".
  ZPlugin();
  // Quits and joins the message thread when Run started one, removes the timer, leaves the
  // published elements (so that none keeps a dead observer) and releases them and the callback.
  ~ZPlugin() override;

  ZApp* GetApp() override;
  // "ZELEMENTCHANGED" goes to the callback only (see above); everything else to ZApp.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // Schedules the queue timer on the calling thread's run loop (replacing one scheduled before)
  // and activates the bundle font once. Answers null: there is no event-loop timer.
  EventLoopTimerRef StartTimer() override;
  // Starts the message thread, which runs StartTimer and MessageLoop, and waits until the start-up
  // has run; 0. The start-up's ZException is raised here.
  int Run() override;
  // Stops the run loop that carries the timer, when there is a timer, and waits for the message
  // thread to end when Run started one. Before StartTimer it does nothing.
  void Quit() override;
  // Posts "ZLOOPERSTART" to itself and delivers it (a failing start-up raises here), then runs the
  // current thread's run loop until it is stopped, and then invalidates the timer.
  void MessageLoop() override;
  // Raises ZException -1 for another tag,
  // keeping the manager it had. Otherwise deletes the audio manager held, makes the new one
  // through the class registry as "ZPluginAudioManagerClass" and has it build its engine for 44100
  // Hz, 2 channels and 16 bits, input and output.
  void AddAudioManager(boost::shared_ptr<ZXMLElement> xml) override;
  // Installs nothing; 0.
  int32_t InstallAppleEventHandlers() override;

  // Replaces the callback; an empty pointer removes it.
  virtual void SetParameterFn(boost::shared_ptr<ZSetParameterFn> callback);
  // The callback installed; empty when there is none.
  boost::shared_ptr<ZSetParameterFn> GetParameterFn() const { return callback; }
  virtual void AddElementsRecursive(boost::shared_ptr<ZElement> group);
  virtual int32_t GetParameterCount();
  // The full label (the name without one); empty text outside 0 .. count - 1.
  virtual ZString GetParameterName(int32_t index);
  // Empty outside 0 .. count - 1.
  virtual boost::shared_ptr<ZElement> GetParameter(int32_t index);
  // The callback's BeginGesture (EndGesture) with each number of the element; nothing for an
  // element that is not published or without a callback. The windows call them through
  // ZParameterGestures; their places in the table are ZPlugin's own, among the parameters'.
  void BeginParameterGesture(ZElement* element) override;
  void EndParameterGesture(ZElement* element) override;
  // 0.0 for an element that is not published.
  virtual float GetParameterValue(const ZElement* element);
  // A discrete element selects the value's index, truncated toward zero and kept within its list
  // (2.9 selects 2, -0.5 selects 0, anything past the end the last value); a NaN leaves it
  // unchanged. A float element stores the value as given. An element that is not published is
  // left unchanged.
  virtual void SetParameterValue(ZElement* element, float value);
  // Publishes an exposed "ZFLOAT" or "ZDISCRETE" element under the next number and observes it;
  // any other element is ignored.
  virtual void AddParameter(boost::shared_ptr<ZElement> element);

  // The run-loop timer's callout; `info` is the plug-in.
  static void TimerCallback(CFRunLoopTimerRef timer, void* info);

 private:
  void RemoveTimer();

  std::vector<boost::shared_ptr<ZElement>> parameters;  // index = parameter number
  std::vector<ZElementBinding> parameterBindings;        // the application observes each parameter
  boost::shared_ptr<ZSetParameterFn> callback;           // may be empty
  CFRunLoopRef runLoop;                                  // retained: the timer's run loop
  CFRunLoopTimerRef timer;                               // owned; null before StartTimer
  ATSFontContainerRef fontContainer;                     // 0 when none; never deactivated
  bool startedMessageThread;
};

}  // namespace tarvo
