/*
 * Runs the open dialog against scripted answers instead of a user. A test pushes a NavAnswer onto
 * NavScript, runs the dialog, then reads from NavScript::Runs() what the dialog asked for and
 * which entries it let through. The answer has to be pushed before Run, because an empty script
 * counts as a cancel. NavScript is shared by the tests, so the fixture clears it on both sides of
 * each one.
 */
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "ZNavServicesGetFileDialog.h"
#include "carbon/NavScript.h"

using carbon::NavAnswer;
using carbon::NavScript;
using tarvo::ZFile;
using tarvo::ZFiletype;
using tarvo::ZNavServicesGetFileDialog;
using tarvo::ZString;
using tarvo::test::TempFolder;

namespace {

boost::shared_ptr<ZFiletype> FiletypeOf(const char* extension, const char* code) {
  boost::shared_ptr<ZFiletype> type(new ZFiletype);
  type->SetExtension(extension);
  type->macType = ZFiletype::TypeCode(code);
  return type;
}

// Puts the four bytes of `code` at the start of the Finder information, where the file type lives,
// and zeroes the rest, creator included. The file must already exist, since an FSRef can only be
// made for something on disk.
void SetType(const std::string& path, const char* code) {
  FSRef ref;
  FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
  FSCatalogInfo info{};
  std::memcpy(info.finderInfo, code, 4);
  FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);
}

class GetFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    NavScript::Clear();
    mkdir((folder / "sub").c_str(), 0755);
    SetType(folder.Write("notes", ""), "TEXT");
    folder.Write("song.XML", "");
    folder.Write("take.xml", "");
    folder.Write("other.bin", "");
  }
  void TearDown() override { NavScript::Clear(); }

  // The entries of the folder that a dialog over these types shows.
  std::vector<std::string> Shown(const ZNavServicesGetFileDialog::FiletypeList& types) {
    // Cancelling is enough here: the entries are filtered while the folder is browsed, before any
    // choice is made.
    NavAnswer answer = NavAnswer::Cancel();
    answer.browse = folder.Path();
    NavScript::Push(answer);
    ZNavServicesGetFileDialog dialog(ZString("Open File"), types);
    boost::shared_ptr<ZFile> file;
    dialog.Run(file);
    return NavScript::Runs().back().shown;
  }

  TempFolder folder;
};

TEST_F(GetFileDialog, AnEmptyListOfTypesShowsFoldersOnly) {
  ZNavServicesGetFileDialog::FiletypeList none("file types");
  EXPECT_EQ(Shown(none), std::vector<std::string>{"sub"});
}

// "notes" has no extension and shows through its TEXT code, while "take.xml" shows through its
// extension. "song.XML" differs from "xml" in case and "other.bin" matches nothing, so both stay
// hidden.
TEST_F(GetFileDialog, FilesShowByTypeCodeOrByExactExtension) {
  ZNavServicesGetFileDialog::FiletypeList types("file types");
  types.PushBack(FiletypeOf("xml", "PRST"));
  types.PushBack(FiletypeOf("txt", "TEXT"));
  EXPECT_EQ(Shown(types), (std::vector<std::string>{"notes", "sub", "take.xml"}));
}

TEST_F(GetFileDialog, TheFirstChosenFileComesBack) {
  NavScript::Push(NavAnswer::Choose({folder / "take.xml", folder / "notes"}));
  ZNavServicesGetFileDialog::FiletypeList types("file types");
  ZNavServicesGetFileDialog dialog(ZString("Open File"), types);
  boost::shared_ptr<ZFile> file;
  EXPECT_TRUE(dialog.Run(file));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->GetPath().ToStdString(), folder / "take.xml");
  EXPECT_TRUE(NavScript::Runs().back().hasFilter);
  EXPECT_NE(NavScript::Runs().back().optionFlags & kNavDontAutoTranslate, 0u);
}

TEST_F(GetFileDialog, CancelOrAnUnreadableChoiceLeavesThePointerAsItWas) {
  ZNavServicesGetFileDialog::FiletypeList types("file types");
  boost::shared_ptr<ZFile> before(new ZFile);
  boost::shared_ptr<ZFile> file = before;
  {
    ZNavServicesGetFileDialog dialog(ZString(""), types);
    EXPECT_FALSE(dialog.Run(file));  // nothing scripted: cancelled
  }
  EXPECT_EQ(file, before);
  NavScript::Push(NavAnswer::Choose({folder / "vanished"}));
  ZNavServicesGetFileDialog dialog(ZString(""), types);
  // True only says that the user did not cancel. The chosen file does not exist, so the caller's
  // pointer is left alone.
  EXPECT_TRUE(dialog.Run(file));
  EXPECT_EQ(file, before);
}

}  // namespace
