/*
 * Sends simulated Apple events through the injector and checks what an installed handler receives.
 * One handler serves the open application, open documents and quit events and notes what it reads
 * in the fixture's record, reached through its refcon. Handlers live in a table outside the
 * fixture, so they are removed both before and after each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "carbon/AppleEventInjector.h"
#include "carbon/AppleEvents.h"
#include "carbon/FilePaths.h"

using carbon::AppleEventInjector;
using tarvo::test::TempFolder;

namespace {

// What a handler read from the events it was given.
struct Seen {
  // Ids are noted for every event; files and statuses only for open documents. A listed item adds
  // one status, but a file only if it could be read.
  std::vector<AEEventID> ids;
  std::vector<std::string> files;
  std::vector<OSErr> itemStatus;
};

OSErr NoteEvent(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
  auto* seen = static_cast<Seen*>(refcon);
  AEEventID id = 0;
  DescType type;
  Size size;
  OSErr err = AEGetAttributePtr(event, keyEventIDAttr, typeType, &type, &id, sizeof id, &size);
  if (err) return err;
  seen->ids.push_back(id);
  if (id != kAEOpenDocuments) return noErr;
  AEDescList list;
  // This hands out a list of its own, which has to be disposed once the items are read.
  if ((err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list))) return err;
  long count = 0;
  AECountItems(&list, &count);
  // Apple event lists count from 1, so the last index is count itself.
  for (long i = 1; i <= count; ++i) {
    FSRef ref;
    err = AEGetNthPtr(&list, i, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr);
    // A failed item is noted and the loop goes on, so one missing file does not hide those after
    // it.
    seen->itemStatus.push_back(err);
    if (!err) seen->files.push_back(carbon::PathOfFSRef(ref));
  }
  AEDisposeDesc(&list);
  return noErr;
}

class AppleEventInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    AppleEventInjector::RemoveAllHandlers();
    for (AEEventID id : {kAEOpenApplication, kAEOpenDocuments, kAEQuitApplication})
      AEInstallEventHandler(kCoreEventClass, id, NewAEEventHandlerUPP(NoteEvent), &seen, false);
  }
  // The handlers hold the address of seen, so they must go before the fixture is destroyed.
  void TearDown() override { AppleEventInjector::RemoveAllHandlers(); }
  Seen seen;
  TempFolder folder;
};

TEST_F(AppleEventInjection, EachEventReachesItsHandlerWithItsId) {
  EXPECT_EQ(AppleEventInjector::OpenApplication(), noErr);
  EXPECT_EQ(AppleEventInjector::Quit(), noErr);
  EXPECT_EQ(seen.ids, (std::vector<AEEventID>{kAEOpenApplication, kAEQuitApplication}));
}

TEST_F(AppleEventInjection, OpenDocumentsListsFilesInOrderAndMissingPathsAsUnreadableItems) {
  std::string a = folder.Write("a", ""), b = folder.Write("b", "");
  // Passing b before a shows that the order given is kept and not sorted; the missing path sits
  // between them to show that a survives it.
  EXPECT_EQ(AppleEventInjector::OpenDocuments({b, folder / "gone", a}), noErr);
  EXPECT_EQ(seen.files, (std::vector<std::string>{b, a}));
  EXPECT_EQ(seen.itemStatus, (std::vector<OSErr>{noErr, errAECoercionFail, noErr}));
}

TEST_F(AppleEventInjection, AnEventWithoutHandlerIsNotHandled) {
  // A null handler removes whichever one is installed for this class and id.
  AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, nullptr, false);
  EXPECT_FALSE(AppleEventInjector::IsInstalled(kCoreEventClass, kAEQuitApplication));
  EXPECT_EQ(AppleEventInjector::Quit(), errAEEventNotHandled);
  EXPECT_TRUE(seen.ids.empty());
}

}  // namespace
