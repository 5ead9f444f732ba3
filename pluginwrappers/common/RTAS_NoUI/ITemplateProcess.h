// ITemplateProcess: the bridge of one Pro Tools instance to the framework. It owns the instance's
// two framework applications for the instance's whole life: the processing application (the
// engine's document, signal looper and parameters) and the view application (the editor). Both are
// made when the instance is made (DAEPlugin_Main) and read their XML only when they are started.
//
// An instance without both applications is refused by its factory; one whose start-up failed has
// dropped them (DropApplications), so every later call finds none and answers 0, false or
// nothing.
//
// The operations from ResetPlugin on are one-line calls of the DAEPlugin_Main function of the same
// role with the processing application.
//
// Thread rule: the host's main thread.
#pragma once

namespace tarvo {
class ZPlugin;
class ZPluginDAEView;
}  // namespace tarvo

class ITemplateProcess {
 public:
  // Makes both applications (CreatePluginInstance); either may be missing afterwards.
  ITemplateProcess();
  // Destroys both applications (DropApplications).
  virtual ~ITemplateProcess();
  ITemplateProcess(const ITemplateProcess&) = delete;
  ITemplateProcess& operator=(const ITemplateProcess&) = delete;

  // With flag set, the engine and the looper start again from silence (ResetPlugin).
  virtual void ResetPlugin(bool flag);
  // The latency the processing document reports now, frames.
  virtual int GetLatency();
  // The host's largest buffer, frames (SetPluginBlockSize); false without a processing application.
  virtual bool SetMaxBlockSize(int frames);
  // The host's rate, Hz (SetPluginSampleRate); 0.
  virtual int SetSampleRate(int rate);

  // True while both applications exist.
  bool IsValid() const { return fProcessing && fView; }
  // Start the processing application, then (after the host controls exist) the view application.
  // Their ZException passes to the caller.
  void StartProcessingPlugin();
  void StartViewPlugin();

 protected:
  // Deletes both applications, the view first, and forgets them.
  void DropApplications();

  tarvo::ZPlugin* fProcessing;      // owned; null when it could not be made or was dropped
  tarvo::ZPluginDAEView* fView;     // owned; the same
};
