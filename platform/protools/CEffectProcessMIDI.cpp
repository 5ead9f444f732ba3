/*
 * Adds a MIDI port to an effect and saves which of its nodes are enabled in a chunk of its own.
 * Requests for other chunk IDs go on to CEffectProcess, which keeps the controls chunk working.
 * Reading and writing share one layout: two nodes take the header plus 12 bytes, for the count and
 * two flags.
 */
#include "protools/CEffectProcessMIDI.h"

#include <cstring>

#include "protools/CEffectMIDIDirectDeliveryNode.h"

namespace {
// The 'midi' chunk after its header: the node count, then one 32-bit enabled flag per node.
int32_t MIDIChunkSize(int32_t nodes) { return kChunkHeaderSize + 4 + 4 * nodes; }
}  // namespace

CEffectProcessMIDI::CEffectProcessMIDI() { AddChunk(kMIDIChunkID, "MIDI Connection Data", kSettingsChunkRegistration); }

CEffectProcessMIDI::~CEffectProcessMIDI() = default;

int32_t CEffectProcessMIDI::InitializeMIDI() {
  fInitialized = true;
  return 0;
}

int32_t CEffectProcessMIDI::ShutdownMIDI() {
  // Going through SetEnabled lets the callback of a node that was on hear that delivery has ended.
  for (int32_t i = 0; i < fPort.CountNodes(); ++i) fPort.GetNode(i)->SetEnabled(false, 0);
  fInitialized = false;
  return 0;
}

int32_t CEffectProcessMIDI::GetChunkSize(OSType chunkID, long* size) {
  if (chunkID != kMIDIChunkID) return CEffectProcess::GetChunkSize(chunkID, size);
  if (!size) return kDAEErr_Param;
  *size = MIDIChunkSize(fPort.CountNodes());
  return 0;
}

int32_t CEffectProcessMIDI::GetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  if (chunkID != kMIDIChunkID) return CEffectProcess::GetChunk(chunkID, chunk);
  if (!chunk) return kDAEErr_Param;
  int32_t count = fPort.CountNodes();
  // On entry fSize is the room the caller offers; on success it becomes the size really used,
  // header included.
  if (chunk->fSize < MIDIChunkSize(count)) return kDAEErr_BadChunk;
  chunk->fSize = MIDIChunkSize(count);
  std::memcpy(chunk->fData, &count, 4);
  for (int32_t i = 0; i < count; ++i) {
    int32_t enabled = fPort.GetNode(i)->IsEnabled() ? 1 : 0;
    std::memcpy(chunk->fData + 4 + 4 * i, &enabled, 4);
  }
  return 0;
}

int32_t CEffectProcessMIDI::SetChunk(OSType chunkID, SFicPlugInChunk* chunk) {
  if (chunkID != kMIDIChunkID) return CEffectProcess::SetChunk(chunkID, chunk);
  if (!chunk) return kDAEErr_Param;
  int32_t count = 0;
  // The count word has to lie inside the chunk before it is read.
  if (chunk->fSize < kChunkHeaderSize + 4) return kDAEErr_BadChunk;
  std::memcpy(&count, chunk->fData, 4);
  // Saved for another set of nodes: refused whole.
  if (count != fPort.CountNodes() || chunk->fSize != MIDIChunkSize(count)) return kDAEErr_BadChunk;
  // Flags are matched to nodes by position alone, so nodes must attach to the port in the same
  // order when a state is saved and when it is loaded.
  for (int32_t i = 0; i < count; ++i) {
    int32_t enabled;
    std::memcpy(&enabled, chunk->fData + 4 + 4 * i, 4);
    fPort.GetNode(i)->SetEnabled(enabled != 0, 0);
  }
  return 0;
}
