/*
 * Checks the Carbon File Manager calls against real files in a temporary folder: forks, catalog
 * and Finder information, names, renames, deletes, exchanges, folder lookups, URLs and aliases.
 * Tests mostly write a file, turn its path into an FSRef through RefOf, make the calls, and then
 * read the disk back through TempFolder, so that a right result code with wrong contents still
 * fails. Faults armed in carbon::FileFaults live outside the fixture object, so the fixture clears
 * them after each test.
 */
#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FifoReader.h"
#include "TempFolder.h"
#include "carbon/FileFaults.h"
#include "carbon/FilePaths.h"
#include "carbon/Files.h"

using tarvo::test::TempFolder;

namespace {

// The signal handler below is a lambda without captures, because std::signal takes a plain
// function pointer, so its count has to live at namespace scope. It is atomic because a handler
// may run in the middle of other code.
std::atomic<int> gSignalsRaised{0};

// FSPathMakeRef needs an object that exists, so the file or folder must be made before this is
// called. A failure marks the test as failed and prints the path, but does not stop the test.
FSRef RefOf(const std::string& path) {
  FSRef ref;
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
  return ref;
}

// Widens byte by byte, which is right for ASCII only: each byte of a longer UTF-8 sequence would
// become a unit of its own.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The units still belong to the string, so it must outlive the call that reads them. Callers pass
// the length separately.
const UniChar* Chars(const std::u16string& s) { return reinterpret_cast<const UniChar*>(s.data()); }

class FileManager : public ::testing::Test {
 protected:
  // A fault still armed at the end of one test would otherwise answer a call in the next one; the
  // FIFO test, for example, arms a flush failure.
  void TearDown() override { carbon::FileFaults::Clear(); }
  TempFolder folder;
};

TEST_F(FileManager, ForkReadsAndWritesAtTheMarkAndReportsTheEnd) {
  FSRef ref = RefOf(folder.Write("f", "abcdef"));
  FSIORefNum fork = 0;
  ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
  EXPECT_NE(fork, 0);
  char buf[8] = {};
  UInt32 got = 0;
  // Starts 2 bytes into "abcdef" and takes 3, giving "cde" and leaving the mark at 2 + 3 = 5.
  EXPECT_EQ(FSReadFork(fork, fsFromStart, 2, 3, buf, &got), noErr);
  EXPECT_EQ(std::string(buf, got), "cde");
  SInt64 mark = 0;
  EXPECT_EQ(FSGetForkPosition(fork, &mark), noErr);
  EXPECT_EQ(mark, 5);
  // One byte is left after the mark, so asking for 4 delivers "f" and eofErr together. Callers
  // must look at the count even when the status is an error.
  EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 4, buf, &got), eofErr);
  EXPECT_EQ(got, 1u);
  // The mark now stands at 6, the end of the file, so two more bytes extend it to 8.
  EXPECT_EQ(FSWriteFork(fork, fsAtMark, 0, 2, "XY", &got), noErr);
  SInt64 size = 0;
  EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 3), noErr);
  EXPECT_EQ(FSCloseFork(fork), noErr);
  EXPECT_EQ(TempFolder::Read(folder / "f"), "abc");
  // A closed fork's number is refused, as is 0, which is why the open above must not hand out 0.
  EXPECT_EQ(FSCloseFork(fork), rfNumErr);
  EXPECT_EQ(FSGetForkSize(0, &size), rfNumErr);
}

// Reader and writer are open on the same file at once, so each refusal comes from that fork's own
// permission and not from the file's mode.
TEST_F(FileManager, ForksRefuseWhatTheirPermissionDoesNotAllow) {
  FSRef ref = RefOf(folder.Write("f", "abc"));
  FSIORefNum reader = 0, writer = 0;
  ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &reader), noErr);
  ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsWrPerm, &writer), noErr);
  UInt32 n = 0;
  char buf[4];
  EXPECT_EQ(FSWriteFork(reader, fsAtMark, 0, 1, "x", &n), wrPermErr);
  EXPECT_EQ(FSSetForkSize(reader, fsFromStart, 0), wrPermErr);
  EXPECT_EQ(FSReadFork(writer, fsAtMark, 0, 1, buf, &n), permErr);
  FSCloseFork(reader);
  FSCloseFork(writer);
  HFSUniStr255 resource;
  FSGetResourceForkName(&resource);
  FSIORefNum fork = 0;
  // The resource fork's name is asked for, not spelled out here. Opening that fork is answered as
  // not found, though the file itself exists.
  EXPECT_EQ(FSOpenFork(&ref, resource.length, resource.unicode, fsRdPerm, &fork), errFSForkNotFound);
  FSRef dir = RefOf(folder.Path());
  EXPECT_EQ(FSOpenFork(&dir, 0, nullptr, fsRdPerm, &fork), notAFileErr);
}

