/*
 * Exercises ZFile on real files in a temporary folder that each test gets afresh. Most tests
 * prepare files through TempFolder, act through ZFile, and then read the disk without ZFile, so
 * that a mistake in its reading cannot hide one in its writing. Finder types are likewise set and
 * read by direct Carbon calls in SetType and TypeOf. Failures that a healthy disk would not give
 * are armed in carbon::FileFaults, which is shared state and has to be cleared before other work
 * relies on file calls.
 */
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "carbon/FileFaults.h"

using tarvo::ZException;
using tarvo::ZFile;
using tarvo::ZFiletype;
using tarvo::ZString;
using tarvo::test::TempFolder;
using FilePtr = boost::shared_ptr<ZFile>;

namespace {

using tarvo::test::FileAt;

std::string Message(const ZException& e) { return e.GetMessage().ToStdString(); }

// Runs the statement and answers the message of the ZException it raised ("" when none).
template <typename F>
std::string Raised(F f) {
  try {
    f();
  } catch (const ZException& e) {
    // Checked here so that each test using Raised also pins the code. Exceptions of other types
    // are not caught and fail the test.
    EXPECT_EQ(e.GetCode(), -1);
    return Message(e);
  }
  return std::string();
}

// Fills the first eight bytes of the Finder information: type in bytes 0 to 3, creator in bytes 4
// to 7. Both arguments need at least four characters, and the file must exist.
void SetType(const std::string& path, const char* code, const char* creator) {
  FSRef ref;
  FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
  FSCatalogInfo info{};
  std::memcpy(info.finderInfo, code, 4);
  std::memcpy(info.finderInfo + 4, creator, 4);
  FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);
}

// Answers type and creator as one string of eight bytes, such as "TEXTtarv", or "?" when the path
// leads to nothing. The length is given explicitly because a file without a type has zero bytes
// there.
std::string TypeOf(const std::string& path) {
  FSRef ref;
  FSCatalogInfo info{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return "?";
  FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
  return std::string(reinterpret_cast<const char*>(info.finderInfo), 8);
}

// Lists the entries whose first nine characters are the prefix that CreateTempFile gives its
// names. A folder that cannot be opened gives an empty list, the same as one with no leftovers.
std::vector<std::string> TempFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (std::strncmp(e->d_name, "ZTempFile", 9) == 0) names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

class ZFileTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so an armed fault cannot reach the next test.
  void TearDown() override { carbon::FileFaults::Clear(); }
  TempFolder folder;
};

TEST_F(ZFileTest, IntegersAreWrittenInTheHostByteOrderAndReadBack) {
  FilePtr file = FileAt(folder / "ints");
  ASSERT_TRUE(file->Open(3, true));
  EXPECT_EQ(file->WriteInt32(258), 4u);
  EXPECT_EQ(file->WriteInt16(-2), 2u);
  file->Close();
  // 258 is 0x0102, so its low byte 02 comes first, then 01 and two zeros; -2 in 16 bits is 0xFFFE,
  // written FE FF. These bytes hold for a little-endian host. The length 6 is needed because the
  // text contains zero bytes, at which a plain C string would end.
  EXPECT_EQ(TempFolder::Read(folder / "ints"), std::string("\x02\x01\x00\x00\xFE\xFF", 6));
  ASSERT_TRUE(file->Open(1, false));
  SInt32 value = 0;
  SInt16 small = 0;
  EXPECT_EQ(file->ReadInt32(value), 4u);
  EXPECT_EQ(file->ReadInt16(small), 2u);
  EXPECT_EQ(value, 258);
  EXPECT_EQ(small, -2);
  EXPECT_EQ(file->ReadInt16(small), 0u);  // at the end: nothing read, nothing raised
}

