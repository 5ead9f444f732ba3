#include "ITemplateProcess.h"

#include "DAEPlugin_Main.h"

ITemplateProcess::ITemplateProcess() : fProcessing(nullptr), fView(nullptr) {
  CreatePluginInstance(&fProcessing, &fView);
}

ITemplateProcess::~ITemplateProcess() { DropApplications(); }

// Each application gets the callback through which its parameter changes and gestures reach the
// host (a ZRTASSetParameterFn bound to this instance) once the host controls exist.
void ITemplateProcess::StartProcessingPlugin() { StartProcessingPluginApp(fProcessing); }

void ITemplateProcess::StartViewPlugin() { StartViewPluginApp(fView); }

void ITemplateProcess::DropApplications() {
  DestroyPluginInstance(fProcessing, fView);
  fProcessing = nullptr;
  fView = nullptr;
}
