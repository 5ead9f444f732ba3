/*
 * Wraps one plug-in instance behind C++ types. Each call passes the handle that Create obtained to
 * a function of the plug-in's interface table, and the plug-in's status comes back to the caller;
 * buffers and counts are turned into strings and vectors on the way. Create must therefore succeed
 * before the other calls are used. In the other direction the plug-in reports control changes
 * through static callbacks, which queue events under a lock until TakeControlEvents collects them.
 */
#include "protools/host/PlugInInstance.h"

#include <climits>

#include "protools/host/PlugInBundle.h"

namespace tarvo {
namespace protools {

namespace {
// The length without the terminating zero; the buffers below hold one character more, 256 in all.
constexpr int32_t kLongestName = 255;

int32_t BytesPerSample(int32_t sampleFormat) {
  switch (sampleFormat) {
    case kDAESampleFormat_Int24: return 3;
    case kDAESampleFormat_Float32:
    case kDAESampleFormat_Int32: return 4;
    // A format not listed here is counted at 4 bytes, the widest size this function gives.
    default: return 4;
  }
}
}  // namespace

// The table is read through fBundle because the parameter has been moved from by then. This needs
// fBundle to be declared before fInterface, since members are initialized in declaration order.
PlugInInstance::PlugInInstance(std::shared_ptr<PlugInBundle> bundle, const EffectTypeInfo& type)
    : fBundle(std::move(bundle)), fInterface(fBundle->Interface()), fType(type) {}

Status PlugInInstance::Create(const InstanceSetup& setup) {
  DAEInstanceSetup plugInSetup{};
  plugInSetup.sampleRate = setup.sampleRate;
  plugInSetup.hostBufferSize = setup.hostBufferSize;
  // The plug-in hands this pointer back with every callback, so the object must stay at its
  // address for as long as the plug-in instance exists.
  plugInSetup.callbacks.context = this;
  plugInSetup.callbacks.controlChanged = ControlChanged;
  plugInSetup.callbacks.controlTouched = ControlTouched;
  plugInSetup.callbacks.controlReleased = ControlReleased;
  return fInterface.NewInstance(fType.index, &plugInSetup, &fInstance);
}

// The plug-in instance is deleted before any member is destroyed, so a callback made during
// deletion still finds the event queue and its lock, and the bundle's code is still loaded.
PlugInInstance::~PlugInInstance() {
  if (fInstance) fInterface.DeleteInstance(fInstance);
}

// ---- Life cycle

Status PlugInInstance::Initialize() { return fInterface.Initialize(fInstance); }

Status PlugInInstance::SetSampleRate(double sampleRate) { return fInterface.SetSampleRate(fInstance, sampleRate); }

Status PlugInInstance::GetLatency(int32_t* frames) { return fInterface.GetLatency(fInstance, frames); }

Status PlugInInstance::Idle() { return fInterface.Idle(fInstance); }

// ---- Controls

Status PlugInInstance::GetControlCount(int32_t* count) { return fInterface.GetControlCount(fInstance, count); }

Status PlugInInstance::GetControlInfo(int32_t control, ControlInfo* info) {
  // The result is filled in only after both plug-in calls have succeeded, so on failure *info
  // keeps what it held.
  if (!info) return kDAEErr_Param;
  DAEControlInfo raw{};
  Status status = fInterface.GetControlInfo(fInstance, control, &raw);
  if (status != kDAENoErr) return status;
  std::string name;
  // The name is not part of the raw record and takes a call of its own, here for its longest form.
  status = GetControlName(control, kLongestName, &name);
  if (status != kDAENoErr) return status;
  info->number = control;
  info->id = raw.id;
  info->kind = raw.kind;
  info->name = name;
  info->automatable = raw.automatable != 0;
  info->isMasterBypass = raw.isMasterBypass != 0;
  info->stepCount = raw.stepCount;
  info->defaultValue = raw.defaultValue;
  info->minimum = raw.minimum;
  info->maximum = raw.maximum;
  info->step = raw.step;
  info->defaultNative = raw.defaultNative;
  return kDAENoErr;
}

Status PlugInInstance::GetControls(std::vector<ControlInfo>* controls) {
  if (!controls) return kDAEErr_Param;
  controls->clear();
  int32_t count = 0;
  Status status = GetControlCount(&count);
  // Controls are numbered from 1 to count inclusive. The first failure ends the loop, and the
  // controls read before it stay in the vector.
  for (int32_t control = 1; status == kDAENoErr && control <= count; ++control) {
    ControlInfo info;
    status = GetControlInfo(control, &info);
    if (status == kDAENoErr) controls->push_back(info);
  }
  return status;
}

Status PlugInInstance::GetControlName(int32_t control, int32_t maxLength, std::string* name) {
  if (!name) return kDAEErr_Param;
  // maxLength is the length the plug-in is asked to fit the name into, while the size of this
  // buffer is passed separately. The buffer starts zeroed, and a failed call gives an empty name.
  char text[kLongestName + 1] = {};
  Status status = fInterface.GetControlName(fInstance, control, maxLength, text, int32_t(sizeof text));
  *name = status == kDAENoErr ? std::string(text) : std::string();
  return status;
}

// Finds a control by any of the names it gives for different lengths. Suppose a control answers
// "Frequency" and, for less room, "Freq". The 9-character form is compared first; asking for 8
// gives "Freq", which is compared next; asking for 3 gives "Fre", a mere cut of "Freq", and the
// search moves to the next control.
Status PlugInInstance::FindControl(const std::string& name, int32_t* control) {
  if (!control) return kDAEErr_Param;
  int32_t count = 0;
  Status status = GetControlCount(&count);
  for (int32_t c = 1; status == kDAENoErr && c <= count; ++c) {
    // The forms, longest first: each shorter one is the name for one character less than the
    // last. A name of exactly that length that starts the last one is that form cut, and ends the
    // list.
    std::string form;
    status = GetControlName(c, kLongestName, &form);
    while (status == kDAENoErr && !form.empty()) {
      if (form == name) {
        *control = c;
        return kDAENoErr;
      }
      std::string shorter;
      size_t length = form.size() - 1;
      // A one-character form has no shorter one. A failure at a shorter length ends only this
      // control's forms and leaves status alone, so the next control is still tried.
      if (length == 0 || GetControlName(c, int32_t(length), &shorter) != kDAENoErr) break;
      if (shorter.size() == length && form.compare(0, length, shorter) == 0) break;
      form = shorter;
    }
  }
  // Running through all controls without a match is a parameter error; a failed plug-in call is
  // reported as itself.
  return status == kDAENoErr ? kDAEErr_Param : status;
}

Status PlugInInstance::GetControlValue(int32_t control, int32_t* value) {
  return fInterface.GetControlValue(fInstance, control, value);
}

Status PlugInInstance::SetControlValue(int32_t control, int32_t value) {
  return fInterface.SetControlValue(fInstance, control, value);
}

// Finds the first control flagged as master bypass and sets it to one end of the 32-bit range:
// INT32_MAX for on, INT32_MIN for off. A plug-in with no such control gives kDAEErr_Param.
Status PlugInInstance::SetMasterBypass(bool on) {
  int32_t count = 0;
  Status status = GetControlCount(&count);
  for (int32_t control = 1; status == kDAENoErr && control <= count; ++control) {
    DAEControlInfo info{};
    // The table is asked directly because only the flag matters; GetControlInfo would fetch the
    // name as well.
    status = fInterface.GetControlInfo(fInstance, control, &info);
    if (status == kDAENoErr && info.isMasterBypass) return SetControlValue(control, on ? INT32_MAX : INT32_MIN);
  }
  return status == kDAENoErr ? kDAEErr_Param : status;
}

// Formats the value passed in, which need not be the control's current one. As with
// GetControlName, a failure leaves an empty text.
Status PlugInInstance::GetControlValueString(int32_t control, int32_t value, std::string* text, int32_t maxLength) {
  if (!text) return kDAEErr_Param;
  char buffer[kLongestName + 1] = {};
  Status status = fInterface.GetControlValueString(fInstance, control, value, maxLength, buffer, int32_t(sizeof buffer));
  *text = status == kDAENoErr ? std::string(buffer) : std::string();
  return status;
}

Status PlugInInstance::ControlValueToNative(int32_t control, int32_t value, double* native) {
  return fInterface.ControlValueToNative(fInstance, control, value, native);
}

Status PlugInInstance::NativeToControlValue(int32_t control, double native, int32_t* value) {
  return fInterface.NativeToControlValue(fInstance, control, native, value);
}

std::vector<ControlEvent> PlugInInstance::TakeControlEvents() {
  std::lock_guard<std::mutex> guard(fEventsLock);
  std::vector<ControlEvent> events;
  // Swapping empties the queue in one step under the lock, so each event is handed out once, in
  // the order it was recorded.
  events.swap(fEvents);
  return events;
}

void PlugInInstance::Record(const ControlEvent& event) {
  // The lock lets the plug-in call back on one thread while another takes the events.
  std::lock_guard<std::mutex> guard(fEventsLock);
  fEvents.push_back(event);
}

// A plain function pointer carries no object, so the callback finds its instance through the
// context set in Create.
void PlugInInstance::ControlChanged(void* context, int32_t control, int32_t value) {
  static_cast<PlugInInstance*>(context)->Record(ControlEvent{ControlEvent::kChanged, control, value});
}

void PlugInInstance::ControlTouched(void* context, int32_t control) {
  // A touch or a release carries no value, so the event's value field is 0.
  static_cast<PlugInInstance*>(context)->Record(ControlEvent{ControlEvent::kTouched, control, 0});
}

void PlugInInstance::ControlReleased(void* context, int32_t control) {
  static_cast<PlugInInstance*>(context)->Record(ControlEvent{ControlEvent::kReleased, control, 0});
}

// ---- Real time

Status PlugInInstance::SetConnections(uint32_t inputMask, uint32_t outputMask) {
  return fInterface.SetConnections(fInstance, inputMask, outputMask);
}

Status PlugInInstance::Render(const float* const* inputs, float* const* outputs, int32_t frames) {
  // The channel counts come from the effect type, not from the caller, so the two arrays must hold
  // at least that many channel pointers.
  return fInterface.Render(fInstance, inputs, fType.inputChannels, outputs, fType.outputChannels, frames);
}

Status PlugInInstance::GetMeters(std::vector<int32_t>* values, std::vector<bool>* clips) {
  if (!values || !clips) return kDAEErr_Param;
  std::vector<int32_t> v(size_t(fType.outputChannels), 0);
  // The plug-in writes clip flags as chars. A std::vector<bool> packs its bits and has no such
  // array to hand over, so the flags are gathered here and converted afterwards. Both results are
  // replaced even when the call fails.
  std::vector<char> c(size_t(fType.outputChannels), 0);
  Status status = fInterface.GetMeters(fInstance, v.data(), c.data(), fType.outputChannels);
  *values = v;
  clips->assign(c.begin(), c.end());
  return status;
}

// ---- MIDI

Status PlugInInstance::GetMidiNodes(std::vector<std::string>* names) {
  if (!names) return kDAEErr_Param;
  names->clear();
  int32_t count = 0;
  Status status = fInterface.GetMIDINodeCount(fInstance, &count);
  // MIDI nodes are numbered from 0, unlike controls. Names read before a failure stay in the list.
  for (int32_t node = 0; status == kDAENoErr && node < count; ++node) {
    char name[kLongestName + 1] = {};
    status = fInterface.GetMIDINodeName(fInstance, node, name, int32_t(sizeof name));
    if (status == kDAENoErr) names->push_back(name);
  }
  return status;
}

Status PlugInInstance::DeliverMidi(int32_t node, const std::vector<DAEMIDIEvent>& events) {
  return fInterface.DeliverMIDI(fInstance, node, events.data(), int32_t(events.size()));
}

// ---- Chunks

Status PlugInInstance::GetChunks(std::vector<ChunkInfo>* chunks) {
  if (!chunks) return kDAEErr_Param;
  chunks->clear();
  int32_t count = 0;
  Status status = fInterface.GetChunkCount(fInstance, &count);
  // Chunks are listed by an index from 0, but GetChunkSize, GetChunk and SetChunk take the ID
  // reported here.
  for (int32_t i = 0; status == kDAENoErr && i < count; ++i) {
    ChunkInfo info;
    char name[kLongestName + 1] = {};
    status = fInterface.GetChunkInfo(fInstance, i, &info.id, &info.registration, name, int32_t(sizeof name));
    info.name = name;
    if (status == kDAENoErr) chunks->push_back(info);
  }
  return status;
}

Status PlugInInstance::GetChunkSize(uint32_t chunkID, int32_t* size) {
  return fInterface.GetChunkSize(fInstance, chunkID, size);
}

// Asks for the size, reads into a buffer of that size and hands the bytes over only once
// everything has succeeded. On a failure the caller's vector is left empty.
Status PlugInInstance::GetChunk(uint32_t chunkID, std::vector<uint8_t>* chunk) {
  if (!chunk) return kDAEErr_Param;
  chunk->clear();
  int32_t size = 0;
  Status status = GetChunkSize(chunkID, &size);
  if (status != kDAENoErr) return status;
  std::vector<uint8_t> bytes(size_t(size), 0);
  int32_t written = 0;
  status = fInterface.GetChunk(fInstance, chunkID, bytes.data(), size, &written);
  if (status != kDAENoErr) return status;
  // The plug-in may write less than it announced: a size of 100 with 80 written gives a chunk of
  // 80 bytes.
  bytes.resize(size_t(written));
  chunk->swap(bytes);
  return kDAENoErr;
}

Status PlugInInstance::SetChunk(uint32_t chunkID, const std::vector<uint8_t>& chunk) {
  return SetChunk(chunkID, chunk.data(), int32_t(chunk.size()));
}

Status PlugInInstance::SetChunk(uint32_t chunkID, const void* chunk, int32_t size) {
  return fInterface.SetChunk(fInstance, chunkID, chunk, size);
}

// ---- AudioSuite

Status PlugInInstance::BeginRun(int32_t blockFrames, int32_t processMode, int32_t sampleFormat) {
  // The limit keeps the byte count within 32 bits, since a sample takes at most 4 bytes.
  if (blockFrames < 0 || blockFrames > INT32_MAX / 4) return kDAEErr_Param;
  DAEAudioBlock record{};
  // 1024 frames make 3072 bytes as 24-bit samples and 4096 as floats.
  record.byteCount = blockFrames * BytesPerSample(sampleFormat);
  record.sampleFormat = sampleFormat;
  // At this point the records only announce block size and format; their data pointers are still
  // null. Each channel gets the same record.
  std::vector<DAEAudioBlock> inputs(size_t(fType.inputChannels), record);
  std::vector<DAEAudioBlock> outputs(size_t(fType.outputChannels), record);
  return BeginRun(inputs, outputs, processMode);
}

Status PlugInInstance::BeginRun(const std::vector<DAEAudioBlock>& inputs, const std::vector<DAEAudioBlock>& outputs,
                                int32_t processMode) {
  // The table takes one channel count for both lists, so they must be equally long.
  if (inputs.size() != outputs.size()) return kDAEErr_Param;
  return fInterface.BeginAudioSuiteRun(fInstance, inputs.data(), outputs.data(), int32_t(inputs.size()), processMode);
}

Status PlugInInstance::ProcessBlock(const float* const* inputs, float* const* outputs, int32_t frames,
                                    int32_t outputRoom, int32_t position, int32_t* produced) {
  // Both frame counts are multiplied by sizeof(float) below, and these limits keep the products
  // within 32 bits.
  if (!inputs || !outputs || frames < 0 || outputRoom < 0 || outputRoom > INT32_MAX / 4 ||
      frames > INT32_MAX / 4)
    return kDAEErr_Param;
  std::vector<DAEAudioBlock> in(size_t(fType.inputChannels)), out(size_t(fType.outputChannels));
  for (size_t c = 0; c < in.size(); ++c) {
    // One record type serves both directions, so its data pointer is not const even for input.
    in[c].data = const_cast<float*>(inputs[c]);
    in[c].frameCount = frames;
    in[c].byteCount = frames * int32_t(sizeof(float));
    in[c].sampleFormat = kDAESampleFormat_Float32;
    in[c].position = position;
  }
  for (size_t c = 0; c < out.size(); ++c) {
    out[c].data = outputs[c];
    // An output starts with no frames, and its byteCount states the room: 512 frames of room are
    // 2048 bytes.
    out[c].frameCount = 0;
    out[c].byteCount = outputRoom * int32_t(sizeof(float));
    out[c].sampleFormat = kDAESampleFormat_Float32;
    out[c].position = position;
  }
  return ProcessBlock(&in, &out, produced);
}

Status PlugInInstance::ProcessBlock(std::vector<DAEAudioBlock>* inputs, std::vector<DAEAudioBlock>* outputs,
                                    int32_t* produced) {
  // The records are passed on in place, so what the plug-in writes into them is visible to the
  // caller after the call.
  if (!inputs || !outputs || inputs->size() != outputs->size()) return kDAEErr_Param;
  return fInterface.ProcessAudioSuiteBlock(fInstance, inputs->data(), outputs->data(), int32_t(inputs->size()),
                                           produced);
}

// Ends the run opened by either BeginRun; RenderAudioSuite also calls it when a run breaks off.
Status PlugInInstance::EndRun() { return fInterface.EndAudioSuiteRun(fInstance); }

Status PlugInInstance::GetPosition(int32_t channel, int32_t position, int32_t* result) {
  return fInterface.GetAudioSuitePosition(fInstance, channel, position, result);
}

namespace {
// The first minor version whose table ends with the editor calls.
constexpr uint32_t kEditorMinorVersion = 1;
}  // namespace

Status PlugInInstance::OpenEditor(DAERect* rect) {
  // The low 16 bits are the minor version. A table of minor version 0 ends before the editor
  // functions, so reading one of them would go past its end; each editor call makes this check
  // first. 0x00010000 gives kDAEErr_NoEditor, 0x00010001 goes on.
  if ((fInterface.version & 0xFFFFu) < kEditorMinorVersion) return kDAEErr_NoEditor;
  return fInterface.OpenEditor(fInstance, rect);
}

// A null port takes the port away from the plug-in again, as PlugInEditor::ClearPort does.
Status PlugInInstance::SetEditorPort(DAEPort port) {
  if ((fInterface.version & 0xFFFFu) < kEditorMinorVersion) return kDAEErr_NoEditor;
  return fInterface.SetEditorPort(fInstance, port);
}

Status PlugInInstance::DrawEditor(const DAERect& update) {
  if ((fInterface.version & 0xFFFFu) < kEditorMinorVersion) return kDAEErr_NoEditor;
  return fInterface.DrawEditor(fInstance, &update);
}

Status PlugInInstance::ClickEditor(const DAEEditorClick& click) {
  if ((fInterface.version & 0xFFFFu) < kEditorMinorVersion) return kDAEErr_NoEditor;
  return fInterface.ClickEditor(fInstance, &click);
}

Status PlugInInstance::CloseEditor() {
  if ((fInterface.version & 0xFFFFu) < kEditorMinorVersion) return kDAEErr_NoEditor;
  return fInterface.CloseEditor(fInstance);
}

}  // namespace protools
}  // namespace tarvo
