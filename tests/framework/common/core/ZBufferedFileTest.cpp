/*
 * Checks a file buffered through a window of a few bytes: when bytes reach the disk, what reads
 * and seeks return at the edges, and which misuse raises. Tests open in mode 1 for reading, 2 for
 * writing or 3 for both, and compare the buffered view with the file's content read separately
 * through TempFolder. Injected fork errors show whether the disk was touched and what a failed
 * flush leaves behind. A test's local files are destroyed before the fixture's folder, so their
 * last flush still has a place to go.
 */
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "ZBufferedFile.h"
#include "ZException.h"
#include "carbon/FileFaults.h"

using tarvo::ZBufferedFile;
using tarvo::ZException;
using tarvo::ZFile;
using tarvo::test::TempFolder;

namespace {

using tarvo::test::FileAt;

class ZBufferedFileTest : public ::testing::Test {
 protected:
  // Faults are set through static calls and would outlast the test that armed them. This runs
  // after the test's locals are gone, so a fault is still armed while a file is being destroyed.
  void TearDown() override { carbon::FileFaults::Clear(); }

  // A buffered file of `capacity` bytes on a file of the folder.
  std::unique_ptr<ZBufferedFile> Buffered(const std::string& name, UInt32 capacity) {
    return std::unique_ptr<ZBufferedFile>(new ZBufferedFile(FileAt(folder / name), false, capacity));
  }

  TempFolder folder;
};

// Twenty bytes fill an 8-byte buffer twice and leave four over.
const std::string kTwenty = "abcdefghijklmnopqrst";

TEST_F(ZBufferedFileTest, WritesReachTheForkAWholeBufferAtATime) {
  auto file = Buffered("w", 8);
  ASSERT_TRUE(file->Open(2, true));
  EXPECT_EQ(file->Write(kTwenty.data(), 20), 20u);
  // The fork holds the two full buffers, 16 bytes, while Tell and GetFlushedSize also count the
  // four still waiting. Close writes those.
  EXPECT_EQ(file->GetSize(), 16);
  EXPECT_EQ(TempFolder::Read(folder / "w"), kTwenty.substr(0, 16));
  EXPECT_EQ(file->Tell(), 20);
  EXPECT_EQ(file->GetFlushedSize(), 20);
  file->Close();
  EXPECT_EQ(TempFolder::Read(folder / "w"), kTwenty);
}

TEST_F(ZBufferedFileTest, WrittenBytesReadBackAfterASeekInReadWriteMode) {
  auto file = Buffered("rw", 8);
  ASSERT_TRUE(file->Open(3, true));
  file->Write("hello", 5);
  EXPECT_EQ(file->Write("", 0), 0u);
  // The five bytes are fewer than the buffer holds, so they must become readable without the
  // buffer ever having filled.
  file->Seek(0);
  char back[5];
  EXPECT_EQ(file->ReadValue(back, 5), 5u);
  EXPECT_EQ(std::string(back, 5), "hello");
  // Reading ended at 5, so the integer goes there. Its four bytes all differ, so swapping them on
  // one side only would show.
  SInt32 v = 0x01020304;
  file->WriteInt32(v);
  file->Seek(5);
  SInt32 read = 0;
  EXPECT_EQ(file->ReadInt32(read), 4u);
  EXPECT_EQ(read, v);
}

TEST_F(ZBufferedFileTest, ReadsDeliverEveryByteAcrossWindowsAndZeroAtTheEnd) {
  folder.Write("ten", "0123456789");
  for (int mode : {1, 3}) {
    SCOPED_TRACE(mode);
    auto file = Buffered("ten", 4);
    ASSERT_TRUE(file->Open(mode, false));
    char buf[16] = {};
    EXPECT_EQ(file->ReadValue(buf, 3), 3u);
    // Asks for 12 with 7 left: the read crosses the 4-byte windows and returns the short count
    // instead of failing.
    EXPECT_EQ(file->ReadValue(buf + 3, 12), 7u);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(file->ReadValue(buf, 1), 0u);
    // Seeking exactly to the end is allowed in both modes; the read that follows returns 0 and
    // does not raise.
    file->Seek(10);
    EXPECT_EQ(file->Tell(), 10);
    EXPECT_EQ(file->ReadValue(buf, 4), 0u);
  }
}

TEST_F(ZBufferedFileTest, SeekInsideTheWindowReadsNothingFromTheFork) {
  folder.Write("data", "0123456789");
  auto file = Buffered("data", 8);
  ASSERT_TRUE(file->Open(1, false));
  // Armed after Open, so later fork reads fail. Position 6 lies in the first 8 bytes, which Open
  // must already have loaded for the read below to succeed.
  carbon::FileFaults::Arm(carbon::FileCall::kReadFork, ioErr, 0, 100);
  file->Seek(6);
  EXPECT_EQ(file->Tell(), 6);
  char c;
  EXPECT_EQ(file->ReadValue(&c, 1), 1u);
  EXPECT_EQ(c, '6');
}

TEST_F(ZBufferedFileTest, SeekOnAnEmptyReadOnlyFileChangesNothing) {
  folder.Write("empty", "");
  auto file = Buffered("empty", 8);
  ASSERT_TRUE(file->Open(1, false));
  // Position 5 does not exist and the file cannot grow in this mode, so the position stays at 0. A
  // writable file takes such a seek, as the next test shows.
  file->Seek(5);
  EXPECT_EQ(file->Tell(), 0);
}

// Appending used to position at size - 1 and overwrite the last byte; a Seek in a writable mode
// now lands exactly where asked, also in an empty file.
TEST_F(ZBufferedFileTest, WritableSeekPositionsExactlyWhereAsked) {
  folder.Write("append", "abc");
  auto file = Buffered("append", 8);
  ASSERT_TRUE(file->Open(3, false));
  file->Seek(file->GetSize());
  EXPECT_EQ(file->Tell(), 3);
  file->Write("de", 2);
  file->Close();
  EXPECT_EQ(TempFolder::Read(folder / "append"), "abcde");

  auto fresh = Buffered("fresh", 8);
  ASSERT_TRUE(fresh->Open(2, true));
  // Past the end of an empty file: the skipped bytes come out as zeros once something is written
  // behind them.
  fresh->Seek(2);
  EXPECT_EQ(fresh->Tell(), 2);
  fresh->Write("x", 1);
  fresh->Close();
  // The length is passed because the text starts with a zero byte, at which a plain C string would
  // end.
  EXPECT_EQ(TempFolder::Read(folder / "fresh"), std::string("\0\0x", 3));
}

TEST_F(ZBufferedFileTest, ReadingAWriteOnlyFileRaisesCodeZero) {
  auto file = Buffered("wo", 8);
  ASSERT_TRUE(file->Open(2, true));
  char c;
  try {
    file->ReadValue(&c, 1);
    FAIL() << "no exception";
  } catch (const ZException& e) {
    // Code 0 sets this apart from a refused write, which carries -1.
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_EQ(e.GetMessage().ToStdString(), "Unable to read from write-only buffered file.");
  }
}

// Writes to a read-only or closed buffered file used to be kept in the buffer and dropped while
// reported as written; now they raise and the file is unchanged.
TEST_F(ZBufferedFileTest, WritingAReadOnlyOrClosedFileRaises) {
  folder.Write("ro", "keep");
  auto file = Buffered("ro", 8);
  // The first pass writes to a file open for reading, the second to the same object after Close.
  // The second pass also closes a file that is already closed, which must do no harm.
  for (bool open : {true, false}) {
    if (open) {
      ASSERT_TRUE(file->Open(1, false));
    }
    try {
      file->Write("xx", 2);
      FAIL() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), "Error writing data to file");
    }
    file->Close();
  }
  EXPECT_EQ(TempFolder::Read(folder / "ro"), "keep");
}

