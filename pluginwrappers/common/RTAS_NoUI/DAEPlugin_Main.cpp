#include "DAEPlugin_Main.h"

#include <boost/shared_ptr.hpp>

#include "MorwickProductHooks.h"
#include "ZDocument.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMessageIds.h"
#include "ZMessageRegistry.h"
#include "ZPlugin.h"
#include "ZPluginDAEView.h"
#include "ZString.h"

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

// Reads the application's XML and builds it: the start-up runs while the queue is drained, and
// its ZException leaves DispatchAll.
void Start(ZPlugin* app) {
  app->PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZLOOPERSTART)), app);
  app->DispatchAll();
  app->StartTimer();
}

}  // namespace

void CreatePluginInstance(ZPlugin** processing, ZPluginDAEView** view) {
  *processing = NewProcessingPlugin();
  *view = *processing ? NewViewPlugin(*processing) : nullptr;
}

void DestroyPluginInstance(ZPlugin* processing, ZPluginDAEView* view) {
  delete view;
  delete processing;
}

ZPlugin* NewProcessingPlugin() {
  ZPlugin* app = nullptr;
  try {
    const char* identifier = GetBundleIdentifier();
    app = new ZPlugin;
    ZApp::SetIdentifier(ZString(identifier));
    app->SetName(GetProductName());
    RegisterDocumentClasses(app);
    app->SetResourceName(ZString(GetDocumentResourceName()));
    return app;
  } catch (ZException& e) {
    e.Report();
    delete app;
    return nullptr;
  }
}

// The editor's window class ("DAE_PluginWindowClass") and the view document's class (under the
// name the product gives it, made by the product's creator with both applications) are
// registered here, before the resource is named, once they exist.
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

// Between the timer and the publication, once the audio manager and the audio document exist:
// the output network's bay takes imports 0 and 1 from exports 0 and 1 of the signal looper's
// input bay, and the signal looper broadcasts "ZRESET" and drains its queue.
void StartProcessingPluginApp(ZPlugin* app) {
  if (!app) return;
  Start(app);
  if (boost::shared_ptr<ZDocument> document = app->GetDocument()) app->AddElementsRecursive(document);
}

void StartViewPluginApp(ZPluginDAEView* app) {
  if (!app) return;
  Start(app);
}
