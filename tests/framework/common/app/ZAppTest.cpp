/*
 * Checks the application object itself: its accessors, the messages it handles, closing and
 * quitting, how it is found while it lives, and how waiters are released at start-up. Most tests
 * use the fixture's ShellApp and pass messages straight to HandleZMessage, which skips the queue;
 * those that care about queued messages post them and call DispatchAll. The recording managers and
 * documents write to the application's own log, which shows the order of their calls. Quitting is
 * seen by running the event loop on a virtual clock and looking at how it ends.
 */
#include <atomic>
#include <cstdint>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "VirtualClock.h"
#include "ZApp.h"
#include "ZCommandList.h"
#include "ZDocumentManager.h"
#include "ZException.h"
#include "ZMenu.h"
#include "carbon/CarbonEvents.h"
#include "carbon/MenuModel.h"
#include "carbon/Menus.h"
#include "carbon/OpenedURLs.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZMessage> MessagePtr;

// Has a single document type, so GetDocumentType(0) is the one OpenDocuments uses, and its class
// name yields the TestDocument that Document casts to. The manager's name "Main" comes back in the
// default title "Untitled Main 1".
const char* const kDocumentManager =
    "<documentmanager name=\"Main\" type=\"mdi\">\n"
    "<documenttypes>\n"
    "<doctype name=\"Song\" class=\"TestDocumentClass\">\n"
    "</doctype>\n"
    "</documenttypes>\n"
    "</documentmanager>\n";

// A menu bar that notes which menu it was asked to refresh.
class RecordingMenuBar : public ZMenu {
 public:
  // Keeps the arguments and doesn't call ZMenu, so no real menu is touched.
  void UpdateItemStates(MenuRef menu, int32_t position) override {
    updatedMenu = menu;
    updatedPosition = position;
    ++updates;
  }
  MenuRef updatedMenu = nullptr;
  // Starts at -1 so that a bar that was never asked can be told from one asked about position 0.
  int32_t updatedPosition = -1;
  int updates = 0;
};

// The application object on the virtual clock, so that its event loop can be run to see whether
// a quit was asked for.
class ZAppTest : public VirtualClockFixture {
 protected:
  void SetUp() override {
    VirtualClockFixture::SetUp();
    // The list of opened URLs is process-wide; it is emptied before and after a test so that none
    // sees another's.
    carbon::OpenedURLs::Clear();
  }
  void TearDown() override {
    carbon::OpenedURLs::Clear();
    VirtualClockFixture::TearDown();
  }

  // Documents named by `names`, listed in the application's document manager in that order.
  void OpenDocuments(ShellApp& shell, const std::vector<std::string>& names) {
    // Replaces the document manager the application may have, and does so even when names is
    // empty, which gives a test a manager without documents.
    shell.AddDocumentManager(ParseXML(kDocumentManager));
    ZDocumentManager* manager = shell.GetDocumentManager();
    for (const std::string& name : names) {
      manager->NewDocument(manager->GetDocumentType(0));
      // A new document is added at the end, so the last index is the one just made; it is renamed
      // from its default title.
      manager->GetDocument(manager->CountDocuments() - 1)->SetName(name.c_str());
    }
    // Making documents posts messages. They are dispatched and the log is emptied, so that a test
    // begins with an empty queue and sees only what it causes itself.
    shell.DispatchAll();
    shell.log.clear();
  }

  // The cast is unchecked: the index must be below CountDocuments, and the documents must come
  // from kDocumentManager.
  TestDocument* Document(ShellApp& shell, int index) {
    return static_cast<TestDocument*>(shell.GetDocumentManager()->GetDocument(index).get());
  }

  // Lists the names in the manager's order, so a comparison also shows which documents are left
  // and in which sequence.
  std::vector<std::string> Names(ShellApp& shell) {
    std::vector<std::string> names;
    ZDocumentManager* manager = shell.GetDocumentManager();
    for (int i = 0; i < manager->CountDocuments(); ++i) names.push_back(manager->GetDocument(i)->GetName());
    return names;
  }

