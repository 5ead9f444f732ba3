/*
 * Drives a file document manager through opening, creating and refusing documents. A file is
 * matched to a file type by its extension, the type's docclass selects the document types of that
 * class, and a document is made from each of those; one whose OpenFile returns false is dropped.
 * The test documents write their hooks to the application's log, so a test can compare a whole
 * sequence of calls and messages. Requests arrive by direct call, by message, through the
 * application's queue or through an open dialog with scripted answers.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "ZDocumentType.h"
#include "ZFile.h"
#include "ZFileDocumentManager.h"
#include "ZFiletype.h"
#include "carbon/AlertRecorder.h"
#include "carbon/NavScript.h"
#include "carbon/Navigation.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZMessage> MessagePtr;

// A document that notes its hooks in the application's log and opens every file it is given, and
// a new document (no file) too. Its sibling class refuses.
class FileDocument : public ZDocument {
 public:
  // With an application that is no ShellApp the cast gives null, and Note then writes nothing.
  FileDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZDocument(xml, app), shell(dynamic_cast<ShellApp*>(app)) {}
  // The call is logged and the file stored before Accepts decides, so a refused opening shows in
  // the log too.
  bool OpenFile(boost::shared_ptr<ZFile> file) override {
    Note(std::string("OpenFile ") + (file ? file->GetName().ToStdString() : "none"));
    opened = file;
    return Accepts();
  }
  void OnCreated() override { Note("created"); }
  void BeforeFileOperation() override { Note("before"); }
  void AfterFileOperation() override { Note("after"); }
  // Messages are recorded and go no further; the handling of ZDocument is not called.
  void HandleZMessage(MessagePtr message) override { Note("got " + MessageName(message->what)); }
  bool CanClose() override { return !refuseClose; }
  virtual bool Accepts() { return true; }

  boost::shared_ptr<ZFile> opened;
  // Set by a test to make the document answer no when the manager asks whether it can close.
  bool refuseClose = false;

 protected:
  // The document's name comes first, so entries of several documents can be told apart, as in "Mix
  // before" and "Take created".
  void Note(const std::string& what) {
    if (shell) shell->log.push_back(std::string(GetName()) + " " + what);
  }
  ShellApp* shell;
};

// Overrides Accepts alone, so the logging in FileDocument::OpenFile still runs before the refusal.
class RefusingDocument : public FileDocument {
 public:
  using FileDocument::FileDocument;
  bool Accepts() override { return false; }
};

// "Audio" files open as AudioDocClass, whose two document types "Take" and "Mix" both open them;
// "Notes" files open as RefusingDocClass, "xyz" files as a class nobody registered. Types without a
// four-character code are dropped.
std::string FileManagerXML(const char* attributes) {
  // The attributes go into the opening tag as they stand, so a caller passes them complete with
  // quotes, for example name="Media File" type="mdi". The order of the entries matters: two file
  // types share "wav", and the first one decides.
  return std::string("<documentmanager class=\"ZFileDocumentManager\" ") + attributes +
         ">\n"
         "<documenttypes>\n"
         "<doctype name=\"Take\" class=\"AudioDocClass\">\n</doctype>\n"
         "<doctype name=\"Notes\" class=\"RefusingDocClass\">\n</doctype>\n"
         "<doctype name=\"Mix\" class=\"AudioDocClass\">\n</doctype>\n"
         "<doctype name=\"Odd\" class=\"UnknownClass\">\n</doctype>\n"
         "</documenttypes>\n"
         "<filetypes>\n"
         "<filetype docclass=\"AudioDocClass\" winext=\"wav\" mactype=\"WAVE\" description=\"Wave\">\n</filetype>\n"
         "<filetype docclass=\"RefusingDocClass\" winext=\"wav\" mactype=\"WAV2\">\n</filetype>\n"
         "<filetype docclass=\"RefusingDocClass\" winext=\"txt\" mactype=\"TEXT\">\n</filetype>\n"
         "<filetype docclass=\"AudioDocClass\" winext=\"aif\" mactype=\"AIF\">\n</filetype>\n"
         "<filetype docclass=\"UnknownClass\" winext=\"xyz\" mactype=\"XYZ!\">\n</filetype>\n"
         "</filetypes>\n"
         "</documentmanager>\n";
}

// Gives each test an application with the two document classes registered, a folder for real files
// and an empty dialog script.
class ZFileDocumentManagerTest : public AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    // The script is reached through static calls and so is shared between tests; clearing it here
    // and in TearDown keeps unused answers from reaching another test.
    carbon::NavScript::Clear();
    // Class names are looked up when a document is made, not when the manager reads its types.
    // These must therefore be registered before a test opens anything, while "UnknownClass" can
    // stand in the list and raise only on opening.
    app.GetClassRegistry()->Register("AudioDocClass", new ZStandardCreator<FileDocument>(&app));
    app.GetClassRegistry()->Register("RefusingDocClass", new ZStandardCreator<RefusingDocument>(&app));
    app.InstallWindowManager();
    app.AddCommandList(ParseXML("<commandlist>\n</commandlist>\n"));
  }
  void TearDown() override {
    carbon::NavScript::Clear();
    AlertFixture::TearDown();
  }

  // The manager added last is the one the application returns, so a test that calls this again has
  // to use the new pointer. The result is null if the application did not make a file document
  // manager.
  ZFileDocumentManager* Manager(const char* attributes = "name=\"Media File\" type=\"mdi\"") {
    app.AddDocumentManager(ParseXML(FileManagerXML(attributes)));
    return dynamic_cast<ZFileDocumentManager*>(app.GetDocumentManager());
  }

  boost::shared_ptr<ZFile> File(const std::string& name) {
    const std::string path = folder.Write(name, "data");
    // The path's length is passed in bytes, and false says that it names a file, not a directory.
    // The Create call hands over a reference, which is released below once the ZFile has been
    // made.
    CFURLRef url =
        CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(path.c_str()), CFIndex(path.size()), false);
    boost::shared_ptr<ZFile> file(new ZFile(url));
    CFRelease(url);
    return file;
  }

  // Keeps the manager's own order, so comparing the result checks the sequence of the documents as
  // well as their names.
  std::vector<std::string> Names(ZDocumentManager* manager) {
    std::vector<std::string> names;
    for (int i = 0; i < manager->CountDocuments(); ++i) names.push_back(manager->GetDocument(i)->GetName());
    return names;
  }

  // Members are destroyed in reverse order, so the application and its documents go before the
  // folder that holds their files.
  TempFolder folder;
  ShellApp app;
};

TEST_F(ZFileDocumentManagerTest, OnlyFileTypesWithAFourCharacterCodeAreKeptAndTheyDecideWhichFilesAreAccepted) {
  ZFileDocumentManager* manager = Manager();
  ASSERT_NE(manager, nullptr);
  std::vector<std::string> kept;
  for (int i = 0; i < manager->GetFileTypes().Count(); ++i) kept.push_back(manager->GetFileTypes().GetAt(i)->extension);
  // Of the five types listed, "aif" is missing because its code "AIF" has three characters. The
  // second "wav" stays, as does "xyz" with its unregistered class.
  EXPECT_EQ(kept, (std::vector<std::string>{"wav", "wav", "txt", "xyz"}));

  struct Case {
    const char* file;
    bool accepted;
  };
  // "loop.aif" fails because its type was dropped, and "voice.WAV" because extensions are compared
  // by case.
  const Case cases[] = {{"voice.wav", true}, {"notes.txt", true}, {"loop.aif", false}, {"voice.WAV", false}};
  for (const Case& c : cases) EXPECT_EQ(manager->AcceptsFile(File(c.file)), c.accepted) << c.file;

  EXPECT_EQ(Raised([&] { manager->AddFileTypes(ParseXML("<filetype>\n</filetype>\n")); }),
            "-1 ZFileDocumentManager :: AddFileTypes,  XML tag is not a <filetypes>.");
}

TEST_F(ZFileDocumentManagerTest, AManagerWithoutUsableFileTypesAcceptsAndOpensNothing) {
  app.AddDocumentManager(ParseXML(
      "<documentmanager class=\"ZFileDocumentManager\" name=\"Media File\">\n"
      "<documenttypes>\n<doctype name=\"Take\" class=\"AudioDocClass\">\n</doctype>\n</documenttypes>\n"
      "<filetypes>\n<filetype docclass=\"AudioDocClass\" winext=\"wav\">\n</filetype>\n</filetypes>\n"
      "</documentmanager>\n"));
  auto* manager = dynamic_cast<ZFileDocumentManager*>(app.GetDocumentManager());
  ASSERT_NE(manager, nullptr);
  // The one file type has no mactype and is dropped, so the list is empty. CreateDocument then
  // returns without a document and without raising, although a document type for the class exists.
  EXPECT_FALSE(manager->AcceptsFile(File("voice.wav")));
  manager->CreateDocument(File("voice.wav"), nullptr);
  EXPECT_EQ(manager->CountDocuments(), 0);
}

TEST_F(ZFileDocumentManagerTest, OnlyTheExactClassNameMakesAFileDocumentManager) {
  struct Case {
    const char* className;
    bool fileManager;
  };
  const Case cases[] = {{"ZFileDocumentManager", true}, {"zfiledocumentmanager", false}, {"", false}};
  for (const Case& c : cases) {
    app.AddDocumentManager(
        ParseXML(std::string("<documentmanager class=\"") + c.className + "\">\n</documentmanager>\n"));
    EXPECT_EQ(dynamic_cast<ZFileDocumentManager*>(app.GetDocumentManager()) != nullptr, c.fileManager) << c.className;
  }
  // A missing class attribute counts the same as an empty or unknown one.
  app.AddDocumentManager(ParseXML("<documentmanager>\n</documentmanager>\n"));
  EXPECT_EQ(dynamic_cast<ZFileDocumentManager*>(app.GetDocumentManager()), nullptr);
}

// The first matching file type ("wav" as AudioDocClass) decides; both document types of that
// class open the file, in list order.
TEST_F(ZFileDocumentManagerTest, AFileOpensOnceForEachDocumentTypeOfTheFirstMatchingClass) {
  struct Case {
    const char* type;
    std::vector<std::string> names;
    int current;
  };
  // With "mdi", "Take" and then "Mix" are added and the last one is current, at index 1. With
  // "sdi" the manager holds one document, so "Mix" takes the place of "Take" at index 0.
  const Case cases[] = {{"mdi", {"Take", "Mix"}, 1}, {"sdi", {"Mix"}, 0}};
  for (const Case& c : cases) {
    ZFileDocumentManager* manager = Manager((std::string("name=\"Media File\" type=\"") + c.type + "\"").c_str());
    boost::shared_ptr<ZFile> file = File("voice.wav");
    manager->CreateDocument(file, nullptr);
    ASSERT_EQ(Names(manager), c.names) << c.type;
    EXPECT_EQ(manager->GetCurrentIndex(), c.current);
    boost::shared_ptr<ZDocument> document = manager->GetDocument(manager->GetCurrentIndex());
    EXPECT_STREQ(document->GetDocumentManagerName(), "Media File");
    ASSERT_TRUE(document->GetFiletype());
    // Both "wav" types match the file; the code "WAVE" instead of "WAV2" proves that the first one
    // was used.
    EXPECT_EQ(document->GetFiletype()->macType, ZFiletype::TypeCode("WAVE"));
    // The cast holds because both document types of AudioDocClass are created as FileDocument.
    // Comparing pointers shows that the document was handed this very file object.
    EXPECT_EQ(static_cast<FileDocument*>(document.get())->opened, file);
  }
}

TEST_F(ZFileDocumentManagerTest, ADocumentThatRefusesItsFileIsDroppedAndTheCurrentOneIsToldTheOperationEnded) {
  ZFileDocumentManager* manager = Manager();
  manager->CreateDocument(File("voice.wav"), nullptr);
  // Drops the entries of the first opening, so the log below belongs to the refused one alone.
  app.log.clear();
  manager->CreateDocument(File("notes.txt"), nullptr);
  EXPECT_EQ(Names(manager), (std::vector<std::string>{"Take", "Mix"}));
  // "Mix" was current and stays so, which is why it gets the closing hook. The refused "Notes"
  // gets neither hook around the operation.
  EXPECT_EQ(app.log, (EventLog{"Notes created", "Notes OpenFile notes.txt", "Mix after"}));
}

TEST_F(ZFileDocumentManagerTest, ANewDocumentOpensWithoutAFileAndKeepsTheNameOfItsType) {
  ZFileDocumentManager* manager = Manager();
  manager->CreateDocument(File("voice.wav"), nullptr);
  app.log.clear();
  app.HandleZMessage(WithText(ZDOCUMENTNEW, "filename", "Take"));
  EXPECT_EQ(Names(manager), (std::vector<std::string>{"Take", "Mix", "Take"}));
  EXPECT_EQ(manager->GetCurrentIndex(), 2);
  // The first hook goes to the document that was current before, the last to the new one, which is
  // current by then. The windows and the application hear of it after that.
  EXPECT_EQ(app.log, (EventLog{"Mix before", "Take created", "Take OpenFile none", "Take after", "windows ZDOCUMENTNEW",
                               "windows InvalidateAllWindows", "app ZDOCUMENTLOADED"}));

  app.log.clear();
  // Sent straight to the manager this time. "Take" at index 2 is still current after the refusal,
  // so it gets both the before and the after hook.
  manager->HandleZMessage(WithText(ZFILENEW, "filename", "Notes"));
  EXPECT_EQ(manager->CountDocuments(), 3) << "a refused new document is not added";
  EXPECT_EQ(app.log, (EventLog{"Take before", "Notes created", "Notes OpenFile none", "Take after"}));

  app.log.clear();
  // No document type has this name, so nothing is created and the message is passed on to the
  // current document.
  manager->HandleZMessage(WithText(ZFILENEW, "filename", "Nothing"));
  EXPECT_EQ(app.log, (EventLog{"Take got 33"}));
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(MessagePtr(new ZMessage(ZFILENEW))); }),
            "-1 Couldn't find NewFileName in message");
}

TEST_F(ZFileDocumentManagerTest, AnOpenRequestIsCarriedOutOnlyByTheManagerItNames) {
  ZFileDocumentManager* manager = Manager("name=\"Library\" type=\"mdi\"");
  manager->CreateDocument(File("voice.wav"), nullptr);
  app.log.clear();

  // The "doctype" item holds the name of the manager that is meant. It does not match "Library"
  // here, so the request goes to the current document and the count stays at 2.
  MessagePtr open = WithText(ZFILEOPEN, "doctype", "Media File");
  open->AddItem("file", File("other.wav"));
  manager->HandleZMessage(open);
  EXPECT_EQ(manager->CountDocuments(), 2);
  EXPECT_EQ(app.log, (EventLog{"windows 127", "Mix got ZFILEOPEN"}));

  app.log.clear();
  MessagePtr named = WithText(ZFILEOPEN, "doctype", "Library");
  named->AddItem("file", File("other.wav"));
  manager->HandleZMessage(named);
  // The name matches now, and the file opens once as "Take" and once as "Mix": 2 + 2 = 4.
  EXPECT_EQ(manager->CountDocuments(), 4);
}

TEST_F(ZFileDocumentManagerTest, AnOpenRequestHidesTheToolWindowsEvenWhenTheCurrentDocumentRefusesToClose) {
  ZFileDocumentManager* manager = Manager();
  manager->CreateDocument(File("voice.wav"), nullptr);
  // Index 1 is "Mix", the current document and the one that is asked whether it can close.
  static_cast<FileDocument*>(manager->GetDocument(1).get())->refuseClose = true;
  app.log.clear();
  MessagePtr open(new ZMessage(ZFILEOPEN));
  open->AddItem("file", File("other.wav"));
  manager->HandleZMessage(open);
  // The refusal ends the request before its "doctype" item is looked for, so the missing item does
  // not raise here. Once the document agrees to close, the same message does raise.
  EXPECT_EQ(app.log, (EventLog{"windows 127"}));
  EXPECT_EQ(manager->CountDocuments(), 2);

  static_cast<FileDocument*>(manager->GetDocument(1).get())->refuseClose = false;
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(open); }), "-1 Couldn't find FileOpenName in message");
}

TEST_F(ZFileDocumentManagerTest, APostedOpenIsCarriedOutWhenTheQueueIsDelivered) {
  ZFileDocumentManager* manager = Manager();
  manager->PostOpenFile(File("voice.wav"));
  // Posting only queues the request; no document exists until DispatchAll delivers it.
  EXPECT_EQ(manager->CountDocuments(), 0);
  app.DispatchAll();
  EXPECT_EQ(Names(manager), (std::vector<std::string>{"Take", "Mix"}));
}

// An open request without a file asks the user through the application's open dialog.
TEST_F(ZFileDocumentManagerTest, TheOpenDialogOpensTheChosenFileAndReportsAFailureToOpenIt) {
  ZFileDocumentManager* manager = Manager();
  const std::string wav = folder.Write("chosen.wav", "data");
  const std::string unknown = folder.Write("odd.xyz", "data");

  // Each answer is pushed just before the dialog that is to use it. Cancelling returns false and
  // shows no alert, as the check for empty alerts further down confirms.
  carbon::NavScript::Push(carbon::NavAnswer::Cancel());
  EXPECT_FALSE(manager->OpenWithDialog(nullptr));

  carbon::NavScript::Push(carbon::NavAnswer::Choose({wav}));
  // The message names this manager but has no "file" item, which is what brings up the dialog.
  manager->HandleZMessage(WithText(ZFILEOPEN, "doctype", "Media File"));
  EXPECT_EQ(Names(manager), (std::vector<std::string>{"Take", "Mix"}));
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());

  // The "xyz" type is known, so the file gets as far as making the document, where the
  // unregistered class raises. OpenWithDialog catches that, shows an alert that is not fatal and
  // returns false; the two open documents stay.
  carbon::NavScript::Push(carbon::NavAnswer::Choose({unknown}));
  EXPECT_FALSE(manager->OpenWithDialog(nullptr));
  ASSERT_EQ(carbon::AlertRecorder::Alerts().size(), 1u);
  EXPECT_EQ(carbon::AlertRecorder::Alerts()[0].message, "Error Opening Document");
  EXPECT_EQ(carbon::AlertRecorder::Alerts()[0].explanation, "Unregistered Class UnknownClass found in xml\n");
  EXPECT_FALSE(carbon::AlertRecorder::Alerts()[0].fatal);
  EXPECT_EQ(manager->CountDocuments(), 2);
}

}  // namespace
