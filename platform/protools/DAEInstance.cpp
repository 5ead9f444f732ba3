/*
 * Runs one plug-in process on behalf of a host. Create checks the setup, lets the type's factory
 * make the process and wraps it. Initialize must then succeed before the control, chunk, MIDI,
 * audio and editor calls work. Those calls check state and arguments before handing over to the
 * process. Casts made once in the constructor tell whether it can render in real time, run
 * AudioSuite blocks or take MIDI. An AudioSuite run goes from begin through its blocks to end, and
 * an editor must be opened before it gets a port, draws or takes clicks.
 */
#include "protools/DAEInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "protools/CCustomView.h"
#include "protools/CEffectMIDIDirectDeliveryNode.h"
#include "protools/CEffectProcessAS.h"
#include "protools/CEffectProcessMIDI.h"
#include "protools/CEffectProcessRTAS.h"
#include "protools/CEffectType.h"
#include "protools/CPluginControl.h"
#include "protools/PlugInNames.h"

namespace {
constexpr int32_t kMaxNameLength = 255;
// Larger host buffers than this are taken for a mistake.
constexpr int32_t kMaxHostBufferSize = 1 << 20;

// Shifting a 32-bit value by 32 is undefined, so that case takes the full mask directly. Two
// channels give (1 << 2) - 1 = 3.
uint32_t ChannelMask(int32_t channels) { return channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1u; }

// The host setting a control: its change is not told back to the host, even when the process
// overrides SetControlValue or raises inside it.
class HostSetting {
 public:
  // Keeps the slot's earlier value for the destructor, so a nested setting does not end the outer
  // one and an exception cannot leave the mark behind.
  HostSetting(int32_t* slot, int32_t control) : fSlot(slot), fSaved(*slot) { *slot = control; }
  ~HostSetting() { *fSlot = fSaved; }

 private:
  int32_t* fSlot;
  int32_t fSaved;
};
}  // namespace

// On success the caller owns the new instance, which still needs Initialize. On an error after the
// first check, the out pointer is null.
int32_t DAEInstance::Create(CEffectType* type, uint32_t manufacturerID, const DAEInstanceSetup& setup,
                            DAEInstance** out) {
  if (!type || !out) return kDAEErr_Param;
  *out = nullptr;
  // NaN passes a plain sign test, hence the finite check. Zero is accepted for both values; a
  // buffer size of 0 becomes 32 frames for RTAS in the constructor.
  if (!std::isfinite(setup.sampleRate) || setup.sampleRate < 0.0 || setup.hostBufferSize < 0 ||
      setup.hostBufferSize > kMaxHostBufferSize)
    return kDAEErr_Param;
  int32_t inputs = type->GetInputChannelCount(), outputs = type->GetOutputChannelCount();
  if (inputs < 1 || outputs < 1 || inputs > CEffectProcess::kMaxChannels || outputs > CEffectProcess::kMaxChannels)
    return kDAEErr_Param;
  EffectProcessFactory factory = type->GetProcessFactory();
  if (!factory) return kDAEErr_InstantiationFailed;
  // Held by a unique_ptr, so a process turned down by the kind check is destroyed on return.
  std::unique_ptr<CEffectProcess> process(factory());
  if (!process) return kDAEErr_InstantiationFailed;
  // A type that is not RTAS is treated as AudioSuite. Without this check a mismatched process
  // would leave null the very pointer its kind of call depends on.
  bool kindMatches = type->GetKind() == kDAEKind_RTAS ? dynamic_cast<CEffectProcessRTAS*>(process.get()) != nullptr
                                                       : dynamic_cast<CEffectProcessAS*>(process.get()) != nullptr;
  if (!kindMatches) return kDAEErr_WrongKind;
  *out = new DAEInstance(type, manufacturerID, process.release(), setup);
  return kDAENoErr;
}

