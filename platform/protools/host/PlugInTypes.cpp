/*
 * Small conversions for the host: four-character codes to and from 32-bit numbers,
 * newline-separated names into a list, and MIDI messages into events.
 */
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace protools {

uint32_t FourCC(const std::string& text) {
  if (text.size() != 4) return 0;
  uint32_t code = 0;
  // The first character ends up in the top byte: "abcd" gives 0x61626364. The cast keeps a
  // character above 0x7F from being sign-extended over the bytes already placed.
  for (char c : text) code = code << 8 | uint8_t(c);
  return code;
}

std::string FourCCString(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[size_t(i)] = char(code >> (24 - 8 * i) & 0xFF);
  return text;
}

std::vector<std::string> NameForms(const std::string& names) {
  std::vector<std::string> forms;
  size_t start = 0;
  // Empty forms are dropped, so "A\n\nB" gives "A" and "B". After the last form start is one past
  // the size, which ends the loop.
  while (start <= names.size()) {
    size_t end = names.find('\n', start);
    if (end == std::string::npos) end = names.size();
    if (end > start) forms.push_back(names.substr(start, end - start));
    start = end + 1;
  }
  return forms;
}

DAEMIDIEvent MidiMessage(int32_t sampleOffset, uint8_t status, uint8_t data1, uint8_t data2) {
  DAEMIDIEvent event;
  event.sampleOffset = sampleOffset;
  event.length = 3;
  event.bytes[0] = status;
  event.bytes[1] = data1;
  event.bytes[2] = data2;
  return event;
}

DAEMIDIEvent MidiNoteOn(int32_t sampleOffset, int channel, int note, int velocity) {
  // Channels count from 0 and are masked to 4 bits, notes and velocities to 7. Channel 2, note 60,
  // velocity 100 gives the bytes 0x92 0x3C 0x64.
  return MidiMessage(sampleOffset, uint8_t(0x90 | (channel & 0x0F)), uint8_t(note & 0x7F), uint8_t(velocity & 0x7F));
}

DAEMIDIEvent MidiNoteOff(int32_t sampleOffset, int channel, int note, int velocity) {
  return MidiMessage(sampleOffset, uint8_t(0x80 | (channel & 0x0F)), uint8_t(note & 0x7F), uint8_t(velocity & 0x7F));
}

}  // namespace protools
}  // namespace tarvo