  // True when the application event loop was asked to end: running it then ends at once.
  bool EventLoopWasQuit() { return RunCurrentEventLoop(1.0) == eventLoopQuitErr; }

  // As a member of the fixture it exists before SetUp runs, so it is the current application when
  // a test body begins.
  ShellApp app;
};

// Window manager, audio manager, document, window and menu bar are optional and answer null or
// empty when there is none. The four accessors in the table raise instead, each with its own text.
TEST_F(ZAppTest, ANewApplicationHasNoManagersAndTheRequiredOnesRaiseTheirTexts) {
  EXPECT_EQ(app.GetWindowManager(), nullptr);
  EXPECT_EQ(app.GetAudioManager(), nullptr);
  EXPECT_FALSE(app.GetDocument());
  EXPECT_FALSE(app.GetCurrentWindow());
  EXPECT_FALSE(app.GetMenuBar());
  EXPECT_TRUE(app.GetTitle().IsNull());
  EXPECT_TRUE(app.GetInfoString1().IsNull());
  EXPECT_TRUE(app.GetQuitOnLastWindowClose());
  EXPECT_FALSE(app.IsInHost());
  EXPECT_STREQ(app.GetName(), "ZApp");
  EXPECT_EQ(app.GetApp(), &app);

  struct Row {
    const char* accessor;
    // Held as a function, so the accessor is called inside Raised and its exception is caught
    // there.
    std::function<void()> call;
    const char* raised;
  };
  const Row rows[] = {
      {"GetDocumentManager", [&] { app.GetDocumentManager(); },
       "-1 Unable to return ZDocumentManager because it doesn't exist."},
      {"GetCommandManager", [&] { app.GetCommandManager(); },
       "-1 Unable to return ZCommandManager because it doesn't exist."},
      {"GetPreferenceManager", [&] { app.GetPreferenceManager(); },
       "-1 Unable to return ZPreferenceManager because it doesn't exist."},
      {"GetMidiManager", [&] { app.GetMidiManager(); }, "-1 Unable to return ZMidiManager because it doesn't exist."},
  };
  for (const Row& row : rows) EXPECT_EQ(Raised(row.call), row.raised) << row.accessor;
}

TEST_F(ZAppTest, TheMidiManagerIsMissingWhateverElseTheApplicationHas) {
  // Fills in the other managers first, to show that the MIDI accessor doesn't depend on them.
  OpenDocuments(app, {"a"});
  app.AddCommandList(ParseXML("<commandlist>\n</commandlist>\n"));
  app.InstallPreferenceManager();
  app.InstallAudioManager();
  app.InstallWindowManager();
  EXPECT_EQ(Raised([&] { app.GetMidiManager(); }), "-1 Unable to return ZMidiManager because it doesn't exist.");
  EXPECT_EQ(Raised([&] { app.GetCommandManager(); }), "no exception");
  EXPECT_EQ(app.GetDocument()->GetName(), std::string("a"));
}

TEST_F(ZAppTest, StringsAreCopiesAndTheIdentifierIsSharedByEveryApplication) {
  ZString info("first");
  app.SetInfoString1(info);
  // Changes the caller's string after it was passed on; the application still answers "first", so
  // it holds a copy.
  info.Append(ZString(" changed"));
  app.SetInfoString3(ZString("third"));
  EXPECT_EQ(app.GetInfoString1().ToStdString(), "first");
  EXPECT_TRUE(app.GetInfoString2().IsNull());
  EXPECT_EQ(app.GetInfoString3().ToStdString(), "third");

  // With a second application alive, the identifier is still one value for both, and the later
  // call wins.
  ShellApp other;
  ZApp::SetIdentifier(ZString("com.example.first"));
  ZApp::SetIdentifier(ZString("com.example.second"));
  EXPECT_EQ(ZApp::GetApplicationIdentifier().ToStdString(), "com.example.second");
  // Puts the shared identifier back to null, since this fixture has no step that does so.
  ZApp::SetIdentifier(ZString());
  EXPECT_TRUE(ZApp::GetApplicationIdentifier().IsNull());
}

