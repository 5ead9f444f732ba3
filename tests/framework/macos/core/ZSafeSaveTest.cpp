// The framework's save (ZSafeSave.h) as far as the system's replacement beneath it does not say:
// the chosen file's type.
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "ZSafeSave.h"
#include "carbon/FileFaults.h"

namespace {

using tarvo::test::TempFolder;

// A file's Finder information as stored: type code, then creator, 8 bytes.
std::string SavedFinderBytes(const std::string& path) {
  FSRef ref;
  FSCatalogInfo info{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr ||
      FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
    return "?";
  return std::string(reinterpret_cast<const char*>(info.finderInfo), 8);
}

void GiveFinderBytes(const std::string& path, const char* typeAndCreator) {
  FSRef ref;
  FSCatalogInfo info{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
  std::memcpy(info.finderInfo, typeAndCreator, 8);
  ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
}

// The chosen file's type used to be given by its name once the new file had taken the earlier
// one's place, and a type that could not be given went unnoticed: the save said it had succeeded
// with the earlier file's type on the new bytes. Now the new file has the type before it takes the
// name (the earlier file's creator beside it), and a type that cannot be given fails the save and
// leaves the earlier file as it was, its type too.
TEST(ZSafeSaveTest, TheChosenTypeIsTheNewFilesBeforeItTakesTheNameAndOneThatCannotBeGivenFailsTheSave) {
  TempFolder folder;
  boost::shared_ptr<tarvo::ZFiletype> type(new tarvo::ZFiletype);
  type->SetExtension("xml");
  type->macType = tarvo::ZFiletype::TypeCode("PRST");
  // The type kept by the file object alone, as a save dialog hands the chosen file over.
  const boost::shared_ptr<tarvo::ZFile> chosen = tarvo::test::FileAt(folder / "take.xml");
  chosen->SetFiletype(type);
  const std::string take = folder.Write("take.xml", "earlier");
  GiveFinderBytes(take, "OLD tarv");

  carbon::FileFaults::Arm(carbon::FileCall::kSetCatalogInfo, dskFulErr);
  std::string said;
  try {
    tarvo::ZSafeSave::Write(chosen, "new", 3);
  } catch (const tarvo::ZException& e) {
    said = e.GetMessage().ToStdString();
  }
  carbon::FileFaults::Clear();
  EXPECT_EQ(said, "The file's type could not be given to the new file (the disk is full).");
  EXPECT_EQ(TempFolder::Read(take), "earlier");
  EXPECT_EQ(SavedFinderBytes(take), "OLD tarv");
  EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{"take.xml"});

  tarvo::ZSafeSave::Write(chosen, "new", 3);
  EXPECT_EQ(TempFolder::Read(take), "new");
  EXPECT_EQ(SavedFinderBytes(take), "PRSTtarv");

  const boost::shared_ptr<tarvo::ZFile> fresh = tarvo::test::FileAt(folder / "fresh.xml");
  fresh->SetFiletype(type);
  tarvo::ZSafeSave::Write(fresh, "made", 4);
  EXPECT_EQ(SavedFinderBytes(folder / "fresh.xml"), std::string("PRST\0\0\0\0", 8));
  EXPECT_EQ(TempFolder::Entries(folder.Path()), (std::set<std::string>{"take.xml", "fresh.xml"}));
}

}  // namespace
