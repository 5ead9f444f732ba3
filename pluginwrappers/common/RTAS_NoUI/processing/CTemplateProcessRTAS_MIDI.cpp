/*
 * Adds MIDI input to the real-time instance and manages the lifetime of the node and the run-loop
 * timer that carry it. EffectInit builds on the audio set-up and gives both callbacks a raw
 * pointer to the instance. Packets enter through MidiNodeCallback, and MidiTimerCallback later has
 * the instance deliver them, so the destructor must stop both sources while the object is still
 * whole.
 */
#include "CTemplateProcessRTAS_MIDI.h"

#include "ZException.h"
#include "protools/CProcessType.h"

namespace {
constexpr int kNodeNameLength = 63;
}  // namespace

const CFTimeInterval CTemplateProcessRTAS_MIDI::kMidiInterval = CFTimeInterval(1.0f / 24.0f);

CTemplateProcessRTAS_MIDI::CTemplateProcessRTAS_MIDI() : fMidiTimer(nullptr) {}

CTemplateProcessRTAS_MIDI::~CTemplateProcessRTAS_MIDI() {
  // The timer's context does not retain the instance, so the timer has to go before anything it
  // could reach is taken down.
  RemoveMidiTimer();
  if (IsMIDIInitialized()) ShutdownMIDI();
  fMidiNode.reset();
}

void CTemplateProcessRTAS_MIDI::RemoveMidiTimer() {
  if (!fMidiTimer) return;
  // Invalidating takes the timer off the run loop; the release gives back the reference from
  // CFRunLoopTimerCreate.
  CFRunLoopTimerInvalidate(fMidiTimer);
  CFRelease(fMidiTimer);
  fMidiTimer = nullptr;
}

int32_t CTemplateProcessRTAS_MIDI::EffectInit() {
  int32_t result = CTemplateProcessRTAS::EffectInit();
  if (result != 0) return result;
  result = InitializeMIDI();
  if (result != 0) return result;
  CProcessType* type = GetProcessType();
  // Without a type there is no name for the node, and initialisation succeeds with neither node
  // nor timer.
  if (!type) return 0;
  char name[kNodeNameLength + 1] = {};
  type->GetProcessTypeName(kNodeNameLength, name);
  // The context travels as void*, so it is converted here to ITemplateProcess*, the type
  // MidiNodeCallback casts back to. A plain this could be a different address under virtual
  // inheritance.
  fMidiNode.reset(new CEffectMIDIDirectDeliveryNode(GetMIDIPort(), 0, MidiNodeCallback,
                                                    static_cast<ITemplateProcess*>(this), 0, name));
  CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
  fMidiTimer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + kMidiInterval, kMidiInterval, 0,
                                    0, MidiTimerCallback, &context);
  // The common modes keep the timer firing while the run loop tracks a mouse or menu, not just in
  // the default mode.
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), fMidiTimer, kCFRunLoopCommonModes);
  return fMidiNode->SetEnabled(true, 0);
}

int32_t CTemplateProcessRTAS_MIDI::GetChunkSize(OSType chunkID, long* size) {
  // GetChunkSize, GetChunk and SetChunk must choose the base by the same test, or one base would
  // size a chunk that the other fills.
  return chunkID == kMIDIChunkID ? CEffectProcessMIDI::GetChunkSize(chunkID, size)
                                 : CTemplateProcess::GetChunkSize(chunkID, size);
}

int32_t CTemplateProcessRTAS_MIDI::GetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  return chunkID == kMIDIChunkID ? CEffectProcessMIDI::GetChunk(chunkID, chunk)
                                 : CTemplateProcess::GetChunk(chunkID, chunk);
}

int32_t CTemplateProcessRTAS_MIDI::SetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  return chunkID == kMIDIChunkID ? CEffectProcessMIDI::SetChunk(chunkID, chunk)
                                 : CTemplateProcess::SetChunk(chunkID, chunk);
}

void CTemplateProcessRTAS_MIDI::MidiNodeCallback(int32_t flag, const DirectMidiPacket* packet, void* context) {
  if (flag != kMIDIDelivery_Packet || !packet || !context) return;
  static_cast<ITemplateProcess*>(context)->PostMidiMessage(packet->mTimestamp, packet->mData);
}

// Nothing raised may leave a run-loop callout.
void CTemplateProcessRTAS_MIDI::MidiTimerCallback(CFRunLoopTimerRef, void* info) {
  auto* instance = static_cast<CTemplateProcessRTAS_MIDI*>(info);
  if (!instance) return;
  try {
    instance->DeliverMidiMessages();
  } catch (tarvo::ZException& e) {
    e.Report();
  }
}

CEffectProcess* NewTemplateProcessRTAS() {
  return CTemplateProcess::ValidOrRefused(new CTemplateProcessRTAS_MIDI);
}
