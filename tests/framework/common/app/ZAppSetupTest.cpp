#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "TestSupport.h"
#include "ZCommandList.h"
#include "ZDocumentManager.h"
#include "ZFileDocumentManager.h"
#include "ZMenu.h"
#include "ZMessageRegistry.h"
#include "ZXMLDocument.h"
#include "ZPasteDataManager.h"
#include "ZPlugin.h"
#include "ZPreferenceManager.h"
#include "ZToolbar.h"
#include "carbon/AlertRecorder.h"
#include "carbon/Alerts.h"
#include "carbon/MenuModel.h"
#include "carbon/Menus.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZMessage> MessagePtr;

// What the applications and the classes below did, in order.
EventLog gLog;

// Stand-ins for the classes that the application makes through its class registry until their
// subsystems register their own: each notes that it was made.
class LoggedWindowManager : public ZWindowManager {
 public:
  LoggedWindowManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZWindowManager(xml, app) {}
  // Answers a null window for whatever index, so a test with this manager has no current window to
  // work on.
  boost::shared_ptr<ZWindow> GetWindowAt(int32_t) override { return boost::shared_ptr<ZWindow>(); }
  int32_t GetCurrentWindowIndex() override { return 0; }
  void InvalidateAllWindows() override {}
  void DumpWindows(int32_t) override {}
};

class LoggedAudioManager : public ZAudioManager {
 public:
  LoggedAudioManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZAudioManager(xml, app) {}
  // The deletion is logged so that a test can place it against the engine of the manager that
  // follows. The base part still exists while this body runs, so GetName can be used here.
  ~LoggedAudioManager() override { gLog.push_back(std::string("audio ") + GetName() + " deleted"); }
  void StopFill() override {}
  void StartFill() override {}
  // Logs rate/channels/bits, input first and output second, with the rates cut to whole numbers,
  // as in "audio first engine 44100/2/16 44100/2/16". The word "named " comes in front of the
  // numbers as soon as one of the three strings is non-null, so an expected entry without it also
  // states that all three were null.
  void CreateEngine(boost::shared_ptr<ZString> model, boost::shared_ptr<ZString> input, boost::shared_ptr<ZString> output,
                    float inputRate, int inputChannels, int inputBits, float outputRate, int outputChannels,
                    int outputBits) override {
    gLog.push_back(std::string("audio ") + GetName() + " engine " + (model || input || output ? "named " : "") +
                   std::to_string(int(inputRate)) + "/" + std::to_string(inputChannels) + "/" + std::to_string(inputBits) +
                   " " + std::to_string(int(outputRate)) + "/" + std::to_string(outputChannels) + "/" +
                   std::to_string(outputBits));
  }
};

