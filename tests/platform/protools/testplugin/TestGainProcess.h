// The part of the test plug-in's instances that both kinds share: a gain with a master bypass, a
// level (linear 0..100 %, default 100) and a mode (five values: normal, inverted, muted, half,
// double), the settings chunk 'tgst', a read-only chunk 'info' that shows what the instance has
// been told, and MIDI notes taken on the audio thread and applied at idle time.
//
// Controls: 1 "Master Bypass\nBypass" ('bypa'), 2 "Level\nLvl" ('levl'), 3 "Mode\nMd" ('mode').
// A note-on received sets, at the next idle call, Level to the note number (so notes above 100
// are limited to 100) and Mode to the velocity modulo 5, each between a touch and a release.
#pragma once

#include <atomic>
#include <string>

#include "protools/CEffectMIDIDirectDeliveryNode.h"
#include "protools/CEffectProcess.h"

constexpr OSType kSettingsChunk = 'tgst';
constexpr OSType kInfoChunk = 'info';

class TestGainProcess : public virtual CEffectProcess {
 public:
  enum { kBypassControl = 1, kLevelControl = 2, kModeControl = 3 };

  TestGainProcess();
  ~TestGainProcess() override;

  int32_t EffectInit() override;
  int32_t SetSampleRate(double sampleRate) override;
  int32_t ProcessIdle() override;
  int32_t ControlValueChanged(int32_t control) override;
  int32_t GetChunkSize(OSType chunkID, long* size) override;
  int32_t GetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;
  int32_t SetChunk(OSType chunkID, SFicPlugInChunk* chunk) override;

 protected:
  // The factor the signal is multiplied by: level / 100 times the mode's factor. Any thread.
  float Gain() const;
  // Logs a MIDI packet and keeps the last note-on for the next idle call. Audio thread.
  void TakeMidi(const DirectMidiPacket& packet);
  // Lines of the instance's kind for the 'info' chunk.
  virtual std::string KindInfo() const { return std::string(); }

 private:
  std::string SettingsText() const;
  std::string InfoText() const;
  std::string ChunkText(OSType chunkID) const;

  double fLastRate = 0.0;
  int fInits = 0;
  int fRateCalls = 0;
  int fChanges = 0;
  int fIdles = 0;
  // MIDI packets received (audio thread writes, main thread reads after the fact).
  static constexpr int kMidiLogSize = 32;
  struct LoggedMidi {
    uint8_t bytes[3];
    uint32_t offset;
  };
  LoggedMidi fMidiLog[kMidiLogSize] = {};
  std::atomic<int> fMidiCount{0};
  // The last note-on, note << 8 | velocity, or -1.
  std::atomic<int> fPendingNote{-1};
};
