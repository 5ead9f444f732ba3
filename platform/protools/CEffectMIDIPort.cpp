/*
 * Lists the MIDI nodes attached to it without owning them; nodes add and remove themselves.
 */
#include "protools/CEffectMIDIPort.h"

#include <algorithm>

#include "protools/CEffectMIDIDirectDeliveryNode.h"

CEffectMIDIPort::CEffectMIDIPort() = default;

CEffectMIDIPort::~CEffectMIDIPort() {
  // A node that outlives the port would otherwise call RemoveNode on a destroyed object.
  for (CEffectMIDIDirectDeliveryNode* node : fNodes) node->fPort = nullptr;
}

CEffectMIDIDirectDeliveryNode* CEffectMIDIPort::GetNode(int32_t index) const {
  return index >= 0 && index < CountNodes() ? fNodes[size_t(index)] : nullptr;
}

void CEffectMIDIPort::AddNode(CEffectMIDIDirectDeliveryNode* node) { fNodes.push_back(node); }

void CEffectMIDIPort::RemoveNode(CEffectMIDIDirectDeliveryNode* node) {
  fNodes.erase(std::remove(fNodes.begin(), fNodes.end(), node), fNodes.end());
}