// The three cast pointers refer to the object that fProcess owns. One stays null when the process
// lacks that base class, and later calls test for it.
DAEInstance::DAEInstance(CEffectType* type, uint32_t manufacturerID, CEffectProcess* process,
                         const DAEInstanceSetup& setup)
    : fType(type),
      fManufacturerID(manufacturerID),
      fProcess(process),
      fRTAS(dynamic_cast<CEffectProcessRTAS*>(process)),
      fAS(dynamic_cast<CEffectProcessAS*>(process)),
      fMIDI(dynamic_cast<CEffectProcessMIDI*>(process)),
      fSampleRate(setup.sampleRate) {
  // These fields are filled after the factory has returned, so the process's own constructor
  // cannot rely on its type, channel counts or host callbacks. EffectInit is the first hook that
  // can.
  fProcess->fType = type;
  fProcess->fHost = setup.callbacks;
  fProcess->fInputs = type->GetInputChannelCount();
  fProcess->fOutputs = type->GetOutputChannelCount();
  // All channels count as connected until SetConnections says otherwise.
  fProcess->fInputMask = ChannelMask(fProcess->fInputs);
  fProcess->fOutputMask = ChannelMask(fProcess->fOutputs);
  if (fRTAS) fRTAS->fHostBufferSize = setup.hostBufferSize > 0 ? setup.hostBufferSize : 32;
}

// The process goes first: its editor hooks hold plain pointers into the view, which therefore
// outlives them.
DAEInstance::~DAEInstance() {
  fProcess.reset();
  fEditorView.reset();
}

int32_t DAEInstance::CheckInitialized() const {
  // An instance that was not yet initialized and one whose initialization failed give the same
  // error.
  return fState == State::kInitialized ? kDAENoErr : kDAEErr_NotInitialized;
}

CPluginControl* DAEInstance::Control(int32_t control) const { return fProcess->GetControl(control); }

// ---- Life cycle

int32_t DAEInstance::Initialize() {
  // Initialization gets one attempt: a second call after success is a parameter error, and after a
  // failure the instance stays unusable.
  if (fState != State::kMade) return fState == State::kInitialized ? kDAEErr_Param : kDAEErr_NotInitialized;
  // Until EffectInit returns 0 the instance counts as failed, also when it raises.
  fState = State::kFailed;
  int32_t result = fProcess->EffectInit();
  if (result != kDAENoErr) return result;
  fState = State::kInitialized;
  // The state is already kInitialized here, so an error from the sample rate is returned but does
  // not turn the instance into a failed one.
  return fProcess->SetSampleRate(fSampleRate);
}

int32_t DAEInstance::SetSampleRate(double sampleRate) {
  if (!std::isfinite(sampleRate) || sampleRate < 0.0) return kDAEErr_Param;
  fSampleRate = sampleRate;
  // Before initialization the rate is only remembered; Initialize passes it on once EffectInit has
  // succeeded.
  if (fState != State::kInitialized) return kDAENoErr;
  return fProcess->SetSampleRate(sampleRate);
}

int32_t DAEInstance::GetLatency(int32_t* frames) {
  // The error code doubles as the condition: kDAENoErr is zero and lets the call go on.
  if (int32_t r = CheckInitialized()) return r;
  if (!frames) return kDAEErr_Param;
  *frames = 0;
  return fProcess->GetLatency(frames);
}

int32_t DAEInstance::Idle() {
  if (int32_t r = CheckInitialized()) return r;
  return fProcess->ProcessIdle();
}

// ---- Controls

int32_t DAEInstance::GetControlCount(int32_t* count) {
  if (int32_t r = CheckInitialized()) return r;
  if (!count) return kDAEErr_Param;
  *count = fProcess->GetNumControls();
  return kDAENoErr;
}

int32_t DAEInstance::GetControlInfo(int32_t control, DAEControlInfo* info) {
  if (int32_t r = CheckInitialized()) return r;
  CPluginControl* c = Control(control);
  if (!c || !info) return kDAEErr_Param;
  info->id = c->GetID();
  info->kind = c->GetKind();
  info->automatable = c->IsAutomatable() ? 1 : 0;
  info->isMasterBypass = control == fProcess->GetMasterBypassControlIndex() ? 1 : 0;
  info->stepCount = c->GetStepCount();
  info->defaultValue = c->GetDefaultValue();
  info->minimum = c->GetMinimumNative();
  info->maximum = c->GetMaximumNative();
  info->step = c->GetStepNative();
  info->defaultNative = c->GetDefaultNative();
  return kDAENoErr;
}

