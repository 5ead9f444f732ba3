// MidiNoteQueue: the MIDI events of one instance on their way from the thread that delivers them
// (the host's audio thread) to the main thread, which hands them to the processing application's
// queue. A ring of fixed capacity with one writer and one reader and no lock: the writer never
// allocates or waits, and an event that finds the ring full is dropped and counted.
//
// Thread rule: Push on the delivering thread only, Pop and TakeDropped on the main thread only.
#pragma once

#include <atomic>
#include <cstdint>

struct MidiNote {
  uint32_t word;      // the packet's second word (its frame offset), passed on unused
  uint8_t bytes[3];   // status byte, data byte 1, data byte 2
};

class MidiNoteQueue {
 public:
  static constexpr uint32_t kCapacity = 256;  // events; a power of two

  MidiNoteQueue();
  MidiNoteQueue(const MidiNoteQueue&) = delete;
  MidiNoteQueue& operator=(const MidiNoteQueue&) = delete;

  // Appends the event; false, counting it as dropped, when the ring is full. Lock-free.
  bool Push(const MidiNote& note);
  // Takes the oldest event; false when there is none.
  bool Pop(MidiNote* note);
  // The events dropped since the last call.
  uint32_t TakeDropped();

 private:
  MidiNote ring[kCapacity];
  std::atomic<uint32_t> writeCount;  // events pushed, modulo 2^32; written by the writer only
  std::atomic<uint32_t> readCount;   // events popped; written by the reader only
  std::atomic<uint32_t> dropped;
};
