/*
 * Exercises an application object against Carbon and Core Foundation: resources, fonts and
 * version, preferences, file dialogs, Apple events, the event loop run and the menu bar. The base
 * fixture makes two bundles in a temporary folder and points the process at them; the preference
 * and Apple event fixtures add their own process-wide state on top and undo it before the base one
 * does. Dialog answers, file errors and events are scripted ahead of a call, and what the call did
 * is read back afterwards from records, files or the Carbon menu bar. Work posted as messages
 * waits in the application's queue until a test dispatches it, so several tests look both before
 * and after that step.
 */
#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "TestSupport.h"
#include "VirtualClock.h"
#include "ZCommandList.h"
#include "ZDocumentManager.h"
#include "ZFile.h"
#include "ZFileDocumentManager.h"
#include "ZFiletype.h"
#include "ZMenu.h"
#include "ZResource.h"
#include "carbon/ATSFont.h"
#include "carbon/ActiveFonts.h"
#include "carbon/AlertRecorder.h"
#include "carbon/AppleEventInjector.h"
#include "carbon/AppleEvents.h"
#include "carbon/CarbonEvents.h"
#include "carbon/FileFaults.h"
#include "carbon/Files.h"
#include "carbon/MenuModel.h"
#include "carbon/Menus.h"
#include "carbon/NavScript.h"
#include "carbon/Navigation.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFPreferences.h"
#include "corefoundation/Clock.h"
#include "corefoundation/MainBundle.h"
#include "corefoundation/PreferenceFiles.h"
#include "quartz/ATSUnicode.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZMessage> MessagePtr;

// Built from pointer and size rather than from a C string, so a resource with a zero byte in the
// middle compares whole.
std::string Text(const ZResource& resource) { return std::string(resource.GetData(), resource.GetSize()); }

// The application with a bundle registered under its identifier ("app") and a main bundle of its
// own ("main"), both made in a fresh folder.
class ZAppPlatformTest : public AlertFixture {
 protected:
  // The main bundle's URL and the identifier are process-wide, so they are set for each test here
  // and cleared again in TearDown. The test gives up its own reference to the URL as soon as it
  // has been set.
  void SetUp() override {
    AlertFixture::SetUp();
    CFURLRef url = main.CopyURL();
    corefoundation::SetMainBundleURL(url);
    CFRelease(url);
    ZApp::SetIdentifier(ZString(bundle.Identifier()));
  }
  // Clears both settings before the base fixture is torn down, so the next test does not start
  // with settings that name this test's bundles.
  void TearDown() override {
    ZApp::SetIdentifier(ZString());
    corefoundation::SetMainBundleURL(nullptr);
    AlertFixture::TearDown();
  }

  // Declared before the bundles because they are constructed in it: members are built in this
  // order and destroyed in reverse, so the folder outlives both.
  TempFolder folder;
  TestBundle bundle{folder, "com.tarvo.test.platform", "2.1.0"};
  // Made without a version, which the version test relies on for its case of a bundle that has
  // none.
  TestBundle main{folder, "com.tarvo.test.main"};
  ShellApp app;
};

// --- resources, fonts and the version ---

TEST_F(ZAppPlatformTest, AResourceIsReadWholeFromTheIdentifiersBundleFirstThenFromTheMainBundle) {
  // The explicit length keeps the zero byte; without it the string would end after "a" and the
  // case would no longer cover binary data.
  const std::string binary("a\0b\xff", 4);
  bundle.AddResource("both.xml", "from the application's bundle");
  main.AddResource("both.xml", "from the main bundle");
  main.AddResource("main-only.png", binary);

  struct Case {
    const char* name;
    const char* identifier;  // null: the bundle's own
    bool found;
    std::string bytes;
  };
  // The rows walk the lookup order. A name in both bundles comes from the identifier's bundle, a
  // name only in the main bundle is still found, and an identifier that no bundle has leaves the
  // main bundle to answer. The last row tries to climb out of the resources with ".." and must
  // find nothing, just like a missing name.
  const Case cases[] = {
      {"both.xml", nullptr, true, "from the application's bundle"},
      {"main-only.png", nullptr, true, binary},
      {"both.xml", "com.tarvo.test.nobody", true, "from the main bundle"},
      {"missing.xml", nullptr, false, ""},
      {"../main.bundle/Contents/Info.ini", nullptr, false, ""},
  };
  for (const Case& c : cases) {
    // Set anew for every row, because the row before may have left an identifier that belongs to
    // no bundle.
    ZApp::SetIdentifier(ZString(c.identifier ? c.identifier : bundle.Identifier().c_str()));
    boost::shared_ptr<ZResource> resource = app.LoadResource(ZString(c.name));
    ASSERT_EQ(bool(resource), c.found) << c.name;
    if (!resource) continue;
    EXPECT_EQ(Text(*resource), c.bytes) << c.name;
    EXPECT_EQ(resource->GetName().ToStdString(), c.name);
  }
}

