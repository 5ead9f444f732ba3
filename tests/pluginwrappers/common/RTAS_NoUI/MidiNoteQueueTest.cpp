#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MidiNoteQueue.h"

namespace {

// A note whose every byte is a function of its number, so that a note read half-written shows.
MidiNote Numbered(uint32_t number) {
  return MidiNote{number, {uint8_t(0x90 | (number & 0x0F)), uint8_t(number >> 4), uint8_t(number >> 12)}};
}

bool IsNumbered(const MidiNote& note) {
  const MidiNote expected = Numbered(note.word);
  return note.bytes[0] == expected.bytes[0] && note.bytes[1] == expected.bytes[1] &&
         note.bytes[2] == expected.bytes[2];
}

TEST(MidiNoteQueue, NotesComeOutOnceInTheOrderTheyWentIn) {
  MidiNoteQueue queue;
  MidiNote note{};
  EXPECT_FALSE(queue.Pop(&note)) << "a new queue is empty";
  // Three times round the ring, a few notes at a time, so that the slots are reused.
  uint32_t pushed = 0, popped = 0;
  while (popped < 3 * MidiNoteQueue::kCapacity) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(queue.Push(Numbered(pushed++)));
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(queue.Pop(&note));
      EXPECT_EQ(note.word, popped++);
      EXPECT_TRUE(IsNumbered(note));
    }
  }
  while (queue.Pop(&note)) EXPECT_EQ(note.word, popped++);
  EXPECT_EQ(popped, pushed);
  EXPECT_EQ(queue.TakeDropped(), 0u);
}

TEST(MidiNoteQueue, AFullQueueDropsAndCountsTheNewNoteAndKeepsTheOldOnes) {
  MidiNoteQueue queue;
  for (uint32_t n = 0; n < MidiNoteQueue::kCapacity; ++n) ASSERT_TRUE(queue.Push(Numbered(n)));
  EXPECT_FALSE(queue.Push(Numbered(1000)));
  EXPECT_FALSE(queue.Push(Numbered(1001)));
  EXPECT_EQ(queue.TakeDropped(), 2u);
  EXPECT_EQ(queue.TakeDropped(), 0u) << "taking the count resets it";
  MidiNote note{};
  ASSERT_TRUE(queue.Pop(&note));
  EXPECT_EQ(note.word, 0u);
  EXPECT_TRUE(queue.Push(Numbered(MidiNoteQueue::kCapacity))) << "a slot freed takes the next note";
  for (uint32_t n = 1; n <= MidiNoteQueue::kCapacity; ++n) {
    ASSERT_TRUE(queue.Pop(&note));
    EXPECT_EQ(note.word, n);
  }
  EXPECT_FALSE(queue.Pop(&note));
}

// The delivering thread pushes numbered notes as fast as it can while the main thread takes them:
// the reader sees each note whole, in rising order, and every note is either read or counted as
// dropped. Both threads start at a barrier; nothing waits on time.
TEST(MidiNoteQueueConcurrency, EveryNoteIsReadWholeAndInOrderOrCountedAsDropped) {
  constexpr uint32_t kNotes = 200000;
  MidiNoteQueue queue;
  std::atomic<bool> writerDone{false};
  pthread_barrier_t start;
  pthread_barrier_init(&start, nullptr, 2);
  std::thread writer([&] {
    pthread_barrier_wait(&start);
    for (uint32_t n = 0; n < kNotes; ++n) queue.Push(Numbered(n));
    writerDone.store(true, std::memory_order_release);
  });
  pthread_barrier_wait(&start);
  uint64_t read = 0, dropped = 0, torn = 0, outOfOrder = 0;
  int64_t last = -1;
  for (;;) {
    // Read after the flag: once the writer is done, an empty queue stays empty.
    const bool done = writerDone.load(std::memory_order_acquire);
    MidiNote note{};
    bool any = false;
    while (queue.Pop(&note)) {
      any = true;
      ++read;
      if (!IsNumbered(note)) ++torn;
      if (int64_t(note.word) <= last) ++outOfOrder;
      last = note.word;
    }
    dropped += queue.TakeDropped();
    if (done && !any) break;
  }
  writer.join();
  pthread_barrier_destroy(&start);
  EXPECT_EQ(torn, 0u);
  EXPECT_EQ(outOfOrder, 0u);
  EXPECT_EQ(read + dropped, kNotes);
}

}  // namespace
