/*
 * Passes events through a ring by two running counters: each side stores its own counter after it
 * has finished with the slot, which hands the slot to the other side.
 */
#include "MidiNoteQueue.h"

MidiNoteQueue::MidiNoteQueue() : ring(), writeCount(0), readCount(0), dropped(0) {}

bool MidiNoteQueue::Push(const MidiNote& note) {
  const uint32_t written = writeCount.load(std::memory_order_relaxed);
  // Unsigned subtraction stays right across the wrap: written 4 and read 4294967295 give 5 waiting
  // events.
  if (written - readCount.load(std::memory_order_acquire) >= kCapacity) {
    dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  ring[written % kCapacity] = note;
  writeCount.store(written + 1, std::memory_order_release);
  return true;
}

bool MidiNoteQueue::Pop(MidiNote* note) {
  const uint32_t read = readCount.load(std::memory_order_relaxed);
  if (read == writeCount.load(std::memory_order_acquire)) return false;
  *note = ring[read % kCapacity];
  readCount.store(read + 1, std::memory_order_release);
  return true;
}

uint32_t MidiNoteQueue::TakeDropped() { return dropped.exchange(0, std::memory_order_relaxed); }