TEST_F(ZAppPlatformTest, AResourceThatCannotBeReadAnswersNothingAndLeavesNoForkOpen) {
  bundle.AddResource("app.xml", "<app>\n</app>\n");
  // The file calls that reading a resource goes through: opening the fork, asking its size and
  // reading it. Failing them one at a time reaches a different stage of the read each time.
  const carbon::FileCall calls[] = {carbon::FileCall::kOpenFork, carbon::FileCall::kGetForkSize,
                                    carbon::FileCall::kReadFork};
  for (carbon::FileCall call : calls) {
    carbon::FileFaults::Arm(call, ioErr);
    EXPECT_FALSE(app.LoadResource(ZString("app.xml"))) << int(call);
    carbon::FileFaults::Clear();
    // Loading the same resource again with the error cleared shows that the failed attempt left
    // nothing behind that would stop a later one.
    boost::shared_ptr<ZResource> again = app.LoadResource(ZString("app.xml"));
    ASSERT_TRUE(again) << int(call);
    EXPECT_EQ(Text(*again), "<app>\n</app>\n");
  }
}

TEST_F(ZAppPlatformTest, AFontFileAmongTheResourcesIsActivatedForThisProcessUntilDeactivated) {
  // The contents are no font, so the test is about the container and how it is listed, not about
  // drawing. Activation must succeed all the same.
  const std::string path = bundle.AddResource("Meter.ttf", "not really a font");
  const ATSFontContainerRef container = app.ActivateFont(ZString("Meter.ttf"));
  ASSERT_NE(container, 0u);
  bool listed = false;
  // One listed font has to match in container, path and local context together. The |= keeps a
  // match once found, whatever other fonts are listed after it.
  for (const carbon::ActiveFont& font : carbon::ActiveFonts::List())
    listed |= font.container == container && font.path == path && font.context == kATSFontContextLocal;
  EXPECT_TRUE(listed);
  EXPECT_EQ(app.DeactivateFont(container), noErr);
  // A second deactivation of the same container is an error, which shows that the first one really
  // ended it. A missing resource gives container 0, the value the earlier assertion counts as
  // failure.
  EXPECT_EQ(app.DeactivateFont(container), kATSInvalidFontContainerAccess);
  EXPECT_EQ(app.ActivateFont(ZString("Missing.ttf")), 0u);
}

// A bundle's resources used to be read by a path beneath the one its folder had when it was opened:
// another folder put at the bundle's name afterwards was what LoadResource read. Now each resource
// is walked from the folder the bundle's walk found, and read through what that walk found.
TEST_F(ZAppPlatformTest, ResourcesComeFromTheBundleFolderOpenedWhateverIsPutAtItsNameAfterwards) {
  bundle.AddResource("app.xml", "from the bundle opened");
  // Moves the opened bundle aside and builds another folder at its old path with a resource of the
  // same name, so a lookup by path would read the wrong text.
  ASSERT_EQ(std::rename(bundle.Path().c_str(), (folder / "away").c_str()), 0);
  ASSERT_EQ(std::system(("mkdir -p '" + bundle.Path() + "/Contents/Resources'").c_str()), 0);
  // Write takes a path relative to the temporary folder, so the folder's path and the slash after
  // it are cut off. With a folder "/t/x" of 4 characters, a bundle at "/t/x/b" is cut from
  // position 5 and leaves "b".
  folder.Write(bundle.Path().substr(folder.Path().size() + 1) + "/Contents/Resources/app.xml", "from another folder");
  boost::shared_ptr<ZResource> resource = app.LoadResource(ZString("app.xml"));
  ASSERT_TRUE(resource);
  EXPECT_EQ(Text(*resource), "from the bundle opened");
}

