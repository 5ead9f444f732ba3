// The framework side of a Pro Tools instance: the functions that make, start, configure and
// destroy its two framework applications, the processing application (a ZPlugin read from the
// product's document resource) and the view application (a ZPluginDAEView read from its view
// resource). The kit side (ITemplateProcess) holds the applications and calls these.
//
// Every function takes the applications as arguments and does nothing (answering 0, false or
// nothing) when it is given none. Making an application reads nothing: its XML is read when it is
// started.
//
// When the bundle is loaded the message registry is made, with the framework's messages and then
// the product's, so that every name the XML uses exists before any instance reads XML; it goes
// when the bundle is unloaded.
//
// Logs. An instance writes "plugin log started" to the log "plugin" when it is made and "plugin log
// ended" when it is destroyed; making the processing application switches every log off (InitLogs).
// The wrapper installs no appender and switches no log on, whatever the environment says, so the
// logs write nothing anywhere; only the first instance's first line, written while every log was
// still on, is held in the log's cache and dropped at exit.
//
// Thread rule: the host's main thread, except where a function says otherwise.
#pragma once

#include <string>

namespace tarvo {
class ZPlugin;
class ZPluginDAEView;
}  // namespace tarvo

// ---- Life cycle

// Writes "plugin log started", then makes the processing application and, when there is one, the
// view application; each pointer is null when its application could not be made.
void CreatePluginInstance(tarvo::ZPlugin** processing, tarvo::ZPluginDAEView** view);
// Deletes the view application first, then the processing application whose elements its proxies
// wrap and whose looper they are attached to; either may be null. Then writes "plugin log ended".
void DestroyPluginInstance(tarvo::ZPlugin* processing, tarvo::ZPluginDAEView* view);

// A new processing application, named after the product, with the product's document classes
// registered and its document resource named; the process-wide application identifier becomes
// the bundle's. First every log is switched off (InitLogs, with the product name and the bundle
// identifier). A ZException on the way is reported to the user and answers
// null.
tarvo::ZPlugin* NewProcessingPlugin();
// A new view application, named after the product, with the product's view classes, the editor
// window class "DAE_PluginWindowClass" and its view document class (made with both applications) registered and its view resource named. A
// ZException on the way answers null without a report.
tarvo::ZPluginDAEView* NewViewPlugin(tarvo::ZPlugin* processing);

// Start-up: "ZLOOPERSTART" is posted to the application and its queue drained, which reads and
// verifies its XML resource and builds what it describes; then its queue timer starts. The
// processing application then routes its output network's imports 0 and 1 from exports 0 and 1 of
// the signal looper's input bay, resets the looper's handlers ("ZRESET", delivered at once) and
// publishes its document's exposed elements as parameters. Raised to the caller: the ZException
// of a resource that fails its declaration or signature check (codes 4 and 5), of anything the XML
// describes, and ZException -1 when the processing application has no audio manager, no audio
// document or no output network.
void StartProcessingPluginApp(tarvo::ZPlugin* app);
void StartViewPluginApp(tarvo::ZPluginDAEView* app);

// The host's inputs of the instance's type, counted from the first: the output network's bays are
// told that the others carry only the silence the wrapper feeds an unconnected input. Raises
// ZException -1 as StartProcessingPluginApp does without a document or network.
void SetPluginSignalInputs(tarvo::ZPlugin* app, int inputs);

// The host's largest buffer, n frames: the signal looper's block becomes n rounded up to a power
// of two (1 for n of 1 or less), its driver and FIFOs are configured and its queue drained, and
// the output network's maximum buffer becomes n frames (at least 1). True when the application
// exists. Raises what the looper and the network raise. The host renders nothing meanwhile.
bool SetPluginBlockSize(tarvo::ZPlugin* app, int n);
// A rate in Hz that is positive and differs from the looper's: "ZSAMPLERATECHANGED" with the float
// "rate" goes to the output network at once, then the looper takes the rate. Anything else changes
// nothing and sends nothing. Answers 0.
int SetPluginSampleRate(tarvo::ZPlugin* app, int rate);
// With flag set: the looper broadcasts "ZRESET" and delivers it, then the current document
// handles "ZRESET" at once (its networks reset). With flag clear: nothing.
void ResetPlugin(tarvo::ZPlugin* app, bool flag);
// The latency of the current audio document, frames; 0 without an application or document.
int GetPluginLatency(tarvo::ZPlugin* app);

