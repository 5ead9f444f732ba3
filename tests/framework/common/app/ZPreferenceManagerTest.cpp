/*
 * Tests a preference manager that keeps its documents in a document manager of its own and has new
 * ones made there on request. A new document becomes current once its OpenFile accepts; reset and
 * preference-change messages then go to it, and FindPreference reads values from it if it is a
 * ZPrefsDocument. The three registered classes cover the cases: one opens and holds preferences,
 * one opens but holds none, and one refuses to open.
 */
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "ZFileDocumentManager.h"
#include "ZPreferenceManager.h"
#include "ZPrefsDocument.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZMessage> MessagePtr;

// A preference document that is ready as soon as it is made, and notes what it is handed.
class ReadyPrefs : public ZPrefsDocument {
 public:
  ReadyPrefs(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZPrefsDocument(xml, app), shell(dynamic_cast<ShellApp*>(app)) {}
  // ZPrefsDocument itself refuses a new file, so without this override the document would never
  // become current.
  bool OpenFile(boost::shared_ptr<ZFile>) override { return true; }
  // Notes the message instead of passing it to ZPrefsDocument, so the log shows exactly what the
  // manager forwards.
  void HandleZMessage(MessagePtr message) override {
    if (shell) shell->log.push_back(std::string(GetName()) + " got " + MessageName(message->what));
  }

 private:
  ShellApp* shell;
};

// A ready document that is no preference document.
class ReadyDocument : public ZDocument {
 public:
  using ZDocument::ZDocument;
  bool OpenFile(boost::shared_ptr<ZFile>) override { return true; }
};

// The second <documenttypes> lies outside the <documentmanager> and is not read, which is why the
// test counts 3 types and not 4.
const char* const kPreferences =
    "<preferencemanager name=\"prefs\">\n"
    "<documentmanager name=\"Preferences\" type=\"sdi\">\n"
    "<documenttypes>\n"
    "<doctype name=\"Audio\" class=\"ReadyPrefsClass\">\n</doctype>\n"
    "<doctype name=\"Plain\" class=\"ReadyDocumentClass\">\n</doctype>\n"
    "<doctype name=\"Unopened\" class=\"ZPrefsDocumentClass\">\n</doctype>\n"
    "</documenttypes>\n"
    "</documentmanager>\n"
    "<documenttypes>\n<doctype name=\"Ignored\" class=\"NoSuchClass\">\n</doctype>\n</documenttypes>\n"
    "</preferencemanager>\n";

// The name of the wanted document type travels under the key "filename"; a request without that
// item raises.
MessagePtr NewRequest(const char* type) {
  MessagePtr message(new ZMessage(ZDOCUMENTNEW));
  message->AddItem("filename", boost::shared_ptr<ZString>(new ZString(type)));
  return message;
}

class ZPreferenceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZClassRegistry* registry = app.GetClassRegistry();
    registry->Register("ReadyPrefsClass", new ZStandardCreator<ReadyPrefs>(&app));
    registry->Register("ReadyDocumentClass", new ZStandardCreator<ReadyDocument>(&app));
    registry->Register("ZPrefsDocumentClass", new ZStandardCreator<ZPrefsDocument>(&app));
    app.AddCommandList(ParseXML("<commandlist>\n</commandlist>\n"));
    // Built after the registrations, so the class names in the description are known before a
    // request makes a document.
    manager.reset(new ZPreferenceManager(ParseXML(kPreferences), &app));
  }

  ShellApp app;
  // Declared after app and therefore destroyed before it, since the manager was given the
  // application's address.
  std::unique_ptr<ZPreferenceManager> manager;
};

TEST_F(ZPreferenceManagerTest, ItsDocumentsAreHeldByAFileDocumentManagerBuiltFromItsDocumentManagerChild) {
  EXPECT_STREQ(manager->GetName(), "prefs");
  ASSERT_NE(manager->GetDocumentManager(), nullptr);
  EXPECT_STREQ(manager->GetDocumentManager()->GetName(), "Preferences");
  EXPECT_EQ(manager->GetDocumentManager()->CountDocumentTypes(), 3);
  EXPECT_FALSE(manager->GetPreferenceDocument());

  // The <documentmanager> child is required: without it the constructor raises and no manager
  // comes into being.
  EXPECT_EQ(Raised([&] { ZPreferenceManager bare(ParseXML("<preferencemanager>\n</preferencemanager>\n"), &app); }),
            "-1 Couldn't find preferences document manager XML");
}