// An activated font used to be read by its path only when text first needed it: another file
// renamed over it after activation was the font drawn. Now activation reads the file its resource
// walk found, and the font is that file whatever has its name afterwards.
TEST_F(ZAppPlatformTest, AnActivatedFontIsTheFileActivatedWhateverHasItsNameAfterwards) {
  // Two real fonts are needed because the check asks for them by family name, which the dummy
  // contents used elsewhere do not carry. Without both files the test is skipped.
  const std::string liberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!TempFolder::Exists(liberation) || !TempFolder::Exists(dejavu)) GTEST_SKIP() << "the build's fonts are missing";
  const std::string path = bundle.AddResource("Swapped.ttf", TempFolder::Read(liberation));
  const ATSFontContainerRef container = app.ActivateFont(ZString("Swapped.ttf"));
  ASSERT_NE(container, 0u);
  const std::string other = folder.Write("other.ttf", TempFolder::Read(dejavu));
  // The rename replaces the resource in one step: from here on the path names the DejaVu file,
  // while the container was activated from the Liberation one.
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  // GetFNum takes a Pascal string, a length byte followed by the characters, so "DejaVu Sans" is
  // the byte 11 and then 11 letters. The number starts at -1 so that a call that sets nothing is
  // not taken for 0.
  const auto family = [](const std::string& name) {
    Str255 pascal;
    pascal[0] = static_cast<unsigned char>(name.size());
    std::memcpy(pascal + 1, name.data(), name.size());
    SInt16 number = -1;
    GetFNum(pascal, &number);
    return number;
  };
  // The activated family is expected at 1000 plus its container, so container 3 would give 1003.
  // GetFNum answers 0 for a family it does not know, which here means the file renamed into place
  // never became a font.
  EXPECT_EQ(family("Liberation Sans"), SInt16(1000 + container));
  EXPECT_EQ(family("DejaVu Sans"), 0);
  app.DeactivateFont(container);
}

TEST_F(ZAppPlatformTest, TheVersionIsThatOfTheIdentifiersBundleAndEmptyWithoutOne) {
  EXPECT_EQ(app.GetVersion().ToStdString(), "2.1.0");
  ZApp::SetIdentifier(ZString(main.Identifier()));
  EXPECT_EQ(app.GetVersion().ToStdString(), "") << "a bundle without a version";
  ZApp::SetIdentifier(ZString("com.tarvo.test.nobody"));
  EXPECT_EQ(app.GetVersion().ToStdString(), "");
  // Checked apart from the text, since a null string might also read as "". The caller gets an
  // empty string it can use, not a null one.
  EXPECT_FALSE(app.GetVersion().IsNull());
}

TEST_F(ZAppPlatformTest, TheMainWindowIsNotProvided) {
  // Raised turns the exception into one string, its number followed by its text, so a single
  // comparison covers both.
  EXPECT_EQ(Raised([&] { app.MainWindow(); }), "-2 Implement ZApp::MainWindow");
}

// --- preferences ---

class ZAppPreferencesTest : public ZAppPlatformTest {
 protected:
  // The directory is named before the cached preferences are forgotten, so the first read or write
  // of the test goes to its own folder and not to values kept from an earlier test.
  void SetUp() override {
    ZAppPlatformTest::SetUp();
    setenv("CANTOREL_PREFERENCES_DIR", (folder / "prefs").c_str(), 1);
    corefoundation::ForgetPreferences();
  }
  // Dropping the cached values keeps what this test stored from being answered to the next one.
  void TearDown() override {
    corefoundation::ForgetPreferences();
    unsetenv("CANTOREL_PREFERENCES_DIR");
    ZAppPlatformTest::TearDown();
  }

