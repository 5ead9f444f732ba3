// The library's side of one host instance: it owns the plug-in's process, checks every host call
// before the process sees it, and forwards it to the process's virtual operations. A host call
// that the library refuses answers its code and leaves the process untouched; only the real-time
// render also clears the host's output buffers, so that a refused buffer plays silence.
//
// What the library guarantees the process:
// - nothing but SetSampleRate reaches it before EffectInit has succeeded, and EffectInit runs
//   once;
// - a render has the type's channel counts, valid pointers for connected channels, at most the
//   host buffer size in frames and connected outputs cleared;
// - an AudioSuite block is 32-bit float, inside a run, no larger than the run announced, with
//   equal frame counts on its connected inputs and room for them on its connected outputs;
// - a chunk handed in has a size word that matches the bytes it holds (at least the header), in
//   memory aligned for the header; a chunk asked for has a header filled in and room for the size
//   GetChunkSize answered;
// - a control name is asked for 1 to 255 characters, into 256 bytes, and cut and terminated on
//   its way to the host.
//
// Threads: as the interface's (DAEPlugInInterface.h).
#pragma once

#include <cstdint>
#include <memory>

#include "protools/DAEPlugInInterface.h"

class CCustomView;
class CEffectGroup;
class CEffectProcess;
class CEffectProcessAS;
class CEffectProcessMIDI;
class CEffectProcessRTAS;
class CEffectType;
class CPluginControl;

// A struct, as the binary interface (protools/DAEPlugInInterface.h) declares it for C.
struct DAEInstance {
 public:
  // Runs the type's process factory. Answers 0 and the new instance, or the refusal's code: the
  // factory's CDAEError, kDAEErr_InstantiationFailed for none, kDAEErr_WrongKind for a process of
  // the other kind, kDAEErr_Param for a bad set-up or an unknown stem format. Raises what the
  // factory raises otherwise.
  // manufacturerID goes into the headers of the instance's chunks.
  static int32_t Create(CEffectType* type, uint32_t manufacturerID, const DAEInstanceSetup& setup, DAEInstance** out);
  ~DAEInstance();
  DAEInstance(const DAEInstance&) = delete;
  DAEInstance& operator=(const DAEInstance&) = delete;

  int32_t Initialize();
  int32_t SetSampleRate(double sampleRate);
  int32_t GetLatency(int32_t* frames);
  int32_t Idle();

  int32_t GetControlCount(int32_t* count);
  int32_t GetControlInfo(int32_t control, DAEControlInfo* info);
  int32_t GetControlName(int32_t control, int32_t maxLength, char* name, int32_t nameSize);
  int32_t GetControlValue(int32_t control, int32_t* value);
  int32_t SetControlValue(int32_t control, int32_t value);
  int32_t GetControlValueString(int32_t control, int32_t value, int32_t maxLength, char* text, int32_t textSize);
  int32_t ControlValueToNative(int32_t control, int32_t value, double* native);
  int32_t NativeToControlValue(int32_t control, double native, int32_t* value);

  int32_t SetConnections(uint32_t inputMask, uint32_t outputMask);
  int32_t Render(const float* const* inputs, int32_t inputCount, float* const* outputs, int32_t outputCount,
                 int32_t frames);
  int32_t GetMeters(int32_t* values, char* clips, int32_t count);

  int32_t GetMIDINodeCount(int32_t* count);
  int32_t GetMIDINodeName(int32_t node, char* name, int32_t nameSize);
  int32_t DeliverMIDI(int32_t node, const DAEMIDIEvent* events, int32_t count);

  int32_t GetChunkCount(int32_t* count);
  int32_t GetChunkInfo(int32_t index, uint32_t* chunkID, int32_t* registration, char* name, int32_t nameSize);
  int32_t GetChunkSize(uint32_t chunkID, int32_t* size);
  int32_t GetChunk(uint32_t chunkID, void* buffer, int32_t bufferSize, int32_t* written);
  int32_t SetChunk(uint32_t chunkID, const void* chunk, int32_t size);

  int32_t BeginAudioSuiteRun(const DAEAudioBlock* inputs, const DAEAudioBlock* outputs, int32_t channelCount,
                             int32_t processMode);
  int32_t ProcessAudioSuiteBlock(DAEAudioBlock* inputs, DAEAudioBlock* outputs, int32_t channelCount,
                                 int32_t* produced);
  int32_t EndAudioSuiteRun();
  int32_t GetAudioSuitePosition(int32_t channel, int32_t position, int32_t* result);

  // The editor in a host window (DAEPlugInInterface.h). The library owns the editor's view from
  // OpenEditor until the instance goes; the process is deleted first and never reaches the view
  // from its destructor.
  int32_t OpenEditor(DAERect* rect);
  int32_t SetEditorPort(DAEPort port);
  int32_t DrawEditor(const DAERect* update);
  int32_t ClickEditor(const DAEEditorClick* click);
  int32_t CloseEditor();

 private:
  enum class State { kMade, kInitialized, kFailed };

  DAEInstance(CEffectType* type, uint32_t manufacturerID, CEffectProcess* process, const DAEInstanceSetup& setup);
  // kDAEErr_NotInitialized unless EffectInit has succeeded.
  int32_t CheckInitialized() const;
  // The control of that number, or null.
  CPluginControl* Control(int32_t control) const;
  // Checks the records of an AudioSuite run's start or block; the frames of the connected inputs
  // into *frames.
  int32_t CheckAudioSuiteRecords(const DAEAudioBlock* inputs, const DAEAudioBlock* outputs, int32_t channelCount,
                                 bool block, int32_t* frames) const;
  // Clears the first `frames` frames of every non-null output.
  static void ClearOutputs(float* const* outputs, int32_t count, int32_t frames);

  CEffectType* fType;
  uint32_t fManufacturerID;
  std::unique_ptr<CEffectProcess> fProcess;
  CEffectProcessRTAS* fRTAS;  // the process's forms, null when it has not that form
  CEffectProcessAS* fAS;
  CEffectProcessMIDI* fMIDI;
  double fSampleRate;  // Hz, handed to the process once it is initialised
  State fState = State::kMade;
  bool fInRun = false;
  int32_t fRunBlockFrames = 0;  // the largest block of the current AudioSuite run
  std::unique_ptr<CCustomView> fEditorView;  // null until the process made one
};