int32_t DAEInstance::GetControlName(int32_t control, int32_t maxLength, char* name, int32_t nameSize) {
  if (int32_t r = CheckInitialized()) return r;
  // The upper limit on maxLength makes sure the scratch buffer below has room for the name and its
  // terminator.
  if (!Control(control) || !name || nameSize < 1 || maxLength < 1 || maxLength > kMaxNameLength) return kDAEErr_Param;
  name[0] = 0;
  // The process writes into a buffer of its own that holds any name it may write; whatever it
  // leaves there is cut to maxLength and terminated before the host sees it.
  char scratch[kMaxNameLength + 1] = {};
  int16_t extra = 0;
  int32_t result = fProcess->GetControlName(control, scratch, maxLength, 0, &extra);
  scratch[maxLength] = 0;
  if (result == kDAENoErr) CopyPlugInString(scratch, name, nameSize);
  return result;
}

int32_t DAEInstance::GetControlValue(int32_t control, int32_t* value) {
  if (int32_t r = CheckInitialized()) return r;
  if (!Control(control) || !value) return kDAEErr_Param;
  *value = fProcess->GetControlValue(control);
  return kDAENoErr;
}

int32_t DAEInstance::SetControlValue(int32_t control, int32_t value) {
  if (int32_t r = CheckInitialized()) return r;
  if (!Control(control)) return kDAEErr_Param;
  HostSetting setting(&fProcess->fHostSetting, control);
  return fProcess->SetControlValue(control, value);
}

int32_t DAEInstance::GetControlValueString(int32_t control, int32_t value, int32_t maxLength, char* text,
                                           int32_t textSize) {
  if (int32_t r = CheckInitialized()) return r;
  CPluginControl* c = Control(control);
  if (!c || !text || textSize < 1 || maxLength < 1) return kDAEErr_Param;
  // Two limits apply, maxLength to the text and textSize to the buffer. With maxLength 3, the text
  // 12.50 is cut to 12. before it is copied.
  CopyPlugInString(c->GetValueString(value).substr(0, size_t(maxLength)), text, textSize);
  return kDAENoErr;
}

int32_t DAEInstance::ControlValueToNative(int32_t control, int32_t value, double* native) {
  if (int32_t r = CheckInitialized()) return r;
  CPluginControl* c = Control(control);
  if (!c || !native) return kDAEErr_Param;
  *native = c->ToNative(value);
  return kDAENoErr;
}

int32_t DAEInstance::NativeToControlValue(int32_t control, double native, int32_t* value) {
  if (int32_t r = CheckInitialized()) return r;
  CPluginControl* c = Control(control);
  if (!c || !value) return kDAEErr_Param;
  *value = c->FromNative(native);
  return kDAENoErr;
}

// ---- Real time

int32_t DAEInstance::SetConnections(uint32_t inputMask, uint32_t outputMask) {
  // Bits beyond the channel count are refused and both masks stay as they were. With two inputs,
  // mask 0x5 is an error because bit 2 lies outside 0x3.
  if ((inputMask & ~ChannelMask(fProcess->fInputs)) || (outputMask & ~ChannelMask(fProcess->fOutputs)))
    return kDAEErr_Param;
  fProcess->fInputMask = inputMask;
  fProcess->fOutputMask = outputMask;
  return kDAENoErr;
}

void DAEInstance::ClearOutputs(float* const* outputs, int32_t count, int32_t frames) {
  // This also runs for refused calls, whose arguments may be null or negative.
  if (!outputs || frames <= 0) return;
  for (int32_t c = 0; c < count; ++c)
    if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * size_t(frames));
}