  // The dictionary stored under `key`, as read back from the preference file; "none" when nothing
  // is stored and "not a dictionary" for another value.
  std::map<std::string, std::string> StoredDictionary(const char* key, bool* found) {
    // Forgetting the cached values first makes the copy below come from the file, so the tests see
    // what was really written. The map is empty both when nothing is stored and when an empty
    // dictionary is; `found` tells the two apart.
    corefoundation::ForgetPreferences();
    std::map<std::string, std::string> entries;
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFPropertyListRef stored = CFPreferencesCopyValue(name, ZString(bundle.Identifier()).GetCFString(),
                                                      kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    CFRelease(name);
    *found = stored && CFGetTypeID(stored) == CFDictionaryGetTypeID();
    if (*found) {
      auto dictionary = static_cast<CFDictionaryRef>(stored);
      const CFIndex count = CFDictionaryGetCount(dictionary);
      // The arrays are sized beforehand because CFDictionaryGetKeysAndValues fills them without
      // being told their length. The keys and values it hands out are borrowed from the
      // dictionary, so they are copied into the map before the dictionary is released.
      std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
      CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
      for (CFIndex i = 0; i < count; ++i)
        entries[__CFStringToUTF8(static_cast<CFStringRef>(keys[size_t(i)]))] =
            __CFStringToUTF8(static_cast<CFStringRef>(values[size_t(i)]));
    }
    // Only the copied property list is owned here. The check is needed because CFRelease does not
    // accept null, which is what a key with nothing stored gives.
    if (stored) CFRelease(stored);
    return entries;
  }

  // A null name leaves the PrefName item out altogether, for the tests of a message without one or
  // with one of another type.
  MessagePtr Preferences(const char* name) {
    MessagePtr message(new ZMessage(0));
    if (name) message->AddItem("PrefName", ZString(name));
    return message;
  }
};

TEST_F(ZAppPreferencesTest, TheTextItemsOfAMessageAreStoredAsOneDictionaryUnderItsPrefName) {
  MessagePtr window = Preferences("Window");
  window->AddItem("x", ZString("10"));
  window->AddItem("y", ZString("20"));
  app.WritePreferences(window);
  bool found = false;
  // PrefName chooses the key and does not appear among the entries: three items go in and two are
  // stored.
  EXPECT_EQ(StoredDictionary("Window", &found), (std::map<std::string, std::string>{{"x", "10"}, {"y", "20"}}));
  EXPECT_TRUE(found);

  // A message with nothing but its name still stores a dictionary, an empty one, which is why
  // `found` is checked beside the empty map.
  app.WritePreferences(Preferences("Empty"));
  EXPECT_TRUE(StoredDictionary("Empty", &found).empty());
  EXPECT_TRUE(found);
}

// Every item used to be read as text, whatever it held; items without text are now left out.
TEST_F(ZAppPreferencesTest, ItemsThatHoldNoTextAreLeftOutOfTheDictionary) {
  // Six items go in beside the name and two come out. Text is kept whether it is held by value or
  // through a shared pointer; the number, the flag, the null string and the null pointer are
  // dropped.
  MessagePtr mixed = Preferences("Mixed");
  mixed->AddItem("count", int32_t(5));
  mixed->AddItem("enabled", true);
  mixed->AddItem("none", ZString());
  mixed->AddItem("shared", boost::shared_ptr<ZString>(new ZString("text")));
  mixed->AddItem("empty", boost::shared_ptr<ZString>());
  mixed->AddItem("title", ZString("Voice"));
  app.WritePreferences(mixed);
  bool found = false;
  EXPECT_EQ(StoredDictionary("Mixed", &found),
            (std::map<std::string, std::string>{{"shared", "text"}, {"title", "Voice"}}));
}

TEST_F(ZAppPreferencesTest, WithoutATextPrefNameNothingIsStored) {
  MessagePtr unnamed = Preferences(nullptr);
  unnamed->AddItem("x", ZString("10"));
  // Has a PrefName, but a number instead of text; it must be refused with the same message as
  // having none.
  MessagePtr numbered = Preferences(nullptr);
  numbered->AddItem("PrefName", int32_t(3));
  for (const MessagePtr& message : {unnamed, numbered})
    EXPECT_EQ(Raised([&] { app.WritePreferences(message); }), "-1 No PrefName to WritePrefence");
  // The path has to be non-empty first, or the check that no file exists there would pass without
  // proving anything.
  EXPECT_FALSE(corefoundation::PreferencesPath(ZString(bundle.Identifier()).GetCFString()).empty());
  EXPECT_FALSE(TempFolder::Exists(corefoundation::PreferencesPath(ZString(bundle.Identifier()).GetCFString())));
}

TEST_F(ZAppPreferencesTest, AnIntegerIsWrittenThroughAndReadBackOnlyWhenANumberIsStored) {
  // 77 is a marker: a read that answers false must leave the caller's variable as it was.
  int32_t value = 77;
  EXPECT_FALSE(app.ReadIntPreference(ZString("Never"), value));
  EXPECT_EQ(value, 77);

  app.WriteIntPreference(ZString("Volume"), -5);
  // With the cached values gone the number can only come from the file, so this shows that writing
  // it needs no separate call to save.
  corefoundation::ForgetPreferences();
  EXPECT_TRUE(app.ReadIntPreference(ZString("Volume"), value));
  EXPECT_EQ(value, -5);

  // Stores an empty dictionary under the key, so the read below finds a value of the wrong type
  // rather than none.
  MessagePtr text = Preferences("Named");
  app.WritePreferences(text);
  value = 77;
  EXPECT_FALSE(app.ReadIntPreference(ZString("Named"), value)) << "a dictionary is no number";
  EXPECT_EQ(value, 77);

  // 2 to the power 40 is 1,099,511,627,776, far above the 32-bit limit of 2,147,483,647. It is
  // stored directly as a 64-bit number because WriteIntPreference is called with 32-bit values.
  const int64_t large = int64_t(1) << 40;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt64Type, &large);
  CFPreferencesSetValue(CFSTR("Large"), number, ZString(bundle.Identifier()).GetCFString(), kCFPreferencesCurrentUser,
                        kCFPreferencesAnyHost);
  CFRelease(number);
  EXPECT_FALSE(app.ReadIntPreference(ZString("Large"), value)) << "a number beyond 32 bits is not exact";
}

