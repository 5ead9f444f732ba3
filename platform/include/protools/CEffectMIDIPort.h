// The MIDI input of one instance: the list of its delivery nodes, through which the library hands
// the host's MIDI events to the plug-in. Nodes enter the list when they are made and leave it when
// they are deleted; the port does not own them.
#pragma once

#include <cstdint>
#include <vector>

class CEffectMIDIDirectDeliveryNode;

class CEffectMIDIPort {
 public:
  CEffectMIDIPort();
  // Nodes still listed are forgotten, not deleted.
  ~CEffectMIDIPort();
  CEffectMIDIPort(const CEffectMIDIPort&) = delete;
  CEffectMIDIPort& operator=(const CEffectMIDIPort&) = delete;

  int32_t CountNodes() const { return int32_t(fNodes.size()); }
  // Null outside 0 .. CountNodes() - 1.
  CEffectMIDIDirectDeliveryNode* GetNode(int32_t index) const;

 private:
  friend class CEffectMIDIDirectDeliveryNode;
  void AddNode(CEffectMIDIDirectDeliveryNode* node);
  void RemoveNode(CEffectMIDIDirectDeliveryNode* node);

  std::vector<CEffectMIDIDirectDeliveryNode*> fNodes;
};
