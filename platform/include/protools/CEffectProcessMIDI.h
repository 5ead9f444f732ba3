// The MIDI part of an instance: its MIDI port, the set-up and shut-down of its MIDI input, and the
// chunk 'midi' ("MIDI Connection Data") that saves which of its nodes are enabled. An instance
// class that also derives from another form of CEffectProcess overrides the chunk operations and
// hands 'midi' to this class.
#pragma once

#include "protools/CEffectMIDIPort.h"
#include "protools/CEffectProcess.h"

constexpr OSType kMIDIChunkID = 'midi';

class CEffectProcessMIDI : public virtual CEffectProcess {
 public:
  CEffectProcessMIDI();
  ~CEffectProcessMIDI() override;

  // Sets the MIDI part up; answers 0 (also when it is already set up). Main thread.
  int32_t InitializeMIDI();
  bool IsMIDIInitialized() const { return fInitialized; }
  // Disables every node of the port and ends the set-up; answers 0. Main thread.
  int32_t ShutdownMIDI();
  // The port that the instance's nodes are made on.
  CEffectMIDIPort* GetMIDIPort() { return &fPort; }

  // 'midi' here; every other chunk goes to CProcess.
  int32_t GetChunkSize(OSType chunkID, long* size) override;
  int32_t GetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
  int32_t SetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;

 private:
  CEffectMIDIPort fPort;
  bool fInitialized = false;
};
