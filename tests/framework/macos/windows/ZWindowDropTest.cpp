/*
 * Checks what a ZWindow does with files dragged onto it from the Finder or promised by another
 * program. A simulated drag enters the window, which decides whether to accept it and shows a
 * cursor, and a later drop passes the file to the application's file document manager, which opens
 * a DropDocument that notes the path. The drop depends on the state set on entering, so tests send
 * DragEnter before DropDrag. Opened paths, theme cursors, alerts and the desktop folder are shared
 * beyond one test and are reset by the fixture.
 */
#include <boost/shared_ptr.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewSupport.h"
#include "TempFolder.h"
#include "ZDocument.h"
#include "ZFile.h"
#include "ZFileDocumentManager.h"
#include "ZWindow.h"
#include "carbon/AlertRecorder.h"
#include "carbon/CursorRecorder.h"
#include "carbon/DragSender.h"
#include "carbon/FilePaths.h"
#include "carbon/HostSimulator.h"
#include "carbon/QuickDraw.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A document that opens any file and notes its path.
class DropDocument : public ZDocument {
 public:
  DropDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZDocument(xml, app) {}
  bool OpenFile(boost::shared_ptr<ZFile> file) override {
    // A null file is noted as an empty path, so the call still shows up in the list.
    Opened().push_back(file ? file->GetPath().ToStdString() : std::string());
    return true;
  }
  // Static, because the application creates the documents itself and a test has no pointer to
  // them. The list is shared by all documents, hence the clear in SetUp.
  static std::vector<std::string>& Opened() {
    static std::vector<std::string> opened;
    return opened;
  }
};

// Opening a document needs a window manager and a command list.
class DropApp : public ViewApp {
 public:
  void InstallWindowManager() { SetWindowManager(new RecordingWindowManager(this, &log)); }
};

// Text files open as documents; nothing else does.
const char* const kFileManagerXML =
    "<documentmanager class=\"ZFileDocumentManager\" name=\"Media File\" type=\"mdi\">\n"
    "<documenttypes>\n<doctype name=\"Notes\" class=\"DropDocClass\">\n</doctype>\n</documenttypes>\n"
    "<filetypes>\n<filetype docclass=\"DropDocClass\" winext=\"txt\" mactype=\"TEXT\">\n</filetype>\n</filetypes>\n"
    "</documentmanager>\n";

class ZWindowDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DropDocument::Opened().clear();
    carbon::ClearThemeCursors();
    carbon::AlertRecorder::Clear();
    carbon::SetDesktopFolder(desktop.Path());
    // The name has to match docclass and the doctype's class in kFileManagerXML, or the manager
    // could not create the document.
    app.GetClassRegistry()->Register("DropDocClass", new ZStandardCreator<DropDocument>(&app));
  }
  void TearDown() override {
    // The drags are the test's own and are disposed of here, whatever became of the drop.
    for (DragRef drag : drags) carbon::DisposeDrag(drag);
    window.reset();
    carbon::SetDesktopFolder(std::string());
    carbon::ClearThemeCursors();
  }

  void MakeTarget(const std::string& attributes = "name=\"w\" droptarget=\"true\"") {
    window = MakeWindow(app, "", 300, 200, attributes);
    window->CreateSysWindow(nullptr, nullptr);
  }
  // Kept out of SetUp because one test needs an application without any document manager. The
  // window manager and command list come first, as opening a document uses them.
  void WithFileManager() {
    app.InstallWindowManager();
    app.AddCommandList(ParseXML("<commandlist>\n</commandlist>\n"));
    app.AddDocumentManager(ParseXML(kFileManagerXML));
  }

  DragRef NewDrag(DragAttributes attributes = 0) {
    drags.push_back(carbon::NewDrag(attributes));
    return drags.back();
  }
  // A drag of one Finder file made in `folder`.
  DragRef FileDrag(const std::string& name, DragAttributes attributes = 0) {
    // The file is really written to the temporary folder, so the drag names a path that exists.
    // The extension in the name decides whether the manager will take it.
    DragRef drag = NewDrag(attributes);
    carbon::AddFileFlavor(drag, carbon::AddDragItem(drag), files.Write(name, "notes"));
    return drag;
  }
  WindowRef Sys() { return window->GetSysWindow(); }

  TempFolder files;
  TempFolder desktop;
  DropApp app;
  boost::shared_ptr<ZWindow> window;
  std::vector<DragRef> drags;
};

