/*
 * Checks that a ZRingBuffer hands bytes back in the order they were written, moves no more than
 * fits or is stored, and refuses sizes it cannot serve. Write and Read answer the number of bytes
 * moved, so a short transfer is a normal result and not an error. BytesReadable and BytesWritable
 * together make up the size.
 */
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ZException.h"
#include "ZRingBuffer.h"

using tarvo::ZException;
using tarvo::ZRingBuffer;

namespace {

TEST(ZRingBuffer, EveryByteIsUsableAndAFullRingTakesNoMore) {
  ZRingBuffer ring(8);
  const uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(ring.Write(bytes, 8), 8);
  EXPECT_EQ(ring.BytesReadable(), 8u);
  EXPECT_EQ(ring.BytesWritable(), 0u);
  // A full ring answers 0 and keeps its old bytes; the read below would show a 9 if one had been
  // overwritten.
  EXPECT_EQ(ring.Write(bytes + 8, 1), 0);
  uint8_t out[8] = {};
  EXPECT_EQ(ring.Read(out, 8), 8);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(bytes, bytes + 8));
}

// Transfers of every length from 0 to past the size, against a model of the queue: the data comes
// back in order across the end of the storage and across the wrap of the indices at twice the
// size, and a transfer beyond what is stored or fits moves only that much.
TEST(ZRingBuffer, TransfersWrapTheStorageAndTheIndicesAndKeepTheOrder) {
  ZRingBuffer ring(8);
  std::vector<uint8_t> model;
  uint8_t next = 0, expected = 0;
  for (int round = 0; round < 200; ++round) {
    const int wanted = round % 11;
    std::vector<uint8_t> in(static_cast<size_t>(wanted));
    // next moves on only for accepted bytes, so refused ones are offered again in the following
    // round. Round 6 leaves 4 bytes stored, so round 7 offers 7 and only 4 are written.
    for (int i = 0; i < wanted; ++i) in[size_t(i)] = uint8_t(next + i);
    const int written = ring.Write(in.data(), wanted);
    ASSERT_EQ(written, std::min<int>(wanted, 8 - int(model.size())));
    for (int i = 0; i < written; ++i) model.push_back(next++);
    ASSERT_EQ(ring.BytesReadable(), model.size());

    const int asked = (round * 7) % 10;
    // The extra byte leaves a guard to check even when the read fills everything asked for.
    std::vector<uint8_t> out(size_t(asked) + 1, 0xEE);
    const int read = ring.Read(out.data(), asked);
    ASSERT_EQ(read, std::min<int>(asked, int(model.size())));
    for (int i = 0; i < read; ++i) ASSERT_EQ(out[size_t(i)], expected++) << "round " << round;
    EXPECT_EQ(out[size_t(read)], 0xEE);  // nothing beyond what was read
    model.erase(model.begin(), model.begin() + read);
    ASSERT_EQ(ring.BytesWritable(), 8u - model.size());
  }
}

TEST(ZRingBuffer, ResetEmptiesTheRing) {
  ZRingBuffer ring(16);
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  ring.Write(bytes, 5);
  ring.Reset();
  EXPECT_EQ(ring.BytesReadable(), 0u);
  EXPECT_EQ(ring.BytesWritable(), 16u);
}

TEST(ZRingBuffer, SizesThatAreNoPowerOfTwoOrOutOfRangeAreRefused) {
  // -4 is out of range too but gets the power-of-two text, so that test answers first. The lowest
  // int32_t has a single bit set and gets the range text.
  struct Case {
    int32_t size;
    const char* message;  // null: accepted
  } cases[] = {
      {0, nullptr},
      {1, nullptr},
      {1 << 16, nullptr},
      {400, "Fifo Buffer must have power of 2 size"},
      {3, "Fifo Buffer must have power of 2 size"},
      {-4, "Fifo Buffer must have power of 2 size"},
      {std::numeric_limits<int32_t>::min(), "Fifo Buffer of -2147483648 bytes is outside 0 to 1073741824 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    try {
      ZRingBuffer ring(c.size);
      EXPECT_EQ(c.message, nullptr);
      EXPECT_EQ(ring.BytesReadable(), 0u);
      EXPECT_EQ(ring.BytesWritable(), uint32_t(c.size));
    } catch (const ZException& e) {
      // Ends the test if a size meant to be accepted throws, because the message comparison below
      // needs a non-null text.
      ASSERT_NE(c.message, nullptr);
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
    }
  }
}

TEST(ZRingBuffer, ARingOfNoBytesIsAlwaysEmptyAndFull) {
  ZRingBuffer ring(0);
  uint8_t byte = 7;
  EXPECT_EQ(ring.Write(&byte, 1), 0);
  EXPECT_EQ(ring.Read(&byte, 1), 0);
  EXPECT_EQ(ring.BytesReadable(), 0u);
  EXPECT_EQ(ring.BytesWritable(), 0u);
}

}  // namespace