int32_t DAEInstance::Render(const float* const* inputs, int32_t inputCount, float* const* outputs,
                            int32_t outputCount, int32_t frames) {
  // The result is carried along instead of being returned at once, because a refusal has to reach
  // the branch below that silences the outputs. Testing the kind first also keeps the null fRTAS
  // from being used.
  int32_t result = fRTAS ? CheckInitialized() : kDAEErr_WrongKind;
  if (result == kDAENoErr && (inputCount != fProcess->fInputs || outputCount != fProcess->fOutputs || frames < 0 ||
                              !inputs || !outputs))
    result = kDAEErr_Param;
  if (result == kDAENoErr && frames > fRTAS->GetHostBufferSize()) result = kDAEErr_TooManyFrames;
  // Only connected channels need a buffer; for the others a null pointer is accepted and passed
  // on.
  for (int32_t c = 0; result == kDAENoErr && c < inputCount; ++c)
    if (fProcess->IsInputConnected(c + 1) && !inputs[c]) result = kDAEErr_Param;
  for (int32_t c = 0; result == kDAENoErr && c < outputCount; ++c)
    if (fProcess->IsOutputConnected(c + 1) && !outputs[c]) result = kDAEErr_Param;
  if (result != kDAENoErr) {
    // The host plays whatever its buffers hold: a refused buffer is silence, never stale audio.
    if (outputCount >= 0 && outputCount <= CEffectProcess::kMaxChannels) ClearOutputs(outputs, outputCount, frames);
    return result;
  }
  // RenderAudio gets arrays of kMaxChannels entries, with null in those past the channels in use.
  float* in[CEffectProcess::kMaxChannels] = {};
  float* out[CEffectProcess::kMaxChannels] = {};
  // The cast is needed because RenderAudio takes inputs and outputs as the same pointer type.
  // Samples are not copied, so the process works on the host's own buffers.
  for (int32_t c = 0; c < inputCount; ++c) in[c] = const_cast<float*>(inputs[c]);
  for (int32_t c = 0; c < outputCount; ++c) out[c] = outputs[c];
  // An output the process leaves alone reads as silence; a buffer the host renders in place
  // (an output that is also an input) keeps its input.
  for (int32_t c = 0; c < outputCount; ++c) {
    if (!fProcess->IsOutputConnected(c + 1) || frames == 0) continue;
    bool inPlace = false;
    // Compares with all inputs and not just the one of the same number, since output 1 may share
    // its buffer with input 2, and clearing it would erase that input before it is read.
    for (int32_t i = 0; i < inputCount; ++i) inPlace = inPlace || in[i] == out[c];
    if (!inPlace) std::memset(out[c], 0, sizeof(float) * size_t(frames));
  }
  fRTAS->RenderAudio(in, out, frames);
  return kDAENoErr;
}

int32_t DAEInstance::GetMeters(int32_t* values, char* clips, int32_t count) {
  if (int32_t r = CheckInitialized()) return r;
  if (!values || !clips || count != fProcess->fOutputs) return kDAEErr_Param;
  // Cleared first, so a process that fills in only some channels reports zero for the rest.
  std::memset(values, 0, sizeof(int32_t) * size_t(count));
  std::memset(clips, 0, size_t(count));
  fProcess->GetMeters(values, clips);
  return kDAENoErr;
}

// ---- MIDI

int32_t DAEInstance::GetMIDINodeCount(int32_t* count) {
  if (int32_t r = CheckInitialized()) return r;
  if (!count) return kDAEErr_Param;
  *count = fMIDI ? fMIDI->GetMIDIPort()->CountNodes() : 0;
  return kDAENoErr;
}

int32_t DAEInstance::GetMIDINodeName(int32_t node, char* name, int32_t nameSize) {
  if (int32_t r = CheckInitialized()) return r;
  // Node indexes start at 0, unlike control and channel numbers. A process without MIDI has no
  // nodes, so any index is a parameter error.
  CEffectMIDIDirectDeliveryNode* n = fMIDI ? fMIDI->GetMIDIPort()->GetNode(node) : nullptr;
  if (!n || !name || nameSize < 1) return kDAEErr_Param;
  CopyPlugInString(n->GetName(), name, nameSize);
  return kDAENoErr;
}