TEST_F(ZWindowDropTest, OnlyAnOwnDropTargetWindowGetsTheDragHandlersOnceAndLosesThemWithTheWindow) {
  MakeTarget();
  // Two handlers, one for tracking and one for receiving. Installing again must leave it at two,
  // or each drag would be handled twice.
  EXPECT_EQ(carbon::CountDragHandlers(Sys()), 2);
  window->InstallDragHandlers();
  EXPECT_EQ(carbon::CountDragHandlers(Sys()), 2);
  // Remembered because the window cannot be asked for it once it has been reset.
  WindowRef made = Sys();
  window->RemoveDragHandlers();
  EXPECT_EQ(carbon::CountDragHandlers(made), 0);
  EXPECT_FALSE(window->HasDragHandlers());
  window->InstallDragHandlers();
  window.reset();
  EXPECT_EQ(carbon::CountDragHandlers(made), 0);

  MakeTarget("name=\"w\"");
  EXPECT_EQ(carbon::CountDragHandlers(Sys()), 0);

  carbon::HostWindow host = carbon::MakeHostWindow(carbon::HostWindowSpec());
  window = MakeWindow(app, "", 300, 200, "name=\"w\" droptarget=\"true\"");
  window->CreateSysWindow(nullptr, host.window);
  EXPECT_EQ(carbon::CountDragHandlers(host.window), 0) << "a host's window gets none";
  window.reset();
  // The adopting ZWindow leaves the host's window alone, and this one is not in a list that
  // TearDown goes through, so it is disposed of here.
  DisposeWindow(host.window);
}