class LoggedToolbar : public ZHandler {
 public:
  // The name is read in the constructor body, after the ZHandler base has taken the element, so
  // the entry already carries it.
  LoggedToolbar(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZHandler(xml, app) {
    gLog.push_back(std::string("toolbar ") + GetName());
  }
};

class LoggedMenu : public ZMenu {
 public:
  // Both arguments are ignored, so the menu reference is made here. The identifier grows with the
  // menus in the model: 200 while it is empty, 201 when it holds one, which keeps two menus of one
  // application apart.
  LoggedMenu(boost::shared_ptr<ZXMLElement>, ZApp*) { SetMenuRef(NewMenu(MenuID(200 + carbon::MenuModel::CountMenus()), nullptr)); }
  // Logs the title as the caller passes it. A menuitem named "&Help" is expected in the log as
  // "menu Help", so the ampersand has been taken off before this call.
  void SetTitle(const ZString& title) override {
    ZMenu::SetTitle(title);
    gLog.push_back("menu " + title.ToStdString());
  }
};

// A ready document for the start-up commands to open.
class SessionDocument : public ZDocument {
 public:
  using ZDocument::ZDocument;
  // Reports success without looking at the file, so opening a session depends on the start-up
  // command alone and not on what a document holds.
  bool OpenFile(boost::shared_ptr<ZFile>) override { return true; }
};

// Registers the stand-in classes (where the framework has none yet) on an application's registry.
// The application's clipboard history, which the application holds as a handler.
ZPasteDataManager* PasteData(ZApp& app) { return dynamic_cast<ZPasteDataManager*>(app.GetPasteDataManager()); }

// Runs in the constructors of the applications below, because the names must be known to the
// registry before ZLOOPERSTART makes the set-up look them up. The four guarded names keep a class
// that is already registered, so a test can't assume that its audio manager is a
// LoggedAudioManager and has to ask with a dynamic_cast.
void RegisterStandIns(ZApp& app) {
  ZClassRegistry* registry = app.GetClassRegistry();
  if (!registry->IsRegistered("ZWindowManagerClass"))
    registry->Register("ZWindowManagerClass", new ZStandardCreator<LoggedWindowManager>(&app));
  if (!registry->IsRegistered("ZPluginAudioManagerClass"))
    registry->Register("ZPluginAudioManagerClass", new ZStandardCreator<LoggedAudioManager>(&app));
  if (!registry->IsRegistered("ZToolbarClass")) registry->Register("ZToolbarClass", new ZStandardCreator<LoggedToolbar>(&app));
  if (!registry->IsRegistered("ZMenuClass")) registry->Register("ZMenuClass", new ZStandardCreator<LoggedMenu>(&app));
  registry->Register("SessionDocumentClass", new ZStandardCreator<SessionDocument>(&app));
}

// A plug-in application whose builders note when they run and whose about hook notes "about".
class SetupPlugin : public ZPlugin {
 public:
  // The ZPlugin part is complete when this body runs, so its class registry can be used already.
  SetupPlugin() { RegisterStandIns(*this); }
  // This override and the five below note themselves before they call ZPlugin. The entry is
  // therefore in the log even when the base builder raises, and it stands ahead of whatever the
  // new manager logs. Menu bar and toolbar have no override here; they show up through LoggedMenu
  // and LoggedToolbar.
  void AddDocumentManager(boost::shared_ptr<ZXMLElement> xml) override {
    Note("documentmanager");
    ZPlugin::AddDocumentManager(xml);
  }
  void AddWindowManager(boost::shared_ptr<ZXMLElement> xml) override {
    Note("windowmanager");
    ZPlugin::AddWindowManager(xml);
  }
  void AddAudioManager(boost::shared_ptr<ZXMLElement> xml) override {
    Note("audiomanager");
    ZPlugin::AddAudioManager(xml);
  }
  void AddCommandList(boost::shared_ptr<ZXMLElement> xml) override {
    Note("commandlist");
    ZPlugin::AddCommandList(xml);
  }
  void AddPasteDataManager(boost::shared_ptr<ZXMLElement> xml) override {
    Note("pastedatamanager");
    ZPlugin::AddPasteDataManager(xml);
  }
  void AddPreferenceManager(boost::shared_ptr<ZXMLElement> xml) override {
    Note("preferencemanager");
    ZPlugin::AddPreferenceManager(xml);
  }
  // Replaces the hook without calling the base, so an About command leaves exactly one "about" in
  // the log, which the tests count.
  void ShowAbout() override { gLog.push_back("about"); }

 private:
  void Note(const char* what) { gLog.push_back(std::string("build ") + what); }
};

// A stand-alone application: it ends the process when its set-up fails while the quit flag is set.
class StandAloneApp : public ZApp {
 public:
  StandAloneApp() { RegisterStandIns(*this); }
  // Raises for whatever element it gets, so a body for this application must leave out the
  // audiomanager tag unless the test wants the set-up to fail.
  void AddAudioManager(boost::shared_ptr<ZXMLElement>) override { ZTHROW(-2, "Implement StandAloneApp::AddAudioManager"); }
  // Answers 0 without installing a handler, so a test leaves none behind in the process.
  int32_t InstallAppleEventHandlers() override { return 0; }
};

// Start puts this in front of the body before signing, so the signature covers the declaration as
// well.
const char* const kDeclaration = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n";

// A command list whose "About" command runs the about hook.
const char* const kCommands =
    "<commandlist name=\"commands\">\n"
    "<command name=\"About\" target=\"app\">\n<message id=\"ZABOUT\">\n</message>\n</command>\n"
    "</commandlist>\n";

// The class attribute asks for ZFileDocumentManager in place of the default document manager, and
// the first test checks with a dynamic_cast that the attribute was followed.
const char* const kDocuments =
    "<documentmanager class=\"ZFileDocumentManager\" name=\"Media File\">\n</documentmanager>\n";

// An application is a local of the test body, so it is made after SetUp and is gone before
// TearDown takes the message registry away.
class ZAppSetupTest : public AlertFixture {
 protected:
  // The state in which Start leaves app.xml: signed and whole, never signed, changed after
  // signing, signed but without its XML declaration, or not written at all. The failure test below
  // ties each of the last four to the code it raises.
  enum Resource { kSigned, kUnsigned, kTampered, kWithoutDeclaration, kMissing };