int32_t DAEInstance::DeliverMIDI(int32_t node, const DAEMIDIEvent* events, int32_t count) {
  if (int32_t r = CheckInitialized()) return r;
  CEffectMIDIDirectDeliveryNode* n = fMIDI ? fMIDI->GetMIDIPort()->GetNode(node) : nullptr;
  // A count of zero is valid, may come with a null list and delivers nothing.
  if (!n || count < 0 || (count > 0 && !events)) return kDAEErr_Param;
  // Every event is checked before any is delivered: a bad list delivers nothing.
  for (int32_t i = 0; i < count; ++i)
    if (events[i].length < 1 || events[i].length > 3 || events[i].bytes[0] < 0x80 || events[i].sampleOffset < 0)
      return kDAEErr_Param;
  // Each event now starts with a status byte, as a first byte below 0x80 was refused above. The
  // node may still drop an event because it is disabled or its mask excludes the channel, and the
  // host is not told.
  for (int32_t i = 0; i < count; ++i) n->Deliver(events[i]);
  return kDAENoErr;
}

// ---- Chunks

int32_t DAEInstance::GetChunkCount(int32_t* count) {
  if (int32_t r = CheckInitialized()) return r;
  if (!count) return kDAEErr_Param;
  *count = int32_t(fProcess->GetChunks().size());
  return kDAENoErr;
}

int32_t DAEInstance::GetChunkInfo(int32_t index, uint32_t* chunkID, int32_t* registration, char* name,
                                  int32_t nameSize) {
  if (int32_t r = CheckInitialized()) return r;
  const auto& chunks = fProcess->GetChunks();
  if (index < 0 || size_t(index) >= chunks.size() || !chunkID || !registration || !name || nameSize < 1)
    return kDAEErr_Param;
  *chunkID = chunks[size_t(index)].id;
  *registration = chunks[size_t(index)].registration;
  CopyPlugInString(chunks[size_t(index)].name, name, nameSize);
  return kDAENoErr;
}

int32_t DAEInstance::GetChunkSize(uint32_t chunkID, int32_t* size) {
  if (int32_t r = CheckInitialized()) return r;
  if (!size) return kDAEErr_Param;
  // Only IDs registered through AddChunk reach the process.
  if (!fProcess->HasChunk(chunkID)) return kDAEErr_BadChunk;
  long answer = 0;
  int32_t result = fProcess->GetChunkSize(chunkID, &answer);
  if (result != kDAENoErr) return result;
  // long can be wider than the host's 32-bit size, so the answer is checked before it is narrowed.
  // A size below the header cannot belong to a chunk.
  if (answer < kChunkHeaderSize || answer > INT32_MAX) return kDAEErr_BadChunk;
  *size = int32_t(answer);
  return kDAENoErr;
}

int32_t DAEInstance::GetChunk(uint32_t chunkID, void* buffer, int32_t bufferSize, int32_t* written) {
  if (int32_t r = CheckInitialized()) return r;
  if (!buffer || !written || bufferSize < kChunkHeaderSize) return kDAEErr_Param;
  *written = 0;
  if (!fProcess->HasChunk(chunkID)) return kDAEErr_BadChunk;
  // The process fills a chunk of the library's, aligned for the header and as large as the host's
  // buffer; only a size it reports within that room is copied out.
  std::vector<uint64_t> storage((size_t(bufferSize) + 7) / 8, 0);
  // The storage is counted in 8-byte words rounded up, so a 50-byte buffer gets 7 words, or 56
  // bytes.
  auto* chunk = reinterpret_cast<SFicPlugInChunk*>(storage.data());
  // Tells the process how much room it has; CProcess::GetChunk compares its own size with this and
  // then overwrites it.
  chunk->fSize = bufferSize;
  for (const CProcess::ChunkEntry& entry : fProcess->GetChunks())
    if (entry.id == chunkID) {
      chunk->fVersion = entry.registration;
      CopyPlugInString(entry.name, chunk->fName, sizeof chunk->fName);
    }
  // The identifying fields are filled in ahead of the call, so a process that sets only the size
  // and the data still returns a complete header.
  chunk->fManufacturerID = fManufacturerID;
  chunk->fProductID = fType->GetProductID();
  chunk->fTypeID = fType->GetTypeID();
  chunk->fChunkID = chunkID;
  int32_t result = fProcess->GetChunk(chunkID, chunk);
  if (result != kDAENoErr) return result;
  if (chunk->fSize < kChunkHeaderSize || chunk->fSize > bufferSize) return kDAEErr_BadChunk;
  std::memcpy(buffer, chunk, size_t(chunk->fSize));
  *written = chunk->fSize;
  return kDAENoErr;
}

