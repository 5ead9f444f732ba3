/*
 * Implements the plug-in's functions on a pair of applications, one processing audio and one for
 * the view. An instance is created and then started, which builds the documents and, on the
 * processing side, the signal routing that the later audio calls depend on. Set-up helpers such as
 * LooperOf throw a ZException when a part is missing, whereas the audio path uses AudioLooperOf
 * and answers false. Host parameter changes are written to the processing application's elements
 * and passed on to the editor through the view document's proxies.
 */
#include "DAEPlugin_Main.h"

#include <boost/shared_ptr.hpp>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "DAE_PluginWindow.h"
#include "MorwickDAEViewDocument.h"
#include "MorwickProductHooks.h"
#include "PluginLogs.h"
#include "ZAudioDocument.h"
#include "ZAudioManager.h"
#include "ZClassRegistry.h"
#include "ZCommand.h"
#include "ZCommandList.h"
#include "ZDAEViewDocument.h"
#include "ZDAEViewElement.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZInputBay.h"
#include "ZMessage.h"
#include "ZMessageIds.h"
#include "ZMessageRegistry.h"
#include "ZPlugin.h"
#include "ZPluginDAEView.h"
#include "ZSignalBay.h"
#include "ZSignalLooper.h"
#include "ZStandardCreator.h"
#include "ZString.h"
#include "ZXMLElement.h"

using namespace tarvo;

namespace {

// The bundle's message registry, from load to unload.
struct MessageRegistryLifetime {
  // A static object's constructor, so this runs as the bundle loads. The registry has to exist
  // before the custom messages can be registered in it.
  MessageRegistryLifetime() {
    ZMessageRegistry::Create();
    RegisterCustomScaleMessages();
  }
  ~MessageRegistryLifetime() { ZMessageRegistry::Destroy(); }
} gMessageRegistry;

// ---- The applications' parts

// Reads the application's XML and builds it: the start-up runs while the queue is drained, and
// its ZException leaves DispatchAll.
void Start(ZPlugin* app) {
  // Posting alone would only queue the start-up; draining the queue here means the application is
  // built when Start returns. The timer comes last, so it is not started if the start-up throws.
  app->PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZLOOPERSTART)), app);
  app->DispatchAll();
  app->StartTimer();
}

// Throws instead of returning null, so callers can use the reference unchecked. Code that must
// cope without a looper tests GetAudioManager first or uses AudioLooperOf.
ZSignalLooper& LooperOf(ZPlugin* app) {
  ZAudioManager* manager = app->GetAudioManager();
  boost::shared_ptr<ZSignalLooper> looper = manager ? manager->GetSignalLooper() : boost::shared_ptr<ZSignalLooper>();
  if (!looper) ZTHROW(-1, "The processing application has no audio manager.");
  // The audio manager keeps the looper for the application's life.
  return *looper;
}

// Empty both when there is no document and when it is of another class; each caller decides
// whether that is an error.
boost::shared_ptr<ZAudioDocument> AudioDocumentOf(ZPlugin* app) {
  return boost::dynamic_pointer_cast<ZAudioDocument>(app->GetDocument());
}

// Both missing parts raise a ZException, so the result is never empty.
boost::shared_ptr<ZSignalBay> OutputNetworkOf(ZPlugin* app) {
  boost::shared_ptr<ZAudioDocument> document = AudioDocumentOf(app);
  if (!document) ZTHROW(-1, "The processing application has no audio document.");
  boost::shared_ptr<ZSignalBay> network = document->GetOutputNetwork();
  if (!network) ZTHROW(-1, "The processing application's document has no output network.");
  return network;
}

}  // namespace

// ---- Life cycle

void CreatePluginInstance(ZPlugin** processing, ZPluginDAEView** view) {
  // Both results are written in every case. The view is built around the processing application,
  // so *view is null whenever *processing is; *view alone is null when only the view failed.
  TARVO_LOG(PluginLog(), "plugin log started\n");
  *processing = NewProcessingPlugin();
  *view = *processing ? NewViewPlugin(*processing) : nullptr;
}

void DestroyPluginInstance(ZPlugin* processing, ZPluginDAEView* view) {
  // The view goes first because its document creator was given the processing application's
  // pointer. Either pointer may be null, since deleting null does nothing.
  delete view;
  delete processing;
  TARVO_LOG(PluginLog(), "plugin log ended\n");
}