TEST_F(ZFileTest, OpenCreatesMissingFilesKeepsContentsAndRefusesUnknownModes) {
  FilePtr missing = FileAt(folder / "new");
  ASSERT_TRUE(missing->Open(1, false));
  EXPECT_TRUE(TempFolder::Exists(folder / "new"));
  EXPECT_EQ(missing->GetSize(), 0);
  EXPECT_EQ(missing->GetOpenMode(), 1);

  FilePtr existing = FileAt(folder.Write("old", "keep me"));
  ASSERT_TRUE(existing->Open(2, true));
  EXPECT_EQ(existing->GetSize(), 7);
  EXPECT_TRUE(existing->Open(1, false));  // already open: only the recorded mode changes
  EXPECT_EQ(existing->GetOpenMode(), 1);
  // The second Close finds nothing open and must pass quietly.
  existing->Close();
  existing->Close();
  EXPECT_EQ(existing->GetOpenMode(), 0);
  EXPECT_EQ(TempFolder::Read(folder / "old"), "keep me");

  // 0 and 4 lie just outside the accepted modes 1 to 3. The file is created before the mode is
  // refused, so it is on disk afterwards although the object is not open.
  for (int mode : {0, 4}) {
    std::string name = "mode" + std::to_string(mode);
    FilePtr file = FileAt(folder / name);
    EXPECT_EQ(Raised([&] { file->Open(mode, false); }), "Unexepected Open Mode");
    EXPECT_TRUE(TempFolder::Exists(folder / name)) << mode;
    EXPECT_FALSE(file->IsOpen());
  }
  // Open makes a missing file but not missing folders, and reports that by its result rather than
  // by an exception.
  EXPECT_FALSE(FileAt(folder / "no/such/folder/f")->Open(3, true));
}

TEST_F(ZFileTest, ReadsAndWritesReportTheirFailures) {
  FilePtr six = FileAt(folder.Write("six", "123456"));
  char buffer[16];
  ASSERT_TRUE(six->Open(1, false));
  // Asking for 10 bytes of a 6-byte file raises; ReadValue does not hand back a short read.
  EXPECT_EQ(Raised([&] { six->ReadValue(buffer, 10); }), "Problem reading value from ZFile");
  EXPECT_EQ(Raised([&] { six->Write("x", 1); }), "Error writing data to file");
  six->Close();

  ASSERT_TRUE(six->Open(2, false));
  EXPECT_EQ(Raised([&] { six->ReadValue(buffer, 1); }), "File not open for Reading");
  SInt32 value;
  // The integer reader raises its own message here, not the one ReadValue gives for the same
  // write-only file.
  EXPECT_EQ(Raised([&] { six->ReadInt32(value); }), "Problem reading Int32 from ZFile");
  six->Close();

  EXPECT_EQ(Raised([&] { six->GetSize(); }), "Cannot get source file size");
  EXPECT_EQ(Raised([&] { six->ReadValue(buffer, 1); }), "File not open for Reading");
  EXPECT_EQ(Raised([&] { six->Write("x", 1); }), "Error writing data to file");
  EXPECT_EQ(Raised([&] { six->Seek(0); }), "Error Setting file position using Seek()");
  // On a closed file WriteInt32 differs from Write: it raises nothing and answers 0 bytes, so a
  // caller notices the failure only by checking the count.
  EXPECT_EQ(six->WriteInt32(1), 0u);
}

TEST_F(ZFileTest, NamesPathsAndExtensionsComeFromTheURL) {
  struct Case {
    const char* name;
    const char* extension;
  };
  // The extension is what follows the last dot, with its case kept: "a.b.xml" gives "xml" and
  // "x.XML" gives "XML". A dot at the very end gives the same empty answer as no dot at all.
  const Case cases[] = {{"noext", ""}, {"a.b.xml", "xml"}, {"x.XML", "XML"}, {"trailing.", ""}};
  for (const Case& c : cases) {
    FilePtr file = FileAt(folder / c.name);
    EXPECT_EQ(file->GetExtension().ToStdString(), c.extension) << c.name;
    EXPECT_EQ(file->GetName().ToStdString(), c.name);
    EXPECT_EQ(file->GetPath().ToStdString(), folder / c.name);
  }
  // A ZFile that was never given a location answers empty or false to these calls instead of
  // raising.
  ZFile none;
  EXPECT_EQ(none.GetExtension().ToStdString(), "");
  CFURLRef url = nullptr;
  EXPECT_FALSE(none.GetURL(url));
  EXPECT_FALSE(none.Open(1, true));
}