TEST_F(ZPreferenceManagerTest, ANewPreferenceDocumentBecomesCurrentOnlyWhenItOpens) {
  manager->HandleZMessage(NewRequest("Unopened"));
  EXPECT_FALSE(manager->GetPreferenceDocument()) << "ZPrefsDocument keeps the document's refusal of a new file";

  manager->HandleZMessage(NewRequest("Audio"));
  boost::shared_ptr<ZDocument> current = manager->GetPreferenceDocument();
  ASSERT_TRUE(current);
  EXPECT_STREQ(current->GetName(), "Audio");
  EXPECT_STREQ(current->GetDocumentManagerName(), "Preferences");

  app.log.clear();
  // An unknown type leaves "Audio" current and hands it the request. The ZFILENEW below is handled
  // as a request for a new document too, and raises for want of a name.
  manager->HandleZMessage(NewRequest("Nothing"));
  EXPECT_EQ(app.log, (EventLog{"Audio got ZDOCUMENTNEW"}));
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(MessagePtr(new ZMessage(ZFILENEW))); }),
            "-1 Couldn't find NewFileName in message");
}

TEST_F(ZPreferenceManagerTest, ResetAndPreferenceChangesReachTheCurrentDocumentAndOtherMessagesAreIgnored) {
  // With no current document both messages are dropped without an error.
  manager->HandleZMessage(MessagePtr(new ZMessage(ZRESET)));
  manager->HandleZMessage(MessagePtr(new ZMessage(ZPREFSCHANGED)));
  EXPECT_TRUE(app.log.empty());

  manager->HandleZMessage(NewRequest("Audio"));
  app.log.clear();
  manager->HandleZMessage(MessagePtr(new ZMessage(ZRESET)));
  manager->HandleZMessage(MessagePtr(new ZMessage(ZPREFSCHANGED)));
  manager->HandleZMessage(MessagePtr(new ZMessage(ZSHOWPREFS)));
  // Three messages were sent but two are logged: ZSHOWPREFS is not forwarded.
  EXPECT_EQ(app.log, (EventLog{"Audio got 109", "Audio got 2"}));
}

TEST_F(ZPreferenceManagerTest, PreferenceValuesAreReadOnlyFromACurrentPreferenceDocument) {
  // A value that no preference here has, so it shows whether a failed lookup wrote to the
  // variable.
  float rate = -1.0f;
  // A null manager is allowed and counts as a preference that was not found.
  EXPECT_FALSE(ZPrefsDocument::FindPreference(nullptr, "AudioInputSampleRate", rate));
  EXPECT_FALSE(ZPrefsDocument::FindPreference(manager.get(), "AudioInputSampleRate", rate)) << "no document";

  manager->HandleZMessage(NewRequest("Audio"));
  auto* prefs = dynamic_cast<ZPrefsDocument*>(manager->GetPreferenceDocument().get());
  ASSERT_NE(prefs, nullptr);
  prefs->GetPreferences().AddItem("AudioInputSampleRate", 48000.0f);
  EXPECT_TRUE(ZPrefsDocument::FindPreference(manager.get(), "AudioInputSampleRate", rate));
  EXPECT_EQ(rate, 48000.0f);
  bool enabled = true;
  // For a missing name the variable keeps the value it had, so a caller can set its default
  // beforehand.
  EXPECT_FALSE(ZPrefsDocument::FindPreference(manager.get(), "BlendsEnabled", enabled));
  EXPECT_TRUE(enabled);

  // The inner manager is "sdi", so "Plain" replaces "Audio". The stored 48000 can no longer be
  // found, and the bare pointer prefs must not be used from here on.
  manager->HandleZMessage(NewRequest("Plain"));
  rate = -1.0f;
  EXPECT_FALSE(ZPrefsDocument::FindPreference(manager.get(), "AudioInputSampleRate", rate))
      << "the current document is no preference document";
  EXPECT_EQ(rate, -1.0f);
}

}  // namespace
