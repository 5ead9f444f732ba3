/*
 * Runs the Navigation Services open and save dialogs with answers queued in NavScript in place of
 * a person. A test pushes an answer, creates a dialog with the callbacks below, runs it, then
 * reads the user action, the reply and the record of the run. The callbacks write what they see
 * into a Client passed as their user data, and they act on the dialog while it runs. The answer
 * queue and the records are shared by the process, so the fixture clears them around every test.
 */
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "carbon/FilePaths.h"
#include "carbon/NavScript.h"
#include "carbon/Navigation.h"

using carbon::NavAnswer;
using carbon::NavScript;
using tarvo::test::TempFolder;

namespace {

// What the callbacks of a dialog under test saw.
struct Client {
  std::vector<NavEventCallbackMessage> events;
  std::vector<OSType> popupChoices;
  OSType showType = 0;  // the filter shows folders and files of this type
};

// The user data is a Client on the test's stack, so it has to outlive the dialog.
void EventProc(NavEventCallbackMessage selector, NavCBRecPtr params, void* ud) {
  auto* client = static_cast<Client*>(ud);
  client->events.push_back(selector);
  // Only for this event is the parameter read as a menu item. Renaming the file from inside the
  // callback checks that a client can change the name field while the dialog runs.
  if (selector == kNavCBPopupMenuSelect) {
    auto* item = static_cast<NavMenuItemSpec*>(params->eventData.eventDataParms.param);
    client->popupChoices.push_back(item->menuType);
    // A Pascal string: length 7, then the text. The hex escape ends where it should only because r
    // is not a hex digit.
    const unsigned char renamed[] = "\x07renamed";
    NavCustomControl(params->context, kNavCtlSetEditFileName, const_cast<unsigned char*>(renamed));
  }
  // Selects format 1 at the start, as a client restoring its last choice would. The save test
  // still expects a single popup event in all.
  if (selector == kNavCBStart) {
    NavMenuItemSpec item{};
    item.menuType = 1;
    NavCustomControl(params->context, kNavCtlSelectCustomType, &item);
  }
}

Boolean FilterProc(AEDesc*, void* info, void* ud, NavFilterModes) {
  auto* i = static_cast<NavFileOrFolderInfo*>(info);
  // Folders are accepted first, so the file half of the union is read only for files.
  return i->isFolder || i->fileAndFolder.fileInfo.finderInfo.fdType == static_cast<Client*>(ud)->showType;
}

class NavigationScript : public ::testing::Test {
 protected:
  void SetUp() override { NavScript::Clear(); }
  void TearDown() override { NavScript::Clear(); }

  // Uses EXPECT because ASSERT needs a function returning void; on failure the caller may get a
  // null dialog.
  NavDialogRef MakeGet(Client& client) {
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    NavDialogRef dialog = nullptr;
    EXPECT_EQ(NavCreateGetFileDialog(&options, nullptr, EventProc, nullptr, FilterProc, &client, &dialog), noErr);
    return dialog;
  }

  NavDialogRef MakePut(Client& client) {
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.windowTitle = CFSTR("Save Preset");
    options.saveFileName = CFSTR("take.xml");
    CFMutableArrayRef formats = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(formats, CFSTR("Preset"));
    CFArrayAppendValue(formats, CFSTR("Raw"));
    // The options only borrow the array. It is released once the dialog exists, so the dialog
    // cannot lean on this reference when it runs.
    options.popupExtension = formats;
    NavDialogRef dialog = nullptr;
    EXPECT_EQ(NavCreatePutFileDialog(&options, 0x54455854, 0x2A2A2A2A, EventProc, &client, &dialog), noErr);
    CFRelease(formats);
    return dialog;
  }

  // Must stay declared before walked, which is built from its path; destruction runs the other
  // way, so walked goes first.
  TempFolder folder;
  tarvo::test::WalkedFolder walked{folder.Path()};
};

TEST_F(NavigationScript, ARunWithoutAnAnswerIsCancelled) {
  Client client;
  NavDialogRef dialog = MakeGet(client);
  // A cancelled run is still a successful call: cancelling shows in the user action, and asking
  // for a reply then gives paramErr.
  EXPECT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionCancel);
  NavReplyRecord reply;
  EXPECT_EQ(NavDialogGetReply(dialog, &reply), paramErr);
  EXPECT_EQ(client.events, (std::vector<NavEventCallbackMessage>{kNavCBStart, kNavCBUserAction, kNavCBTerminate}));
  NavDialogDispose(dialog);
}

