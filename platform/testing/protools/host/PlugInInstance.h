// One instance of an effect type, driven as a DAW drives it: initialise, set the sample rate, ask
// for the latency, give idle time, set and read controls by number with their 32-bit values,
// render real-time buffers of the host's size with the channels it has connected and the master
// bypass, run AudioSuite passes block by block, deliver MIDI notes, save and restore chunks, and
// delete it. Every call answers the plug-in library's status (0 or a negative code,
// DAEPlugInInterface.h); nothing the plug-in does reaches the caller as an exception.
//
// Threads: Render and DeliverMidi on the host's audio thread, TakeControlEvents on any thread,
// everything else on the main thread. The instance holds its bundle.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "protools/DAEPlugInInterface.h"
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace protools {

class PlugInBundle;
struct InstanceSetup;

class PlugInInstance {
 public:
  // Deletes the plug-in's instance.
  ~PlugInInstance();
  PlugInInstance(const PlugInInstance&) = delete;
  PlugInInstance& operator=(const PlugInInstance&) = delete;

  const EffectTypeInfo& Type() const { return fType; }
  PlugInBundle& Bundle() const { return *fBundle; }

  // ---- Life cycle
  // The plug-in's effect initialisation, once; then the set-up's sample rate. Until it has
  // succeeded, every other call but SetSampleRate and SetConnections (which are kept for it)
  // answers kDAEErr_NotInitialized.
  Status Initialize();
  // Hz, 0 or more.
  Status SetSampleRate(double sampleRate);
  Status GetLatency(int32_t* frames);
  Status Idle();

  // ---- Controls, numbered from 1; values are 32-bit.
  Status GetControlCount(int32_t* count);
  Status GetControlInfo(int32_t control, ControlInfo* info);
  Status GetControls(std::vector<ControlInfo>* controls);
  // The name for at most maxLength characters (1 to 255).
  Status GetControlName(int32_t control, int32_t maxLength, std::string* name);
  // The control one of whose name forms is `name`; kDAEErr_Param when none is.
  Status FindControl(const std::string& name, int32_t* control);
  Status GetControlValue(int32_t control, int32_t* value);
  Status SetControlValue(int32_t control, int32_t value);
  // Sets the master-bypass control on (INT32_MAX) or off (INT32_MIN); kDAEErr_Param when the
  // instance has none.
  Status SetMasterBypass(bool on);
  // A value as the plug-in shows it, in at most maxLength characters.
  Status GetControlValueString(int32_t control, int32_t value, std::string* text, int32_t maxLength = 31);
  // A value in the control's own terms (a continuous value or an index), and back.
  Status ControlValueToNative(int32_t control, int32_t value, double* native);
  Status NativeToControlValue(int32_t control, double native, int32_t* value);
  // What the plug-in has told the host about its controls since the last call, in order. Any
  // thread.
  std::vector<ControlEvent> TakeControlEvents();

  // ---- Real time
  // Bit c stands for channel c + 1; a new instance has all its channels connected.
  Status SetConnections(uint32_t inputMask, uint32_t outputMask);
  // One buffer of `frames` frames (at most the set-up's host buffer size): one pointer per input
  // and per output channel of the type; unconnected channels may be null. Audio thread.
  Status Render(const float* const* inputs, float* const* outputs, int32_t frames);
  // One value and clip flag per output channel.
  Status GetMeters(std::vector<int32_t>* values, std::vector<bool>* clips);

  // ---- MIDI
  Status GetMidiNodes(std::vector<std::string>* names);
  // Hands the events to node `node` at once, in order. Audio thread.
  Status DeliverMidi(int32_t node, const std::vector<DAEMIDIEvent>& events);

  // ---- Chunks
  Status GetChunks(std::vector<ChunkInfo>* chunks);
  // The whole chunk's size in bytes, its 56-byte header included.
  Status GetChunkSize(uint32_t chunkID, int32_t* size);
  // Asks for the size, then the chunk; *chunk holds exactly the bytes the plug-in wrote.
  Status GetChunk(uint32_t chunkID, std::vector<uint8_t>* chunk);
  Status SetChunk(uint32_t chunkID, const std::vector<uint8_t>& chunk);
  Status SetChunk(uint32_t chunkID, const void* chunk, int32_t size);

  // ---- AudioSuite. A run: BeginRun, ProcessBlock for each block, EndRun.
  // Starts a run of 32-bit float blocks of at most blockFrames frames. sampleFormat other than
  // kDAESampleFormat_Float32 is for asking what the plug-in does with it.
  Status BeginRun(int32_t blockFrames, int32_t processMode = kDAEProcessMode_Render,
                  int32_t sampleFormat = kDAESampleFormat_Float32);
  // One block of `frames` frames at `position` in the selection: one input and one output pointer
  // per channel, each output with room for outputRoom frames (at least frames). *produced: the
  // frames the plug-in wrote to the outputs.
  Status ProcessBlock(const float* const* inputs, float* const* outputs, int32_t frames, int32_t outputRoom,
                      int32_t position, int32_t* produced);
  // The same with the library's records, as the host hands them over; on return they hold the
  // frames consumed and produced.
  Status BeginRun(const std::vector<DAEAudioBlock>& inputs, const std::vector<DAEAudioBlock>& outputs,
                  int32_t processMode);
  Status ProcessBlock(std::vector<DAEAudioBlock>* inputs, std::vector<DAEAudioBlock>* outputs, int32_t* produced);
  Status EndRun();
  // The plug-in's answer for an output position of a channel (from 1); *result stays untouched
  // when it has none.
  Status GetPosition(int32_t channel, int32_t position, int32_t* result);

  // ---- The editor in a host window (DAEPlugInInterface.h); PlugInEditor drives them as a DAW's
  // plug-in window does. A bundle of an older minor version has no editor: kDAEErr_NoEditor.
  Status OpenEditor(DAERect* rect);
  Status SetEditorPort(DAEPort port);
  Status DrawEditor(const DAERect& update);
  Status ClickEditor(const DAEEditorClick& click);
  Status CloseEditor();

 private:
  friend class PlugInBundle;
  PlugInInstance(std::shared_ptr<PlugInBundle> bundle, const EffectTypeInfo& type);
  Status Create(const InstanceSetup& setup);
  void Record(const ControlEvent& event);

  static void ControlChanged(void* context, int32_t control, int32_t value);
  static void ControlTouched(void* context, int32_t control);
  static void ControlReleased(void* context, int32_t control);

  std::shared_ptr<PlugInBundle> fBundle;
  const DAEPlugInInterface& fInterface;
  EffectTypeInfo fType;
  DAEInstance* fInstance = nullptr;
  std::mutex fEventsLock;  // guards fEvents: the plug-in may call back on either thread
  std::vector<ControlEvent> fEvents;
};

}  // namespace protools
}  // namespace tarvo
