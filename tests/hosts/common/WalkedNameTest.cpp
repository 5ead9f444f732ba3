// What the host programs say of a walked name: a descriptor that cannot be read from or written
// through, and a name whose walk reached nothing.
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "WalkedName.h"

using tarvo::host::DescriptorRefusal;
using tarvo::host::WalkedName;
using tarvo::test::TempFolder;

namespace {

TEST(WalkedNameTest, ADescriptorNotOpenOrOpenTheOtherWayIsSaidSo) {
  TempFolder folder;
  const std::string file = folder.Write("file", "bytes");
  const int reading = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const int writing = open(file.c_str(), O_WRONLY | O_CLOEXEC);
  const int both = open(file.c_str(), O_RDWR | O_CLOEXEC);
  const int path = open(file.c_str(), O_PATH | O_CLOEXEC);
  const int closed = dup(both);
  close(closed);
  const struct {
    int descriptor;
    int access;
    std::string refusal;  // after "descriptor N"; empty: none
  } rows[] = {
      {reading, O_WRONLY, " is not open for writing"},
      {writing, O_WRONLY, ""},
      {both, O_WRONLY, ""},
      {path, O_WRONLY, " is not open for writing"},
      {closed, O_WRONLY, " is not open"},
      {reading, O_RDONLY, ""},
      {writing, O_RDONLY, " is not open for reading"},
      {both, O_RDONLY, ""},
      {closed, O_RDONLY, " is not open"},
  };
  for (const auto& row : rows) {
    const std::string named = "descriptor " + std::to_string(row.descriptor);
    SCOPED_TRACE(named + (row.access == O_RDONLY ? " read" : " written"));
    EXPECT_EQ(DescriptorRefusal(row.descriptor, row.access), row.refusal.empty() ? "" : named + row.refusal);
  }
  for (int descriptor : {reading, writing, both, path}) close(descriptor);
}

// A name is read through its walk: a descriptor's name through a copy of the descriptor, a file
// as the walk found it, and a name the walk reached nothing at is said so without opening anything.
TEST(WalkedNameTest, ANameIsReadThroughItsWalkOrSaysWhyNot) {
  TempFolder folder;
  const std::string file = folder.Write("file", "bytes");
  const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  std::string longer = folder.Path() + "/";  // longer than a path the system takes
  for (int i = 0; i < 2100; ++i) longer += "./";
  const struct {
    std::string name;
    std::string reason;  // empty: read "bytes"
  } rows[] = {
      {file, ""},
      {"/dev/fd/" + std::to_string(descriptor), ""},
      {longer + "file", ""},
      {folder / "missing", "No such file or directory"},
      {folder / "none/file", "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name.size() > 100 ? row.name.substr(0, 100) + "..." : row.name);
    const WalkedName walked(row.name);
    std::string reason;
    const int opened = walked.OpenForReading(&reason);
    EXPECT_EQ(reason, row.reason);
    char bytes[8] = {};
    if (opened >= 0) {
      EXPECT_EQ(pread(opened, bytes, sizeof bytes, 0), 5);
      close(opened);
    }
    EXPECT_EQ(std::string(bytes), row.reason.empty() ? "bytes" : "");
  }
  close(descriptor);
}

// The first bytes of what a walk found, read without waiting on a FIFO that has no writer; a name
// that cannot be opened says so.
TEST(WalkedNameTest, AHeadIsTheFirstBytesOfWhatTheWalkFound) {
  TempFolder folder;
  const std::string file = folder.Write("file", "bytes");
  const std::string empty = folder.Write("empty", "");
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string name;
    size_t bytes;
    bool opened;
    std::string head;
  } rows[] = {
      {file, 3, true, "byt"},
      {file, 8, true, "bytes"},
      {empty, 8, true, ""},
      {fifo, 8, true, ""},
      {folder / "missing", 8, false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name + " " + std::to_string(row.bytes));
    std::string head = "left over";
    EXPECT_EQ(WalkedName(row.name).Head(row.bytes, &head), row.opened);
    EXPECT_EQ(head, row.head);
  }
}

}  // namespace
