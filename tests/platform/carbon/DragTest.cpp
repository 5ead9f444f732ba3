/*
 * Checks the drag manager from both ends: handlers that a window installs and that the host
 * simulator calls, and the items and flavours a drag carries. The second test follows a promised
 * file through its life: the promise is added, its description is read, a drop location is set,
 * and only then does asking for the promised flavour create the file. Drags and windows are made
 * by the tests and disposed by them.
 */
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "carbon/Drag.h"
#include "carbon/DragSender.h"
#include "carbon/FilePaths.h"
#include "carbon/HostSimulator.h"

using tarvo::test::TempFolder;

namespace {

int entered = 0;
OSErr Tracking(DragTrackingMessage message, WindowRef, void*, DragRef) {
  if (message == kDragTrackingEnterWindow) ++entered;
  return noErr;
}
// Answers whatever number was installed as its refCon, so a test can recognise that its own refCon
// came back.
OSErr Receiving(WindowRef, void* refCon, DragRef) { return OSErr(reinterpret_cast<intptr_t>(refCon)); }

TEST(DragManager, HandlersAreInstalledOncePerWindowAndCalledByTheHostSimulator) {
  carbon::HostWindow host = carbon::MakeHostWindow(carbon::HostWindowSpec());
  DragRef drag = carbon::NewDrag();
  // The counter is a global and would otherwise carry over from an earlier run in the same
  // process.
  entered = 0;
  EXPECT_EQ(InstallTrackingHandler(Tracking, host.window, nullptr), noErr);
  EXPECT_EQ(InstallTrackingHandler(Tracking, host.window, nullptr), duplicateHandlerErr);
  EXPECT_EQ(InstallReceiveHandler(Receiving, host.window, reinterpret_cast<void*>(intptr_t(-7))), noErr);
  EXPECT_EQ(InstallTrackingHandler(Tracking, nullptr, nullptr), paramErr);
  // The refused second installation must not leave a second entry, so one enter raises the count
  // to just 1.
  EXPECT_EQ(carbon::DragEnter(host.window, drag), noErr);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(carbon::DropDrag(host.window, drag), -7) << "the receive handler's answer";
  EXPECT_EQ(RemoveTrackingHandler(Tracking, host.window), noErr);
  EXPECT_EQ(RemoveTrackingHandler(Tracking, host.window), handlerNotFoundErr);
  EXPECT_EQ(RemoveReceiveHandler(Receiving, host.window), noErr);
  // Entering a window without handlers is no error; the count staying at 1 shows that the removed
  // handler was not called.
  EXPECT_EQ(carbon::DragEnter(host.window, drag), noErr);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(carbon::CountDragHandlers(host.window), 0);
  carbon::DisposeDrag(drag);
  DisposeWindow(host.window);
}

TEST(DragManager, ItemsAndFlavoursAnswerTheirErrorsAndAPromiseNeedsADropLocation) {
  TempFolder folder;
  DragRef drag = carbon::NewDrag(kDragInsideSenderWindow);
  const UInt16 item = carbon::AddDragItem(drag);
  carbon::AddPromise(drag, item, 0x54657374 /* 'Test' */, "made.txt", "body");

  DragAttributes attributes = 0;
  EXPECT_EQ(GetDragAttributes(drag, &attributes), noErr);
  EXPECT_EQ(attributes, DragAttributes(kDragInsideSenderWindow));
  EXPECT_EQ(GetDragAttributes(nullptr, &attributes), badDragRefErr);
  DragItemRef reference = 0;
  // Items are numbered from 1 and the drag holds one, so 2 is out of range. The flavour calls take
  // the reference found here, not the index.
  EXPECT_EQ(GetDragItemReferenceNumber(drag, 2, &reference), badDragItemErr);
  ASSERT_EQ(GetDragItemReferenceNumber(drag, 1, &reference), noErr);
  // Only the promise was added to the item, so the plain file flavour is missing.
  EXPECT_EQ(GetFlavorFlags(drag, reference, kDragFlavorTypeHFS, nullptr), badDragFlavorErr);
  EXPECT_EQ(GetFlavorFlags(drag, reference, kDragFlavorTypePromiseHFS, nullptr), noErr);

  PromiseHFSFlavor promise{};
  Size size = sizeof promise;
  ASSERT_EQ(GetFlavorData(drag, reference, kDragFlavorTypePromiseHFS, &promise, &size, 0), noErr);
  EXPECT_EQ(size, Size(sizeof promise));
  const FlavorType promised = promise.promisedFlavor;  // packed: copied out before comparing
  EXPECT_EQ(promised, 0x54657374u);
  FSSpec spec{};
  size = sizeof spec;
  EXPECT_EQ(GetFlavorData(drag, reference, 0x54657374, &spec, &size, 0), cantGetFlavorErr) << "no drop location yet";

  AEDesc notAnAlias;
  // A drop location has to be an alias; a null descriptor is refused and the drag stays without
  // one.
  AECreateDesc(typeNull, nullptr, 0, &notAnAlias);
  EXPECT_EQ(SetDropLocation(drag, &notAnAlias), paramErr);
  AEDisposeDesc(&notAnAlias);

  // Makes the temporary folder play the desktop, so that FindFolder leads to it and the promised
  // file lands there.
  carbon::SetDesktopFolder(folder.Path());
  FSVolumeRefNum volume = 0;
  SInt32 directory = 0;
  ASSERT_EQ(FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &volume, &directory), noErr);
  FSSpec location{};
  // A null name makes the specification stand for the directory itself, not for a file in it.
  ASSERT_EQ(FSMakeFSSpec(volume, directory, nullptr, &location), noErr);
  AliasHandle alias = nullptr;
  ASSERT_EQ(NewAlias(nullptr, &location, &alias), noErr);
  AEDesc descriptor;
  // The descriptor takes its own copy of the alias record, so the handle can be disposed
  // separately below.
  ASSERT_EQ(AECreateDesc(typeAlias, *alias, sizeof(AliasRecord), &descriptor), noErr);
  EXPECT_EQ(SetDropLocation(drag, &descriptor), noErr);
  AEDisposeDesc(&descriptor);
  DisposeHandle(reinterpret_cast<Handle>(alias));

  // The size is read as the room available and written with the length delivered, so it is set
  // afresh before each request.
  size = sizeof spec;
  // The same request failed before the location was set; now it writes made.txt with its body into
  // the folder and answers where the file is.
  ASSERT_EQ(GetFlavorData(drag, reference, 0x54657374, &spec, &size, 0), noErr);
  EXPECT_EQ(carbon::PathOfFSSpec(spec), folder / "made.txt");
  EXPECT_EQ(TempFolder::Read(folder / "made.txt"), "body");
  carbon::SetDesktopFolder(std::string());
  carbon::DisposeDrag(drag);
}

}  // namespace