// ---- Audio, on the host's audio thread (the real-time render or the AudioSuite block)
//
// Each runs between EnterPluginLock and LeavePluginLock, takes the signal looper of the
// application's audio manager, and neither allocates nor locks while the logs are off. A
// ZException raised inside is written to "plugin.err" (a report would put up an alert from the
// audio thread) and the function answers false. Numbers in the log lines are decimal; each line
// ends with a newline.

// An empty pair: the wrapper takes no lock of its own around the audio functions.
void EnterPluginLock();
void LeavePluginLock();
// One host buffer of n frames on `channels` channels through the processing application's
// signal looper (ZSignalLooper::ProcessHostBuffer, the one host path: input all or none, the
// queue drained without waiting, a block rendered when the output falls short, each output read
// back or silence). True when every channel moved all its frames; false when there is no looper
// (the outputs are then silence) or a handler's ZException left the looper (logged).
bool ProcessHostBuffer(tarvo::ZPlugin* app, const float* const* inputs, float* const* outputs, int channels, int n);

// ---- Settings, the processing document's state as preset text (main thread)
//
// Each reports a ZException raised inside (ZException::Report) and answers what it has then.

// The length of the preset text the current audio document writes now; 0 without one.
int GetSettingsSize(tarvo::ZPlugin* app);
// The preset text the current audio document writes now, into *text (emptied first); answers its
// length, 0 without a document or on a failure.
int WriteSettings(tarvo::ZPlugin* app, std::string* text);
// Loads `length` bytes of preset text into the current audio document (ZAudioDocument::LoadPreset,
// all or nothing); true when it loaded.
bool ReadSettings(tarvo::ZPlugin* app, const char* data, int length);

// ---- Parameters: the processing application's published elements, by index from 0 (main thread)
//
// The queries answer the value in parentheses when the application or the element is missing or
// of another type.

// The processing document's exposed elements become parameters, and the view document's proxies
// are made for them. Start-up does both; this is for a host that publishes again.
void PublishParameters(tarvo::ZPlugin* processing, tarvo::ZPluginDAEView* view);
int GetParameterCount(tarvo::ZPlugin* app);                  // (0)
// What GetParameterKind answers for a parameter.
enum ParameterKind : int { kNoParameter = 0, kFloatParameter = 1, kDiscreteParameter = 2 };
int GetParameterKind(tarvo::ZPlugin* app, int index);  // a ParameterKind (kNoParameter)
// The element's label for at most maxlen characters (ZElement::GetLabelForLength), or its full
// label for maxlen 0, into `name`, which holds nameSize bytes: at most nameSize - 1 characters
// and always a terminating 0 (an empty text without an element).
void GetParameterName(tarvo::ZPlugin* app, int index, char* name, int nameSize, int maxlen);
float GetParameterMin(tarvo::ZPlugin* app, int index);       // float: Min (0.0)
float GetParameterMax(tarvo::ZPlugin* app, int index);       // float: Max (1.0)
int GetDiscreteMin(tarvo::ZPlugin* app, int index);          // always 0
int GetDiscreteMax(tarvo::ZPlugin* app, int index);          // discrete: values - 1 (1)
double GetParameterStep(tarvo::ZPlugin* app, int index);     // always 0.1
float GetFloatDefault(tarvo::ZPlugin* app, int index);       // float: its default (0.0)
int GetDiscreteDefault(tarvo::ZPlugin* app, int index);      // discrete: its default (0)
// A value the host set. When it differs (as float) from the element's, the element takes it
// silently and tells its observers at once, all but the processing application, so that the engine
// follows and the host is not told its own change back; then the view document's proxy of the
// parameter tells its observers (the editor's controls), all but the view application. Nothing
// unless both applications exist and the parameter is of that type.
void SetFloatParameter(tarvo::ZPlugin* processing, tarvo::ZPluginDAEView* view, int index, double value);
void SetDiscreteParameter(tarvo::ZPlugin* processing, tarvo::ZPluginDAEView* view, int index, int value);