TEST_F(NavigationScript, OpenAnswersTheChosenFilesAndRecordsWhatTheFilterShowed) {
  std::string a = folder.Write("a.txt", "");
  folder.Write("b.bin", "");
  FSRef ref;
  FSPathMakeRef(reinterpret_cast<const UInt8*>(a.c_str()), &ref, nullptr);
  FSCatalogInfo info{};
  // The file type is the first four bytes of the Finder info. b.bin gets none, so the filter
  // leaves it out.
  std::memcpy(info.finderInfo, "TEXT", 4);
  FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);
  Client client;
  // The same four letters as one number: T is 0x54, E is 0x45 and X is 0x58.
  client.showType = 0x54455854;
  // The second path does not exist, to see how the reply carries a file that cannot be referred
  // to.
  NavAnswer answer = NavAnswer::Choose({a, folder / "missing"});
  // Names the folder whose entries are run through the filter, which fills the shown list checked
  // at the end.
  answer.browse = folder.Path();
  NavScript::Push(answer);
  NavDialogRef dialog = MakeGet(client);
  NavDialogRun(dialog);
  EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionOpen);
  NavReplyRecord reply;
  ASSERT_EQ(NavDialogGetReply(dialog, &reply), noErr);
  EXPECT_TRUE(reply.validRecord);
  long count = 0;
  AECountItems(&reply.selection, &count);
  EXPECT_EQ(count, 2);
  FSRef chosen;
  EXPECT_EQ(AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &chosen, sizeof chosen, nullptr), noErr);
  EXPECT_EQ(carbon::PathOfFSRef(chosen), a);
  // The missing file keeps its place in the selection, so the count is 2, but it cannot be turned
  // into an FSRef.
  EXPECT_EQ(AEGetNthPtr(&reply.selection, 2, typeFSRef, nullptr, nullptr, &chosen, sizeof chosen, nullptr),
            errAECoercionFail);
  NavDisposeReply(&reply);
  NavDialogDispose(dialog);
  ASSERT_EQ(NavScript::Runs().size(), 1u);
  EXPECT_EQ(NavScript::Runs()[0].shown, std::vector<std::string>{"a.txt"});
}

TEST_F(NavigationScript, SaveOffersTheFormatsAndPlaysThePopupChoiceThroughTheClient) {
  // The last argument picks a format counted from 0, so 1 is Raw.
  NavScript::Push(NavAnswer::Save(walked.Path(), "", 1));
  Client client;
  NavDialogRef dialog = MakePut(client);
  NavDialogRun(dialog);
  EXPECT_EQ(client.popupChoices, std::vector<OSType>{1});
  NavReplyRecord reply;
  ASSERT_EQ(NavDialogGetReply(dialog, &reply), noErr);
  // This name comes from EventProc, which set it in answer to the popup event.
  EXPECT_EQ(__CFStringToUTF8(reply.saveFileName), "renamed");
  FSRef where;
  ASSERT_EQ(AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &where, sizeof where, nullptr), noErr);
  // A save's selection holds the folder; the file name travels apart from it in saveFileName.
  EXPECT_EQ(carbon::PathOfFSRef(where), walked.Path());
  NavDisposeReply(&reply);
  NavDialogDispose(dialog);
  const carbon::NavRecord run = NavScript::Runs().at(0);
  EXPECT_TRUE(run.save);
  EXPECT_EQ(run.title, "Save Preset");
  EXPECT_EQ(run.formats, (std::vector<std::string>{"Preset", "Raw"}));
  EXPECT_EQ(run.selectedFormat, 1);
  // The record keeps the name offered at creation beside the one the dialog ended with.
  EXPECT_EQ(run.proposedName, "take.xml");
  EXPECT_EQ(run.finalName, "renamed");
  EXPECT_EQ(run.fileType, 0x54455854u);
}

TEST_F(NavigationScript, ATypedNameReplacesTheNameField) {
  NavScript::Push(NavAnswer::Save(walked.Path(), "typed.xml"));
  Client client;
  NavDialogRef dialog = MakePut(client);
  NavDialogRun(dialog);
  Str255 name;
  // The name field can still be read after the run, until the dialog is disposed of.
  ASSERT_EQ(NavCustomControl(dialog, kNavCtlGetEditFileName, name), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "typed.xml");
  NavDialogDispose(dialog);
  // The run used up its answer.
  EXPECT_EQ(NavScript::Pending(), 0u);
}

// The save dialog used to ask the system for the name in the folder by its path, following a link
// there before the save's own walk, whatever folder it was handed. Now the folder must be one a
// walk found, by the system's link to the descriptor that holds it, and the name is looked at
// through that descriptor alone: a link there is a name taken, never followed, and a folder
// named any other way is refused without a look (paramErr, no reply).
TEST_F(NavigationScript, ASaveLooksAtItsNameOnlyThroughTheFolderAWalkFound) {
  folder.Write("kept.xml", "kept");
  // The target is missing on purpose: a check that followed the link would find nothing and report
  // the name as free, while the row expects replacing to be true.
  ASSERT_EQ(symlink("nowhere/gone.xml", (folder / "dangling.xml").c_str()), 0);
  const struct {
    const char* what;
    std::string folder;
    const char* name;
    OSStatus status;
    bool replacing;
  } rows[] = {
      {"a file", walked.Path(), "kept.xml", noErr, true},
      {"a link that leads nowhere", walked.Path(), "dangling.xml", noErr, true},
      {"a new name", walked.Path(), "new.xml", noErr, false},
      {"a folder named by its path", folder.Path(), "kept.xml", paramErr, false},
      {"a descriptor's link no walk holds", "/proc/self/fd/999", "kept.xml", paramErr, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    NavScript::Push(NavAnswer::Save(row.folder, row.name));
    Client client;
    NavDialogRef dialog = MakePut(client);
    NavDialogRun(dialog);
    NavReplyRecord reply{};
    EXPECT_EQ(NavDialogGetReply(dialog, &reply), row.status);
    // A refused save gives no reply, so there is nothing to check or dispose of.
    if (row.status == noErr) {
      EXPECT_EQ(bool(reply.replacing), row.replacing);
      NavDisposeReply(&reply);
    }
    NavDialogDispose(dialog);
  }
  // Replacing is only reported to the client; the dialog itself leaves the file's contents alone.
  EXPECT_EQ(TempFolder::Read(folder / "kept.xml"), "kept");
}

}  // namespace