TEST_F(ZFileTest, EqualsComparesTheURLsAsWritten) {
  FilePtr a = FileAt(folder.Write("same", ""));
  EXPECT_TRUE(a->Equals(FileAt(folder / "same")));
  // Both paths lead to one file on disk, yet they are unequal because "/./" is not tidied away.
  // Equals therefore cannot prove that two objects stand for different files.
  EXPECT_FALSE(a->Equals(FileAt(folder.Path() + "/./same")));
  EXPECT_FALSE(a->Equals(FilePtr()));
}

TEST_F(ZFileTest, FileTypesMatchByTypeCodeElseByExactExtension) {
  boost::shared_ptr<ZFiletype> xml(new ZFiletype);
  xml->SetExtension("xml");
  boost::shared_ptr<ZFiletype> text(new ZFiletype);
  text->SetExtension("txt");
  text->macType = ZFiletype::TypeCode("TEXT");
  boost::shared_ptr<ZFiletype> typeless(new ZFiletype);
  typeless->SetExtension("zzz");
  typeless->macType = ZFiletype::TypeCode("TEXT");

  std::string upper = folder.Write("x.XML", "");
  // The type code matters to this case: without one the file would match `xml` through code 0, as
  // `plain` matches `codeZero` below, and the case of the extension would not be put to the test.
  SetType(upper, "PRST", "tarv");
  std::string typed = folder.Write("notes.bin", "");
  // With the extension "bin" this file can match `text` only through its code.
  SetType(typed, "TEXT", "tarv");
  std::string plain = folder.Write("plain", "");
  boost::shared_ptr<ZFiletype> codeZero(new ZFiletype);
  codeZero->SetExtension("never");

  EXPECT_FALSE(FileAt(upper)->MatchesFiletype(xml));
  EXPECT_TRUE(FileAt(folder.Write("y.xml", ""))->MatchesFiletype(xml));
  EXPECT_TRUE(FileAt(typed)->MatchesFiletype(text));
  EXPECT_TRUE(FileAt(plain)->MatchesFiletype(codeZero));  // no type code matches code 0
  EXPECT_FALSE(FileAt(plain)->MatchesFiletype(boost::shared_ptr<ZFiletype>()));

  FilePtr retyped = FileAt(plain);
  // For a file that exists, the type is written to its Finder information at once, without opening
  // it.
  retyped->SetFiletype(text);
  EXPECT_EQ(retyped->GetFiletype(), text);
  EXPECT_EQ(TypeOf(plain).substr(0, 4), "TEXT");
  FilePtr later = FileAt(folder / "later");
  later->SetFiletype(text);  // not there yet: only the object keeps the type
  EXPECT_FALSE(TempFolder::Exists(folder / "later"));
}

TEST_F(ZFileTest, DeleteRemovesAnOpenFileThroughItsPath) {
  FilePtr file = FileAt(folder.Write("open", "x"));
  ASSERT_TRUE(file->Open(1, false));
  EXPECT_TRUE(file->Delete());
  EXPECT_FALSE(TempFolder::Exists(folder / "open"));
  EXPECT_FALSE(file->Exists());
  // Deleting what is already gone answers false and raises nothing.
  EXPECT_FALSE(file->Delete());
}

