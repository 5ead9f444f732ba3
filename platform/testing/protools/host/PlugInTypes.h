// What the host side tells its users about a bundle, its effect types, controls and chunks, and
// the small conversions they need (4-character codes, name lists, MIDI events).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protools/DAEPlugInInterface.h"

namespace tarvo {
namespace protools {

// A plug-in library status: 0 (kDAENoErr) or a negative error code.
typedef int32_t Status;

// 'pmAS' from "pmAS"; a text that is not 4 characters gives 0.
uint32_t FourCC(const std::string& text);
// "pmAS" from 'pmAS'.
std::string FourCCString(uint32_t code);
// The forms of a "\n"-separated name list, longest first, empty forms left out.
std::vector<std::string> NameForms(const std::string& names);

struct GroupInfo {
  std::string manufacturerNames;  // "\n"-separated, as declared
  uint32_t manufacturerID = 0;
  std::string groupNames;
  int32_t groupNameFlags = 0;
  bool usesMIDI = false;
  std::vector<int32_t> gestalts;
};

struct EffectTypeInfo {
  int32_t index = 0;  // in the group's order, from 0
  int32_t kind = 0;   // kDAEKind_AudioSuite or kDAEKind_RTAS
  uint32_t typeID = 0;
  uint32_t productID = 0;
  int32_t typeValue = 0;
  std::string names;  // "\n"-separated, as declared
  int32_t category = 0;
  int32_t inputStemFormat = 0;
  int32_t outputStemFormat = 0;
  int32_t sideChainStemFormat = 0;
  int32_t inputChannels = 0;
  int32_t outputChannels = 0;
  std::string pageTableName;  // empty when the type names none
  std::vector<int32_t> gestalts;
};

struct ControlInfo {
  int32_t number = 0;  // from 1
  uint32_t id = 0;
  int32_t kind = 0;  // kDAEControl_...
  std::string name;  // the longest form of the name
  bool automatable = false;
  bool isMasterBypass = false;
  int32_t stepCount = 0;     // values of a discrete or on/off control, 0 for continuous ones
  int32_t defaultValue = 0;  // 32-bit
  double minimum = 0.0;      // in the control's own terms (a continuous value or an index)
  double maximum = 0.0;
  double step = 0.0;
  double defaultNative = 0.0;
};

struct ChunkInfo {
  uint32_t id = 0;
  std::string name;
  int32_t registration = 0;
};

// What a plug-in told the host about a control: a value it set (recorded as automation), or the
// begin or end of a user's gesture.
struct ControlEvent {
  enum Kind { kChanged, kTouched, kReleased };
  Kind kind = kChanged;
  int32_t control = 0;
  int32_t value = 0;  // for kChanged
  bool operator==(const ControlEvent& other) const {
    return kind == other.kind && control == other.control && value == other.value;
  }
};

// MIDI events on a channel 0 to 15 at a frame offset into the next render buffer.
DAEMIDIEvent MidiNoteOn(int32_t sampleOffset, int channel, int note, int velocity);
DAEMIDIEvent MidiNoteOff(int32_t sampleOffset, int channel, int note, int velocity);
DAEMIDIEvent MidiMessage(int32_t sampleOffset, uint8_t status, uint8_t data1, uint8_t data2);

}  // namespace protools
}  // namespace tarvo