TEST_F(ZWindowDropTest, EnteringShowsWhetherTheFirstItemIsAFileAndLeavingRestoresTheArrow) {
  MakeTarget();
  const OSType text = 0x54455854;  // 'TEXT'
  struct Row {
    const char* what;
    // A function rather than a finished drag, so that each drag is made when its row runs.
    std::function<DragRef()> drag;
    // noErr says merely that the drag may be looked at: the text row and the empty row get it too,
    // yet show the "not allowed" cursor. Just the window's own drag is turned away here.
    OSErr acceptable;
    std::vector<ThemeCursor> onEnter;
    int hiliteHides;  // on leaving
  } rows[] = {
      {"a Finder file", [&] { return FileDrag("a.txt"); }, noErr, {kThemeCopyArrowCursor}, 1},
      {"a promised file",
       [&] {
         DragRef drag = NewDrag();
         carbon::AddPromise(drag, carbon::AddDragItem(drag), 0x54657374, "made.txt");
         return drag;
       },
       noErr, {kThemeCopyArrowCursor}, 1},
      {"a first item of text, a file second",
       [&] {
         DragRef drag = NewDrag();
         carbon::AddFlavor(drag, carbon::AddDragItem(drag), text, "hi", 2);
         carbon::AddFileFlavor(drag, carbon::AddDragItem(drag), files.Write("b.txt", "b"));
         return drag;
       },
       noErr, {kThemeNotAllowedCursor}, 0},
      {"no items", [&] { return NewDrag(); }, noErr, {kThemeNotAllowedCursor}, 0},
      {"a file from this window", [&] { return FileDrag("c.txt", kDragInsideSenderWindow); }, userCanceledErr, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Cursors from the row before would otherwise count as set by this row, both on entering and
    // on leaving.
    carbon::ClearThemeCursors();
    DragRef drag = row.drag();
    EXPECT_EQ(window->IsDragAcceptable(drag), row.acceptable);
    EXPECT_EQ(carbon::DragEnter(Sys(), drag), noErr);
    EXPECT_EQ(carbon::ThemeCursorsSet(), row.onEnter);
    // A highlight is drawn for an accepted drag alone, so the expected number of hides, 1 or 0,
    // also tells whether the drag was accepted.
    EXPECT_EQ(window->IsDragAccepted(), row.hiliteHides == 1);
    EXPECT_EQ(carbon::DragLeave(Sys(), drag), noErr);
    EXPECT_EQ(carbon::CountHiliteHides(drag), row.hiliteHides);
    // Leaving restores the arrow in every row, even for the window's own drag, which set no cursor
    // on entering.
    EXPECT_EQ(carbon::ThemeCursorsSet().back(), kThemeArrowCursor);
    EXPECT_FALSE(window->IsDragAccepted());
  }
}

TEST_F(ZWindowDropTest, ADroppedFileOpensThroughTheDocumentManagerOnlyWhenItTakesTheFile) {
  WithFileManager();
  MakeTarget();
  DragRef drag = FileDrag("notes.txt");
  EXPECT_EQ(carbon::DropDrag(Sys(), drag), userCanceledErr) << "never entered: not accepted";
  carbon::DragEnter(Sys(), drag);
  EXPECT_EQ(carbon::DropDrag(Sys(), drag), noErr);
  EXPECT_TRUE(DropDocument::Opened().empty()) << "opened once the queue is delivered";
  // The drop merely queues the opening and returns noErr; the document is opened when the queue is
  // delivered.
  app.DispatchAll();
  EXPECT_EQ(DropDocument::Opened(), std::vector<std::string>{files.Path() + "/notes.txt"});

  DragRef other = FileDrag("picture.png");
  carbon::DragEnter(Sys(), other);
  EXPECT_EQ(window->IsDragAccepted(), true) << "any file is welcome until it is dropped";
  // "png" has no entry in the file types, so the manager turns the file down. The list of opened
  // files stays at one.
  EXPECT_EQ(carbon::DropDrag(Sys(), other), userCanceledErr);
  app.DispatchAll();
  EXPECT_EQ(DropDocument::Opened().size(), 1u);
}

TEST_F(ZWindowDropTest, APromiseIsMadeOnTheDesktopUnlessItNamesAFileThatExists) {
  WithFileManager();
  MakeTarget();
  DragRef made = NewDrag();
  carbon::AddPromise(made, carbon::AddDragItem(made), 0x54657374 /* 'Test' */, "promised.txt", "kept");
  carbon::DragEnter(Sys(), made);
  EXPECT_EQ(carbon::DropDrag(Sys(), made), noErr);
  EXPECT_EQ(carbon::DropLocationOf(made), desktop.Path());
  // No DispatchAll comes before this check: unlike a dropped file, a promised one is opened within
  // the drop itself.
  EXPECT_EQ(DropDocument::Opened(), std::vector<std::string>{desktop.Path() + "/promised.txt"}) << "opened at once";

  const std::string existing = files.Write("found.txt", "x");
  DragRef found = NewDrag();
  // This flavor type says that the promise names a file already on disk, so the path is opened
  // where it is and the desktop is not used.
  carbon::AddPromise(found, carbon::AddDragItem(found), kDragPromisedFlavorFindFile, existing);
  carbon::DragEnter(Sys(), found);
  EXPECT_EQ(carbon::DropDrag(Sys(), found), noErr);
  EXPECT_EQ(carbon::DropLocationOf(found), "") << "the file exists: no drop location";
  EXPECT_EQ(DropDocument::Opened().back(), existing);

  // A desktop that cannot be found refuses the drop with the folder's error.
  carbon::SetDesktopFolder(files.Write("not-a-folder", ""));
  // The desktop path now names a plain file, so looking it up as a folder fails.
  DragRef lost = NewDrag();
  carbon::AddPromise(lost, carbon::AddDragItem(lost), 0x54657374, "lost.txt");
  carbon::DragEnter(Sys(), lost);
  EXPECT_EQ(carbon::DropDrag(Sys(), lost), dirNFErr);
}

// A window that fails while it looks at a drag.
class FailingWindow : public ZWindow {
 public:
  using ZWindow::ZWindow;
  // Throws something other than a ZException, to show that the drag callbacks stop that kind too.
  OSErr IsDragAcceptable(DragRef) override { throw std::runtime_error("broken"); }
};

// Mended: a drop in an application without a file document manager asked for a manager that was
// not there, and a failure inside a drag callback unwound into the Drag Manager; the drop is now
// refused with userCanceledErr and every failure is caught.
TEST_F(ZWindowDropTest, WithoutAFileDocumentManagerADropIsRefusedAndCallbacksCatchEveryFailure) {
  MakeTarget();
  DragRef drag = FileDrag("notes.txt");
  carbon::DragEnter(Sys(), drag);
  EXPECT_EQ(carbon::DropDrag(Sys(), drag), userCanceledErr) << "no document manager";
  // A manager is present now, but not one for files, so the drop has to check the kind and not
  // just whether there is one.
  app.AddDocumentManager(ParseXML("<documentmanager name=\"Plain\">\n</documentmanager>\n"));
  EXPECT_EQ(carbon::DropDrag(Sys(), drag), userCanceledErr) << "not a file document manager";
  EXPECT_TRUE(DropDocument::Opened().empty());

  // The null argument is the user data, which normally carries the window. Without it both
  // callbacks do nothing and return noErr.
  EXPECT_EQ(ZWindow::DragTrackingTrampoline(kDragTrackingEnterWindow, Sys(), nullptr, drag), noErr);
  EXPECT_EQ(ZWindow::DragReceiveTrampoline(Sys(), nullptr, drag), noErr);
  window.reset(new FailingWindow(ParseXML("<window name=\"f\" droptarget=\"true\">\n<rect left=\"0\" top=\"0\" "
                                          "width=\"50\" height=\"50\" />\n<subviews>\n</subviews>\n</window>\n"),
                                 &app));
  window->CreateSysWindow(nullptr, nullptr);
  // The failure becomes a status code: an exception must not unwind through the Carbon code that
  // made the call.
  EXPECT_EQ(carbon::DragEnter(Sys(), drag), userCanceledErr);
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty()) << "only a ZException is reported";
}

}  // namespace