TEST_F(FileManager, FinderInformationLivesInAnExtendedAttributeAndDefaultsToZero) {
  FSRef ref = RefOf(folder.Write("f", ""));
  FSCatalogInfo info;
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
  // info was not initialised, so the zeros must have been written by the call for a file that has
  // no Finder information yet.
  for (UInt8 b : info.finderInfo) EXPECT_EQ(b, 0);
  FSSpec spec;
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
  FInfo finder{};
  finder.fdType = 0x54455854;     // TEXT
  finder.fdCreator = 0x74617276;  // tarv
  finder.fdFlags = 0x0100;
  ASSERT_EQ(FSpSetFInfo(&spec, &finder), noErr);
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
  // The record holds type and creator with the high byte first, whatever the host's byte order:
  // 0x54455854 has to appear as the bytes T, E, X, T. A plain memory copy of the FInfo on a
  // little-endian machine would fail here.
  const UInt8 expected[8] = {'T', 'E', 'X', 'T', 't', 'a', 'r', 'v'};
  EXPECT_EQ(std::memcmp(info.finderInfo, expected, 8), 0);
  FInfo back{};
  ASSERT_EQ(FSpGetFInfo(&spec, &back), noErr);
  EXPECT_EQ(back.fdType, finder.fdType);
  EXPECT_EQ(back.fdCreator, finder.fdCreator);
  EXPECT_EQ(back.fdFlags, finder.fdFlags);
}

TEST_F(FileManager, SpecsNameMissingFilesAndShortenLongNamesOfExistingOnes) {
  FSRef dir = RefOf(folder.Path());
  FSCatalogInfo info;
  ASSERT_EQ(FSGetCatalogInfo(&dir, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
  // An FSSpec is built by hand from the folder's volume and node id, with a Pascal name: the
  // length 4 in byte 0, then the characters without a terminator.
  FSSpec spec{};
  spec.vRefNum = info.volume;
  spec.parID = SInt32(info.nodeID);
  spec.name[0] = 4;
  std::memcpy(spec.name + 1, "none", 4);
  FInfo finder;
  EXPECT_EQ(FSpGetFInfo(&spec, &finder), fnfErr);
  // A missing file in a known folder is fnfErr; an id that leads to no folder is dirNFErr, so
  // callers can tell the two cases apart.
  spec.parID = 0x7FFFFFF0;
  EXPECT_EQ(FSpGetFInfo(&spec, &finder), dirNFErr);

  // 100 characters do not fit the 63 that a spec's name may hold. The shortened name must still
  // lead back to the full one, so it has to identify the file and not merely cut its name.
  const std::string longName(100, 'n');
  FSRef ref = RefOf(folder.Write(longName, "x"));
  FSSpec longSpec;
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &longSpec, nullptr), noErr);
  EXPECT_LE(longSpec.name[0], 63);
  FSRef back;
  ASSERT_EQ(FSpMakeFSRef(&longSpec, &back), noErr);
  EXPECT_EQ(carbon::PathOfFSRef(back), folder / longName);
}

// Names arrive as single path components. An empty name, a dot name or one with a slash could
// reach the folder itself or a place outside it, so it is refused before anything is made or
// moved.
TEST_F(FileManager, NamesThatWouldLeaveTheFolderAreRefused) {
  FSRef dir = RefOf(folder.Path());
  for (const char* name : {"", ".", "..", "a/b", "../escape"}) {
    std::u16string n = U16(name);
    FSRef made;
    EXPECT_EQ(FSCreateFileUnicode(&dir, UniCharCount(n.size()), Chars(n), 0, nullptr, &made, nullptr), bdNamErr)
        << name;
  }
  std::u16string good = U16("good");
  FSRef made;
  EXPECT_EQ(FSCreateFileUnicode(&dir, 4, Chars(good), 0, nullptr, &made, nullptr), noErr);
  EXPECT_EQ(FSCreateFileUnicode(&dir, 4, Chars(good), 0, nullptr, &made, nullptr), dupFNErr);
  // Renaming keeps the same rule as creating, and the refused rename leaves the file under its old
  // name.
  std::u16string up = U16("../up");
  EXPECT_EQ(FSRenameUnicode(&made, UniCharCount(up.size()), Chars(up), kTextEncodingUnknown, nullptr), bdNamErr);
  EXPECT_TRUE(TempFolder::Exists(folder / "good"));
}