// The current application used to stay pointing at a destroyed one; now the latest one still
// alive takes its place, and with none left it is null.
TEST_F(ZAppTest, TheCurrentApplicationIsTheLatestOneStillAlive) {
  EXPECT_EQ(ZApp::GetCurrentApp(), &app);
  std::unique_ptr<ShellApp> second(new ShellApp);
  std::unique_ptr<ShellApp> third(new ShellApp);
  EXPECT_EQ(ZApp::GetCurrentApp(), third.get());
  // Removes the one in the middle: the current application must not change, and the gap must not
  // be answered later when the third one goes and the fixture's is next.
  second.reset();
  EXPECT_EQ(ZApp::GetCurrentApp(), third.get());
  third.reset();
  EXPECT_EQ(ZApp::GetCurrentApp(), &app);
}

TEST(ZApp, NoCurrentApplicationRemainsOnceTheLastOneIsGone) {
  { ShellApp only; }
  EXPECT_EQ(ZApp::GetCurrentApp(), nullptr);
}

// The layers below the shell find an application's services, and its looper, by the application
// while it lives or by its serial; an application that has gone is no longer found by its serial,
// and null finds nothing.
TEST_F(ZAppTest, TheServicesOfAnApplicationAreFoundWhileItLives) {
  ASSERT_NE(ZAppServices::Of(&app), nullptr);
  EXPECT_EQ(ZAppServices::Of(&app)->AsLooper(), static_cast<ZLooper*>(&app));
  EXPECT_EQ(ZAppServices::LooperOf(&app), static_cast<ZLooper*>(&app));
  EXPECT_EQ(ZAppServices::Of(&app)->GetClassRegistry(), app.GetClassRegistry());
  EXPECT_EQ(ZAppServices::OfSerial(ZAppServices::SerialOf(&app)), ZAppServices::Of(&app));
  // Declared outside the block so that the serial is still known after its application has been
  // destroyed; the look-up then needs no address of a dead object.
  uint64_t gone = 0;
  {
    ShellApp second;
    gone = ZAppServices::SerialOf(&second);
    EXPECT_NE(gone, 0u);
    EXPECT_NE(gone, ZAppServices::SerialOf(&app));
    ASSERT_NE(ZAppServices::Of(&second), nullptr);
    EXPECT_NE(ZAppServices::Of(&second), ZAppServices::Of(&app));
    EXPECT_EQ(ZAppServices::Of(&second)->AsLooper(), static_cast<ZLooper*>(&second));
    EXPECT_EQ(ZAppServices::OfSerial(gone), ZAppServices::Of(&second));
  }
  EXPECT_EQ(ZAppServices::OfSerial(gone), nullptr);
  EXPECT_EQ(ZAppServices::Of(nullptr), nullptr);
  EXPECT_EQ(ZAppServices::LooperOf(nullptr), nullptr);
  EXPECT_EQ(ZAppServices::SerialOf(nullptr), 0u);
  // Null has the serial 0, so 0 must never lead to an application.
  EXPECT_EQ(ZAppServices::OfSerial(0), nullptr);
}