// --- file dialogs ---

TEST_F(ZAppPlatformTest, TheSaveDialogProposesSaveFileWithTheTypesExtensionUnderTheCallersTitle) {
  // The script is shared by the process. Clearing it here keeps the count of runs to this test's
  // own, and clearing it at the end leaves no answer for a later dialog.
  carbon::NavScript::Clear();
  boost::shared_ptr<ZFiletype> preset(new ZFiletype);
  preset->SetExtension("xml");
  preset->SetDescription("Tarvo Plug-In Preset");
  preset->macType = ZFiletype::TypeCode("TEXT");
  ZApp::FiletypeList types("file types");
  types.PushBack(preset);

  boost::shared_ptr<ZFile> file;
  // One answer is pushed ahead of each dialog. The cancelled run returns false, but it is still
  // recorded and counts among the runs checked below.
  carbon::NavScript::Push(carbon::NavAnswer::Cancel());
  EXPECT_FALSE(app.RunSaveFileDialog(file, ZString("Save Preset"), ZString("prompt"), types, preset, nullptr));
  const tarvo::test::WalkedFolder walked(folder.Path());  // as the save dialog answers the folder
  carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path()));
  EXPECT_TRUE(app.RunSaveFileDialog(file, ZString("Export"), ZString("prompt"), types, preset, nullptr));
  ASSERT_TRUE(file);
  // The scripted answer gives only the folder. The name is the proposed "Save File" with a dot and
  // the preset's extension, "xml", added.
  EXPECT_EQ(file->GetPath().ToStdString(), walked / "Save File.xml");

  // Read before the open dialog is run, so it holds the two save runs alone: the cancelled one
  // first, then the export.
  const std::vector<carbon::NavRecord> runs = carbon::NavScript::Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].title, "Save Preset");
  EXPECT_EQ(runs[0].proposedName, "Save File.xml");
  EXPECT_EQ(runs[1].title, "Export");

  boost::shared_ptr<ZFile> opened;
  const std::string chosen = folder.Write("take.xml", "x");
  carbon::NavScript::Push(carbon::NavAnswer::Choose({chosen}));
  EXPECT_TRUE(app.RunOpenFileDialog(opened, ZString("Open File"), ZString("Main"), types, nullptr));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->GetPath().ToStdString(), chosen);
  carbon::NavScript::Clear();
}

// --- Apple events ---

