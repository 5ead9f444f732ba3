// A MIDI input node of an instance: the host's events for it are handed at once, one packet at a
// time, to the node's callback on the thread that delivers them (the host's audio thread).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "protools/DAEPlugInInterface.h"

class CEffectMIDIPort;

// One MIDI message as a node delivers it.
struct DirectMidiPacket {
  uint32_t mLength;     // message bytes in mData (1 to 3)
  uint32_t mTimestamp;  // frame offset into the next render buffer
  uint8_t mData[4];     // status byte, data byte 1, data byte 2
};

// flag: kMIDIDelivery_Packet with a packet; other flags tell of the node's state, without a
// packet.
enum { kMIDIDelivery_Packet = 0, kMIDIDelivery_Enabled = 1, kMIDIDelivery_Disabled = 2 };
typedef void (*MIDIDirectDeliveryCallback)(int32_t flag, const DirectMidiPacket* packet, void* context);

class CEffectMIDIDirectDeliveryNode {
 public:
  // channelMask: bit n takes MIDI channel n (0 to 15); 0 takes every channel. flags: none are
  // defined, 0. name: shown by the host, cut to 63 characters. The node joins the port's list; it
  // starts disabled.
  CEffectMIDIDirectDeliveryNode(CEffectMIDIPort* port, int32_t channelMask, MIDIDirectDeliveryCallback callback,
                                void* context, int32_t flags, const char* name);
  // Leaves the port's list.
  ~CEffectMIDIDirectDeliveryNode();
  CEffectMIDIDirectDeliveryNode(const CEffectMIDIDirectDeliveryNode&) = delete;
  CEffectMIDIDirectDeliveryNode& operator=(const CEffectMIDIDirectDeliveryNode&) = delete;

  // Lets events through (or stops them) and tells the callback; reserved must be 0. Answers 0.
  // Main thread.
  int32_t SetEnabled(bool enabled, int32_t reserved);
  bool IsEnabled() const { return fEnabled.load(std::memory_order_relaxed); }
  const std::string& GetName() const { return fName; }

  // The library's delivery of one host event: to the callback when the node is enabled and takes
  // the event's channel (system messages pass every mask). Audio thread.
  void Deliver(const DAEMIDIEvent& event);

 private:
  friend class CEffectMIDIPort;

  CEffectMIDIPort* fPort;
  int32_t fChannelMask;
  MIDIDirectDeliveryCallback fCallback;
  void* fContext;
  std::string fName;
  std::atomic<bool> fEnabled{false};
};

static_assert(offsetof(DirectMidiPacket, mTimestamp) == 4 && offsetof(DirectMidiPacket, mData) == 8,
              "a packet's second word is its timestamp, its message bytes start at byte 8");