// Mended: handlers found their application's services by the application's address, so a looper
// that outlived its application reached whichever application was made next in that memory (and
// the test of it asked about a destroyed application's address). Now a looper keeps its
// application's serial, and its handlers find nothing once that application has gone.
TEST(ZApp, ALooperThatOutlivesItsApplicationNeverReachesOneMadeInItsMemory) {
  // Raw storage of the right size and alignment, so that two applications can be made at the very
  // same address one after the other. Nothing destroys them on its own, hence the explicit
  // destructor calls.
  alignas(ShellApp) unsigned char memory[sizeof(ShellApp)];
  ShellApp* first = new (memory) ShellApp;
  // The looper belongs to the first application and the handler finds its application through the
  // looper. Both are still alive when the two applications are gone.
  RecordingLooper looper("made for the first", nullptr, first);
  RecordingHandler handler("handler", &looper, nullptr);
  EXPECT_NE(handler.GetAppServices(), nullptr);
  EXPECT_EQ(handler.GetAppServices(), ZAppServices::Of(first));
  EXPECT_EQ(handler.GetAppLooper(), static_cast<ZLooper*>(first));
  first->~ShellApp();
  EXPECT_EQ(handler.GetAppServices(), nullptr);
  ShellApp* second = new (memory) ShellApp;
  // The second application now has the address of the first, so a look-up by address would find
  // it; null shows that the looper's link ended with the first.
  EXPECT_EQ(handler.GetAppServices(), nullptr);
  EXPECT_EQ(handler.GetAppLooper(), nullptr);
  EXPECT_NE(second->GetAppServices(), nullptr);
  EXPECT_EQ(second->GetAppServices(), ZAppServices::Of(second));
  second->~ShellApp();
}

TEST_F(ZAppTest, AccessorsAnswerTheCurrentDocumentAndTheCurrentWindow) {
  OpenDocuments(app, {"a", "b"});
  // The first document in the list is the current one, although "b" was made later.
  EXPECT_EQ(app.GetDocument()->GetName(), std::string("a"));
  RecordingWindowManager* windows = app.InstallWindowManager();
  // The index has to travel from the window manager's current index into GetWindowAt, which the
  // log entry with 3 proves even though the window is null.
  windows->currentIndex = 3;
  EXPECT_FALSE(app.GetCurrentWindow());
  EXPECT_EQ(app.log, (EventLog{"windows GetWindowAt 3"}));
}

TEST_F(ZAppTest, ClosingAllStopsAtTheFirstRefusalAndStartsTheFillAgain) {
  OpenDocuments(app, {"first", "second", "third"});
  RecordingAudioManager* audio = app.InstallAudioManager();
  Document(app, 1)->refuse = true;
  // Queued only to be thrown away: closing empties the queue before it asks a document, so "app
  // ZABOUT" must not appear in the second log below.
  app.PostMessage(Message(ZABOUT), &app);

  EXPECT_FALSE(app.CloseAllDocuments());
  // The order matters here. The fill stops before the first document goes, the audio manager hears
  // of each closed document at once, and a refusal starts the fill again. "third" is never asked,
  // and "first" stays closed.
  EXPECT_EQ(app.log, (EventLog{"audio StopFill", "first closes", "audio ZDOCUMENTCLOSED", "second refuses",
                               "audio StartFill"}));
  EXPECT_TRUE(audio->filling);
  EXPECT_EQ(Names(app), (std::vector<std::string>{"second", "third"}));
  // The queue was dropped before the documents were asked: only what closing posted is left.
  app.log.clear();
  app.DispatchAll();
  EXPECT_EQ(app.log, (EventLog{"audio ZDOCUMENTCHANGED"}));
}

TEST_F(ZAppTest, ClosingAllWithoutDocumentsLeavesTheFillStoppedAndTheQueueEmpty) {
  OpenDocuments(app, {});
  RecordingAudioManager* audio = app.InstallAudioManager();
  app.PostMessage(Message(ZABOUT), &app);
  EXPECT_TRUE(app.CloseAllDocuments());
  // With nothing to refuse, closing succeeds and the fill isn't started again; only a refusal does
  // that.
  EXPECT_FALSE(audio->filling);
  EXPECT_EQ(app.CountQueued(), 0);
  EXPECT_EQ(app.log, (EventLog{"audio StopFill"}));
}

