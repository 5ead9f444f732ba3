/*
 * Writes raw sample files and reads them back, checking both the samples and the bytes on disk.
 * Frames are interleaved by channel and samples are big-endian. Mode 1 opens a file for reading, 2
 * for writing and 3 for both. Reads and writes share one frame position, which each transfer moves
 * on, so the order of calls decides which frames the next one touches. Some tests seed the file
 * with NumberedFrames, where a sample's value tells which frame it came from.
 */
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include "TempFolder.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZRawData.h"
#include "ZSemaphore.h"

using tarvo::ZBuffer;
using tarvo::ZException;
using tarvo::ZFile;
using tarvo::ZRawData;
using tarvo::ZSemaphore;
using tarvo::test::TempFolder;

namespace {

using tarvo::test::FileAt;

using tarvo::test::Raised;

// The loop takes bytes as unsigned char because a negative char, such as byte 80 where char is
// signed, would give an index before the start of digits.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Big-endian 16-bit frame numbers: channel 0 holds i, channel 1 holds -i.
std::string NumberedFrames(int frames) {
  std::string bytes;
  for (int i = 0; i < frames; ++i)
    for (int v : {i, -i}) {
      // Going through uint16_t gives the two's complement bits: 500 is written as 01 F4 and -1 as
      // FF FF.
      bytes += char(uint16_t(v) >> 8);
      bytes += char(uint16_t(v) & 0xFF);
    }
  return bytes;
}

// The framework builds a new fixture for each test, so every test works in a TempFolder object of
// its own and file names can repeat between tests.
class ZRawDataTest : public ::testing::Test {
 protected:
  boost::shared_ptr<ZRawData> Raw(const std::string& name, int channels, int width, int mode) {
    return boost::shared_ptr<ZRawData>(new ZRawData(FileAt(folder / name), 44100.0f, channels, width, mode));
  }

