/*
 * Checks a FIFO of float frames with a fixed capacity. A transfer is done whole or refused with an
 * exception whose message Refusal answers, so the tests compare both that message and the state
 * left behind. Counting samples are used as data, which makes a lost, repeated or overwritten
 * frame visible. The last test runs one writer and one reader on separate threads, each asking the
 * FIFO for its room or its frames before it moves any.
 */
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZFifoBuffer.h"

using tarvo::ZBuffer;
using tarvo::ZException;
using tarvo::ZFifoBuffer;
using tarvo::test::Refusal;

namespace {

std::vector<float> Ramp(uint32_t frames, float start) {
  std::vector<float> samples(frames);
  for (uint32_t i = 0; i < frames; ++i) samples[i] = start + float(i);
  return samples;
}

// Runs `transfer` and answers the message of the ZException it raises (code -1 expected).
TEST(ZFifoBuffer, AFullFifoRefusesOneFrameMoreAndKeepsWhatItHolds) {
  ZFifoBuffer fifo(512);
  EXPECT_EQ(fifo.FramesWritable(), 512u);
  // One frame more than fits: the last is the one refused, and it must not show up when the 512
  // are read back.
  const std::vector<float> in = Ramp(513, 1.0f);
  EXPECT_EQ(fifo.Write(in.data(), 512), 512u);
  EXPECT_EQ(fifo.FramesWritable(), 0u);
  EXPECT_EQ(Refusal([&] { fifo.Write(in.data() + 512, 1); }), "Read first");
  EXPECT_EQ(fifo.Write(in.data(), 0), 0u);  // nothing asked, nothing refused
  std::vector<float> out(512);
  EXPECT_EQ(fifo.Read(out.data(), 512), 512u);
  EXPECT_EQ(out, std::vector<float>(in.begin(), in.begin() + 512));
}

TEST(ZFifoBuffer, ReadingMoreThanIsHeldIsRefusedAndMovesNothing) {
  ZFifoBuffer fifo(256);
  float sample = 0.0f;
  EXPECT_EQ(fifo.Read(&sample, 0), 0u);
  EXPECT_EQ(Refusal([&] { fifo.Read(&sample, 1); }), "Write first");
  const std::vector<float> in = Ramp(3, 10.0f);
  fifo.Write(in.data(), 3);
  // Filled with -1 so that a partial copy of the three frames held would be seen after the
  // refusal.
  std::vector<float> out(4, -1.0f);
  EXPECT_EQ(Refusal([&] { fifo.Read(out.data(), 4); }), "Write first");
  EXPECT_EQ(out, std::vector<float>(4, -1.0f));
  EXPECT_EQ(fifo.FramesReadable(), 3u);
  EXPECT_EQ(fifo.Read(out.data(), 3), 3u);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 3), in);
}

// Twice the limit is itself a power of two, so only the limit can refuse it. 0x40000001 frames of
// four bytes are 2^32 + 4 bytes, which a 32-bit count would take for 4.
TEST(ZFifoBuffer, CapacitiesThatAreNoPowerOfTwoOrTooLargeAreRefused) {
  EXPECT_EQ(Refusal([] { ZFifoBuffer fifo(100); }), "Fifo Buffer must have power of 2 size");
  EXPECT_EQ(Refusal([] { ZFifoBuffer fifo(ZFifoBuffer::kMaxFrames * 2); }),
            "Fifo Buffer of 536870912 frames is larger than 268435456 frames");
  // A capacity whose byte count wraps to a power of two in 32 bits.
  EXPECT_EQ(Refusal([] { ZFifoBuffer fifo(0x40000001u); }),
            "Fifo Buffer of 1073741825 frames is larger than 268435456 frames");
  // A capacity of 0 is accepted, and such a FIFO is both empty and full.
  ZFifoBuffer none(0);
  EXPECT_EQ(none.FramesReadable(), 0u);
  EXPECT_EQ(none.FramesWritable(), 0u);
}

TEST(ZFifoBuffer, ResetEmptiesAFifoThatHoldsFrames) {
  ZFifoBuffer fifo(64);
  const std::vector<float> in = Ramp(40, 0.0f);
  fifo.Write(in.data(), 40);
  fifo.Reset();
  EXPECT_EQ(fifo.FramesReadable(), 0u);
  EXPECT_EQ(fifo.FramesWritable(), 64u);
}

TEST(ZFifoBuffer, BufferFormsMoveFromAndToTheFirstSample) {
  ZFifoBuffer fifo(8);
  ZBuffer source(6, "source"), destination(6, "destination");
  for (uint32_t i = 0; i < 6; ++i) source.GetData()[i] = float(i + 1);
  // Five of six frames are moved, so the destination's last sample has to stay 0.
  EXPECT_EQ(fifo.Write(&source, 5), 5u);
  EXPECT_EQ(fifo.Read(&destination, 5), 5u);
  EXPECT_EQ(std::vector<float>(destination.GetData(), destination.GetData() + 6),
            (std::vector<float>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(Refusal([&] { fifo.Read(&destination, 1); }), "Write first");
  // Six of the eight frames are now taken, which leaves room for two and not for three.
  fifo.Write(&source, 6);
  EXPECT_EQ(Refusal([&] { fifo.Write(&source, 3); }), "Read first");
}

// One writer and one reader on two threads, each moving chunks of changing length whenever the
// FIFO has room or data: the reader must see the writer's counter without a gap or a repeat.
TEST(ZFifoBuffer, ACountedStreamBetweenTwoThreadsArrivesWholeAndInOrder) {
  // Below 2^24, so every counter value is exact as a float and can be compared with ==.
  const uint32_t total = 200000;
  ZFifoBuffer fifo(512);
  // Each thread adds itself and waits for the other, so that neither has run far ahead before the
  // other starts.
  std::atomic<int> arrived{0};
  auto barrier = [&arrived] {
    arrived.fetch_add(1);
    while (arrived.load() < 2) std::this_thread::yield();
  };

  std::thread writer([&] {
    barrier();
    std::vector<float> chunk(300);
    uint32_t next = 0;
    for (uint32_t round = 0; next < total; ++round) {
      // Lengths run from 1 to 300 (1, 38, 75, ...), never more than the chunk holds. The round
      // also counts on after a yield, so the next try asks for another length.
      uint32_t n = 1 + (round * 37) % 300;
      if (n > total - next) n = total - next;
      // Only this thread writes, so the room can only grow between this check and the write. A
      // refusal would leave the thread as an exception and end the process.
      if (fifo.FramesWritable() < n) {
        std::this_thread::yield();
        continue;
      }
      for (uint32_t i = 0; i < n; ++i) chunk[i] = float(next + i);
      fifo.Write(chunk.data(), n);
      next += n;
    }
  });

  barrier();
  std::vector<float> chunk(300);
  uint32_t expected = 0, mismatches = 0;
  for (uint32_t round = 0; expected < total; ++round) {
    uint32_t n = 1 + (round * 53) % 300;
    if (n > total - expected) n = total - expected;
    const uint32_t held = fifo.FramesReadable();
    if (held == 0) {
      std::this_thread::yield();
      continue;
    }
    // Takes what is there instead of waiting for the full length. Only this thread reads, so the
    // frames counted in `held` cannot disappear before the read.
    if (n > held) n = held;
    fifo.Read(chunk.data(), n);
    for (uint32_t i = 0; i < n; ++i, ++expected)
      if (chunk[i] != float(expected)) ++mismatches;
  }
  writer.join();
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(fifo.FramesReadable(), 0u);
}

}  // namespace