ZPlugin* NewProcessingPlugin() {
  // Declared outside the try so that the handler can delete a half-configured application; it is
  // still null if the failure came before the allocation.
  ZPlugin* app = nullptr;
  try {
    const char* identifier = GetBundleIdentifier();
    const char* name = GetProductName();
    InitLogs(name, identifier);
    app = new ZPlugin;
    ZApp::SetIdentifier(ZString(identifier));
    app->SetName(name);
    RegisterDocumentClasses(app);
    app->SetResourceName(ZString(GetDocumentResourceName()));
    return app;
  } catch (ZException& e) {
    e.Report();
    delete app;
    return nullptr;
  }
}

ZPluginDAEView* NewViewPlugin(ZPlugin* processing) {
  ZPluginDAEView* app = nullptr;
  try {
    app = new ZPluginDAEView;
    ZApp::SetIdentifier(ZString(GetBundleIdentifier()));
    app->SetName(GetProductName());
    RegisterViewClasses(app);
    // The window and document classes are registered here, ahead of StartViewPluginApp, whose
    // start-up reads the application's XML.
    app->GetClassRegistry()->Register("DAE_PluginWindowClass", new ZStandardCreator<DAE_PluginWindow>(app));
    app->GetClassRegistry()->Register(GetDAEViewDocumentClassName(), NewDAEViewDocumentCreator(app, processing, app));
    app->SetResourceName(ZString(GetViewResourceName()));
    return app;
  } catch (ZException&) {
    delete app;
    return nullptr;
  }
}

void StartProcessingPluginApp(ZPlugin* app) {
  if (!app) return;
  // Has to finish first, since the looper and the output network are looked up in the application
  // that it builds; either lookup throws if its part is missing.
  Start(app);
  ZSignalLooper& looper = LooperOf(app);
  boost::shared_ptr<ZSignalBay> network = OutputNetworkOf(app);
  // Routes looper input 0 to network channel 0 and input 1 to channel 1.
  for (int channel = 0; channel < 2; ++channel) network->Route(channel, looper.GetInputBay(), channel);
  looper.BroadcastReset();
  // Drains the looper's queue so that the reset does not wait for the first audio block.
  looper.DispatchAll();
  app->AddElementsRecursive(AudioDocumentOf(app));
}

void StartViewPluginApp(ZPluginDAEView* app) {
  if (!app) return;
  Start(app);
}

void SetPluginSignalInputs(ZPlugin* app, int inputs) {
  if (app) SetSignalInputs(OutputNetworkOf(app).get(), inputs);
}

bool SetPluginBlockSize(ZPlugin* app, int n) {
  if (!app) return false;
  ZSignalLooper& looper = LooperOf(app);
  // The looper and the network get the same lower limit: an n of 0 or -5 becomes 1 in both, which
  // also keeps a negative size from wrapping to a huge unsigned one.
  looper.SetBlockSize(n > 1 ? uint32_t(n) : 1u);
  looper.ConfigureDriver();
  looper.DispatchAll();
  OutputNetworkOf(app)->SetMaxBuffer(n > 1 ? n : 1);
  return true;
}

int SetPluginSampleRate(ZPlugin* app, int rate) {
  if (!app || rate <= 0) return 0;
  ZSignalLooper& looper = LooperOf(app);
  const float hertz = float(rate);
  // An exact comparison is enough because whole rates up to 16777216 convert to float without
  // rounding. An unchanged rate sends no message and leaves the looper alone.
  if (hertz == looper.GetSampleRate()) return 0;
  boost::shared_ptr<ZMessage> message(new ZMessage(ZSAMPLERATECHANGED));
  message->AddItem("rate", hertz);
  // The network is told of the new rate directly, not through a queue, so it has handled the
  // message before the looper switches.
  OutputNetworkOf(app)->HandleZMessage(message);
  looper.SetSampleRate(hertz);
  return 0;
}

void ResetPlugin(ZPlugin* app, bool flag) {
  if (!app || !flag) return;
  // Tested first because LooperOf throws without a manager, and a reset must still reach the
  // document in that case.
  if (app->GetAudioManager()) {
    ZSignalLooper& looper = LooperOf(app);
    looper.BroadcastReset();
    looper.DispatchAll();
  }
  if (boost::shared_ptr<ZAudioDocument> document = AudioDocumentOf(app))
    document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZRESET)));
}

// A missing document counts as no latency here, where OutputNetworkOf would throw.
int GetPluginLatency(ZPlugin* app) {
  if (!app) return 0;
  boost::shared_ptr<ZAudioDocument> document = AudioDocumentOf(app);
  return document ? document->GetLatency() : 0;
}

// ---- Audio

