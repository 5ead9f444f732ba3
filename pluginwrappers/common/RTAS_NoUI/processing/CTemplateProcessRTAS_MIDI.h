// CTemplateProcessRTAS_MIDI: the real-time instance that the RTAS types make, with the kit's MIDI
// part. Its effect initialisation makes one MIDI input node named after the instance's type and
// enables it. The node's events arrive on the host's audio thread (MidiNodeCallback) and are only
// queued there (ITemplateProcess::PostMidiMessage); a run-loop timer on the main thread, every
// 1/24 s, hands the queued note-ons and note-offs to the processing application's queue, whose
// next drain delivers them to the product's document.
//
// The chunk 'midi' ("MIDI Connection Data") is the kit MIDI part's; every other chunk is
// CTemplateProcess's.
#pragma once

#include <memory>

#include "CTemplateProcessRTAS.h"
#include "corefoundation/CFRunLoop.h"
#include "protools/CEffectMIDIDirectDeliveryNode.h"
#include "protools/CEffectProcessMIDI.h"

class CTemplateProcessRTAS_MIDI : public virtual CTemplateProcessRTAS, public virtual CEffectProcessMIDI {
 public:
  // The interval of the timer that hands MIDI notes on: the processing application's own.
  static const CFTimeInterval kMidiInterval;

  CTemplateProcessRTAS_MIDI();
  // Removes the timer, shuts the MIDI part down and deletes the node, before the applications go.
  ~CTemplateProcessRTAS_MIDI() override;

  // CTemplateProcessRTAS's; then the kit's MIDI set-up (its non-zero answer is returned), the node
  // (a type name of at most 63 characters) enabled, and the timer on the main run loop. Main thread.
  int32_t EffectInit() override;

  int32_t GetChunkSize(OSType chunkID, long* size) override;
  int32_t GetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
  int32_t SetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;

  // The node's callback: a packet (flag kMIDIDelivery_Packet) goes to the ITemplateProcess given as
  // context; other flags do nothing. Audio thread.
  static void MidiNodeCallback(int32_t flag, const DirectMidiPacket* packet, void* context);
  // The timer's callout; `info` is the instance. Main thread.
  static void MidiTimerCallback(CFRunLoopTimerRef timer, void* info);

 private:
  void RemoveMidiTimer();

  std::unique_ptr<CEffectMIDIDirectDeliveryNode> fMidiNode;  // null before EffectInit
  CFRunLoopTimerRef fMidiTimer;                              // owned; null before EffectInit
};

// The process factory of the RTAS types: a new instance, or CDAEError -7054 when its framework
// applications could not be made (CTemplateProcess::ValidOrRefused).
CEffectProcess* NewTemplateProcessRTAS();