TEST_F(ZFileTest, RenameFollowsTheNewNameAndRefusesNamesThatLeaveTheFolder) {
  FilePtr file = FileAt(folder.Write("before", "x"));
  file->Rename(ZString("after"));
  EXPECT_EQ(file->GetName().ToStdString(), "after");
  EXPECT_TRUE(TempFolder::Exists(folder / "after"));
  folder.Write("taken", "y");
  // The first two names would put the file in another folder, and the third belongs to an existing
  // file, which must not be replaced.
  for (const char* bad : {"../up", "a/b", "taken"})
    EXPECT_EQ(Raised([&] { file->Rename(ZString(bad)); }), "Problem changing file name") << bad;
  EXPECT_EQ(TempFolder::Read(folder / "taken"), "y");
}

TEST_F(ZFileTest, CopyMakesTheDestinationAnExactCopyWithTheSourceType) {
  std::string source = folder.Write("src", "short");
  SetType(source, "TEXT", "tarv");
  // Longer than the source on purpose: if the copy did not cut the destination to 5 bytes, the
  // tail of the old 25 would remain after "short".
  std::string destination = folder.Write("dst", "a much longer old content");
  EXPECT_TRUE(FileAt(source)->Copy(FileAt(destination)));
  EXPECT_EQ(TempFolder::Read(destination), "short");
  EXPECT_EQ(TypeOf(destination), "TEXTtarv");

  // A source left open stays open at its position.
  FilePtr open = FileAt(source);
  ASSERT_TRUE(open->Open(1, false));
  // Position 2 shows two things: the copy still takes the whole file, "short" and not "ort", and
  // afterwards the source is back where its owner left it.
  open->Seek(2);
  EXPECT_TRUE(open->Copy(FileAt(folder / "fresh")));
  EXPECT_TRUE(open->IsOpen());
  EXPECT_EQ(open->Tell(), 2);
  EXPECT_EQ(TempFolder::Read(folder / "fresh"), "short");
}

// Copying a missing source used to create it empty and copy that emptiness over the destination;
// now the copy fails and both stay as they were.
TEST_F(ZFileTest, CopyFromAMissingSourceFailsAndLeavesTheDestinationUntouched) {
  std::string destination = folder.Write("dst", "precious");
  EXPECT_FALSE(FileAt(folder / "missing")->Copy(FileAt(destination)));
  EXPECT_EQ(TempFolder::Read(destination), "precious");
  EXPECT_FALSE(TempFolder::Exists(folder / "missing"));
}

TEST_F(ZFileTest, CopyThatCannotWriteAnswersFalseAndClosesBothFiles) {
  FilePtr source = FileAt(folder.Write("src", "data"));
  FilePtr destination = FileAt(folder / "dst");
  carbon::FileFaults::Arm(carbon::FileCall::kWriteFork, dskFulErr);
  EXPECT_FALSE(source->Copy(destination));
  // Copy opened both files itself, so it has to close them on the failing way out too, unlike a
  // source that was open beforehand.
  EXPECT_FALSE(source->IsOpen());
  EXPECT_FALSE(destination->IsOpen());
}

TEST_F(ZFileTest, TemporaryFilesAreEmptyClosedAndUniquelyNamed) {
  FilePtr raw = ZFile::CreateTempFile(ZString("raw"));
  ASSERT_TRUE(raw);
  const std::string name = raw->GetName().ToStdString();
  // Nine characters of prefix, six that vary and four for ".raw" make 19, so the extension starts
  // at index 15.
  ASSERT_EQ(name.size(), 9u + 6u + 4u) << name;
  EXPECT_EQ(name.substr(0, 9), "ZTempFile");
  EXPECT_EQ(name.substr(15), ".raw");
  EXPECT_EQ(raw->GetPath().ToStdString(), folder / name);
  EXPECT_TRUE(raw->Exists());
  EXPECT_FALSE(raw->IsOpen());
  EXPECT_TRUE(raw->IsTemporary());
  EXPECT_EQ(TempFolder::Read(folder / name), "");
  FilePtr other = ZFile::CreateTempFile(ZString("raw"));
  EXPECT_NE(other->GetName().ToStdString(), name);
  FilePtr bare = ZFile::CreateTempFile(ZString(""));
  // The dot is added even for an empty extension, so the name ends with it.
  EXPECT_EQ(bare->GetName().ToStdString().back(), '.');
  EXPECT_EQ(Raised([] { ZFile::CreateTempFile(ZString("x/../../escape")); }), "Unable to create temporary file");
}