namespace {

// The signal looper that host callbacks render through; null without one. The audio manager keeps
// it for the application's life, so the pointer stays valid for the call.
ZSignalLooper* AudioLooperOf(ZPlugin* app) {
  // Null instead of an exception, so that ProcessHostBuffer can answer with silence when the
  // application or its manager is missing.
  ZAudioManager* manager = app ? app->GetAudioManager() : nullptr;
  return manager ? manager->GetSignalLooper().get() : nullptr;
}

void LogAudioFailure(const ZException& e) {
  TARVO_LOG(PluginErrorLog(), "audio path failed: " << e.GetMessage().ToStdString() << " (code " << e.GetCode()
                                                    << ")\n");
}

// Runs one audio function's work between the (empty) lock pair; a ZException answers false.
template <typename Work>
bool OnAudioThread(Work&& work) {
  EnterPluginLock();
  // Stays false when the work throws, so the caller sees a failed block the same way as one the
  // looper refused.
  bool done = false;
  try {
    done = work();
  } catch (ZException& e) {
    LogAudioFailure(e);
  }
  LeavePluginLock();
  return done;
}

}  // namespace

void EnterPluginLock() {}

void LeavePluginLock() {}

// The output arrays always end defined: without a looper they are silence.
bool ProcessHostBuffer(ZPlugin* app, const float* const* inputs, float* const* outputs, int channels, int n) {
  // Checked before any array is touched; a negative n would otherwise become a huge unsigned frame
  // count in the call below.
  if (!inputs || !outputs || channels < 0 || n < 0) return false;
  ZSignalLooper* looper = AudioLooperOf(app);
  // The && skips the lock pair and the work entirely when there is no looper.
  const bool moved = looper && OnAudioThread([&] {
    return looper->ProcessHostBuffer(inputs, outputs, int32_t(channels), uint32_t(n));
  });
  if (!looper)
    for (int c = 0; c < channels; ++c) std::fill(outputs[c], outputs[c] + n, 0.0f);
  return moved;
}

// ---- Settings

int GetSettingsSize(ZPlugin* app) {
  // Writes the whole preset just to measure it, so the size matches a later WriteSettings only
  // while the settings stay unchanged in between.
  std::string text;
  return WriteSettings(app, &text);
}

int WriteSettings(ZPlugin* app, std::string* text) {
  if (!text) return 0;
  // Cleared before anything can fail, so that each early return and the handler leave an empty
  // text that agrees with the returned 0.
  text->clear();
  if (!app) return 0;
  try {
    boost::shared_ptr<ZAudioDocument> document = AudioDocumentOf(app);
    if (!document) return 0;
    boost::shared_ptr<ZXMLElement> container(new ZXMLElement());
    document->WritePreset(container);
    // A negative length is raised to 0, since converting -1 to size_t would ask for the largest
    // possible size.
    text->assign(container->GetText(), size_t(std::max(container->GetLength(), 0)));
  } catch (ZException& e) {
    e.Report();
    text->clear();
  }
  return int(text->size());
}

bool ReadSettings(ZPlugin* app, const char* data, int length) {
  if (!app || !data || length <= 0) return false;
  try {
    // Thrown inside the try, so an oversized chunk is reported and answers false before the parser
    // sees it. A length of exactly kMaxOutsideText is accepted.
    if (length > ZXMLDocument::kMaxOutsideText)
      ZTHROW(-1, "The settings chunk is too large (" + std::to_string(length) + " bytes, at most " +
                     std::to_string(ZXMLDocument::kMaxOutsideText) + ").");
    boost::shared_ptr<ZAudioDocument> document = AudioDocumentOf(app);
    if (!document) return false;
    document->LoadPreset(boost::shared_ptr<ZXMLDocument>(new ZXMLDocument(data, length)));
    return true;
  } catch (ZException& e) {
    e.Report();
    return false;
  }
}

// ---- Parameters

namespace {

// The published element at `index` when it is of `type`; empty otherwise.
boost::shared_ptr<ZElement> ParameterOf(ZPlugin* app, int index, ZElementType type) {
  boost::shared_ptr<ZElement> element = app ? app->GetParameter(index) : boost::shared_ptr<ZElement>();
  // Because of this type test, a getter asked about a parameter of the other kind falls back to
  // its default answer instead of reading a value that does not apply.
  return element && element->GetType() == type ? element : boost::shared_ptr<ZElement>();
}

// After the host changed parameter `index`: the proxy of the view document tells the editor.
void NotifyProxy(ZPluginDAEView* view, int index) {
  // Either the view document or the proxy may be absent; the change then stands without an editor
  // being told.
  boost::shared_ptr<ZDAEViewDocument> document = view->GetViewDocument();
  if (!document) return;
  if (boost::shared_ptr<ZDAEViewElement> proxy = document->GetProxy(index)) proxy->NotifyChanged(view, false);
}

}  // namespace

