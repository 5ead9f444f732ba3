/*
 * Checks how a document manager makes, opens, selects, steps through and closes its documents, and
 * whom it tells on the way. The manager keeps an ordered list and a current index, handles the
 * requests meant for it and passes the others to the current document. Documents, managers and the
 * application write into one log, so an expected log fixes both the receivers and their order.
 * Entries seen before DispatchAll were delivered directly, and those that appear only after it
 * went through the queue. The manager comes from XML with either one document at a time ("sdi") or
 * several ("mdi").
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "ZCommand.h"
#include "ZCommandList.h"
#include "ZDocumentManager.h"
#include "ZDocumentType.h"
#include "ZException.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZMessage> MessagePtr;
typedef boost::shared_ptr<ZDocument> DocumentPtr;

// A manager of one document type, "Song", whose documents hold a discrete element "bypass" that
// is on, and a document manager of their own named "takes".
std::string ManagerXML(const char* attributes) {
  // There is a second type, "Broken", whose class is not registered. It is read like the first and
  // fails only when a document of it is to be made.
  return std::string("<documentmanager ") + attributes +
         ">\n"
         "<documenttypes>\n"
         "<doctype name=\"Song\" class=\"TestDocumentClass\">\n"
         "<elements>\n"
         "<element name=\"bypass\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"1\">\n"
         "<discrete name=\"off\">\n</discrete>\n<discrete name=\"on\">\n</discrete>\n"
         "</element>\n"
         "</elements>\n"
         "<documentmanagers>\n"
         "<documentmanager name=\"takes\">\n</documentmanager>\n"
         "</documentmanagers>\n"
         "</doctype>\n"
         "<doctype name=\"Broken\" class=\"NoSuchClass\">\n"
         "</doctype>\n"
         "</documenttypes>\n"
         "</documentmanager>\n";
}

// A class that XML may name which is no document.
class PlainHandler : public ZHandler {
 public:
  PlainHandler(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZHandler(xml, app) {}
};

// The message carries a raw pointer and shares no ownership, so the document must stay alive
// elsewhere while the message is handled. Null is allowed, and some tests use it.
MessagePtr WithDocument(int32_t what, ZDocument* document) {
  MessagePtr message = Message(what);
  message->AddItem("Document", document);
  return message;
}

class ZDocumentManagerTest : public ::testing::Test {
 protected:
  // Replaces the application's document manager and refreshes `manager`. Pointers to the earlier
  // manager or its types must not be used after this.
  void Use(const char* attributes) {
    app.AddDocumentManager(ParseXML(ManagerXML(attributes)));
    manager = app.GetDocumentManager();
  }

  // A document of the type "Song" named `name`, made as the file document manager makes them.
  DocumentPtr Make(const char* name) {
    // The document is not yet in the manager's list. It gets there through OpenDocument, and until
    // then the returned pointer is what the test holds it by.
    DocumentPtr document = manager->GetDocumentType(0)->Create(&app);
    document->SetName(name);
    return document;
  }

  // Documents named `names`, added by NewDocument; what that announced is delivered and forgotten.
  void Fill(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      manager->NewDocument(manager->GetDocumentType(0));
      // NewDocument appends, so the document just made is the last one. Renaming it does not give
      // its number back: after Fill with one name, the next new document is number 2.
      manager->GetDocument(manager->CountDocuments() - 1)->SetName(name.c_str());
    }
    // New documents do not become current, so after filling an empty list the index is still 0 and
    // the first name is the current one.
    app.DispatchAll();
    app.log.clear();
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < manager->CountDocuments(); ++i) names.push_back(manager->GetDocument(i)->GetName());
    return names;
  }

  std::string Current() {
    DocumentPtr document = app.GetDocument();
    // An empty pointer, which is what the application returns for an empty list, becomes "none".
    return document ? document->GetName() : "none";
  }

  // A command list whose one command follows the element "bypass" of the current document.
  boost::shared_ptr<ZCommand> AddBypassCommand() {
    // Apart from giving a command to watch, this installs the command list that OpenDocument
    // needs; without one, opening raises.
    app.AddCommandList(ParseXML(
        "<commandlist>\n<command name=\"bypass\">\n<element target=\"bypass\">\n</element>\n</command>\n"
        "</commandlist>\n"));
    boost::shared_ptr<ZCommand> command;
    app.GetCommandManager()->FindCommand("bypass", command);
    return command;
  }

  ShellApp app;
  // Points to a manager the application keeps. It is null until Use has been called.
  ZDocumentManager* manager = nullptr;
};

// Only the exact text "sdi" limits the manager to one document. "SDI", an unknown word and a
// missing attribute all allow several.
TEST_F(ZDocumentManagerTest, TheXMLGivesTheNameTheModeAndTheTypesInOrder) {
  struct Row {
    const char* attributes;
    bool multiple;
  };
  const Row rows[] = {{"name=\"Main\" type=\"mdi\"", true}, {"type=\"sdi\"", false}, {"type=\"SDI\"", true},
                      {"type=\"tabs\"", true},              {"", true}};
  for (const Row& row : rows) {
    Use(row.attributes);
    EXPECT_EQ(manager->IsMultipleDocuments(), row.multiple) << row.attributes;
  }
  // From here on the checks look at the manager of the last row, which was given no attributes.
  EXPECT_STREQ(manager->GetName(), "");
  ASSERT_EQ(manager->CountDocumentTypes(), 2);
  EXPECT_EQ(manager->GetDocumentType(0)->GetName(), "Song");
  EXPECT_EQ(manager->GetDocumentType(0)->GetClassName(), "TestDocumentClass");
  EXPECT_EQ(manager->GetDocumentType(1)->GetName(), "Broken");
  EXPECT_EQ(manager->CountDocuments(), 0);
  EXPECT_FALSE(manager->GetDocument(0));
  // The index is 0 for an empty list as well, so it does not tell whether there is a current
  // document. The count or an empty pointer does.
  EXPECT_EQ(manager->GetCurrentIndex(), 0);
}

TEST_F(ZDocumentManagerTest, WrongTagsRaiseTheirTexts) {
  // The constructor raises on a wrong tag, before the fixture has installed a manager of its own.
  EXPECT_EQ(Raised([&] { ZDocumentManager bad(ParseXML("<manager>\n</manager>\n"), &app); }),
            "-1 ZDocumentManager::ZDocumentManager,  XML tag is not a <documentmanager>.");
  Use("name=\"Main\"");
  EXPECT_EQ(Raised([&] { manager->AddDocumentTypes(ParseXML("<doctypes>\n</doctypes>\n")); }),
            "-1 ZDocumentManager::AddDocumentTypes,  XML tag is not a <documenttypes>.");
  EXPECT_EQ(Raised([&] { ZDocumentType bad(ParseXML("<documenttype>\n</documenttype>\n")); }),
            "-1 ZDocumentType::ZDocumentType,  XML tag is not a <doctype>.");
  // A failed manager that had stayed registered with the application would make this 3.
  EXPECT_EQ(app.CountHandlers(), 2) << "a manager that failed to build left the looper";
}

// The number comes from a counter of documents made, not from the length of the list. After 1 and
// 2 are closed the list is empty, yet the next document is number 3. A new manager counts from 1
// again.
TEST_F(ZDocumentManagerTest, NewDocumentsAreNumberedFromOneAndTheCounterNeverGoesDown) {
  Use("name=\"Main\"");
  ZDocumentType* song = manager->GetDocumentType(0);
  manager->NewDocument(song);
  manager->NewDocument(song);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Untitled Main 1", "Untitled Main 2"}));
  EXPECT_STREQ(manager->GetDocument(0)->GetDocumentManagerName(), "Main");
  // CloseCurrentDocument returns false once the list is empty, which ends the loop.
  while (manager->CloseCurrentDocument()) {
  }
  manager->NewDocument(song);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Untitled Main 3"}));

  Use("");
  manager->NewDocument(manager->GetDocumentType(0));
  // The name is joined with a space on each side of the manager's name, so an empty name leaves
  // two spaces in a row.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Untitled  1"}));
}

// The new document logs its creation at once, while the window and audio managers hear of it
// through the queue. A null type is ignored and makes nothing. The current document stays the
// first one, as new documents are only appended.
TEST_F(ZDocumentManagerTest, ANewDocumentIsPostedToTheWindowAndAudioManagersAndDoesNotBecomeCurrent) {
  Use("name=\"Main\"");
  app.InstallWindowManager();
  app.InstallAudioManager();
  Fill({"first"});
  manager->NewDocument(manager->GetDocumentType(0));
  manager->NewDocument(nullptr);
  EXPECT_EQ(app.log, (EventLog{"Untitled Main 2 created"}));
  app.DispatchAll();
  EXPECT_EQ(app.log, (EventLog{"Untitled Main 2 created", "windows ZDOCUMENTNEW", "audio ZDOCUMENTNEW"}));
  EXPECT_EQ(Current(), "first");
}

// The exception comes before the document is listed or counted, so the next document that can be
// made still gets number 1.
TEST_F(ZDocumentManagerTest, ATypeThatCannotBeMadeRaisesAndCountsNothing) {
  Use("name=\"Main\"");
  EXPECT_EQ(Raised([&] { manager->NewDocument(manager->GetDocumentType(1)); }),
            "-1 Unregistered Class NoSuchClass found in xml\n");
  EXPECT_EQ(manager->CountDocuments(), 0);
  manager->NewDocument(manager->GetDocumentType(0));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Untitled Main 1"}));
}

// A class that makes something other than a document used to be taken for one; it is refused.
TEST_F(ZDocumentManagerTest, ATypeWhoseClassMakesNoDocumentIsRefused) {
  // The registered class can be made from XML but derives from ZHandler alone, so the refusal
  // comes from the check on the finished object and not from a missing registration.
  app.GetClassRegistry()->Register("PlainHandlerClass", new ZStandardCreator<PlainHandler>(&app));
  ZDocumentType type(ParseXML("<doctype name=\"Plain\" class=\"PlainHandlerClass\">\n</doctype>\n"));
  EXPECT_EQ(Raised([&] { type.Create(&app); }), "-1 ZDocumentType::Create, class 'PlainHandlerClass' does not make a document.");
}

// Both request codes take the type's name from "filename" and compare it with regard to case.
// "Song" makes a document. "song" matches no type, so the request travels on to the current
// document, which by then is the one just made. Without the item the manager raises.
TEST_F(ZDocumentManagerTest, ANewDocumentRequestNamesTheTypeExactlyOrGoesToTheCurrentDocument) {
  Use("name=\"Main\"");
  manager->HandleZMessage(WithText(ZFILENEW, "filename", "Song"));
  manager->HandleZMessage(WithText(ZDOCUMENTNEW, "filename", "song"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Untitled Main 1"}));
  EXPECT_EQ(app.log, (EventLog{"Untitled Main 1 created", "Untitled Main 1 ZDOCUMENTNEW"}));
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(Message(ZDOCUMENTNEW)); }),
            "-1 Couldn't find NewFileName in message");
}

TEST_F(ZDocumentManagerTest, SteppingWrapsAroundTheListAndAnotherManagersStepGoesDown) {
  Use("name=\"Main\"");
  MessagePtr next = WithText(ZDOCNEXT, "DocNextName", "Main");
  MessagePtr previous = WithText(ZDOCPREV, "DocPrevName", "Main");
  manager->HandleZMessage(next);
  manager->HandleZMessage(previous);
  // With no documents a step in either direction has nowhere to go and leaves the index at 0.
  EXPECT_EQ(manager->GetCurrentIndex(), 0) << "an empty list";

  Fill({"a", "b", "c"});
  // The index starts at 0, so stepping back wraps to 2, document "c". The next two steps forward
  // go to 0 and then 1, documents "a" and "b".
  manager->HandleZMessage(previous);
  EXPECT_EQ(Current(), "c");
  manager->HandleZMessage(next);
  EXPECT_EQ(Current(), "a");
  manager->HandleZMessage(next);
  EXPECT_EQ(Current(), "b");
  EXPECT_TRUE(app.log.empty()) << "stepping announces nothing";

  // A step for the current document's own manager reaches the document and is queued for it.
  manager->HandleZMessage(WithText(ZDOCNEXT, "DocNextName", "takes"));
  // The name "takes" is not this manager's, so the step is handed to the current document and this
  // manager's own index does not move.
  EXPECT_EQ(app.log, (EventLog{"b ZDOCNEXT"}));
  EXPECT_EQ(app.CountQueued(), 1);
  app.DispatchAll();
  EXPECT_EQ(Current(), "b");

  // Each direction looks for its own item, and each raises a text naming that item when it is
  // missing.
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(Message(ZDOCNEXT)); }), "-1 Couldn't find DocNextName in message");
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(Message(ZDOCPREV)); }), "-1 Couldn't find DocPrevName in message");
}

// The document is appended and made current before the window manager is asked for, and the
// exception does not undo that. There is no command list here either, so the window manager is
// looked for first.
TEST_F(ZDocumentManagerTest, AnMdiOpenWithoutWindowManagerRaisesAndKeepsTheDocumentCurrent) {
  Use("name=\"Main\" type=\"mdi\"");
  app.InstallAudioManager();
  EXPECT_EQ(Raised([&] { manager->OpenDocument(Make("opened")); }),
            "-1 Unable to open document because there is no WindowManager.");
  EXPECT_EQ(Names(), (std::vector<std::string>{"opened"}));
  EXPECT_EQ(Current(), "opened");
}

// The new document is announced to the managers directly, and the application hears last that it
// is loaded. ZDOCUMENTCHANGED goes through the queue in this mode, so it appears only after
// DispatchAll. The command list is told during the open, which is why the check mark is right
// before anything is dispatched.
TEST_F(ZDocumentManagerTest, AnMdiOpenAppendsAnnouncesAndMakesTheDocumentCurrent) {
  Use("name=\"Main\" type=\"mdi\"");
  boost::shared_ptr<ZCommand> bypass = AddBypassCommand();
  app.InstallWindowManager();
  app.InstallAudioManager();
  // Both managers are installed already, so Fill also has to deliver and clear their announcements
  // of "a".
  Fill({"a"});
  manager->OpenDocument(Make("opened"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "opened"}));
  EXPECT_EQ(Current(), "opened");
  EXPECT_TRUE(bypass->IsChecked()) << "the command list heard of the change at once";
  EXPECT_EQ(app.log, (EventLog{"windows ZDOCUMENTNEW", "audio ZDOCUMENTNEW", "windows InvalidateAllWindows",
                               "app ZDOCUMENTLOADED"}));
  app.log.clear();
  app.DispatchAll();
  EXPECT_EQ(app.log, (EventLog{"windows ZDOCUMENTCHANGED", "audio ZDOCUMENTCHANGED"}));
}

// In this mode ZDOCUMENTCHANGED is delivered directly, before the windows are invalidated. Opening
// into an empty list also sends ZDOCUMENTNEW. The second open puts its document in the place of
// the first, so the list stays at one entry, ZDOCUMENTNEW is not sent again, and the first
// document logs neither a close nor a refusal.
TEST_F(ZDocumentManagerTest, AnSdiOpenReplacesTheCurrentDocumentWithoutAskingIt) {
  Use("name=\"Main\" type=\"sdi\"");
  AddBypassCommand();
  app.InstallWindowManager();
  app.InstallAudioManager();
  manager->OpenDocument(Make("first"));
  EXPECT_EQ(app.log, (EventLog{"windows ZDOCUMENTNEW", "audio ZDOCUMENTNEW", "windows ZDOCUMENTCHANGED",
                               "audio ZDOCUMENTCHANGED", "windows InvalidateAllWindows", "app ZDOCUMENTLOADED"}));
  app.log.clear();
  manager->OpenDocument(Make("second"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"second"}));
  EXPECT_EQ(manager->GetCurrentIndex(), 0);
  EXPECT_EQ(app.log, (EventLog{"windows ZDOCUMENTCHANGED", "audio ZDOCUMENTCHANGED", "windows InvalidateAllWindows",
                               "app ZDOCUMENTLOADED"}));
}

// Without a window manager, an sdi open used to tell neither the audio manager nor the command
// list that the document had become current; both are told now.
TEST_F(ZDocumentManagerTest, AnSdiOpenWithoutWindowManagerStillTellsTheAudioManagerAndTheCommands) {
  Use("name=\"Main\" type=\"sdi\"");
  boost::shared_ptr<ZCommand> bypass = AddBypassCommand();
  app.InstallAudioManager();
  manager->OpenDocument(Make("only"));
  // Only the window entries are absent from the usual order. Unlike in mdi mode, a missing window
  // manager does not raise.
  EXPECT_EQ(app.log, (EventLog{"audio ZDOCUMENTNEW", "audio ZDOCUMENTCHANGED", "app ZDOCUMENTLOADED"}));
  EXPECT_TRUE(bypass->IsChecked());
  EXPECT_EQ(Current(), "only");
}

TEST_F(ZDocumentManagerTest, AnOpenWithoutCommandListRaisesTheAccessorsText) {
  // No command list is installed, and telling it of the new current document is part of every open
  // that gets that far, so the accessor's exception comes out of OpenDocument.
  Use("name=\"Main\" type=\"sdi\"");
  EXPECT_EQ(Raised([&] { manager->OpenDocument(Make("only")); }),
            "-1 Unable to return ZCommandManager because it doesn't exist.");
}

// The document is asked first and logs that it closes, and then both managers hear of it. No
// ZDOCUMENTCHANGED follows, because no document is left to become current. Closing with an empty
// list returns false and does nothing.
TEST_F(ZDocumentManagerTest, ClosingTheOnlyDocumentEmptiesTheListWithoutAnnouncingAnother) {
  Use("name=\"Main\"");
  app.InstallWindowManager();
  app.InstallAudioManager();
  Fill({"only"});
  EXPECT_TRUE(manager->CloseCurrentDocument());
  app.DispatchAll();
  EXPECT_EQ(app.log, (EventLog{"only closes", "windows ZDOCUMENTCLOSED", "audio ZDOCUMENTCLOSED"}));
  EXPECT_EQ(manager->CountDocuments(), 0);
  EXPECT_EQ(manager->GetCurrentIndex(), 0);
  EXPECT_FALSE(manager->CloseCurrentDocument());
}

TEST_F(ZDocumentManagerTest, ARefusingDocumentStaysAndNothingIsAnnounced) {
  Use("name=\"Main\"");
  app.InstallAudioManager();
  Fill({"kept"});
  // The type's documents are TestDocument objects, which is what makes this cast valid.
  static_cast<TestDocument*>(manager->GetDocument(0).get())->refuse = true;
  EXPECT_FALSE(manager->CloseCurrentDocument());
  // The close request asks the document just as the direct call does, so the log holds two
  // refusals and the list stays as it was.
  manager->HandleZMessage(WithDocument(ZDOCCLOSE, manager->GetDocument(0).get()));
  app.DispatchAll();
  EXPECT_EQ(app.log, (EventLog{"kept refuses", "kept refuses"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept"}));
}

// Closing "c" at index 2 moves the index to 1, document "b", before the queue is emptied. The
// managers learn of the close first and of the new current document second.
TEST_F(ZDocumentManagerTest, ClosingTheCurrentDocumentMakesTheOneBeforeItCurrent) {
  Use("name=\"Main\"");
  app.InstallAudioManager();
  Fill({"a", "b", "c"});
  manager->HandleZMessage(WithDocument(ZDOCSELECT, manager->GetDocument(2).get()));
  app.DispatchAll();
  app.log.clear();
  manager->HandleZMessage(WithDocument(ZDOCCLOSE, manager->GetDocument(2).get()));
  EXPECT_EQ(Current(), "b");
  app.DispatchAll();
  EXPECT_EQ(app.log, (EventLog{"c closes", "audio ZDOCUMENTCLOSED", "audio ZDOCUMENTCHANGED"}));
}

// Closing a document other than the current one used to leave the index where it was, so it could
// point past the end of the list or at another document; the current document now stays current.
TEST_F(ZDocumentManagerTest, ClosingAnotherDocumentKeepsTheCurrentOneCurrent) {
  Use("name=\"Main\"");
  Fill({"a", "b", "c"});
  manager->HandleZMessage(WithText(ZDOCPREV, "DocPrevName", "Main"));
  ASSERT_EQ(Current(), "c");
  // The current document "c" is at index 2. Removing "a" in front of it shifts it to index 1, and
  // the index must go down with it to keep pointing at "c".
  manager->HandleZMessage(WithDocument(ZDOCCLOSE, manager->GetDocument(0).get()));
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Current(), "c");
  EXPECT_EQ(manager->GetCurrentIndex(), 1);

  // Stepping on from index 1, the end of the list, wraps to 0, document "b". Closing "c" behind it
  // then leaves the index alone.
  manager->HandleZMessage(WithText(ZDOCNEXT, "DocNextName", "Main"));
  ASSERT_EQ(Current(), "b");
  manager->HandleZMessage(WithDocument(ZDOCCLOSE, manager->GetDocument(1).get()));
  EXPECT_EQ(Current(), "b");
  EXPECT_EQ(manager->GetCurrentIndex(), 0);
}

// A document that is not in the list, or a null one, is no error: the request goes on to the
// current document. Only a message without the "Document" item raises.
TEST_F(ZDocumentManagerTest, ADocumentNotInTheListIsPassedToTheCurrentDocument) {
  Use("name=\"Main\"");
  Fill({"a"});
  DocumentPtr stranger = Make("stranger");
  manager->HandleZMessage(WithDocument(ZDOCCLOSE, stranger.get()));
  manager->HandleZMessage(WithDocument(ZDOCSELECT, nullptr));
  EXPECT_EQ(app.log, (EventLog{"a ZDOCCLOSE", "a ZDOCSELECT"}));
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(Message(ZDOCCLOSE)); }), "-1 Couldn't find Document in message");
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(Message(ZDOCSELECT)); }), "-1 Couldn't find Document in message");
}

// The chosen document hears of the change directly, then the window manager's DumpWindows is
// called, and last the request itself reaches the document. The two managers are told through the
// queue. Selecting does not raise without a command list, unlike opening.
TEST_F(ZDocumentManagerTest, SelectingADocumentMakesItCurrentAnnouncesItAndPassesTheRequestOn) {
  Use("name=\"Main\"");
  app.InstallWindowManager();
  app.InstallAudioManager();
  Fill({"a", "b"});
  manager->HandleZMessage(WithDocument(ZDOCSELECT, manager->GetDocument(1).get()));
  EXPECT_EQ(Current(), "b");
  EXPECT_EQ(app.log, (EventLog{"b ZDOCUMENTCHANGED", "windows DumpWindows", "b ZDOCSELECT"}));
  app.log.clear();
  app.DispatchAll();
  EXPECT_EQ(app.log, (EventLog{"windows ZDOCUMENTCHANGED", "audio ZDOCUMENTCHANGED"}));

  // The current document itself: nothing is announced, the request still reaches it.
  app.log.clear();
  manager->HandleZMessage(WithDocument(ZDOCSELECT, manager->GetDocument(1).get()));
  EXPECT_EQ(app.log, (EventLog{"b ZDOCSELECT"}));
}

TEST_F(ZDocumentManagerTest, OtherMessagesGoToTheCurrentDocumentAndAreQueuedForItsManagers) {
  Use("name=\"Main\"");
  // There is no current document to pass the message to, so it is dropped and nothing raises.
  manager->HandleZMessage(Message(ZQUIT));
  EXPECT_TRUE(app.log.empty()) << "no document: nothing happens";
  Fill({"a", "b"});
  manager->HandleZMessage(Message(ZFILEOPEN));
  EXPECT_EQ(app.log, (EventLog{"a ZFILEOPEN"}));
  // The document got the message directly, and one more is waiting in the queue for the document's
  // own managers.
  EXPECT_EQ(app.CountQueued(), 1);
}

// Removing takes the document out of the list without asking it and without announcing anything,
// unlike CloseCurrentDocument. The step forward made "b" at index 1 current, so after its removal
// the index falls back to "a".
TEST_F(ZDocumentManagerTest, RemovingTheCurrentDocumentNeitherAsksNorTells) {
  Use("name=\"Main\"");
  app.InstallAudioManager();
  Fill({"a", "b"});
  manager->HandleZMessage(WithText(ZDOCNEXT, "DocNextName", "Main"));
  manager->RemoveCurrentDocument();
  app.DispatchAll();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(Current(), "a");
  EXPECT_TRUE(app.log.empty());
  // An index below 0 or past the end gives an empty pointer; with one document left, 1 is already
  // past the end.
  EXPECT_FALSE(manager->GetDocument(-1));
  EXPECT_FALSE(manager->GetDocument(1));
}

}  // namespace