// Move exchanges contents while each object keeps its own path, so the destination's data survives
// in the source. A null destination answers false, whereas a missing file or a failed exchange
// raises.
TEST_F(ZFileTest, MoveExchangesTwoFilesAndReportsWhatItCannotDo) {
  FilePtr a = FileAt(folder.Write("a", "alpha"));
  FilePtr b = FileAt(folder.Write("b", "beta"));
  EXPECT_FALSE(a->Move(FilePtr()));
  EXPECT_EQ(TempFolder::Read(folder / "a"), "alpha");
  ASSERT_TRUE(a->Open(1, false));
  EXPECT_TRUE(a->Move(b));
  EXPECT_FALSE(a->IsOpen());
  EXPECT_EQ(TempFolder::Read(folder / "a"), "beta");
  EXPECT_EQ(TempFolder::Read(folder / "b"), "alpha");
  EXPECT_EQ(Raised([&] { a->Move(FileAt(folder / "missing")); }), "Cannot access destination file specification");
  EXPECT_EQ(Raised([&] { FileAt(folder / "missing")->Move(a); }), "Cannot access source file specification");
  carbon::FileFaults::Arm(carbon::FileCall::kExchangeObjects, ioErr);
  EXPECT_EQ(Raised([&] { a->Move(b); }), "File move operation failed");
  // Still "beta" from the successful exchange above: the failed one changed nothing.
  EXPECT_EQ(TempFolder::Read(folder / "a"), "beta");
}

TEST_F(ZFileTest, SwapWithExchangesContentsAndRemovesItsTemporaryFile) {
  FilePtr mine = FileAt(folder.Write("mine.xml", "my contents"));
  // The lengths differ so that a swap that failed to resize either file would show in its
  // contents.
  FilePtr theirs = FileAt(folder.Write("theirs.xml", "their rather longer contents"));
  ASSERT_TRUE(mine->Open(3, false));
  EXPECT_TRUE(mine->SwapWith(theirs));
  EXPECT_FALSE(mine->IsOpen());
  EXPECT_EQ(TempFolder::Read(folder / "mine.xml"), "their rather longer contents");
  EXPECT_EQ(TempFolder::Read(folder / "theirs.xml"), "my contents");
  EXPECT_TRUE(TempFilesIn(folder.Path()).empty());
  EXPECT_FALSE(mine->SwapWith(FilePtr()));
}