  void SetUp() override {
    AlertFixture::SetUp();
    ZMessageRegistry::Create();
    gLog.clear();
    carbon::MenuModel::Reset();
  }
  // The identifier is shared by all applications and Start sets it to this test's bundle, so it
  // goes back to null here; the next test would otherwise begin with the name of a bundle that no
  // longer exists.
  void TearDown() override {
    ZApp::SetIdentifier(ZString());
    ZMessageRegistry::Destroy();
    carbon::MenuModel::Reset();
    AlertFixture::TearDown();
  }

  // Writes `body` as the bundle's resource "app.xml", in the form asked for, and starts `app` from
  // it; answers what the start-up raised.
  std::string Start(ZApp& app, const std::string& body, Resource kind = kSigned) {
    // Starts from the signed form and then replaces or alters it, so that kSigned and kMissing
    // need no branch of their own.
    std::string text = SignWithBuildKey(kDeclaration + body);
    if (kind == kUnsigned) text = kDeclaration + body;
    // Turns "<app" into "<App" once the signature has been made. The length stays the same, so
    // only a check of the content can tell the difference. The body has to contain "<app" for this
    // kind.
    if (kind == kTampered) text[text.find("<app") + 1] = 'A';
    if (kind == kWithoutDeclaration) text = SignWithBuildKey(body);
    // For kMissing nothing is written, but identifier and resource name are still set below, so
    // the set-up looks into a real bundle and finds no such file. A file that an earlier Start
    // wrote to the same bundle would still be there.
    if (kind != kMissing) bundle.AddResource("app.xml", text);
    ZApp::SetIdentifier(ZString(bundle.Identifier()));
    app.SetResourceName(ZString("app.xml"));
    // Posting only queues the message. Identifier and resource name have to be in place before the
    // dispatch below, because the set-up runs there and reads them. Raised turns an exception into
    // its code and text, such as "-1 Failed to load resource.", or answers "no exception".
    app.PostMessage(MessagePtr(new ZMessage(ZLOOPERSTART)), &app);
    return Raised([&] { app.DispatchAll(); });
  }