void PublishParameters(ZPlugin* processing, ZPluginDAEView* view) {
  if (!processing) return;
  // Both applications are given the processing application's document, so the view publishes the
  // same elements and not copies of them.
  boost::shared_ptr<ZDocument> document = processing->GetDocument();
  processing->AddElementsRecursive(document);
  if (view) view->AddElementsRecursive(document);
}

int GetParameterCount(ZPlugin* app) { return app ? app->GetParameterCount() : 0; }

int GetParameterKind(ZPlugin* app, int index) {
  boost::shared_ptr<ZElement> element = app ? app->GetParameter(index) : boost::shared_ptr<ZElement>();
  // A missing element and one that is neither discrete nor float get the same answer.
  if (!element) return kNoParameter;
  if (element->GetType() == ZDISCRETE) return kDiscreteParameter;
  return element->GetType() == ZFLOAT ? kFloatParameter : kNoParameter;
}

void GetParameterName(ZPlugin* app, int index, char* name, int nameSize, int maxlen) {
  if (!name || nameSize < 1) return;
  // Terminated before the lookup, so an unknown index leaves an empty string and not the caller's
  // old contents.
  name[0] = 0;
  boost::shared_ptr<ZElement> element = app ? app->GetParameter(index) : boost::shared_ptr<ZElement>();
  if (!element) return;
  const std::string label = (maxlen > 0 ? element->GetLabelForLength(maxlen) : element->GetLabel(ZElement::kFullLabel))
                                .ToStdString();
  // One place is kept for the terminator: a 12-byte label in a name of size 8 is cut to 7 bytes
  // plus the zero.
  const size_t length = std::min(label.size(), size_t(nameSize - 1));
  std::memcpy(name, label.data(), length);
  name[length] = 0;
}

// With GetParameterMax, gives the range 0 to 1 for an index that has no float element.
float GetParameterMin(ZPlugin* app, int index) {
  boost::shared_ptr<ZElement> element = ParameterOf(app, index, ZFLOAT);
  return element ? element->Min() : 0.0f;
}

float GetParameterMax(ZPlugin* app, int index) {
  boost::shared_ptr<ZElement> element = ParameterOf(app, index, ZFLOAT);
  return element ? element->Max() : 1.0f;
}

int GetDiscreteMin(ZPlugin*, int) { return 0; }

int GetDiscreteMax(ZPlugin* app, int index) {
  boost::shared_ptr<ZElement> element = ParameterOf(app, index, ZDISCRETE);
  // Discrete values count from 0, so five values give a maximum of 4; an index without a discrete
  // element answers 1.
  return element ? element->CountDiscreteValues() - 1 : 1;
}

double GetParameterStep(ZPlugin*, int) { return 0.1; }

float GetFloatDefault(ZPlugin* app, int index) {
  boost::shared_ptr<ZElement> element = ParameterOf(app, index, ZFLOAT);
  return element ? element->GetZFloatDefault() : 0.0f;
}

int GetDiscreteDefault(ZPlugin* app, int index) {
  boost::shared_ptr<ZElement> element = ParameterOf(app, index, ZDISCRETE);
  return element ? element->GetDiscreteDefault() : 0;
}

void SetFloatParameter(ZPlugin* processing, ZPluginDAEView* view, int index, double value) {
  if (!processing || !view) return;
  boost::shared_ptr<ZElement> element = ParameterOf(processing, index, ZFLOAT);
  if (!element) return;
  // Compared as float because the element stores one: a double 0.1 never equals its float
  // rounding, so without the cast the same value would count as a change each time.
  if (element->GetZFloat() != float(value)) {
    element->SetZFloat(float(value), true);
    element->NotifyChanged(processing, false);
  }
  // Outside the test, so the editor's proxy is notified even when the element already had this
  // value.
  NotifyProxy(view, index);
}

void SetDiscreteParameter(ZPlugin* processing, ZPluginDAEView* view, int index, int value) {
  if (!processing || !view) return;
  boost::shared_ptr<ZElement> element = ParameterOf(processing, index, ZDISCRETE);
  if (!element) return;
  // Repeating the current value sets nothing and sends no element notification, but the proxy
  // below is still told, as in SetFloatParameter.
  if (element->GetDiscrete() != value) {
    element->SetDiscrete(value, true);
    element->NotifyChanged(processing, false);
  }
  NotifyProxy(view, index);
}