TEST_F(ZBufferedFileTest, ReadingAFileThatWasNeverOpenedRaises) {
  auto file = Buffered("never", 8);
  char c;
  try {
    file->ReadValue(&c, 1);
    FAIL() << "no exception";
  } catch (const ZException& e) {
    // The read fails when the size of the unopened file is asked for, hence a message about size
    // and not about reading.
    EXPECT_EQ(e.GetMessage().ToStdString(), "Cannot get source file size");
  }
}

TEST_F(ZBufferedFileTest, DestructionFlushesAndSwallowsAFailingFlush) {
  {
    auto file = Buffered("kept", 8);
    ASSERT_TRUE(file->Open(2, true));
    file->Write("tail", 4);
  }
  EXPECT_EQ(TempFolder::Read(folder / "kept"), "tail");
  {
    auto file = Buffered("lost", 8);
    ASSERT_TRUE(file->Open(2, true));
    file->Write("tail", 4);
    // The write fails inside the destructor at the end of this block. Destructors are noexcept by
    // default, so an exception that escaped would end the whole test program; reaching SUCCEED is
    // the check.
    carbon::FileFaults::Arm(carbon::FileCall::kWriteFork, dskFulErr);
  }
  SUCCEED();
}

TEST_F(ZBufferedFileTest, AFailedFlushKeepsTheWindowForTheNextTry) {
  auto file = Buffered("retry", 8);
  ASSERT_TRUE(file->Open(2, true));
  file->Write("abc", 3);
  carbon::FileFaults::Arm(carbon::FileCall::kWriteFork, dskFulErr);
  EXPECT_THROW(file->Flush(), ZException);
  // The fault is not cleared in between, so it struck just once. The second Flush writes the same
  // three bytes, which shows that the failed one did not discard them.
  file->Flush();
  EXPECT_EQ(TempFolder::Read(folder / "retry"), "abc");
}

}  // namespace