  // Must stay ahead of the bundle: members are built in the order of their declaration, and the
  // bundle is made inside this folder and destroyed before it.
  TempFolder folder;
  TestBundle bundle{folder, "com.tarvo.test.setup"};
};

TEST_F(ZAppSetupTest, ManagersAreBuiltInDocumentOrderThenTheMenuBarThenTheStartUpItems) {
  SetupPlugin app;
  const std::string body = std::string("<app>\n") +
                           "<menubar>\n<menuitem name=\"&Help\">\n<submenus>\n</submenus>\n</menuitem>\n</menubar>\n" +
                           kCommands +
                           "<startup>\n<startupitem command=\"About\">\n</startupitem>\n</startup>\n" + kDocuments +
                           "</app>\n";
  EXPECT_EQ(Start(app, body), "no exception");
  // In the body the menu bar comes first and the document manager last, yet both managers are
  // built before the menu, and the start-up command runs at the end. The command can therefore
  // count on every manager, wherever its startup element stands.
  EXPECT_EQ(gLog, (EventLog{"build commandlist", "build documentmanager", "menu Help", "about"}));
  EXPECT_NE(dynamic_cast<ZFileDocumentManager*>(app.GetDocumentManager()), nullptr);
  EXPECT_TRUE(app.WaitUntilBuilt());
}

// The application resource of the tests is signed into the build like every resource.
TEST_F(ZAppSetupTest, APluginStartsFromTheSignedTestResourceAndPublishesItsDocument) {
  // Copies the resource as the build signed it. Start would sign the text again itself and so
  // prove nothing about the signature made by the build, which is why its steps are repeated here
  // by hand.
  bundle.AddResource("test_app.xml", TempFolder::Read(SignedResourcePath("test_app.xml")));
  SetupPlugin app;
  ZApp::SetIdentifier(ZString(bundle.Identifier()));
  app.SetResourceName(ZString("test_app.xml"));
  app.PostMessage(MessagePtr(new ZMessage(ZLOOPERSTART)), &app);
  // An assertion, because the checks below follow the managers' pointers and would do so on a
  // half-built application.
  ASSERT_EQ(Raised([&] { app.DispatchAll(); }), "no exception");

  EXPECT_EQ(app.GetTitle().ToStdString(), "Cantorel Test");
  EXPECT_EQ(ZApp::GetApplicationIdentifier().ToStdString(), "com.tarvo.cantorel.test");
  EXPECT_STREQ(app.GetAudioManager()->GetName(), "audio");
  ASSERT_NE(PasteData(app), nullptr);
  EXPECT_EQ(PasteData(app)->GetHistoryLength(), 8);
  EXPECT_STREQ(app.GetPreferenceManager()->GetName(), "prefs");
  ASSERT_TRUE(app.GetMenuBar());
  ASSERT_EQ(app.GetMenuBar()->submenus.Count(), 1);
  EXPECT_EQ(app.GetMenuBar()->submenus.GetAt(0)->GetTitle().ToStdString(), "File");

  boost::shared_ptr<ZDocument> session = app.GetDocument();
  ASSERT_TRUE(session) << "the start-up command opens the session";
  EXPECT_STREQ(session->GetName(), "Session");
  // Hands the session to the application, whose parameters are counted right afterwards. The
  // indexes matter: 0 is "Correction Speed" and 1 is "key".
  app.AddElementsRecursive(session);
  ASSERT_EQ(app.GetParameterCount(), 2);
  EXPECT_EQ(app.GetParameterName(0).ToStdString(), "Correction Speed");
  EXPECT_EQ(app.GetParameterName(1).ToStdString(), "key");
}

TEST_F(ZAppSetupTest, TheTitleDefaultsOnlyWhenAbsentAndTheIdentifierIsReplacedOnlyWhenGiven) {
  struct Case {
    const char* app;
    bool titleNull;
    const char* title;
    const char* identifier;  // null: the bundle's, set before the start-up
  };
  // The first two rows separate an absent title, which becomes "Untitled App", from an empty one,
  // which stays empty and is still not null. The third gives an identifier and expects it to
  // displace the bundle's.
  const Case cases[] = {
      {"<app>\n</app>\n", false, "Untitled App", nullptr},
      {"<app title=\"\">\n</app>\n", false, "", nullptr},
      {"<app title=\"Cantorel\" identifier=\"com.tarvo.cantorel.other\">\n</app>\n", false, "Cantorel",
       "com.tarvo.cantorel.other"},
  };
  for (const Case& c : cases) {
    // A new application for each row, while Start rewrites app.xml and puts the bundle's
    // identifier back, so no row sees what the one before it left.
    SetupPlugin app;
    ASSERT_EQ(Start(app, c.app), "no exception") << c.app;
    EXPECT_FALSE(app.GetTitle().IsNull());
    EXPECT_EQ(app.GetTitle().ToStdString(), c.title);
    EXPECT_EQ(ZApp::GetApplicationIdentifier().ToStdString(), c.identifier ? c.identifier : bundle.Identifier());
    // These accessors answer null when the XML names no such manager, unlike GetDocumentManager,
    // which raises.
    EXPECT_EQ(app.GetWindowManager(), nullptr);
    EXPECT_EQ(app.GetAudioManager(), nullptr);
    EXPECT_EQ(app.GetPasteDataManager(), nullptr);
    EXPECT_FALSE(app.GetMenuBar());
    EXPECT_FALSE(app.GetToolbarManager());
  }
}

TEST_F(ZAppSetupTest, ALaterManagerOfAKindReplacesTheEarlierOne) {
  SetupPlugin app;
  std::string body = "<app>\n";
  // Writes one full set of managers named "first" and then another named "second", so each kind is
  // replaced only after all the others exist.
  for (const char* name : {"first", "second"}) {
    const std::string named = std::string(" name=\"") + name + "\">\n";
    body += "<documentmanager" + named + "</documentmanager>\n";
    body += "<windowmanager" + named + "</windowmanager>\n";
    body += "<audiomanager" + named + "</audiomanager>\n";
    body += "<commandlist" + named + "</commandlist>\n";
    body += "<pastedatamanager" + named + "</pastedatamanager>\n";
    // The nested document manager is required, since a preferencemanager without one raises. Its
    // name "prefs" also shows that it doesn't take the place of the application's own, which is
    // still expected to be "second".
    body += "<preferencemanager" + named + "<documentmanager name=\"prefs\">\n</documentmanager>\n</preferencemanager>\n";
  }
  body += "</app>\n";
  ASSERT_EQ(Start(app, body), "no exception");
  EXPECT_STREQ(app.GetDocumentManager()->GetName(), "second");
  EXPECT_STREQ(app.GetWindowManager()->GetName(), "second");
  EXPECT_STREQ(app.GetAudioManager()->GetName(), "second");
  EXPECT_STREQ(app.GetCommandManager()->GetName(), "second");
  EXPECT_STREQ(app.GetPasteDataManager()->GetName(), "second");
  EXPECT_STREQ(app.GetPreferenceManager()->GetName(), "second");
  // The application, then one of each manager, the preference manager's document manager among them.
  EXPECT_EQ(app.CountHandlers(), 8);
  if (dynamic_cast<LoggedAudioManager*>(app.GetAudioManager())) {
    const std::vector<std::string> audio(gLog.begin(), gLog.end());
    // Answers the position of an entry, or the size of the log when it isn't there. A deletion
    // that was not logged thus fails the second comparison, and a first engine that was not logged
    // fails the first.
    auto at = [&](const std::string& entry) { return std::find(audio.begin(), audio.end(), entry) - audio.begin(); };
    EXPECT_LT(at("audio first engine 44100/2/16 44100/2/16"), at("audio first deleted"));
    // The old audio manager goes before the new one makes its engine, so the two engines don't
    // exist side by side.
    EXPECT_LT(at("audio first deleted"), at("audio second engine 44100/2/16 44100/2/16"));
  }
}

TEST_F(ZAppSetupTest, BuildersRefuseAnElementOfAnotherTagWithTheirOwnText) {
  SetupPlugin app;
  // Built first so that the last line can show that a refused element leaves the present manager
  // in its place.
  app.AddDocumentManager(ParseXML("<documentmanager name=\"kept\">\n</documentmanager>\n"));
  const boost::shared_ptr<ZXMLElement> other = ParseXML("<other>\n</other>\n");
  struct Case {
    const char* builder;
    // The pointer names the ZPlugin member, but the call is still virtual: it reaches the override
    // in SetupPlugin, which notes itself and passes the element on.
    void (ZPlugin::*add)(boost::shared_ptr<ZXMLElement>);
    const char* raised;
  };
  // The texts are compared exactly, spacing included: documents, windows and commands have two
  // spaces after the comma, the other three have one.
  const Case cases[] = {
      {"documents", &ZPlugin::AddDocumentManager, "-1 ZApp::AddDocumentManager,  XML tag is not a <documentmanager>."},
      {"windows", &ZPlugin::AddWindowManager, "-1 ZApp::AddWindowManager,  XML tag is not a <windowmanager>."},
      {"audio", &ZPlugin::AddAudioManager, "-1 ZApp::AddAudioManager, XML tag is not a <audiomanager>."},
      {"commands", &ZPlugin::AddCommandList, "-1 ZApp::AddCommandList,  XML tag is not a <commandlist>."},
      {"clipboard", &ZPlugin::AddPasteDataManager, "-1 ZApp::AddPasteDataManager, XML tag is not a <pastedatamanager>."},
      {"preferences", &ZPlugin::AddPreferenceManager,
       "-1 ZApp::AddPreferenceManager, XML tag is not a <preferencemanager>."},
  };
  for (const Case& c : cases) EXPECT_EQ(Raised([&] { (app.*c.add)(other); }), c.raised) << c.builder;
  EXPECT_STREQ(app.GetDocumentManager()->GetName(), "kept");
}

// The startup element stands before the command list, which works because start-up items wait for
// the managers. In its first block "Nothing" is not in the list, the second item has no command
// and <other> is not a startupitem, so only the last item runs. The second block would raise the
// count of "about" to 2 if it were read. <unknown> is passed over without an exception.
TEST_F(ZAppSetupTest, OnlyTheFirstMenuBarToolbarManagerAndStartUpCountAndUnknownCommandsAreSkipped) {
  SetupPlugin app;
  const std::string body = std::string("<app>\n") +
                           "<startup>\n<startupitem command=\"Nothing\">\n</startupitem>\n<startupitem>\n</startupitem>\n"
                           "<other command=\"About\">\n</other>\n<startupitem command=\"About\">\n</startupitem>\n</startup>\n"
                           "<startup>\n<startupitem command=\"About\">\n</startupitem>\n</startup>\n"
                           "<toolbarmanager name=\"tools\">\n</toolbarmanager>\n"
                           "<toolbarmanager name=\"more tools\">\n</toolbarmanager>\n"
                           "<menubar>\n<menuitem name=\"First\">\n<submenus>\n</submenus>\n</menuitem>\n</menubar>\n"
                           "<menubar>\n<menuitem name=\"Second\">\n<submenus>\n</submenus>\n</menuitem>\n</menubar>\n"
                           "<unknown>\n</unknown>\n" +
                           kCommands + "</app>\n";
  ASSERT_EQ(Start(app, body), "no exception");
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "about"), 1);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "menu First"), 1);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "menu Second"), 0);
  ASSERT_TRUE(app.GetToolbarManager());
  EXPECT_STREQ(app.GetToolbarManager()->GetName(), "tools");
}