TEST_F(FileManager, RenameKeepsAnExistingNameUntouched) {
  FSRef a = RefOf(folder.Write("a", "A"));
  folder.Write("b", "B");
  std::u16string b = U16("b"), c = U16("c");
  // POSIX rename would silently replace "b", so the call has to detect the existing name itself
  // and answer dupFNErr. The contents read at the end show that "b" survived.
  EXPECT_EQ(FSRenameUnicode(&a, 1, Chars(b), kTextEncodingUnknown, nullptr), dupFNErr);
  FSRef renamed;
  EXPECT_EQ(FSRenameUnicode(&a, 1, Chars(c), kTextEncodingUnknown, &renamed), noErr);
  EXPECT_EQ(carbon::PathOfFSRef(renamed), folder / "c");
  EXPECT_EQ(TempFolder::Read(folder / "b"), "B");
  EXPECT_EQ(TempFolder::Read(folder / "c"), "A");
}

TEST_F(FileManager, DeletingAFileWithAnOpenForkAnswersBusy) {
  FSRef ref = RefOf(folder.Write("f", "x"));
  FSIORefNum fork = 0;
  ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
  // A plain unlink would succeed while the file is open. The busy answer therefore depends on
  // knowing which forks are open, and closing this one lets the same delete go through.
  EXPECT_EQ(FSDeleteObject(&ref), fBsyErr);
  FSCloseFork(fork);
  EXPECT_EQ(FSDeleteObject(&ref), noErr);
  EXPECT_FALSE(TempFolder::Exists(folder / "f"));
}

// The contents have different lengths, 5 and 7 bytes, so a swap that kept either file's old size
// would show. Finder information is set on "a" alone and must turn up on "b", together with the
// contents it describes.
TEST_F(FileManager, ExchangeSwapsContentsAndFinderInformationButNotNames) {
  FSRef a = RefOf(folder.Write("a", "first"));
  FSRef b = RefOf(folder.Write("b", "second!"));
  FSCatalogInfo info{};
  std::memcpy(info.finderInfo, "TEXTtarv", 8);
  ASSERT_EQ(FSSetCatalogInfo(&a, kFSCatInfoFinderInfo, &info), noErr);
  ASSERT_EQ(FSExchangeObjects(&a, &b), noErr);
  EXPECT_EQ(TempFolder::Read(folder / "a"), "second!");
  EXPECT_EQ(TempFolder::Read(folder / "b"), "first");
  FSCatalogInfo moved;
  ASSERT_EQ(FSGetCatalogInfo(&b, kFSCatInfoFinderInfo, &moved, nullptr, nullptr, nullptr), noErr);
  EXPECT_EQ(std::memcmp(moved.finderInfo, "TEXTtarv", 8), 0);
}