  TempFolder folder;
};

TEST_F(ZRawDataTest, StereoWrittenAtWidthTwoReadsBackQuantisedPerChannel) {
  ZBuffer left(512, "left"), right(512, "right");
  for (int i = 0; i < 512; ++i) {
    left.GetData()[i] = 1.5f - float(i) / 256.0f;  // runs from beyond 1 to beyond -0.5
    right.GetData()[i] = -float(i) / 512.0f;
  }
  // The expected values follow the path through the file: scale by 32767, cut toward zero, divide
  // again, so 0.5 comes back as 16383 / 32767. Only the upper limit needs clamping, since left
  // ends at 1.5 - 511/256, about -0.496, and right stays above -1.
  std::vector<float> expectLeft, expectRight;
  for (int i = 0; i < 512; ++i) {
    expectLeft.push_back(float(int16_t(std::min(1.0f, left.GetData()[i]) * 32767.0f)) / 32767.0f);
    expectRight.push_back(float(int16_t(right.GetData()[i] * 32767.0f)) / 32767.0f);
  }
  {
    // The writer lives in its own block, so it is closed and gone before the file's bytes are
    // examined.
    auto raw = Raw("take.raw", 2, 2, 2);
    EXPECT_EQ(raw->GetLength(), 0);
    EXPECT_EQ(raw->GetOpenMode(), 2);
    EXPECT_EQ(raw->WriteStereo(&left, &right, 512), 512u);
    EXPECT_EQ(raw->GetLength(), 512);
    EXPECT_EQ(raw->GetPosition(), 512);
    EXPECT_EQ(left.GetData()[0], 1.0f);  // the caller's samples are clamped in place
    raw->Close();
  }
  const std::string bytes = TempFolder::Read(folder / "take.raw");
  // 512 frames of 2 channels at 2 bytes each. The first frame holds left 1.0 as 7F FF, then right
  // 0 as 00 00.
  ASSERT_EQ(bytes.size(), 2048u);
  EXPECT_EQ(Hex(bytes.substr(0, 4)), "7F FF 00 00");

  auto back = Raw("take.raw", 2, 2, 1);
  EXPECT_EQ(back->GetLength(), 512);
  EXPECT_EQ(back->GetSampleRate(), 44100.0f);
  ZBuffer a(512, "a"), b(512, "b");
  ZBuffer* buffers[] = {&a, &b};
  EXPECT_EQ(back->ReadChannels(buffers, 2, 512, 0), 512u);
  EXPECT_EQ(std::vector<float>(a.GetData(), a.GetData() + 512), expectLeft);
  EXPECT_EQ(std::vector<float>(b.GetData(), b.GetData() + 512), expectRight);
}

// Each width's bytes for one sample, and the value read back from them.
TEST_F(ZRawDataTest, SamplesAreBigEndianTwosComplementAtEveryWidth) {
  // Width 1 scales by 128 and stops at 127, so 1.0 comes back slightly smaller. Width 2 scales by
  // 32767, and widths 3 and 4 by 2147483647. Width 3 keeps the top three bytes of the 32-bit
  // value: 0.5 becomes 3F FF FF FF, is stored as 3F FF FF and is read back as 3F FF FF 00.
  struct Row {
    int width;
    float sample;
    const char* bytes;
    float back;
  } rows[] = {
      {1, 0.5f, "40", 0.5f},
      {1, -1.0f, "80", -1.0f},
      {1, 1.0f, "7F", 127.0f / 128.0f},
      {1, -0.25f, "E0", -0.25f},
      {2, 1.5f, "7F FF", 1.0f},
      {2, 0.5f, "3F FF", 16383.0f / 32767.0f},
      {2, -1.0f, "80 01", -1.0f},
      {3, 0.5f, "3F FF FF", float(double(0x3FFFFF00) / 2147483647.0)},
      {3, -1.0f, "80 00 00", float(double(int32_t(0x80000000u)) / 2147483647.0)},
      {4, 0.5f, "3F FF FF FF", float(double(0x3FFFFFFF) / 2147483647.0)},
      {4, -2.0f, "80 00 00 01", -1.0f},
  };
  for (const Row& row : rows) {
    // Names the width and sample of the current row in any failure message, since all rows share
    // the same checks.
    SCOPED_TRACE(std::to_string(row.width) + " " + std::to_string(row.sample));
    {
      auto raw = Raw("one.raw", 1, row.width, 2);
      ZBuffer sample(1, "sample");
      sample.GetData()[0] = row.sample;
      raw->WriteMono(&sample, 1);
      raw->Close();
    }
    EXPECT_EQ(Hex(TempFolder::Read(folder / "one.raw")), row.bytes);
    auto back = Raw("one.raw", 1, row.width, 1);
    ZBuffer read(1, "read");
    ZBuffer* buffers[] = {&read};
    ASSERT_EQ(back->ReadChannels(buffers, 1, 1, 0), 1u);
    EXPECT_EQ(read.GetData()[0], row.back);
  }
}

TEST_F(ZRawDataTest, AShortReadDeliversWhatIsThereAndZeroFillsTheRest) {
  folder.Write("numbered.raw", NumberedFrames(512));
  auto raw = Raw("numbered.raw", 2, 2, 1);
  ASSERT_EQ(raw->GetLength(), 512);
  ZBuffer a(512, "a"), b(512, "b");
  ZBuffer* buffers[] = {&a, &b};
  // 9 lies outside the range a sample can have, so a place that the read left untouched would
  // show.
  for (int i = 0; i < 512; ++i) a.GetData()[i] = b.GetData()[i] = 9.0f;

  // Only 512 - 500 = 12 frames remain. The return value counts those, while the rest of the
  // requested 512 is cleared.
  EXPECT_EQ(raw->ReadChannels(buffers, 2, 512, 500), 12u);
  for (int i = 0; i < 512; ++i) {
    const float expected = i < 12 ? float(500 + i) / 32767.0f : 0.0f;
    ASSERT_EQ(a.GetData()[i], expected) << i;
    ASSERT_EQ(b.GetData()[i], -expected) << i;
  }
  EXPECT_EQ(raw->GetPosition(), 512);

  a.GetData()[0] = 9.0f;
  // A start of -1 continues from the current position, here the end of the file, so no frame is
  // delivered and the buffer is still cleared.
  EXPECT_EQ(raw->ReadChannels(buffers, 2, 16, -1), 0u);
  EXPECT_EQ(a.GetData()[0], 0.0f);
}

TEST_F(ZRawDataTest, PositionsAreClampedToTheFileAndAReadWithoutOneGoesOn) {
  folder.Write("numbered.raw", NumberedFrames(512));
  auto raw = Raw("numbered.raw", 2, 2, 1);
  raw->SetPosition(10000);
  EXPECT_EQ(raw->GetPosition(), 512);
  // A negative frame once reached the file's seek; it now starts at the first frame.
  raw->SetPosition(-5);
  EXPECT_EQ(raw->GetPosition(), 0);

  ZBuffer a(4, "a"), b(4, "b");
  ZBuffer* buffers[] = {&a, &b};
  // This read takes frames 100 to 103 and leaves the position at 104, where the next one goes on.
  raw->ReadChannels(buffers, 2, 4, 100);
  raw->ReadChannels(buffers, 2, 4, -1);
  EXPECT_EQ(a.GetData()[0], 104.0f / 32767.0f);
  EXPECT_EQ(raw->GetPosition(), 108);
}

TEST_F(ZRawDataTest, TheLengthCountsWholeFramesOnly) {
  // The file is 10 * 4 + 3 = 43 bytes long. Frames of 4 bytes give 10, and mono frames of 3 bytes
  // give 14 with one byte left over.
  folder.Write("odd.raw", NumberedFrames(10) + "\x01\x02\x03");
  EXPECT_EQ(Raw("odd.raw", 2, 2, 1)->GetLength(), 10);
  EXPECT_EQ(Raw("odd.raw", 1, 3, 3)->GetLength(), 14);
}

TEST_F(ZRawDataTest, WritingInTheMiddleOfAReadWriteFileKeepsTheLength) {
  folder.Write("numbered.raw", NumberedFrames(8));
  auto raw = Raw("numbered.raw", 2, 2, 3);
  ZBuffer a(2, "a"), b(2, "b");
  ZBuffer* buffers[] = {&a, &b};
  raw->SetPosition(2);
  // The buffers were never filled and hold zeros, so frames 2 and 3 are overwritten with silence.
  raw->WriteChannels(buffers, 2, 2);
  EXPECT_EQ(raw->GetLength(), 8);
  // Reading from frame 1 takes one old frame and one new one: the first still holds 1, and the
  // second is 0 where the seeded file had 2.
  EXPECT_EQ(raw->ReadChannels(buffers, 2, 2, 1), 2u);
  EXPECT_EQ(a.GetData()[0], 1.0f / 32767.0f);
  EXPECT_EQ(a.GetData()[1], 0.0f);
  raw->Close();
  EXPECT_EQ(TempFolder::Read(folder / "numbered.raw").size(), 32u);
}

TEST_F(ZRawDataTest, BadFormatsAndModesAreRefusedAtConstruction) {
  folder.Write("some.raw", NumberedFrames(4));
  // The expected text is the exception's code followed by its message.
  struct Row {
    int channels, width, mode;
    const char* raised;
  } rows[] = {
      {1, 0, 1, "-1 Raw samples must be 1 to 4 bytes wide"},
      {1, 5, 1, "-1 Raw samples must be 1 to 4 bytes wide"},
      {1, -2, 2, "-1 Raw samples must be 1 to 4 bytes wide"},
      {0, 2, 1, "-1 A raw sample file needs at least one channel"},
      {-1, 2, 2, "-1 A raw sample file needs at least one channel"},
      {1, 2, 4, "-1 Unexepected Open Mode"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Raised([&] { Raw("some.raw", row.channels, row.width, row.mode); }), row.raised)
        << row.channels << " " << row.width << " " << row.mode;
  EXPECT_EQ(Raised([&] { ZRawData(boost::shared_ptr<ZFile>(), 44100.0f, 1, 2, 1); }),
            "-1 A raw sample file needs a file");
  // Some rows ask for mode 2, yet the seeded bytes must survive, so a bad format has to be refused
  // before anything is written to the file.
  EXPECT_EQ(TempFolder::Read(folder / "some.raw"), NumberedFrames(4));
}

TEST_F(ZRawDataTest, MisusedTransfersRaiseAndChangeNothing) {
  folder.Write("numbered.raw", NumberedFrames(16));
  ZBuffer a(4, "a"), b(4, "b");
  ZBuffer* two[] = {&a, &b};
  ZBuffer* one[] = {&a};

  auto mono = Raw("mono.raw", 1, 2, 2);
  EXPECT_EQ(Raised([&] { mono->WriteStereo(&a, &b, 4); }), "0 please pass a buffer per channel");
  EXPECT_EQ(Raised([&] { mono->WriteChannels(two, 2, 4); }), "0 please pass a buffer per channel");
  EXPECT_EQ(mono->GetLength(), 0);
  EXPECT_EQ(mono->GetPosition(), 0);
  mono->Close();
  EXPECT_EQ(TempFolder::Read(folder / "mono.raw"), "");

  auto reader = Raw("numbered.raw", 2, 2, 1);
  // The position moves to the requested frame 3 even though the call then raises for the missing
  // buffer.
  EXPECT_EQ(Raised([&] { reader->ReadChannels(one, 1, 4, 3); }), "0 please pass a buffer per channel");
  EXPECT_EQ(reader->GetPosition(), 3);
  EXPECT_EQ(Raised([&] { reader->WriteChannels(two, 2, 4); }), "-1 Error writing data to file");
  EXPECT_EQ(reader->GetLength(), 16);
  // After Close the buffered file still holds its window; reading it would hand out stale frames.
  reader->Close();
  EXPECT_EQ(Raised([&] { reader->ReadChannels(two, 2, 4, 0); }), "-1 The raw sample file is closed");
  // The length can still be asked for after Close, unlike the frames.
  EXPECT_EQ(reader->GetLength(), 16);
  EXPECT_EQ(TempFolder::Read(folder / "numbered.raw"), NumberedFrames(16));
}

// Two threads read one file, each from positions of its own. Every block must hold the frames of
// the position that was asked for, which needs the position and the transfer to move together.
TEST_F(ZRawDataTest, TwoThreadsReadingOneFileEachGetTheirOwnFrames) {
  const int kFrames = 4096, kReads = 400, kBlock = 64;
  folder.Write("numbered.raw", NumberedFrames(kFrames));
  auto raw = Raw("numbered.raw", 2, 2, 1);
  // Starting at zero, the gate holds both threads until the two signals below, so that their reads
  // overlap as much as possible.
  ZSemaphore gate("gate", 0);
  // Each thread counts in its own element, and the test reads them only after both joins, so no
  // lock is needed.
  int wrong[2] = {0, 0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t)
    readers.emplace_back([&, t] {
      ZBuffer a(kBlock, "a"), b(kBlock, "b");
      ZBuffer* buffers[] = {&a, &b};
      gate.Wait();
      for (int r = 0; r < kReads; ++r) {
        // The remainder is below 4096 - 64 = 4032, so a block always fits in the file and no read
        // comes up short. At r = 1 the threads start at frames 97 and 1128.
        const int start = (r * 97 + t * 1031) % (kFrames - kBlock);
        // The start frame goes in with the read. A separate SetPosition followed by a read from -1
        // would let the other thread move the position in between.
        raw->ReadChannels(buffers, 2, kBlock, start);
        // Multiplying by 32767 and rounding turns a sample back into its frame number, despite
        // small float errors.
        for (int i = 0; i < kBlock; ++i)
          if (std::lround(a.GetData()[i] * 32767.0f) != start + i) ++wrong[t];
      }
    });
  gate.Signal();
  gate.Signal();
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}

}  // namespace