int32_t DAEInstance::SetChunk(uint32_t chunkID, const void* bytes, int32_t size) {
  if (int32_t r = CheckInitialized()) return r;
  if (!bytes) return kDAEErr_Param;
  if (!fProcess->HasChunk(chunkID) || size < kChunkHeaderSize) return kDAEErr_BadChunk;
  // The size word must not claim more than the host handed over, nor less than the header.
  SFicPlugInChunk header;
  // Copied out rather than read in place, because the host's bytes need not be aligned for the
  // structure.
  std::memcpy(&header, bytes, size_t(kChunkHeaderSize));
  // Bytes after the stated size are ignored, and a chunk saved under another ID is refused.
  if (header.fSize < kChunkHeaderSize || header.fSize > size || header.fChunkID != chunkID) return kDAEErr_BadChunk;
  // The process gets an aligned copy that it may change without touching the host's bytes. The
  // extra word leaves at least 8 zero bytes after the data.
  std::vector<uint64_t> storage((size_t(header.fSize) + 7) / 8 + 1, 0);
  std::memcpy(storage.data(), bytes, size_t(header.fSize));
  return fProcess->SetChunk(chunkID, reinterpret_cast<SFicPlugInChunk*>(storage.data()));
}

// ---- AudioSuite

int32_t DAEInstance::CheckAudioSuiteRecords(const DAEAudioBlock* inputs, const DAEAudioBlock* outputs,
                                            int32_t channelCount, bool block, int32_t* frames) const {
  // Used in two ways: without block it measures the largest connected input of a coming run, and
  // with block it checks real buffers against that size. One channel count has to match inputs and
  // outputs alike, so an AudioSuite process needs as many of one as of the other.
  if (!inputs || !outputs || channelCount != fProcess->fInputs || channelCount != fProcess->fOutputs)
    return kDAEErr_Param;
  // -1 means that no connected input was seen yet, so a first input of 0 frames still sets the
  // length the others must match.
  int32_t n = -1;
  for (int32_t c = 0; c < channelCount; ++c) {
    if (!fProcess->IsInputConnected(c + 1)) continue;
    const DAEAudioBlock& in = inputs[c];
    if (in.sampleFormat != kDAESampleFormat_Float32) return kDAEErr_UnsupportedFormat;
    if (in.byteCount < 0 || in.frameCount < 0) return kDAEErr_Param;
    if (!block) {
      // At the start of a run only the announced capacity matters, and data may still be null.
      // Inputs of 4096 and 2048 bytes give 1024 frames.
      n = std::max(n, in.byteCount / int32_t(sizeof(float)));
      continue;
    }
    if (!in.data || in.byteCount / int32_t(sizeof(float)) < in.frameCount) return kDAEErr_Param;
    // fRunBlockFrames was set by BeginAudioSuiteRun, so a block cannot be longer than the run
    // announced.
    if (in.frameCount > fRunBlockFrames) return kDAEErr_TooManyFrames;
    if (n >= 0 && in.frameCount != n) return kDAEErr_Param;
    n = in.frameCount;
  }
  // Without a connected input the length becomes 0.
  n = std::max(n, 0);
  for (int32_t c = 0; c < channelCount; ++c) {
    if (!fProcess->IsOutputConnected(c + 1)) continue;
    const DAEAudioBlock& out = outputs[c];
    if (out.sampleFormat != kDAESampleFormat_Float32) return kDAEErr_UnsupportedFormat;
    if (out.byteCount < 0) return kDAEErr_Param;
    if (block && (!out.data || out.byteCount / int32_t(sizeof(float)) < n)) return kDAEErr_Param;
  }
  *frames = n;
  return kDAENoErr;
}

