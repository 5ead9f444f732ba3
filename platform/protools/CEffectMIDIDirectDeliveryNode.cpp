/*
 * Hands MIDI events to a plug-in callback. A node joins its port when constructed and leaves it
 * when destroyed, and Deliver drops events that the enabled state, the length or the channel mask
 * rules out.
 */
#include "protools/CEffectMIDIDirectDeliveryNode.h"

#include <cstring>

#include "protools/CEffectMIDIPort.h"

CEffectMIDIDirectDeliveryNode::CEffectMIDIDirectDeliveryNode(CEffectMIDIPort* port, int32_t channelMask,
                                                             MIDIDirectDeliveryCallback callback, void* context,
                                                             int32_t, const char* name)
    : fPort(port), fChannelMask(channelMask), fCallback(callback), fContext(context),
      fName(name ? std::string(name).substr(0, 63) : std::string()) {
  if (fPort) fPort->AddNode(this);
}

CEffectMIDIDirectDeliveryNode::~CEffectMIDIDirectDeliveryNode() {
  if (fPort) fPort->RemoveNode(this);
}

int32_t CEffectMIDIDirectDeliveryNode::SetEnabled(bool enabled, int32_t) {
  // The exchange yields the old state, so the callback hears of real changes only.
  bool was = fEnabled.exchange(enabled);
  if (was != enabled && fCallback)
    fCallback(enabled ? kMIDIDelivery_Enabled : kMIDIDelivery_Disabled, nullptr, fContext);
  return 0;
}

void CEffectMIDIDirectDeliveryNode::Deliver(const DAEMIDIEvent& event) {
  if (!IsEnabled() || !fCallback || event.length < 1 || event.length > 3) return;
  uint8_t status = event.bytes[0];
  bool channelMessage = status >= 0x80 && status < 0xF0;
  // A zero mask passes all channels, and system messages from 0xF0 up skip this test. With mask
  // 0x5, status 0x92 passes through bit 2 while 0x91 is dropped.
  if (channelMessage && fChannelMask != 0 && !(fChannelMask >> (status & 0x0F) & 1)) return;
  DirectMidiPacket packet;
  packet.mLength = event.length;
  packet.mTimestamp = uint32_t(event.sampleOffset);
  // Leaves zeros behind a message shorter than the packet's data.
  std::memset(packet.mData, 0, sizeof packet.mData);
  std::memcpy(packet.mData, event.bytes, event.length);
  fCallback(kMIDIDelivery_Packet, &packet, fContext);
}