TEST_F(FileManager, ExchangeAcrossVolumesAnswersDiffVolErrAndChangesNothing) {
  struct stat here, shm;
  // The test needs two file systems. Equal st_dev values mean that /dev/shm is on the same one as
  // the folder, where an exchange would be allowed, so the test is skipped.
  if (stat(folder.Path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system to exchange with";
  // mkdtemp replaces the X's in place, so pattern must be a writable array and holds the real
  // folder name from here on.
  char pattern[] = "/dev/shm/tarvofilesXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string other = std::string(pattern) + "/b";
  {
    FILE* f = std::fopen(other.c_str(), "w");
    std::fputs("elsewhere", f);
    std::fclose(f);
  }
  FSRef a = RefOf(folder.Write("a", "here"));
  FSRef b = RefOf(other);
  EXPECT_EQ(FSExchangeObjects(&a, &b), diffVolErr);
  EXPECT_EQ(TempFolder::Read(folder / "a"), "here");
  EXPECT_EQ(TempFolder::Read(other), "elsewhere");
  // This folder lies outside the fixture's own, so it has to be removed by hand.
  TempFolder::RemoveAll(pattern);
}

TEST_F(FileManager, TemporaryFolderFollowsTMPDIR) {
  FSRef found;
  ASSERT_EQ(FSFindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &found), noErr);
  EXPECT_EQ(carbon::PathOfFSRef(found), folder.Path());
  // Even with kCreateFolder, a folder type the lookup does not know is answered fnfErr.
  EXPECT_EQ(FSFindFolder(kOnSystemDisk, 0x3F3F3F3F, kCreateFolder, &found), fnfErr);
}

TEST_F(FileManager, InjectedFailuresSkipThenAnswerThenStop) {
  FSRef ref = RefOf(folder.Write("f", ""));
  FSIORefNum fork = 0;
  ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsWrPerm, &fork), noErr);
  // The last two arguments are the calls to let through and the calls to fail: "a" passes, "b" and
  // "c" answer dskFulErr, and "d" passes again.
  carbon::FileFaults::Arm(carbon::FileCall::kWriteFork, dskFulErr, 1, 2);
  UInt32 n = 0;
  EXPECT_EQ(FSWriteFork(fork, fsAtMark, 0, 1, "a", &n), noErr);
  EXPECT_EQ(FSWriteFork(fork, fsAtMark, 0, 1, "b", &n), dskFulErr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(FSWriteFork(fork, fsAtMark, 0, 1, "c", &n), dskFulErr);
  EXPECT_EQ(FSWriteFork(fork, fsAtMark, 0, 1, "d", &n), noErr);
  // An interrupted call raises its signal once, before it runs, and then runs.
  std::signal(SIGUSR2, [](int) { ++gSignalsRaised; });
  gSignalsRaised = 0;
  carbon::FileFaults::Interrupt(carbon::FileCall::kWriteFork, SIGUSR2, 1);
  for (const char* byte : {"e", "f", "g"}) EXPECT_EQ(FSWriteFork(fork, fsAtMark, 0, 1, byte, &n), noErr);
  EXPECT_EQ(gSignalsRaised.load(), 1);
  std::signal(SIGUSR2, SIG_DFL);
  FSCloseFork(fork);
  // The failed writes of "b" and "c" left no bytes and did not move the mark, so "d" follows "a"
  // directly. The interrupted run still wrote each of its bytes once.
  EXPECT_EQ(TempFolder::Read(folder / "f"), "adefg");
}

// A FIFO used to refuse every write through a fork with ioErr: the mark was asked of a stream that
// has none. Now a FIFO is read and written where the stream is, at the mark only. A flush reaches
// the disk for a file and has nothing to do for a FIFO.
TEST_F(FileManager, AFifoIsWrittenAtItsMarkAndFlushesAsAFileDoes) {
  const std::string path = folder / "pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  // The reader must exist before the fork is opened, because opening a FIFO for writing waits for,
  // or fails without, a reading end.
  tarvo::test::FifoReader reader(path);
  FSRef ref = RefOf(path);
  FSIORefNum fork = 0;
  ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsWrPerm, &fork), noErr);
  UInt32 n = 0;
  // Offset 0 from the start is refused even though nothing has been written yet: the positioning
  // mode decides, not the place it would give. The reader later receives "abc" without "ab".
  EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 2, "ab", &n), posErr);
  EXPECT_EQ(FSWriteFork(fork, fsAtMark, 0, 3, "abc", &n), noErr);
  EXPECT_EQ(FSFlushFork(fork), noErr);
  // A FIFO's reader sees the end of the stream once the last writer has closed, so the fork is
  // closed before Finish collects the bytes.
  EXPECT_EQ(FSCloseFork(fork), noErr);
  EXPECT_EQ(reader.Finish(), "abc");

  FSRef file = RefOf(folder.Write("f", ""));
  ASSERT_EQ(FSOpenFork(&file, 0, nullptr, fsWrPerm, &fork), noErr);
  EXPECT_EQ(FSFlushFork(fork), noErr);
  carbon::FileFaults::Arm(carbon::FileCall::kFlushFork, ioErr);
  EXPECT_EQ(FSFlushFork(fork), ioErr);
  // A failed flush does not spoil the fork: it still closes normally, and after that its number is
  // unknown.
  EXPECT_EQ(FSCloseFork(fork), noErr);
  EXPECT_EQ(FSFlushFork(fork), rfNumErr);
}