int32_t DAEInstance::BeginAudioSuiteRun(const DAEAudioBlock* inputs, const DAEAudioBlock* outputs,
                                        int32_t channelCount, int32_t processMode) {
  int32_t result = fAS ? CheckInitialized() : kDAEErr_WrongKind;
  if (result != kDAENoErr) return result;
  // Runs do not nest; the current one has to end before another can begin.
  if (fInRun || (processMode != kDAEProcessMode_Render && processMode != kDAEProcessMode_Preview))
    return kDAEErr_Param;
  int32_t blockFrames = 0;
  if (int32_t r = CheckAudioSuiteRecords(inputs, outputs, channelCount, false, &blockFrames)) return r;
  for (int32_t c = 0; c < channelCount; ++c) {
    // The process works on copies of the records, which it reaches through GetInputBlock and
    // GetOutputBlock.
    fAS->fInputBlocks[c] = inputs[c];
    fAS->fOutputBlocks[c] = outputs[c];
  }
  fAS->fProcessMode = processMode;
  fRunBlockFrames = blockFrames;
  fInRun = true;
  // Mode, blocks and frame limit are in place before this call, so the process can read them in
  // it. If it refuses, the run is cancelled and a later EndAudioSuiteRun gets
  // kDAEErr_NotProcessing.
  result = fAS->SetProcessing(true);
  if (result != kDAENoErr) fInRun = false;
  return result;
}

int32_t DAEInstance::ProcessAudioSuiteBlock(DAEAudioBlock* inputs, DAEAudioBlock* outputs, int32_t channelCount,
                                            int32_t* produced) {
  int32_t result = fAS ? CheckInitialized() : kDAEErr_WrongKind;
  if (result != kDAENoErr) return result;
  if (!produced) return kDAEErr_Param;
  *produced = 0;
  if (!fInRun) return kDAEErr_NotProcessing;
  int32_t frames = 0;
  if (int32_t r = CheckAudioSuiteRecords(inputs, outputs, channelCount, true, &frames)) return r;
  for (int32_t c = 0; c < channelCount; ++c) {
    fAS->fInputBlocks[c] = inputs[c];
    fAS->fOutputBlocks[c] = outputs[c];
    bool inPlace = false;
    for (int32_t i = 0; i < channelCount; ++i) inPlace = inPlace || inputs[i].data == outputs[c].data;
    // Clears the whole byteCount and not just this block's frames, so the rest of the buffer is
    // silent too. A buffer shared with an input is left alone, as it still holds the audio to
    // process.
    if (fProcess->IsOutputConnected(c + 1) && !inPlace) std::memset(outputs[c].data, 0, size_t(outputs[c].byteCount));
  }
  // The process is called even when bypassed and has to act on the flag itself.
  result = fAS->ProcessBlock(fProcess->IsBypassed());
  for (int32_t c = 0; c < channelCount; ++c) {
    // Frame counts go back to the host's records, so changes the process made to its copies become
    // visible there, even when it reports an error.
    inputs[c].frameCount = fAS->fInputBlocks[c].frameCount;
    outputs[c].frameCount = fAS->fOutputBlocks[c].frameCount;
    // The host's buffers are its own again once the block is done.
    fAS->fInputBlocks[c].data = nullptr;
    fAS->fOutputBlocks[c].data = nullptr;
  }
  // A negative result is the process's error code; zero or more is the number of frames it
  // produced.
  if (result < 0) return result;
  // A plug-in that reports more than the outputs had room for is not believed.
  for (int32_t c = 0; c < channelCount; ++c)
    if (fProcess->IsOutputConnected(c + 1) && result > outputs[c].byteCount / int32_t(sizeof(float)))
      return kDAEErr_TooManyFrames;
  *produced = result;
  return kDAENoErr;
}

