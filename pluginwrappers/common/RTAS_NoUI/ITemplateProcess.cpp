/*
 * Owns the two application pointers and forwards each operation to a free function that accepts
 * null.
 */
#include "ITemplateProcess.h"

#include "DAEPlugin_Main.h"

ITemplateProcess::ITemplateProcess() : fProcessing(nullptr), fView(nullptr) {
  CreatePluginInstance(&fProcessing, &fView);
}

ITemplateProcess::~ITemplateProcess() { DropApplications(); }

// The leading :: selects the free function; inside the class the plain name would find this
// method.
void ITemplateProcess::ResetPlugin(bool flag) { ::ResetPlugin(fProcessing, flag); }

int ITemplateProcess::GetLatency() { return GetPluginLatency(fProcessing); }

bool ITemplateProcess::SetMaxBlockSize(int frames) { return SetPluginBlockSize(fProcessing, frames); }

int ITemplateProcess::SetSampleRate(int rate) { return SetPluginSampleRate(fProcessing, rate); }

void ITemplateProcess::StartProcessingPlugin() { StartProcessingPluginApp(fProcessing); }

void ITemplateProcess::StartViewPlugin() { StartViewPluginApp(fView); }

void ITemplateProcess::DropApplications() {
  DestroyPluginInstance(fProcessing, fView);
  // Clearing the pointers keeps the destructor from deleting the applications again after a failed
  // start-up has dropped them.
  fProcessing = nullptr;
  fView = nullptr;
}