TEST_F(ZAppSetupTest, WithoutClassesOfItsOwnTheApplicationBuildsItsMenusAndToolbarFromTheFramework) {
  // A plain ZPlugin doesn't call RegisterStandIns, so menu and toolbar come from the classes the
  // framework registers itself.
  ZPlugin app;
  const std::string body = std::string("<app>\n") + kCommands +
                           "<menubar>\n<menuitem name=\"&Help\">\n<submenus>\n<menuitem command=\"About\">\n</menuitem>\n"
                           "</submenus>\n</menuitem>\n</menubar>\n"
                           "<toolbarmanager name=\"tools\">\n<toolbargroups>\n<toolbargroup name=\"Edit\">\n</toolbargroup>\n"
                           "</toolbargroups>\n<toolbars>\n</toolbars>\n</toolbarmanager>\n</app>\n";
  ASSERT_EQ(Start(app, body), "no exception");
  auto* toolbar = dynamic_cast<ZToolbar*>(app.GetToolbarManager().get());
  ASSERT_NE(toolbar, nullptr);
  // The group has two items although its element in the XML is empty, so they come from the
  // framework.
  EXPECT_EQ(toolbar->GetToolbarGroup("Edit")->items.size(), 2u);
  EXPECT_EQ(toolbar->GetLooper(), &app);
  ASSERT_EQ(app.GetMenuBar()->submenus.Count(), 1);
  boost::shared_ptr<ZMenu> help = app.GetMenuBar()->submenus.GetAt(0);
  EXPECT_EQ(help->GetTitle(), "Help");
  // The menu itself and the list of item objects are counted apart and have to agree on the single
  // About command.
  EXPECT_EQ(help->CountItems(), 1);
  EXPECT_EQ(help->items.Count(), 1);
}

