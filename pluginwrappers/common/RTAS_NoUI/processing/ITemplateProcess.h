// ITemplateProcess: the bridge of one Pro Tools instance to the framework. It owns the instance's
// two framework applications for the instance's whole life: the processing application (the
// engine's document, signal looper and parameters) and the view application (the editor). Both are
// made when the instance is made (DAEPlugin_Main) and read their XML only when they are started.
//
// An instance without both applications is refused by its factory; one whose start-up failed has
// dropped them (DropApplications), so every later call finds none and answers 0, false or
// nothing.
//
// The audio, settings, parameter, block-size and sample-rate operations are one-line calls of the
// DAEPlugin_Main function of the same role with the processing application (the parameter setters
// and the publication also with the view application). The four control operations are the kit's
// (CTemplateProcess).
//
// MIDI: events arrive on the host's audio thread (PostMidiMessage) and wait in a lock-free ring;
// DeliverMidiMessages, on the main thread, posts each note to the processing application's queue
// for its document, which handles it in the application's next drain.
//
// Thread rule: the host's main thread, except where an operation says otherwise.
#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "MidiNoteQueue.h"

namespace tarvo {
class ZWindow;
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

  // The host controls, numbered from 1 (CTemplateProcess): set a 32-bit value as the plug-in's own
  // change (the host records it), tell the host of a user's gesture, read the control's value as a
  // float (a continuous value or an index). Each answers the kit's status.
  virtual int32_t SetControlValue(int32_t control, int32_t value) = 0;
  virtual int32_t BeginControlGesture(int32_t control) = 0;
  virtual int32_t EndControlGesture(int32_t control) = 0;
  virtual int32_t GetControlValue(int32_t control, float* value) = 0;

  // One host buffer through the processing application (DAEPlugin_Main's ProcessHostBuffer).
  // Audio thread.
  virtual bool ProcessHostBuffer(const float* const* inputs, float* const* outputs, int channels, int frames);
  // With flag set, the engine and the looper start again from silence (ResetPlugin).
  virtual void ResetPlugin(bool flag);
  // The preset text of the processing document (DAEPlugin_Main's settings functions).
  virtual int GetSettingsSize();
  virtual int WriteSettings(std::string* text);
  virtual bool ReadSettings(const char* data, int length);
  // The latency the processing document reports now, frames.
  virtual int GetLatency();
  virtual void PublishParameters();
  // The published parameters (DAEPlugin_Main's parameter functions).
  virtual int GetParameterCount();
  virtual int GetParameterKind(int index);  // a ParameterKind (DAEPlugin_Main.h)
  virtual void GetParameterName(int index, char* name, int nameSize, int maxlen);
  virtual float GetParameterMin(int index);
  virtual float GetParameterMax(int index);
  virtual int GetDiscreteMin(int index);
  virtual int GetDiscreteMax(int index);
  virtual double GetParameterStep(int index);
  virtual float GetFloatDefault(int index);
  virtual int GetDiscreteDefault(int index);
  virtual void SetDiscreteParameter(int index, int value);
  virtual void SetFloatParameter(int index, double value);
  // The host's largest buffer, frames (SetPluginBlockSize); false without a processing application.
  virtual bool SetMaxBlockSize(int frames);
  // The host's rate, Hz (SetPluginSampleRate); 0.
  virtual int SetProcessingSampleRate(int rate);

  // True while both applications exist.
  bool IsValid() const { return fProcessing && fView; }
  // Start the processing application, then (after the host controls exist) the view application;
  // each, once started, gets a ZRTASSetParameterFn bound to this instance. Their ZException passes
  // to the caller.
  void StartProcessingPlugin();
  void StartViewPlugin();
  // The view application's current window (the editor); empty without a view application or
  // window.
  boost::shared_ptr<tarvo::ZWindow> GetViewWindow();

  // One MIDI event from the host, queued for the main thread; an event that finds the queue full
  // is dropped. Audio thread (the thread that delivers MIDI); allocation-free and lock-free.
  void PostMidiMessage(uint32_t word, const unsigned char* bytes);
  // Posts the queued note-ons and note-offs to the processing application's queue as "ZMIDINOTEON"
  // or "ZMIDINOTEOFF" (a note-on of velocity 0 is a note-off) with "Channel", "Which", "Amount"
  // (unsigned 8-bit) and "BigAmount" (int, 0), for its current document; other events are
  // dropped. A drop of a full queue is logged to "plugin.err".
  void DeliverMidiMessages();

 protected:
  // Deletes both applications, the view first, and forgets them.
  void DropApplications();

  tarvo::ZPlugin* fProcessing;      // owned; null when it could not be made or was dropped
  tarvo::ZPluginDAEView* fView;     // owned; the same
  MidiNoteQueue fMidiNotes;         // from the audio thread to the main thread
};
