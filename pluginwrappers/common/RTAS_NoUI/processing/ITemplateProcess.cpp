/*
 * Carries the host's calls for one instance to the functions that work on its two applications,
 * and holds the pointers those functions need. The constructor obtains both pointers, the two
 * start functions start the applications, and DropApplications clears the pointers, after which
 * the forwarding calls pass null. MIDI takes its own path: PostMidiMessage copies an event into
 * fMidiNotes on the audio thread, and DeliverMidiMessages later turns the waiting notes into
 * messages on the main thread.
 */
#include "ITemplateProcess.h"

#include <boost/shared_ptr.hpp>

#include "DAEPlugin_Main.h"
#include "PluginLogs.h"
#include "ZDocument.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMessageIds.h"
#include "ZPlugin.h"
#include "ZPluginDAEView.h"
#include "ZRTASSetParameterFn.h"
#include "ZWindow.h"

using tarvo::ZMessage;

ITemplateProcess::ITemplateProcess() : fProcessing(nullptr), fView(nullptr) {
  CreatePluginInstance(&fProcessing, &fView);
}

ITemplateProcess::~ITemplateProcess() { DropApplications(); }

bool ITemplateProcess::ProcessHostBuffer(const float* const* inputs, float* const* outputs, int channels, int frames) {
  return ::ProcessHostBuffer(fProcessing, inputs, outputs, channels, frames);
}

void ITemplateProcess::ResetPlugin(bool flag) { ::ResetPlugin(fProcessing, flag); }

int ITemplateProcess::GetSettingsSize() { return ::GetSettingsSize(fProcessing); }

int ITemplateProcess::WriteSettings(std::string* text) { return ::WriteSettings(fProcessing, text); }

bool ITemplateProcess::ReadSettings(const char* data, int length) { return ::ReadSettings(fProcessing, data, length); }

boost::shared_ptr<tarvo::ZWindow> ITemplateProcess::GetViewWindow() {
  return fView ? fView->GetCurrentWindow() : boost::shared_ptr<tarvo::ZWindow>();
}

int ITemplateProcess::GetLatency() { return GetPluginLatency(fProcessing); }

void ITemplateProcess::PublishParameters() { ::PublishParameters(fProcessing, fView); }

int ITemplateProcess::GetParameterCount() { return ::GetParameterCount(fProcessing); }

int ITemplateProcess::GetParameterKind(int index) { return ::GetParameterKind(fProcessing, index); }

void ITemplateProcess::GetParameterName(int index, char* name, int nameSize, int maxlen) {
  ::GetParameterName(fProcessing, index, name, nameSize, maxlen);
}

float ITemplateProcess::GetParameterMin(int index) { return ::GetParameterMin(fProcessing, index); }

float ITemplateProcess::GetParameterMax(int index) { return ::GetParameterMax(fProcessing, index); }

int ITemplateProcess::GetDiscreteMin(int index) { return ::GetDiscreteMin(fProcessing, index); }

int ITemplateProcess::GetDiscreteMax(int index) { return ::GetDiscreteMax(fProcessing, index); }

double ITemplateProcess::GetParameterStep(int index) { return ::GetParameterStep(fProcessing, index); }

float ITemplateProcess::GetFloatDefault(int index) { return ::GetFloatDefault(fProcessing, index); }

int ITemplateProcess::GetDiscreteDefault(int index) { return ::GetDiscreteDefault(fProcessing, index); }

void ITemplateProcess::SetDiscreteParameter(int index, int value) {
  ::SetDiscreteParameter(fProcessing, fView, index, value);
}

void ITemplateProcess::SetFloatParameter(int index, double value) {
  ::SetFloatParameter(fProcessing, fView, index, value);
}

bool ITemplateProcess::SetMaxBlockSize(int frames) { return SetPluginBlockSize(fProcessing, frames); }

int ITemplateProcess::SetProcessingSampleRate(int rate) { return SetPluginSampleRate(fProcessing, rate); }

void ITemplateProcess::StartProcessingPlugin() {
  // A ZException here leaves before the parameter function is set, so the application gets one
  // only after a complete start.
  StartProcessingPluginApp(fProcessing);
  if (fProcessing)
    fProcessing->SetParameterFn(boost::shared_ptr<tarvo::ZSetParameterFn>(new tarvo::ZRTASSetParameterFn(this)));
}

void ITemplateProcess::StartViewPlugin() {
  StartViewPluginApp(fView);
  if (fView)
    fView->SetParameterFn(boost::shared_ptr<tarvo::ZSetParameterFn>(new tarvo::ZRTASSetParameterFn(this)));
}

void ITemplateProcess::PostMidiMessage(uint32_t word, const unsigned char* bytes) {
  if (!bytes) return;
  // The three bytes are copied, so the caller may reuse its buffer at once. Push's result is not
  // needed here because the queue counts what it drops.
  fMidiNotes.Push(MidiNote{word, {bytes[0], bytes[1], bytes[2]}});
}

void ITemplateProcess::DeliverMidiMessages() {
  // Taking the count also zeroes it, so a dropped event is reported once, and the log line is
  // written off the audio thread.
  if (uint32_t dropped = fMidiNotes.TakeDropped())
    TARVO_LOG(tarvo::PluginErrorLog(), "dropped " << dropped << " MIDI events: the queue was full\n");
  MidiNote note;
  while (fMidiNotes.Pop(&note)) {
    // The high four bits are the kind, the low four the channel: 0x93 0x3C 0x00 gives kind 0x90
    // with velocity 0, hence a note-off of key 60 on channel 3, counted from 0.
    const uint8_t kind = note.bytes[0] & 0xF0;
    int32_t what = 0;
    if (kind == 0x80 || (kind == 0x90 && note.bytes[2] == 0))
      what = tarvo::ZMIDINOTEOFF;
    else if (kind == 0x90)
      what = tarvo::ZMIDINOTEON;
    else
      continue;
    boost::shared_ptr<tarvo::ZDocument> document = fProcessing ? fProcessing->GetDocument() : boost::shared_ptr<tarvo::ZDocument>();
    // The note has already left the queue, so without a document it is lost, not kept for a later
    // one.
    if (!document) continue;
    boost::shared_ptr<ZMessage> message(new ZMessage(what));
    // The cast keeps the item an unsigned 8-bit value, since & yields an int.
    message->AddItem("Channel", uint8_t(note.bytes[0] & 0x0F));
    message->AddItem("Which", note.bytes[1]);
    message->AddItem("Amount", note.bytes[2]);
    message->AddItem("BigAmount", int32_t(0));
    fProcessing->PostMessage(message, document.get());
  }
}

void ITemplateProcess::DropApplications() {
  DestroyPluginInstance(fProcessing, fView);
  // DestroyPluginInstance gets copies of the pointers, so they are cleared here; the destructor
  // can then follow an earlier drop without deleting anything twice.
  fProcessing = nullptr;
  fView = nullptr;
}
