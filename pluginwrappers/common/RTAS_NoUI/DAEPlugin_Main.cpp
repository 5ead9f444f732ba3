#include "DAEPlugin_Main.h"

#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MorwickProductHooks.h"
#include "PluginLogs.h"
#include "ZAudioDocument.h"
#include "ZAudioManager.h"
#include "ZException.h"
#include "ZInputBay.h"
#include "ZMessage.h"
#include "ZMessageIds.h"
#include "ZMessageRegistry.h"
#include "ZPlugin.h"
#include "ZPluginDAEView.h"
#include "ZSignalBay.h"
#include "ZSignalLooper.h"
#include "ZString.h"
#include "log_registry.h"
#include "named_log.h"

using namespace tarvo;

namespace {

// The bundle's message registry, from load to unload.
struct MessageRegistryLifetime {
  MessageRegistryLifetime() {
    ZMessageRegistry::Create();
    RegisterCustomScaleMessages();
  }
  ~MessageRegistryLifetime() { ZMessageRegistry::Destroy(); }
} gMessageRegistry;

// ---- Logs

const int32_t kLogCacheLimit = 256;
bool gLogFileAppenderAdded = false;  // main thread

// Appends "<log>: <text>" to the file CANTOREL_LOG_FILE names when the line is written, so that a
// host may move the file between instances; nothing when it names none or cannot be opened.
void AppendToLogFile(const std::string& name, const std::string& text) {
  const char* path = std::getenv("CANTOREL_LOG_FILE");
  if (!path || !*path) return;
  if (FILE* file = std::fopen(path, "a")) {
    std::string line = name + ": " + text;
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

// After InitLogs has switched every log off: the logs CANTOREL_LOGS names are switched on again
// and given the file appender (once per load; the two logs exist by now, later ones take it from
// the registry's rule). Caching ends, so a line is written when it is written, and lines cached
// while the logs were all on (before the first InitLogs) are dropped with the logs that are off.
void ApplyLogSettings() {
  log_registry& registry = log_registry::instance();
  if (const char* patterns = std::getenv("CANTOREL_LOGS")) {
    std::string list(patterns);
    for (size_t start = 0; start <= list.size();) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      if (comma > start) registry.add_enable_rule(list.substr(start, comma - start));
      start = comma + 1;
    }
    if (!gLogFileAppenderAdded) {
      PluginLog().impl()->add_appender(AppendToLogFile, 0);
      PluginErrorLog().impl()->add_appender(AppendToLogFile, 0);
      registry.add_appender_rule("*", AppendToLogFile, 0);
      gLogFileAppenderAdded = true;
    }
  }
  registry.set_caching(false, kLogCacheLimit);
}

// ---- The applications' parts

// Reads the application's XML and builds it: the start-up runs while the queue is drained, and
// its ZException leaves DispatchAll.
void Start(ZPlugin* app) {
  app->PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZLOOPERSTART)), app);
  app->DispatchAll();
  app->StartTimer();
}

ZSignalLooper& LooperOf(ZPlugin* app) {
  ZAudioManager* manager = app->GetAudioManager();
  boost::shared_ptr<ZSignalLooper> looper = manager ? manager->GetSignalLooper() : boost::shared_ptr<ZSignalLooper>();
  if (!looper) ZTHROW(-1, "The processing application has no audio manager.");
  // The audio manager keeps the looper for the application's life.
  return *looper;
}

boost::shared_ptr<ZAudioDocument> AudioDocumentOf(ZPlugin* app) {
  return boost::dynamic_pointer_cast<ZAudioDocument>(app->GetDocument());
}

boost::shared_ptr<ZSignalBay> OutputNetworkOf(ZPlugin* app) {
  boost::shared_ptr<ZAudioDocument> document = AudioDocumentOf(app);
  if (!document) ZTHROW(-1, "The processing application has no audio document.");
  boost::shared_ptr<ZSignalBay> network = document->GetOutputNetwork();
  if (!network) ZTHROW(-1, "The processing application's document has no output network.");
  return network;
}

}  // namespace

// ---- Life cycle

// The logs are set up before the first line, so that the line follows the settings of now.
void CreatePluginInstance(ZPlugin** processing, ZPluginDAEView** view) {
  InitLogs(GetProductName(), nullptr);
  ApplyLogSettings();
  TARVO_LOG(PluginLog(), "plugin log started\n");
  *processing = NewProcessingPlugin();
  *view = *processing ? NewViewPlugin(*processing) : nullptr;
}

void DestroyPluginInstance(ZPlugin* processing, ZPluginDAEView* view) {
  delete view;
  delete processing;
  TARVO_LOG(PluginLog(), "plugin log ended\n");
}

ZPlugin* NewProcessingPlugin() {
  ZPlugin* app = nullptr;
  try {
    const char* identifier = GetBundleIdentifier();
    const char* name = GetProductName();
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

// The editor's window class joins the registrations here once windows exist.
ZPluginDAEView* NewViewPlugin(ZPlugin* processing) {
  ZPluginDAEView* app = nullptr;
  try {
    app = new ZPluginDAEView;
    ZApp::SetIdentifier(ZString(GetBundleIdentifier()));
    app->SetName(GetProductName());
    RegisterViewClasses(app);
    app->SetResourceName(ZString(GetViewResourceName()));
    return app;
  } catch (ZException&) {
    delete app;
    return nullptr;
  }
}

void StartProcessingPluginApp(ZPlugin* app) {
  if (!app) return;
  Start(app);
  ZSignalLooper& looper = LooperOf(app);
  boost::shared_ptr<ZSignalBay> network = OutputNetworkOf(app);
  for (int channel = 0; channel < 2; ++channel) network->Route(channel, looper.GetInputBay(), channel);
  looper.BroadcastReset();
  looper.DispatchAll();
  app->AddElementsRecursive(AudioDocumentOf(app));
}

void StartViewPluginApp(ZPluginDAEView* app) {
  if (!app) return;
  Start(app);
}

bool SetPluginBlockSize(ZPlugin* app, int n) {
  if (!app) return false;
  ZSignalLooper& looper = LooperOf(app);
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
  if (hertz == looper.GetSampleRate()) return 0;
  boost::shared_ptr<ZMessage> message(new ZMessage(ZSAMPLERATECHANGED));
  message->AddItem("rate", hertz);
  OutputNetworkOf(app)->HandleZMessage(message);
  looper.SetSampleRate(hertz);
  return 0;
}

void ResetPlugin(ZPlugin* app, bool flag) {
  if (!app || !flag) return;
  if (app->GetAudioManager()) {
    ZSignalLooper& looper = LooperOf(app);
    looper.BroadcastReset();
    looper.DispatchAll();
  }
  if (boost::shared_ptr<ZAudioDocument> document = AudioDocumentOf(app))
    document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZRESET)));
}

int GetPluginLatency(ZPlugin* app) {
  if (!app) return 0;
  boost::shared_ptr<ZAudioDocument> document = AudioDocumentOf(app);
  return document ? document->GetLatency() : 0;
}