// A document that notes each open request forwarded to it: the file's name and "doctype".
class RequestLog : public ZDocument {
 public:
  RequestLog(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZDocument(xml, app) {}
  bool OpenFile(boost::shared_ptr<ZFile>) override { return true; }
  // Takes note of ZFILEOPEN and ignores other messages without handing them to ZDocument. An item
  // that is not there shows in the note as "no file" or "nothing", so a lost item fails the
  // comparison with a readable text; a full note reads "one.wav as Media File".
  void HandleZMessage(MessagePtr message) override {
    if (message->what != ZFILEOPEN) return;
    boost::shared_ptr<ZFile> file;
    boost::shared_ptr<ZString> doctype;
    message->FindItem("file", file);
    message->FindItem("doctype", doctype);
    requests.push_back((file ? file->GetName().ToStdString() : "no file") + " as " +
                       (doctype ? doctype->ToStdString() : "nothing"));
  }
  // Static because documents are made through the class registry and the tests hold no pointer to
  // them. It outlives the documents, so SetUp has to empty it.
  static std::vector<std::string> requests;
};
std::vector<std::string> RequestLog::requests;

class ZAppAppleEventTest : public ZAppPlatformTest {
 protected:
  // Handlers belong to the process, so those of an earlier test are removed before this
  // application installs its own. Virtual time is turned on before a test runs the event loop.
  void SetUp() override {
    ZAppPlatformTest::SetUp();
    corefoundation::Clock::UseVirtualTime(0.0);
    carbon::AppleEventInjector::RemoveAllHandlers();
    RequestLog::requests.clear();
    // The qualified name calls ZApp's own version even if ShellApp overrides it.
    ASSERT_EQ(app.ZApp::InstallAppleEventHandlers(), 0);
  }
  // The handlers are removed while the application that installed them still exists; `app` is a
  // member and is destroyed only after TearDown.
  void TearDown() override {
    carbon::AppleEventInjector::RemoveAllHandlers();
    corefoundation::Clock::UseRealTime();
    ZAppPlatformTest::TearDown();
  }

  // A document manager that is not named "Media File", so it passes open requests to its one
  // document, which notes them.
  void AddDocuments() {
    // The class has to be registered before NewDocument makes a document of the type that names
    // it.
    app.GetClassRegistry()->Register("RequestLogClass", new ZStandardCreator<RequestLog>(&app));
    app.AddCommandList(ParseXML("<commandlist>\n</commandlist>\n"));
    app.AddDocumentManager(ParseXML(
        "<documentmanager class=\"ZFileDocumentManager\" name=\"Main\" type=\"sdi\">\n"
        "<documenttypes>\n<doctype name=\"Log\" class=\"RequestLogClass\">\n</doctype>\n</documenttypes>\n"
        "</documentmanager>\n"));
    ZDocumentManager* manager = app.GetDocumentManager();
    manager->NewDocument(manager->GetDocumentType(0));
    // Empties the queue of whatever creating the document posted, so a later count such as 3 for
    // three files holds only what the event itself caused.
    app.DispatchAll();
  }

  // Writes real files, because an event can carry a file reference only to something that exists;
  // the contents do not matter. The paths come back in the order of the names, which the tests of
  // the opening order rely on.
  std::vector<std::string> Files(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(folder.Write(name, "audio"));
    return paths;
  }
};

TEST_F(ZAppAppleEventTest, TheThreeEventsOfAStandAloneApplicationAreInstalled) {
  for (AEEventID id : {kAEOpenApplication, kAEOpenDocuments, kAEQuitApplication})
    EXPECT_TRUE(carbon::AppleEventInjector::IsInstalled(kCoreEventClass, id));
}

TEST_F(ZAppAppleEventTest, OpenDocumentsQueuesOneOpenRequestPerFileInOrderDeliveredOnlyLater) {
  AddDocuments();
  EXPECT_EQ(carbon::AppleEventInjector::OpenDocuments(Files({"one.wav", "two.aif", "three.wav"})), noErr);
  EXPECT_TRUE(RequestLog::requests.empty());
  // The callback has only queued the requests, one for each file, and the log stays empty until
  // DispatchAll delivers them.
  EXPECT_EQ(app.CountQueued(), 3);
  app.DispatchAll();
  // The requests say "Media File" although the manager's one document type is called "Log": the
  // document sees them as the event handler made them.
  EXPECT_EQ(RequestLog::requests, (std::vector<std::string>{"one.wav as Media File", "two.aif as Media File",
                                                            "three.wav as Media File"}));
}

// Each item used to be read as a file reference without looking at the status; one that is not
// one is now skipped and the others still open.
TEST_F(ZAppAppleEventTest, AnItemThatIsNoFileReferenceIsSkipped) {
  AddDocuments();
  std::vector<std::string> paths = Files({"one.wav", "three.wav"});
  // This path is never written, so no file reference can be made for it. Placing it in the middle
  // shows that the file after it still opens.
  paths.insert(paths.begin() + 1, folder / "gone.wav");
  carbon::AppleEventInjector::OpenDocuments(paths);
  app.DispatchAll();
  EXPECT_EQ(RequestLog::requests, (std::vector<std::string>{"one.wav as Media File", "three.wav as Media File"}));
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());
}