TEST_F(ZFileTest, SwapWithAcrossFileSystemsTakesTheCopyPath) {
  struct stat here, shm;
  // Two paths are on the same file system when their device numbers agree. The test needs the
  // swapped files on one and the temporary file on another, where files cannot simply be
  // exchanged.
  if (stat(folder.Path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system";
  char pattern[] = "/dev/shm/tarvoswapXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // Taken only after mkdtemp, which replaces the X characters in `pattern` with the real name.
  const std::string away = pattern;
  auto write = [](const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
  };
  write(away + "/mine", "mine elsewhere");
  write(away + "/theirs", "theirs elsewhere too");
  FilePtr mine = FileAt(away + "/mine");
  EXPECT_TRUE(mine->SwapWith(FileAt(away + "/theirs")));
  EXPECT_EQ(TempFolder::Read(away + "/mine"), "theirs elsewhere too");
  EXPECT_EQ(TempFolder::Read(away + "/theirs"), "mine elsewhere");
  EXPECT_TRUE(TempFilesIn(folder.Path()).empty());  // the temporary file was on the other volume
  // This folder lies outside the fixture's own, so it is removed here.
  TempFolder::RemoveAll(away);
}

// A swap that fails part-way used to lose a file's contents when its only copy was in the
// temporary file; now both files get their contents back, and a temporary file that still holds
// the only copy is kept.
TEST_F(ZFileTest, SwapWithThatFailsRestoresBothFilesOrKeepsTheOnlyCopy) {
  // A swap has three steps: mine into the temporary file, theirs into mine, then the temporary
  // file into theirs. Each step tries an exchange first and falls back to a copy, so a row has to
  // fail both to stop a step.
  struct Case {
    const char* what;
    int exchangeSkip, exchangeCount;  // exchanges that pass, then fail
    int writeSkip, writeCount;        // fork writes that pass, then fail
    bool mineRestored;
    bool temporaryKept;
  };
  // In the first row no exchange works, so all steps copy: two writes pass, the third fails, and
  // the fourth puts mine back. In the fourth row only the first write passes. It saved mine to the
  // temporary file, and as nothing can be written afterwards, that file must stay. A count of 100
  // outlasts the calls of one swap.
  const Case cases[] = {
      {"exchanges fail, third copy fails", 0, 100, 2, 1, true, false},
      {"third exchange and copy fail, undone by exchanges", 2, 1, 0, 1, true, false},
      {"third step and every undo exchange fail", 2, 100, 0, 1, true, false},
      {"second copy fails and so does putting mine back", 0, 100, 1, 100, false, true},
      {"first step fails entirely", 0, 100, 0, 100, true, false},
  };
  const std::string mineText = "my contents", theirText = "their rather longer contents";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each row keeps the temporary file left by the fourth row out of the fifth row's
    // count.
    TempFolder local;
    FilePtr mine = FileAt(local.Write("mine.raw", mineText));
    FilePtr theirs = FileAt(local.Write("theirs.raw", theirText));
    carbon::FileFaults::Arm(carbon::FileCall::kExchangeObjects, ioErr, c.exchangeSkip, c.exchangeCount);
    carbon::FileFaults::Arm(carbon::FileCall::kWriteFork, dskFulErr, c.writeSkip, c.writeCount);
    EXPECT_FALSE(mine->SwapWith(theirs));
    // A count of 100 is not used up by the swap, so the remaining failures are dropped before the
    // results are read.
    carbon::FileFaults::Clear();
    // Checked for each row, even when mine is lost to the temporary file: a failed swap must never
    // cost the other file its contents.
    EXPECT_EQ(TempFolder::Read(local / "theirs.raw"), theirText);
    if (c.mineRestored) {
      EXPECT_EQ(TempFolder::Read(local / "mine.raw"), mineText);
    }
    std::vector<std::string> temps = TempFilesIn(local.Path());
    // Has to stop the test on a mismatch, because temps[0] below needs an entry.
    ASSERT_EQ(temps.size(), c.temporaryKept ? 1u : 0u);
    if (c.temporaryKept) {
      EXPECT_EQ(TempFolder::Read(local / temps[0]), mineText);
    }
  }
}

TEST_F(ZFileTest, ExistsIsFalseForMissingFilesFoldersAndLongMissingNames) {
  EXPECT_TRUE(FileAt(folder.Write("here", ""))->Exists());
  EXPECT_FALSE(FileAt(folder / "gone")->Exists());
  EXPECT_FALSE(FileAt(folder / "no/such/thing")->Exists());
  // The folder is there on disk, but Exists answers for files only.
  EXPECT_FALSE(FileAt(folder.Path())->Exists());
  // Names of 80 characters are tried both missing and present, so that length alone decides
  // neither answer.
  EXPECT_FALSE(FileAt(folder / std::string(80, 'n'))->Exists());
  EXPECT_TRUE(FileAt(folder.Write(std::string(80, 'l'), ""))->Exists());
}

}  // namespace