TEST_F(ZAppTest, ClosingAllWithoutADocumentManagerRaisesAfterStoppingTheFill) {
  RecordingAudioManager* audio = app.InstallAudioManager();
  EXPECT_EQ(Raised([&] { app.CloseAllDocuments(); }),
            "-1 Unable to return ZDocumentManager because it doesn't exist.");
  // The fill is stopped before the document manager is looked up, so it is already off when the
  // accessor raises.
  EXPECT_FALSE(audio->filling);
}

TEST_F(ZAppTest, QuitClosesEveryDocumentAndEndsTheEventLoop) {
  OpenDocuments(app, {"a", "b"});
  // Handled directly, so the documents are closed and the quit is asked for by the time the call
  // returns.
  app.HandleZMessage(Message(ZQUIT));
  EXPECT_EQ(app.GetDocumentManager()->CountDocuments(), 0);
  EXPECT_TRUE(EventLoopWasQuit());
}

TEST_F(ZAppTest, QuitWithARefusingDocumentKeepsTheApplicationRunning) {
  OpenDocuments(app, {"a", "b"});
  Document(app, 1)->refuse = true;
  app.HandleZMessage(Message(ZQUIT));
  // "a" was closed before "b" refused, and a refused quit doesn't bring it back.
  EXPECT_EQ(Names(app), (std::vector<std::string>{"b"}));
  EXPECT_FALSE(EventLoopWasQuit());
}

// Closing the last window of a stand-alone application used to close its documents and then raise
// code -2 to its caller; now it ends the event loop as a quit does.
TEST_F(ZAppTest, TheLastWindowClosingEndsAStandAloneApplicationWithoutRaising) {
  OpenDocuments(app, {"a"});
  // No window manager is installed, so no window is left open and the message counts as that of
  // the last one.
  EXPECT_EQ(Raised([&] { app.HandleZMessage(Message(ZWINDOWCLOSED)); }), "no exception");
  EXPECT_EQ(app.GetDocumentManager()->CountDocuments(), 0);
  EXPECT_TRUE(EventLoopWasQuit());
}