int32_t DAEInstance::EndAudioSuiteRun() {
  int32_t result = fAS ? CheckInitialized() : kDAEErr_WrongKind;
  if (result != kDAENoErr) return result;
  if (!fInRun) return kDAEErr_NotProcessing;
  // Cleared before the call, so the run is over even if the process reports an error.
  fInRun = false;
  return fAS->SetProcessing(false);
}

int32_t DAEInstance::GetAudioSuitePosition(int32_t channel, int32_t position, int32_t* result) {
  int32_t status = fAS ? CheckInitialized() : kDAEErr_WrongKind;
  if (status != kDAENoErr) return status;
  if (!result || channel < 1 || channel > fProcess->fOutputs) return kDAEErr_Param;
  return fAS->GetPosition(int16_t(channel), position, result);
}

// ---- The editor in a host window

int32_t DAEInstance::OpenEditor(DAERect* rect) {
  if (int32_t r = CheckInitialized()) return r;
  if (!rect) return kDAEErr_Param;
  // The view is built on the first open and then kept, so opening again after CloseEditor reuses
  // it. A process without an editor returns null, as CProcess does by default.
  if (!fEditorView) fEditorView.reset(fProcess->CreateCustomView());
  if (!fEditorView) return kDAEErr_NoEditor;
  Rect editor{0, 0, 0, 0};
  fProcess->GetEditorRect(&editor);
  *rect = DAERect{editor.top, editor.left, editor.bottom, editor.right};
  return kDAENoErr;
}

int32_t DAEInstance::SetEditorPort(DAEPort port) {
  if (int32_t r = CheckInitialized()) return r;
  if (!fEditorView) return kDAEErr_NoEditor;
  fProcess->SetEditorPort(port);
  return kDAENoErr;
}

int32_t DAEInstance::DrawEditor(const DAERect* update) {
  if (int32_t r = CheckInitialized()) return r;
  if (!update) return kDAEErr_Param;
  CGrafPtr port = fProcess->GetEditorPort();
  if (!fEditorView || !port) return kDAEErr_NoEditor;
  Rect area{update->top, update->left, update->bottom, update->right};
  // The view draws in the current port; the host's stays current afterwards, whatever happens.
  CGrafPtr saved = nullptr;
  QDSwapPort(port, &saved);
  // Restoring in a destructor covers the case where Draw throws.
  struct Restore {
    CGrafPtr port;
    ~Restore() { SetPort(port); }
  } restore{saved};
  // CCustomView::Draw tests only the visibility of its children, so the outermost view is tested
  // here.
  if (fEditorView->IsShown()) fEditorView->Draw(&area);
  return kDAENoErr;
}

int32_t DAEInstance::ClickEditor(const DAEEditorClick* click) {
  if (int32_t r = CheckInitialized()) return r;
  if (!click) return kDAEErr_Param;
  if (!fEditorView || !fProcess->GetEditorPort()) return kDAEErr_NoEditor;
  // The position is passed on unconverted, and CCustomView::Click compares it with the children's
  // rectangles, so the host must give it in the coordinates of the editor view.
  EventRecord event{mouseDown, 0, click->when, Point{click->v, click->h}, click->modifiers};
  if (fEditorView->IsShown()) fEditorView->Click(&event);
  return kDAENoErr;
}

int32_t DAEInstance::CloseEditor() {
  if (int32_t r = CheckInitialized()) return r;
  if (!fEditorView) return kDAEErr_NoEditor;
  // Only the port is dropped. DrawEditor and ClickEditor answer kDAEErr_NoEditor until a new port
  // is set, while the view lives on with the instance.
  fProcess->SetEditorPort(nullptr);
  return kDAENoErr;
}