TEST_F(ZAppSetupTest, StartUpItemsWithoutACommandListDispatchNothing) {
  SetupPlugin app;
  // GetCommandManager raises when there is no command list, so "no exception" together with an
  // empty log means that the item was dropped quietly.
  EXPECT_EQ(Start(app, "<app>\n<startup>\n<startupitem command=\"About\">\n</startupitem>\n</startup>\n</app>\n"),
            "no exception");
  EXPECT_TRUE(gLog.empty());
}

// A plug-in never ends or blocks its host: whatever fails in its set-up comes back to the one who
// started it, with no alert, and what was built before stays.
TEST_F(ZAppSetupTest, APluginRaisesEveryFailureOfItsSetUpAgainWithoutAnAlert) {
  struct Case {
    const char* what;
    Resource kind;
    std::string body;
    std::string raised;
  };
  // The missing resource has to stay the first row: the bundle is shared by the whole loop, and
  // any later row leaves an app.xml in it. Loading failures share one text and differ by code, 4
  // without the declaration and 5 when the signature doesn't fit, while a failing manager keeps
  // its own text. In the oversized row the blanks alone number kMaxOutsideText, so tags and
  // declaration take the text past it.
  const Case cases[] = {
      {"missing resource", kMissing, "<app>\n</app>\n", "-1 Failed to load resource."},
      {"no declaration", kWithoutDeclaration, "<app>\n</app>\n", "4 Failed to load resource."},
      {"unsigned", kUnsigned, "<app>\n</app>\n", "5 Failed to load resource."},
      {"changed after signing", kTampered, "<app title=\"A\">\n</app>\n", "5 Failed to load resource."},
      {"no app", kSigned, "<application>\n</application>\n", "-1 Failed to load resource."},
      // Signed and whole, but larger than any resource the product has: refused before it is read.
      {"over the size limit", kSigned,
       "<app>\n" + std::string(size_t(tarvo::ZXMLDocument::kMaxOutsideText), ' ') + "</app>\n",
       "-1 Failed to load resource."},
      {"a manager fails", kSigned,
       std::string("<app>\n") + kDocuments + "<preferencemanager>\n</preferencemanager>\n</app>\n",
       "-1 Couldn't find preferences document manager XML"},
  };
  for (const Case& c : cases) {
    SetupPlugin app;
    EXPECT_EQ(Start(app, c.body, c.kind), c.raised) << c.what;
    // A failed set-up still lets this call return, with false; the test has one thread, so a call
    // that waited would never end.
    EXPECT_FALSE(app.WaitUntilBuilt()) << c.what;
  }
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());

  // The last row once more, on an application that outlives the loop, to look at what was built
  // before the failure.
  SetupPlugin partial;
  Start(partial, std::string("<app>\n") + kDocuments + "<preferencemanager>\n</preferencemanager>\n</app>\n");
  EXPECT_STREQ(partial.GetDocumentManager()->GetName(), "Media File");
}

