/*
 * Exercises a delay line held in a power-of-two ring: blocks go in with Write, and Read copies n
 * samples that end a given delay before the newest one. The Read helper turns the result into a
 * vector that can be compared with a literal list. The cases cover wrapping round the ring,
 * silence before the first write, Clear, and a line too long to allocate.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BufferSupport.h"
#include "ZBuffer.h"
#include "ZDelayBuffer.h"
#include "ZException.h"

using tarvo::ZBuffer;
using tarvo::ZDelayBuffer;
using tarvo::ZException;
using tarvo::test::BufferOf;

namespace {

typedef std::vector<float> Floats;

Floats Read(const ZDelayBuffer& line, uint32_t n, uint32_t delay) {
  ZBuffer out(n, "out");
  // Prefilled with -1, so a sample that the line fails to write shows up instead of passing for
  // silence.
  std::fill(out.GetData(), out.GetData() + n, -1.0f);
  line.Read(&out, delay);
  return Floats(out.GetData(), out.GetData() + n);
}

TEST(ZDelayBuffer, TheRingIsTheNextPowerOfTwoOfAtLeastTwo) {
  const uint32_t cases[][2] = {{1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {37966, 65536}};
  for (const auto& c : cases) {
    std::unique_ptr<ZDelayBuffer> line(ZDelayBuffer::Create(c[0]));
    EXPECT_EQ(line->GetSize(), c[1]) << c[0];
  }
  std::unique_ptr<ZDelayBuffer> line(ZDelayBuffer::Create(4));
  EXPECT_STREQ(line->GetName(), "ZDelayBuffer");
}

TEST(ZDelayBuffer, AReadEndsTheDelayBeforeTheNewestSampleAndSeesSilenceBeforeTheFirstWrite) {
  std::unique_ptr<ZDelayBuffer> line(ZDelayBuffer::Create(8));
  line->Write(BufferOf({1, 2, 3}).get());
  struct Case {
    uint32_t n, delay;
    Floats expected;
  };
  // After 1, 2, 3 a delay of 1 ends at the 2, so three samples are 0, 1, 2. A delay of 5 ends
  // before the first write and gives zeros.
  const Case cases[] = {{3, 0, {1, 2, 3}}, {3, 1, {0, 1, 2}}, {3, 5, {0, 0, 0}}, {1, 2, {1}}, {8, 0, {0, 0, 0, 0, 0, 1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " samples at delay " << c.delay);
    EXPECT_EQ(Read(*line, c.n, c.delay), c.expected);
  }
}

TEST(ZDelayBuffer, WritesAndReadsWrapAtTheEndOfTheRing) {
  std::unique_ptr<ZDelayBuffer> line(ZDelayBuffer::Create(8));
  line->Write(BufferOf({1, 2, 3}).get());
  line->Write(BufferOf({4, 5, 6}).get());
  line->Write(BufferOf({7, 8, 9}).get());  // ring positions 7, 0, 1
  EXPECT_EQ(Read(*line, 3, 0), (Floats{7, 8, 9}));
  EXPECT_EQ(Read(*line, 4, 3), (Floats{3, 4, 5, 6}));
  // Nine samples went into eight places, so the 1 is gone and the oldest readable sample is 2.
  EXPECT_EQ(Read(*line, 8, 0), (Floats{2, 3, 4, 5, 6, 7, 8, 9}));
  // Many blocks later the line still answers the samples that were written.
  for (int block = 0; block < 100; ++block) line->Write(BufferOf({float(block), float(block) + 0.5f}).get());
  // The last two blocks are 98, 98.5 and 99, 99.5; a delay of 1 skips the 99.5.
  EXPECT_EQ(Read(*line, 3, 1), (Floats{98.0f, 98.5f, 99.0f}));
}

TEST(ZDelayBuffer, ClearSilencesTheLineAndStartsWritingAfresh) {
  std::unique_ptr<ZDelayBuffer> line(ZDelayBuffer::Create(4));
  line->Write(BufferOf({1, 2, 3, 4}).get());
  line->Clear();
  for (uint32_t delay = 0; delay < 4; ++delay) EXPECT_EQ(Read(*line, 1, delay), (Floats{0})) << delay;
  line->Write(BufferOf({5}).get());
  // The place before the 5 must read 0, not the 4 written before the Clear.
  EXPECT_EQ(Read(*line, 2, 0), (Floats{0, 5}));
  // A line written after a Clear is zeroed by the next one; a Clear straight after is no write.
  line->Clear();
  line->Clear();
  for (uint32_t delay = 0; delay < 4; ++delay) EXPECT_EQ(Read(*line, 1, delay), (Floats{0})) << delay;
}

// Blocks of +0.0 into a line nothing was written to are not stored (the ring reads as zeros
// anyway); every read must still see the samples in their places, a -0.0 with its sign.
TEST(ZDelayBuffer, LeadingSilenceReadsAsWrittenThoughItIsNotStored) {
  struct Case {
    const char* name;
    std::vector<Floats> blocks;
    Floats whole;  // Read(8, 0) afterwards
  };
  const Case cases[] = {
      {"zeros, then samples across the ring's end", {{0, 0, 0}, {0, 0, 0}, {1, 2, 3}}, {0, 0, 0, 0, 0, 1, 2, 3}},
      {"zeros after the first samples", {{0, 0}, {4}, {0, 0}}, {0, 0, 0, 0, 0, 4, 0, 0}},
      {"more zeros than the ring holds", {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {7}}, {0, 0, 0, 0, 0, 0, 0, 7}},
      {"a negative zero", {{0, -0.0f}, {5}}, {0, 0, 0, 0, 0, 0, -0.0f, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZDelayBuffer> line(ZDelayBuffer::Create(8));
    for (const Floats& block : c.blocks) {
      ZBuffer b(uint32_t(block.size()), "block");
      std::copy(block.begin(), block.end(), b.GetData());
      line->Write(&b);
    }
    const Floats whole = Read(*line, 8, 0);
    EXPECT_EQ(whole, c.whole);
    // -0.0f == 0.0f holds, so the comparison above cannot see a lost sign and the sign bits are
    // compared separately.
    for (size_t k = 0; k < whole.size(); ++k) EXPECT_EQ(std::signbit(whole[k]), std::signbit(c.whole[k])) << k;
    // Index 7 is the newest sample, so two samples at delay 1 are indexes 5 and 6.
    EXPECT_EQ(Read(*line, 2, 1), Floats(c.whole.begin() + 5, c.whole.begin() + 7));
  }
}

TEST(ZDelayBuffer, ALineLongerThanTheLargestRingIsAnAllocationError) {
  try {
    // One more than 2^31: the next power of two is 2^32, which does not fit in 32 bits.
    std::unique_ptr<ZDelayBuffer> line(ZDelayBuffer::Create(0x80000001u));
    ADD_FAILURE() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), 2);
    EXPECT_TRUE(e.GetMessage() == "Unable to allocate zfloat buffer.");
  }
}

}  // namespace