// The exception used to leave the callback into the event loop; it is now reported there and
// answered as an event that was not handled.
TEST_F(ZAppAppleEventTest, AFailureInsideTheCallbackIsReportedAndAnsweredNotHandled) {
  // AddDocuments is deliberately not called: without a document manager both events fail on the
  // way, which gives the two alerts checked below.
  EXPECT_EQ(carbon::AppleEventInjector::OpenDocuments(Files({"one.wav"})), errAEEventNotHandled);
  EXPECT_EQ(carbon::AppleEventInjector::Quit(), errAEEventNotHandled);
  const std::vector<carbon::RecordedAlert> alerts = carbon::AlertRecorder::Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].message, "An exception has occurred");
  // Searched for rather than compared, so the explanation may carry more text than this sentence.
  EXPECT_NE(alerts[0].explanation.find("Unable to return ZDocumentManager because it doesn't exist."), std::string::npos);
  EXPECT_FALSE(alerts[0].fatal);
  EXPECT_EQ(app.CountQueued(), 0);
}

TEST_F(ZAppAppleEventTest, QuitClosesTheDocumentsAndEndsTheEventLoopBeforeTheCallbackReturns) {
  AddDocuments();
  EXPECT_EQ(carbon::AppleEventInjector::Quit(), noErr);
  // No DispatchAll comes in between, so the document must have been closed within the callback
  // itself.
  EXPECT_EQ(app.GetDocumentManager()->CountDocuments(), 0);
  // A loop that has been told to quit answers eventLoopQuitErr; one left running would reach the
  // one-second limit and answer with a timeout instead.
  EXPECT_EQ(RunCurrentEventLoop(1.0), eventLoopQuitErr);
}

TEST_F(ZAppAppleEventTest, OpenApplicationDoesNothing) {
  AddDocuments();
  EXPECT_EQ(carbon::AppleEventInjector::OpenApplication(), noErr);
  EXPECT_EQ(app.CountQueued(), 0);
  // The one document is the one AddDocuments made: the event neither opens another nor queues
  // anything.
  EXPECT_EQ(app.GetDocumentManager()->CountDocuments(), 1);
}

// --- the stand-alone run ---

// An application whose start-up makes a document manager and asks to quit at the first tick.
class QuittingApp : public ShellApp {
 public:
  // The quit is posted, not handled on the spot, so start-up can finish before the event loop
  // delivers it. The document manager is added first because quitting needs one, as the failing
  // Apple event test shows.
  void LoadXMLSetup() override {
    ++setups;
    AddDocumentManager(ParseXML("<documentmanager name=\"Main\">\n</documentmanager>\n"));
    PostMessage(MessagePtr(new ZMessage(ZQUIT)), this);
  }
  // Counted so the test can tell that start-up ran exactly once.
  int setups = 0;
};

class ZAppRunTest : public VirtualClockFixture {};

TEST_F(ZAppRunTest, RunStartsUpRunsTheEventLoopUntilAQuitAndThenCountsAsEnded) {
  QuittingApp app;
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.setups, 1);
  EXPECT_TRUE(app.WaitUntilBuilt());
  EXPECT_EQ(app.WaitUntilAlive(), 0) << "the loop counts as ended: waiting for it passes at once";
}

// --- the menu bar ---

// A menu made from `submenus` XML: its own Carbon menu, and a note of each refresh it is asked for.
class ItemMenu : public ZMenu {
 public:
  // Builds nothing from the XML and just takes an empty Carbon menu. Ids count up from 128 and go
  // on across tests, so two of these menus never share one.
  ItemMenu(boost::shared_ptr<ZXMLElement>, ZApp*) { SetMenuRef(NewMenu(MenuID(128 + made++), nullptr)); }
  // Takes note only when the menu asked about is its own, then leaves the rest to ZMenu. The notes
  // therefore show which menu was meant and not merely which ones were visited.
  void UpdateItemStates(MenuRef menu, int32_t position) override {
    if (menu == GetMenuRef()) refreshed.push_back(GetTitle().ToStdString());
    ZMenu::UpdateItemStates(menu, position);
  }
  static int made;
  static std::vector<std::string> refreshed;
};
int ItemMenu::made = 0;
std::vector<std::string> ItemMenu::refreshed;

class ZAppMenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    carbon::MenuModel::Reset();
    ItemMenu::refreshed.clear();
    // Under this name the application finds the class to build its menus from, so the titled menus
    // below are ItemMenu objects that note their refreshes.
    app.GetClassRegistry()->Register("ZMenuClass", new ZStandardCreator<ItemMenu>(&app));
  }
  void TearDown() override { carbon::MenuModel::Reset(); }

  // Reads the titles from the Carbon menu bar and not from the ZMenu objects, so a test can see
  // where the two differ. A menu without a title gives an empty string.
  std::vector<std::string> CarbonTitles() {
    std::vector<std::string> titles;
    for (MenuRef menu : carbon::MenuModel::MenuBar()) {
      CFStringRef title = nullptr;
      CopyMenuTitleAsCFString(menu, &title);
      titles.push_back(title ? __CFStringToUTF8(title) : "");
      if (title) CFRelease(title);
    }
    return titles;
  }

  ShellApp app;
};

// Four children, of which two become menus. "Window" has no submenus, and the separator has them
// but is no menu item. "Ed&it &&" loses its three marks and keeps the space before the last two,
// giving "Edit ".
const char* const kMenuBar =
    "<menubar>\n"
    "<menuitem name=\"&File\">\n<submenus>\n</submenus>\n</menuitem>\n"
    "<menuitem name=\"Window\">\n</menuitem>\n"
    "<separator>\n<submenus>\n</submenus>\n</separator>\n"
    "<menuitem name=\"Ed&it &&\">\n<submenus>\n</submenus>\n</menuitem>\n"
    "</menubar>\n";

TEST_F(ZAppMenuBarTest, EachMenuItemWithSubmenusBecomesATitledMenuAtTheEndOfTheMenuBar) {
  app.AddCommandList(ParseXML("<commandlist>\n</commandlist>\n"));
  app.AddMenuBar(ParseXML(kMenuBar));
  boost::shared_ptr<ZMenu> bar = app.GetMenuBar();
  ASSERT_TRUE(bar);
  // The bar itself has no Carbon menu; only its submenus do.
  EXPECT_EQ(bar->GetMenuRef(), nullptr);
  ASSERT_EQ(bar->submenus.Count(), 2);
  EXPECT_EQ(bar->submenus.GetAt(0)->GetTitle().ToStdString(), "File");
  EXPECT_EQ(bar->submenus.GetAt(1)->GetTitle().ToStdString(), "Edit ");
  EXPECT_EQ(CarbonTitles(), (std::vector<std::string>{"File", "Edit "}));

  // Announces that the second menu is about to open. Both menus may be asked, but only the one
  // whose handle matches notes itself, so "File" must not appear.
  MessagePtr opening(new ZMessage(ZMENUINIT));
  opening->AddItem("Handle", bar->submenus.GetAt(1)->GetMenuRef());
  opening->AddItem("Position", int32_t(2));
  app.HandleZMessage(opening);
  EXPECT_EQ(ItemMenu::refreshed, (std::vector<std::string>{"Edit "}));

  app.AddMenuBar(ParseXML("<menubar>\n</menubar>\n"));
  // `bar` still holds the first menu bar, so the new one cannot have been given its address and
  // the comparison is sound.
  EXPECT_NE(app.GetMenuBar(), bar);
  EXPECT_EQ(app.GetMenuBar()->submenus.Count(), 0);
  EXPECT_EQ(CarbonTitles().size(), 2u) << "menus inserted before stay in the Carbon menu bar";
}

TEST_F(ZAppMenuBarTest, AMenuNeedsTheCommandList) {
  // No item here has submenus, so no menu is built and the missing command list goes unnoticed.
  // The next call does have them and fails.
  EXPECT_EQ(Raised([&] { app.AddMenuBar(ParseXML("<menubar>\n<menuitem name=\"Window\">\n</menuitem>\n</menubar>\n")); }),
            "no exception");
  EXPECT_EQ(Raised([&] { app.AddMenuBar(ParseXML(kMenuBar)); }),
            "-1 Unable to return ZCommandManager because it doesn't exist.");
  // After the failure there is still a menu bar, but with no menu in it, and nothing has reached
  // the Carbon menu bar.
  ASSERT_TRUE(app.GetMenuBar());
  EXPECT_EQ(app.GetMenuBar()->submenus.Count(), 0);
  EXPECT_TRUE(CarbonTitles().empty());
}

}  // namespace