TEST_F(ZAppSetupTest, AStandAloneApplicationRaisesAgainWhenItsQuitFlagIsClear) {
  StandAloneApp app;
  // The quit flag starts out set, so it has to be cleared before Start; otherwise the failure
  // would take the way of the fatal alert.
  app.SetQuitOnLastWindowClose(false);
  EXPECT_EQ(Start(app, "<app>\n</app>\n", kUnsigned), "5 Failed to load resource.");
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());
}

// The alert names the resource whatever the failure was; the exit hook of the fixture stands in
// for the end of the process and raises a runtime error.
TEST_F(ZAppSetupTest, AStandAloneApplicationShowsTheFatalAlertWhenItsQuitFlagIsSet) {
  StandAloneApp app;
  // The quit flag keeps its initial value here. The resource itself loads and the failure comes
  // from the preferencemanager without its document manager. The runtime error of the exit hook
  // has to pass through Raised inside Start to be seen here.
  EXPECT_THROW(Start(app, "<app>\n<preferencemanager>\n</preferencemanager>\n</app>\n"), std::runtime_error);
  const std::vector<carbon::RecordedAlert> alerts = carbon::AlertRecorder::Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].type, kAlertStopAlert);
  EXPECT_EQ(alerts[0].message, "Error");
  EXPECT_EQ(alerts[0].explanation, "Failed to load resource.");
  EXPECT_TRUE(alerts[0].fatal);
}

// A plain TEST, without the fixture and its exit hook, so the process really ends; that is why it
// runs in a child process.
TEST(ZAppSetupDeathTest, AStandAloneApplicationWhoseSetUpFailsEndsTheProcessAfterTheAlert) {
  // In this style googletest starts the test program anew for the child, which doesn't inherit
  // threads or locks in an unknown state as a bare fork would.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The alerts are printed to stderr because the pattern is matched against the child's stderr.
  // The exit(0) at the end is reached only if the set-up doesn't end the process, and then the
  // expected code 1 is not met. The unescaped dots in the pattern accept whatever character
  // separates the parts of the alert.
  EXPECT_EXIT(
      {
        carbon::AlertRecorder::SetPrintToStderr(true);
        StandAloneApp app;
        app.SetResourceName(ZString("no-such-resource.xml"));
        app.PostMessage(MessagePtr(new ZMessage(ZLOOPERSTART)), &app);
        app.DispatchAll();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "alert: Error.Failed to load resource\\..fatal alert: ending the process");
}

}  // namespace
