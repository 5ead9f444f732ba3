#include "ZPlugin.h"

#include <cmath>

#include "ZAudioManager.h"
#include "ZDebug.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZPluginAudioManager.h"
#include "ZSetParameterFn.h"
#include "ZSignalLooper.h"
#include "ZStandardCreator.h"
#include "ZXMLElement.h"

namespace tarvo {

const CFTimeInterval ZPlugin::kTimerInterval = double(1.0f / 24.0f);
const char* const ZPlugin::kBitmapFontResource = "ZBitmapFont.ttf";

ZPlugin::ZPlugin() : runLoop(nullptr), timer(nullptr), fontContainer(0), startedMessageThread(false) {
  SetInHost(true);
  GetClassRegistry()->Register("ZPluginAudioManagerClass", new ZStandardCreator<ZPluginAudioManager>(this));
}

ZPlugin::~ZPlugin() {
  if (startedMessageThread) Quit();
  RemoveTimer();
  if (runLoop) CFRelease(runLoop);
  runLoop = nullptr;
  parameterBindings.clear();
  parameters.clear();
  callback.reset();
}

ZApp* ZPlugin::GetApp() { return this; }

void ZPlugin::RemoveTimer() {
  if (!timer) return;
  CFRunLoopTimerInvalidate(timer);
  if (runLoop) CFRunLoopRemoveTimer(runLoop, timer, kCFRunLoopDefaultMode);
  CFRelease(timer);
  timer = nullptr;
}

EventLoopTimerRef ZPlugin::StartTimer() {
  RemoveTimer();
  // The run loop of a message thread goes with the thread; the plug-in keeps it while it may
  // still stop it or take its timer out.
  CFRunLoopRef current = CFRunLoopGetCurrent();
  CFRetain(current);
  if (runLoop) CFRelease(runLoop);
  runLoop = current;
  CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
  timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), kTimerInterval, 0, 0, TimerCallback,
                               &context);
  CFRunLoopAddTimer(runLoop, timer, kCFRunLoopDefaultMode);
  if (fontContainer == 0) fontContainer = ActivateFont(ZString(kBitmapFontResource));
  return nullptr;
}

// The flush goes through the current document as an element tree, so that any document (the
// audio documents among them) has its deferred changes sent before the queue is drained.
void ZPlugin::TimerCallback(CFRunLoopTimerRef, void* info) {
  auto* plugin = static_cast<ZPlugin*>(info);
  if (!plugin) return;
  try {
    if (boost::shared_ptr<ZDocument> document = plugin->GetDocument()) document->FlushDeferredChanges();
    plugin->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZQUEUECHANGED)));
    // The audio thread delivers the signal looper's records but leaves them to be freed here.
    if (ZAudioManager* audio = plugin->GetAudioManager())
      if (boost::shared_ptr<ZSignalLooper> looper = audio->GetSignalLooper()) looper->ReleaseSpent();
  } catch (...) {
  }
}

int ZPlugin::Run() {
  startedMessageThread = true;
  return ZLooper::Run();
}

void ZPlugin::Quit() {
  if (timer && runLoop) CFRunLoopStop(runLoop);
  if (startedMessageThread) WaitUntilAlive();
}

// The start-up is delivered before the run loop runs, so that its failure ends the message loop
// and reaches Run instead of being dropped by a tick.
void ZPlugin::MessageLoop() {
  PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZLOOPERSTART)), this);
  DispatchAll();
  CFRunLoopRun();
  if (timer) CFRunLoopTimerInvalidate(timer);
}

void ZPlugin::AddAudioManager(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("audiomanager")) ZTHROW(-1, "ZApp::AddAudioManager, XML tag is not a <audiomanager>.");
  if (GetAudioManager())
    ZTrace("\nWarning: ZApp::AddAudioManager, mAudioManager already created. Multiple top level window managers?\n");
  SetAudioManager(boost::shared_ptr<ZAudioManager>());
  boost::shared_ptr<ZAudioManager> manager =
      boost::dynamic_pointer_cast<ZAudioManager>(GetClassRegistry()->Create("ZPluginAudioManagerClass", xml));
  if (!manager) ZTHROW(-1, "ZApp::AddAudioManager, ZPluginAudioManagerClass made no audio manager.");
  SetAudioManager(manager);
  manager->CreateEngine(boost::shared_ptr<ZString>(), boost::shared_ptr<ZString>(), boost::shared_ptr<ZString>(), 44100.0f,
                        2, 16, 44100.0f, 2, 16);
}

int32_t ZPlugin::InstallAppleEventHandlers() { return 0; }

void ZPlugin::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  if (message->what != ZELEMENTCHANGED) {
    ZApp::HandleZMessage(message);
    return;
  }
  ZElementId id = 0;
  if (!message->FindItem("elementid", id) || !callback) return;
  for (size_t i = 0; i < parameters.size(); ++i)
    if (ToElementId(parameters[i].get()) == id) callback->ParameterChanged(parameters[i], int32_t(i));
}

// --- parameters ---

void ZPlugin::SetParameterFn(boost::shared_ptr<ZSetParameterFn> fn) { callback = fn; }

void ZPlugin::AddElementsRecursive(boost::shared_ptr<ZElement> group) {
  ZElement::ForEachLeaf(group, [this](boost::shared_ptr<ZElement> leaf) { AddParameter(leaf); });
}

void ZPlugin::AddParameter(boost::shared_ptr<ZElement> element) {
  if (!element || !element->IsPublishable()) return;
  parameters.push_back(element);
  parameterBindings.emplace_back(element, this);
}

int32_t ZPlugin::GetParameterCount() { return int32_t(parameters.size()); }

boost::shared_ptr<ZElement> ZPlugin::GetParameter(int32_t index) {
  if (index < 0 || size_t(index) >= parameters.size()) return boost::shared_ptr<ZElement>();
  return parameters[size_t(index)];
}

ZString ZPlugin::GetParameterName(int32_t index) {
  boost::shared_ptr<ZElement> element = GetParameter(index);
  return element ? element->GetLabel(ZElement::kFullLabel) : ZString("");
}

void ZPlugin::BeginParameterGesture(ZElement* element) {
  if (!callback) return;
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].get() == element) callback->BeginGesture(int32_t(i));
}

void ZPlugin::EndParameterGesture(ZElement* element) {
  if (!callback) return;
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].get() == element) callback->EndGesture(int32_t(i));
}

float ZPlugin::GetParameterValue(const ZElement* element) {
  float value = 0.0f;
  for (const boost::shared_ptr<ZElement>& entry : parameters) {
    if (entry.get() != element) continue;
    value = entry->GetType() == ZDISCRETE ? float(entry->GetDiscrete()) : entry->GetZFloat();
  }
  return value;
}

// The index is bounded in floating point before it is converted: a host value beyond the integer
// range has no defined conversion, and an index outside the list selects nothing.
void ZPlugin::SetParameterValue(ZElement* element, float value) {
  for (const boost::shared_ptr<ZElement>& entry : parameters) {
    if (entry.get() != element) continue;
    if (entry->GetType() == ZFLOAT) {
      entry->SetZFloat(value, false);
      continue;
    }
    if (std::isnan(value)) continue;
    const int last = entry->CountDiscreteValues() > 0 ? entry->CountDiscreteValues() - 1 : 0;
    const float bounded = value < 0.0f ? 0.0f : (value > float(last) ? float(last) : value);
    entry->SetDiscrete(int(bounded), false);
  }
}

}  // namespace tarvo