TEST_F(ZAppTest, TheLastWindowClosingDoesNothingWhenTheQuitFlagIsClear) {
  OpenDocuments(app, {"a"});
  // With the flag clear the message has no effect at all: the document stays, nothing is logged
  // and the loop goes on.
  app.SetQuitOnLastWindowClose(false);
  app.HandleZMessage(Message(ZWINDOWCLOSED));
  EXPECT_EQ(Names(app), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(app.log.empty());
  EXPECT_FALSE(EventLoopWasQuit());
}

// An application inside a host (a plug-in) used to close its documents on a quit or when its
// editor window closed, and to end the host's event loop or raise into the host; now both leave
// the documents and the host alone.
TEST_F(ZAppTest, AnApplicationInsideAHostNeverClosesItsDocumentsOrEndsTheHostsLoop) {
  OpenDocuments(app, {"a"});
  RecordingAudioManager* audio = app.InstallAudioManager();
  // The quit flag is left as it starts, which is set, so being in a host has to outweigh it.
  app.SetInHost(true);
  EXPECT_EQ(Raised([&] { app.HandleZMessage(Message(ZWINDOWCLOSED)); }), "no exception");
  EXPECT_EQ(Raised([&] { app.HandleZMessage(Message(ZQUIT)); }), "no exception");
  EXPECT_EQ(Names(app), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(audio->filling);
  EXPECT_FALSE(EventLoopWasQuit());
}

TEST_F(ZAppTest, DialogRequestsGoToTheWindowManagerWhenThereIsOne) {
  // Without a window manager both requests are dropped without an exception; sent again once there
  // is one, they arrive in order.
  EXPECT_EQ(Raised([&] {
              app.HandleZMessage(Message(ZSHOWDIALOG));
              app.HandleZMessage(Message(ZSHOWSYSDIALOG));
            }),
            "no exception");
  app.InstallWindowManager();
  app.HandleZMessage(Message(ZSHOWDIALOG));
  app.HandleZMessage(Message(ZSHOWSYSDIALOG));
  EXPECT_EQ(app.log, (EventLog{"windows ZSHOWDIALOG", "windows ZSHOWSYSDIALOG"}));
}

TEST_F(ZAppTest, ANewDocumentRequestGoesToTheDocumentManager) {
  // The same request is handled twice, first without a document manager and then with one. Its
  // filename isn't used as the name: the document is called "Untitled Main 1".
  MessagePtr request = Message(ZDOCUMENTNEW);
  request->AddItem("filename", boost::shared_ptr<ZString>(new ZString("Song")));
  EXPECT_EQ(Raised([&] { app.HandleZMessage(request); }),
            "-1 Unable to return ZDocumentManager because it doesn't exist.");
  OpenDocuments(app, {});
  app.HandleZMessage(request);
  EXPECT_EQ(Names(app), (std::vector<std::string>{"Untitled Main 1"}));
}

TEST_F(ZAppTest, AMenuAboutToOpenIsRefreshedByTheMenuBar) {
  carbon::MenuModel::Reset();
  MenuRef edit = NewMenu(2, nullptr);
  MessagePtr opening = Message(ZMENUINIT);
  opening->AddItem("Handle", edit);
  opening->AddItem("Position", int32_t(3));
  EXPECT_EQ(Raised([&] { app.HandleZMessage(opening); }), "no exception") << "no menu bar: nothing to do";

  auto* bar = new RecordingMenuBar;
  // GetMenuBar answers a reference to the application's own pointer, so the bar can be put in
  // through it. The application then owns the bar, and the raw pointer is good only while it stays
  // there.
  app.GetMenuBar().reset(bar);
  app.HandleZMessage(opening);
  EXPECT_EQ(bar->updatedMenu, edit);
  EXPECT_EQ(bar->updatedPosition, 3);

  // Each of the two messages lacks one item and raises the text for that item. The count of
  // updates stays at 1, so both items are looked up before the bar is called.
  MessagePtr noHandle = Message(ZMENUINIT);
  noHandle->AddItem("Position", int32_t(3));
  MessagePtr noPosition = Message(ZMENUINIT);
  noPosition->AddItem("Handle", edit);
  EXPECT_EQ(Raised([&] { app.HandleZMessage(noHandle); }), "-1 Couldn't find Menu Handle in Message");
  EXPECT_EQ(Raised([&] { app.HandleZMessage(noPosition); }), "-1 Couldn't find position in Message");
  EXPECT_EQ(bar->updates, 1);
  carbon::MenuModel::Reset();
}

TEST_F(ZAppTest, AURLRequestOpensTheURLAndNeedsItsItem) {
  MessagePtr go = Message(ZGOTOURL);
  go->AddItem("URL", boost::shared_ptr<ZString>(new ZString("https://example.org/manual")));
  app.HandleZMessage(go);
  MessagePtr notAURL = Message(ZGOTOURL);
  notAURL->AddItem("URL", boost::shared_ptr<ZString>(new ZString("not a url")));
  // Text that isn't a URL is ignored without an exception and isn't added to the list, whereas a
  // message without the item raises.
  app.HandleZMessage(notAURL);
  EXPECT_EQ(carbon::OpenedURLs::List(), (std::vector<std::string>{"https://example.org/manual"}));
  EXPECT_EQ(Raised([&] { app.HandleZMessage(Message(ZGOTOURL)); }), "-1 Couldn't find URL in message");
}

TEST_F(ZAppTest, AboutRunsTheHookAndTheQueueIsDrainedOnQueueChanged) {
  app.HandleZMessage(Message(ZABOUT));
  app.PostMessage(Message(ZABOUT), &app);
  app.PostMessage(Message(ZABOUT), &app);
  // One notice empties the whole queue: the direct call gives the first entry, and the two posted
  // messages give the others.
  app.HandleZMessage(Message(ZQUEUECHANGED));
  EXPECT_EQ(app.log, (EventLog{"app ZABOUT", "app ZABOUT", "app ZABOUT"}));
  EXPECT_EQ(app.CountQueued(), 0);
}

TEST_F(ZAppTest, BuildersCheckTheirTagsAndReplaceTheManagerOfTheirKind) {
  EXPECT_EQ(Raised([&] { app.AddDocumentManager(ParseXML("<commandlist>\n</commandlist>\n")); }),
            "-1 ZApp::AddDocumentManager,  XML tag is not a <documentmanager>.");
  EXPECT_EQ(Raised([&] { app.AddCommandList(ParseXML("<documentmanager>\n</documentmanager>\n")); }),
            "-1 ZApp::AddCommandList,  XML tag is not a <commandlist>.");
  app.AddDocumentManager(ParseXML("<documentmanager name=\"first\">\n</documentmanager>\n"));
  app.AddDocumentManager(ParseXML("<documentmanager name=\"second\">\n</documentmanager>\n"));
  EXPECT_STREQ(app.GetDocumentManager()->GetName(), "second");
  // The refused elements add no handler, and the first manager is taken out when the second comes;
  // otherwise there would be 3.
  EXPECT_EQ(app.CountHandlers(), 2) << "the application and the second manager";
}

// An application whose start-up reads no XML, or fails to.
class StartingApp : public TestApp {
 public:
  // Takes the place of the XML set-up. It counts before it raises, so a failing run is counted as
  // well.
  void LoadXMLSetup() override {
    ++setups;
    if (fail) ZTHROW(-1, "Failed to load resource.");
  }
  bool fail = false;
  int setups = 0;
};

TEST(ZAppStartup, WaitersAreReleasedOnceStartUpHasRunAndLaterCallersPassAtOnce) {
  StartingApp app;
  // Atomic because three threads add to it; it is read only after all of them have been joined.
  std::atomic<int> built{0};
  std::vector<std::thread> waiters;
  // The threads start before the start-up message is posted, but nothing makes them wait first:
  // one may come late and pass at once. The result must be true either way.
  for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { built += app.WaitUntilBuilt() ? 1 : 0; });
  app.PostMessage(Message(ZLOOPERSTART), &app);
  app.DispatchAll();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(built.load(), 3);
  EXPECT_EQ(app.setups, 1);
  EXPECT_TRUE(app.WaitUntilBuilt());
  EXPECT_TRUE(app.WaitUntilBuilt());
  EXPECT_EQ(app.GetLooper(), &app);
}

TEST(ZAppStartup, AFailedSetUpReachesTheDispatcherAndReleasesWaitersWithTheFailure) {
  StartingApp app;
  app.fail = true;
  std::atomic<int> failed{0};
  // The waiter has to be released by the failure too, or the join below would never return. It
  // gets false, which adds 1.
  std::thread waiter([&] { failed += app.WaitUntilBuilt() ? 0 : 1; });
  app.PostMessage(Message(ZLOOPERSTART), &app);
  // Raised catches the failure on the dispatching thread, so the test goes on to join the waiter.
  EXPECT_EQ(Raised([&] { app.DispatchAll(); }), "-1 Failed to load resource.");
  waiter.join();
  EXPECT_EQ(failed.load(), 1);
  EXPECT_FALSE(app.WaitUntilBuilt());
}

TEST(ZAppStartup, StartUpKeepsTheMessagesAlreadyQueuedForTheApplication) {
  ShellApp app;
  app.PostMessage(Message(ZLOOPERSTART), &app);
  // Posted behind the start message and before anything is dispatched, so it is waiting in the
  // queue while the start-up runs and must still be there afterwards.
  app.PostMessage(Message(ZABOUT), &app);
  app.DispatchAll();
  EXPECT_EQ(app.log, (EventLog{"app ZABOUT"}));
}

}  // namespace
