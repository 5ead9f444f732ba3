#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "ZNavServicesPutFileDialog.h"
#include "carbon/Files.h"
#include "carbon/NavScript.h"

using carbon::NavAnswer;
using carbon::NavScript;
using tarvo::ZFile;
using tarvo::ZFiletype;
using tarvo::ZNavServicesPutFileDialog;
using tarvo::ZString;
using tarvo::test::TempFolder;

namespace {

boost::shared_ptr<ZFiletype> Type(const char* extension, const char* code, const char* description) {
  boost::shared_ptr<ZFiletype> type(new ZFiletype);
  type->SetExtension(extension);
  type->SetDescription(description);
  type->macType = ZFiletype::TypeCode(code);
  return type;
}

// A file's Finder type and creator codes, as its catalog information holds them.
std::string FinderInfoOf(const std::string& path) {
  FSRef ref;
  FSCatalogInfo info;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr ||
      FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
    return "no information";
  return std::string(reinterpret_cast<const char*>(info.finderInfo), 8);
}

class PutFileDialog : public ::testing::Test {
 protected:
  PutFileDialog() : types("file types") {
    preset = Type("xml", "TEXT", "Tarvo Plug-In Preset");
    raw = Type("raw", "RAWs", "Raw Samples");
    types.PushBack(preset);
    types.PushBack(raw);
  }
  void SetUp() override { NavScript::Clear(); }
  void TearDown() override { NavScript::Clear(); }

  // Runs a save dialog proposing `name` with the preset type as default; answers the run's record.
  carbon::NavRecord Run(const char* name, const NavAnswer& answer, boost::shared_ptr<ZFile>& file, bool* result,
                        ZString* proposed = nullptr) {
    NavScript::Push(answer);
    ZString text(name);
    ZNavServicesPutFileDialog dialog(ZString("Save Preset"), ZString("ignored"), text, types, preset, nullptr);
    if (proposed) *proposed = text;
    *result = dialog.Run(file);
    return NavScript::Runs().back();
  }

  boost::shared_ptr<ZFiletype> preset, raw;
  ZNavServicesPutFileDialog::FiletypeList types;
  TempFolder folder;
  tarvo::test::WalkedFolder walked{folder.Path()};  // as the save dialog answers the folder
};

TEST_F(PutFileDialog, ProposesTheNameWithTheDefaultExtension) {
  struct Case {
    const char* name;
    const char* proposed;
  };
  const Case cases[] = {{"", "Untitled.xml"}, {"Save File", "Save File.xml"}};
  for (const Case& c : cases) {
    boost::shared_ptr<ZFile> file;
    bool result = true;
    ZString proposed;
    carbon::NavRecord run = Run(c.name, NavAnswer::Cancel(), file, &result, &proposed);
    EXPECT_FALSE(result);
    EXPECT_EQ(proposed.ToStdString(), c.proposed);
    EXPECT_EQ(run.proposedName, c.proposed);
  }
}

TEST_F(PutFileDialog, OffersTheFormatsAndStartsOnTheDefault) {
  boost::shared_ptr<ZFile> file;
  bool result;
  carbon::NavRecord run = Run("x", NavAnswer::Cancel(), file, &result);
  EXPECT_EQ(run.title, "Save Preset");
  EXPECT_EQ(run.formats, (std::vector<std::string>{"Tarvo Plug-In Preset", "Raw Samples"}));
  EXPECT_EQ(run.selectedFormat, 0);
  EXPECT_EQ(run.fileType, ZFiletype::TypeCode("TEXT"));
  EXPECT_EQ(run.fileCreator, ZFiletype::TypeCode("****"));
  EXPECT_EQ(run.optionFlags, kNavDefaultNavDlogOptions + 0x1FFE0u);
  EXPECT_EQ(run.modality, kWindowModalityAppModal);
}

TEST_F(PutFileDialog, PickingAnotherFormatReplacesTheExtension) {
  struct Case {
    const char* typed;
    const char* saved;
  };
  const Case cases[] = {{"take.one.xml", "take.one.raw"}, {"take", "take.raw"}};
  for (const Case& c : cases) {
    boost::shared_ptr<ZFile> file;
    bool result = false;
    carbon::NavRecord run = Run("x", NavAnswer::Save(walked.Path(), c.typed, 1), file, &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(run.finalName, c.saved);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetPath().ToStdString(), walked / c.saved);
    EXPECT_EQ(file->GetFiletype(), raw);
  }
}

// The dialog used to delete a file of the chosen name and hand over a new, empty one, so a save
// that then failed (a full disk) had already destroyed it. Now the chosen file is handed over
// untouched, with its type, for the caller to replace whole; a new name makes no file. The dialog
// then wrote the chosen type into the old file's Finder information (and so into every other name
// of it) before any save; the type is now the file object's alone.
TEST_F(PutFileDialog, SavingGivesTheChosenFileUntouched) {
  folder.Write("old.xml", "old contents that stay until replaced");
  const std::string before = FinderInfoOf(folder / "old.xml");
  const struct {
    const char* name;
    bool exists;
  } rows[] = {{"old", true}, {"new", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    boost::shared_ptr<ZFile> file;
    bool result = false;
    Run(row.name, NavAnswer::Save(walked.Path()), file, &result);
    EXPECT_TRUE(result);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetPath().ToStdString(), walked / (std::string(row.name) + ".xml"));
    EXPECT_EQ(file->GetOpenMode(), 0);
    EXPECT_EQ(file->GetFiletype(), preset);
    EXPECT_EQ(TempFolder::Exists(folder / (std::string(row.name) + ".xml")), row.exists);
  }
  EXPECT_EQ(TempFolder::Read(folder / "old.xml"), "old contents that stay until replaced");
  EXPECT_EQ(FinderInfoOf(folder / "old.xml"), before);
}

// A name typed in the dialog is a file name's bytes. A Latin-1 one used to be lost in the name
// field, so the dialog answered a save with no file; now the file has the name as typed.
TEST_F(PutFileDialog, ANameInAnyEncodingGivesTheFileOfThatName) {
  for (const std::string name : {"caf\xE9-p.xml", "caf\xC3\xA9-p.xml", "\xFF\xFE.xml"}) {
    SCOPED_TRACE(name);
    boost::shared_ptr<ZFile> file;
    bool result = false;
    const carbon::NavRecord record = Run("x", NavAnswer::Save(walked.Path(), name), file, &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(record.finalName, name);
    ASSERT_TRUE(file);
    CFURLRef url = nullptr;
    ASSERT_TRUE(file->GetURL(url));
    UInt8 path[1024];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, path, sizeof path));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(path)), walked / name);
  }
}

TEST_F(PutFileDialog, CancelOrANameThatLeavesTheFolderGivesNoFile) {
  boost::shared_ptr<ZFile> before(new ZFile);
  boost::shared_ptr<ZFile> file = before;
  bool result = true;
  Run("x", NavAnswer::Cancel(), file, &result);
  EXPECT_FALSE(result);
  EXPECT_EQ(file, before);
  Run("x", NavAnswer::Save(walked.Path(), "../escape.xml"), file, &result);
  EXPECT_TRUE(result);
  EXPECT_EQ(file, before);
  EXPECT_FALSE(TempFolder::Exists(folder.Path() + "/../escape.xml"));
}

}  // namespace