TEST_F(FileManager, URLsAndReferencesNameTheSameObjects) {
  std::string path = folder.Write("u.txt", "");
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(path.c_str()),
                                                         CFIndex(path.size()), false);
  FSRef ref;
  ASSERT_TRUE(CFURLGetFSRef(url, &ref));
  CFURLRef back = CFURLCreateFromFSRef(nullptr, &ref);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->path, path);
  CFRelease(back);
  CFRelease(url);
  // A URL can be made for a path that does not exist; it is the conversion to an FSRef that fails.
  // The 8 is the byte length of "/no/such".
  CFURLRef missing = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>("/no/such"), 8,
                                                             false);
  EXPECT_FALSE(CFURLGetFSRef(missing, &ref));
  CFRelease(missing);
}

}  // namespace

namespace {

// Pascal string of an ASCII name.
std::string Pascal(const std::string& name) { return std::string(1, char(name.size())) + name; }
// The pointer is into the string's own buffer. A temporary passed straight into a call, as in
// P(Pascal("x")), lives until that call returns, but the pointer must not be stored.
const unsigned char* P(const std::string& pascal) { return reinterpret_cast<const unsigned char*>(pascal.data()); }

TEST_F(FileManager, FoldersByVolumeAndIdGiveSpecsCatalogRecordsAndAliases) {
  // Makes the temporary folder the desktop, so that FindFolder yields a volume and folder id for a
  // place the test controls.
  carbon::SetDesktopFolder(folder.Path());
  FSVolumeRefNum volume = 0;
  SInt32 desktop = 0;
  ASSERT_EQ(FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &volume, &desktop), noErr);
  folder.Write("here.txt", "x");

  struct Row {
    std::string name;
    OSErr status;
    std::string path;  // the file the FSSpec names
  } rows[] = {
      {Pascal("here.txt"), noErr, folder / "here.txt"},
      {Pascal(":here.txt"), noErr, folder / "here.txt"},
      {Pascal("later.txt"), fnfErr, folder / "later.txt"},
      {Pascal(""), noErr, folder.Path()},
      {Pascal("a:b"), bdNamErr, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FSSpec spec;
    EXPECT_EQ(FSMakeFSSpec(volume, desktop, P(row.name), &spec), row.status);
    // A spec is filled in even with fnfErr, so a caller can go on to create "later.txt" from it.
    // An empty name stands for the folder itself, and a leading colon is dropped. A refused name
    // has no path to compare.
    if (!row.path.empty()) {
      EXPECT_EQ(carbon::PathOfFSSpec(spec), row.path);
    }
  }
  FSSpec spec;
  EXPECT_EQ(FSMakeFSSpec(volume, 0x7FFFFFF0, P(Pascal("x")), &spec), dirNFErr);

  // The folder described by its own id: its name and the folder that holds it.
  Str255 name = {0};
  CInfoPBRec catalog{};
  catalog.dirInfo.ioNamePtr = name;
  // Index -1 asks for the folder whose id is in ioDrDirID, so the name buffer is output here. With
  // index 0 the same request is a paramErr.
  catalog.dirInfo.ioFDirIndex = -1;
  catalog.dirInfo.ioDrDirID = desktop;
  ASSERT_EQ(PBGetCatInfoSync(&catalog), noErr);
  EXPECT_EQ(catalog.dirInfo.ioVRefNum, volume);
  FSSpec self;
  // The parent's id together with the returned name must lead back to the folder the query started
  // from.
  ASSERT_EQ(FSMakeFSSpec(volume, catalog.dirInfo.ioDrParID, name, &self), noErr);
  EXPECT_EQ(carbon::PathOfFSSpec(self), folder.Path());
  catalog.dirInfo.ioFDirIndex = 0;
  EXPECT_EQ(PBGetCatInfoSync(&catalog), paramErr);
  catalog.dirInfo.ioFDirIndex = -1;
  catalog.dirInfo.ioDrDirID = 0x7FFFFFF0;
  EXPECT_EQ(PBGetCatInfoSync(&catalog), dirNFErr);

  AliasHandle alias = nullptr;
  ASSERT_EQ(NewAlias(nullptr, &self, &alias), noErr);
  EXPECT_EQ(carbon::PathOfAlias(**alias), folder.Path());
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(alias)), Size(sizeof(AliasRecord)));
  DisposeHandle(reinterpret_cast<Handle>(alias));
  // The status is ignored on purpose: the file is missing, but the spec is filled in. NewAlias,
  // unlike the spec, needs the file to exist.
  FSMakeFSSpec(volume, desktop, P(Pascal("later.txt")), &spec);
  EXPECT_EQ(NewAlias(nullptr, &spec, &alias), fnfErr);
  carbon::SetDesktopFolder(std::string());
}

}  // namespace
