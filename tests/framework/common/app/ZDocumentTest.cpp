/*
 * Builds documents from short XML descriptions and checks what they then hold and answer: child
 * elements, class names, document managers, change messages and stored fields. A test hands its
 * text to the fixture's Build, which parses it and ties the document to the fixture's application.
 * The tests then question the document directly, or compare the application's log where the order
 * of messages matters. Handler counts taken before and after show that a document and its managers
 * leave the application again.
 */
#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "ZDocument.h"
#include "ZDocumentManager.h"
#include "ZException.h"
#include "ZTransactionManager.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;

class ZDocumentTest : public ::testing::Test {
 protected:
  // The document keeps the address of the fixture's application as its looper. Callers hold the
  // result in a local of the test body, so it is gone before the fixture and its application are
  // destroyed.
  boost::shared_ptr<TestDocument> Build(const std::string& text) {
    return boost::shared_ptr<TestDocument>(new TestDocument(ParseXML(text), &app));
  }

  ShellApp app;
};

// Two elements of one class, and a discrete value whose linked value sets a sibling: the link is
// found through the document, the lookup root of its tree.
const char* const kSong =
    "<doctype name=\"Song\" class=\"TestDocumentClass\">\n"
    "<elements>\n"
    "<element name=\"gain\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0.5\">\n"
    "</element>\n"
    "<element name=\"style\" class=\"ZElementClass\" type=\"ZDISCRETE\">\n"
    "<discrete name=\"soft\">\n"
    "</discrete>\n"
    "<discrete name=\"loud\">\n"
    "<element name=\"gain\" floatvalue=\"0.9\">\n"
    "</element>\n"
    "</discrete>\n"
    "</element>\n"
    "<element name=\"trim\" class=\"ZElementClass\" type=\"ZFLOAT\">\n"
    "</element>\n"
    "</elements>\n"
    "</doctype>\n";

TEST_F(ZDocumentTest, TheElementsChildBecomesTheChildElementsInXMLOrder) {
  boost::shared_ptr<TestDocument> document = Build(kSong);
  EXPECT_STREQ(document->GetName(), "Song");
  ASSERT_EQ(document->CountChildElements(), 3);
  const char* order[] = {"gain", "style", "trim"};
  // Parent and looper are checked along with the order, since a child made from XML has to be tied
  // to both the document and the application.
  for (int i = 0; i < 3; ++i) {
    ElementPtr child;
    ASSERT_TRUE(document->GetChildElement(child, i));
    EXPECT_STREQ(child->GetName(), order[i]);
    EXPECT_EQ(child->GetParent(), document.get());
    EXPECT_EQ(child->GetLooper(), &app);
  }
  ElementPtr gain, style;
  ASSERT_TRUE(document->FindElement(ZString("gain"), gain));
  ASSERT_TRUE(document->FindElement(ZString("style"), style));
  // Index 1 is "loud", whose nested element names "gain" and carries 0.9, so choosing it moves the
  // sibling from 0.5 to 0.9.
  style->SetDiscrete(1, true);
  EXPECT_EQ(gain->GetZFloat(), 0.9f);
  // The description has no <documentmanagers>, so the list is empty, yet a transaction manager
  // exists all the same. An unset manager name reads as an empty string, not as null.
  EXPECT_EQ(document->CountDocumentManagers(), 0);
  EXPECT_TRUE(document->GetTransactionManager());
  EXPECT_STREQ(document->GetDocumentManagerName(), "");
  EXPECT_FALSE(document->GetFiletype());
  EXPECT_TRUE(document->GetDocumentString().IsNull());
}

TEST_F(ZDocumentTest, ADocumentIsADocumentAHandlerAndAnObjectButNotAnElementClass) {
  boost::shared_ptr<TestDocument> document = Build("<doctype name=\"d\">\n</doctype>\n");
  struct Row {
    const char* name;
    bool kind;
  };
  const Row rows[] = {{"ZDocumentClass", true}, {"ZHandlerClass", true}, {"ZObject", true},
                      {"ZElementClass", false}, {"zdocumentclass", false}, {"ZDocument", false}, {"", false}};
  // Names are compared whole and by case: "zdocumentclass" and the shortened "ZDocument" both
  // fail.
  for (const Row& row : rows) EXPECT_EQ(document->IsKindOf(row.name), row.kind) << row.name;
  EXPECT_FALSE(document->IsKindOf(nullptr));
}

TEST_F(ZDocumentTest, DocumentManagersAreFileManagersOnlyByTheExactClassNameAndDieWithTheDocument) {
  // Counts are compared with this starting value, so handlers the application already has do not
  // matter.
  const int before = app.CountHandlers();
  boost::shared_ptr<TestDocument> document = Build(
      "<doctype name=\"d\">\n"
      "<documentmanagers>\n"
      "<documentmanager name=\"takes\" type=\"sdi\">\n"
      "</documentmanager>\n"
      "<documentmanager name=\"lower\" class=\"zfiledocumentmanager\">\n"
      "</documentmanager>\n"
      "<documentmanager name=\"other\" class=\"Something\">\n"
      "</documentmanager>\n"
      "</documentmanagers>\n"
      "</doctype>\n");
  ASSERT_EQ(document->CountDocumentManagers(), 3);
  EXPECT_STREQ(document->GetDocumentManager(0)->GetName(), "takes");
  EXPECT_FALSE(document->GetDocumentManager(0)->IsMultipleDocuments());
  EXPECT_STREQ(document->GetDocumentManager(2)->GetName(), "other");
  // Valid indexes run from 0 to 2; one past the end gives null instead of raising.
  EXPECT_EQ(document->GetDocumentManager(3), nullptr);
  EXPECT_EQ(document->GetDocumentManager(0)->GetLooper(), &app);
  EXPECT_EQ(app.CountHandlers(), before + 4) << "the document and its three managers";

  // This second shared pointer keeps the history alive when the document lets go of its own in the
  // reset below.
  boost::shared_ptr<ZTransactionManager> history = document->GetTransactionManager();
  document.reset();
  EXPECT_EQ(app.CountHandlers(), before);
  EXPECT_EQ(history->GetMaxTransactions(), 4096) << "the history lives on with its holder";
}

TEST_F(ZDocumentTest, ABadDescriptionRaisesAndMakesNothing) {
  const int before = app.CountHandlers();
  // The unknown class raises while the document is being constructed, so Build returns nothing.
  // The count that follows shows that no handler of the unfinished document stays behind.
  EXPECT_EQ(Raised([&] {
              Build("<doctype name=\"d\">\n<elements>\n<element name=\"x\" class=\"NoSuchClass\">\n</element>\n"
                    "</elements>\n</doctype>\n");
            }),
            "-1 Unregistered Class NoSuchClass found in xml\n");
  EXPECT_EQ(app.CountHandlers(), before);
  // Another tag for the managers' container adds nothing and raises nothing.
  boost::shared_ptr<TestDocument> document = Build("<doctype name=\"d\">\n</doctype>\n");
  document->AddDocumentManagers(ParseXML("<managers>\n<documentmanager>\n</documentmanager>\n</managers>\n"));
  EXPECT_EQ(document->CountDocumentManagers(), 0);
}

TEST_F(ZDocumentTest, AnElementChangeReachesTheHookWithTheElementOrNull) {
  boost::shared_ptr<TestDocument> document = Build(kSong);
  ElementPtr gain;
  ASSERT_TRUE(document->FindElement(ZString("gain"), gain));
  gain->AddObserver(document.get());
  gain->NotifyChanged(nullptr, false);
  // Queued messages have to be delivered before the two direct HandleZMessage calls below, or the
  // log would not have the expected order.
  app.DispatchAll();
  // This message carries no element, so the hook is called with null. The ZFILEOPEN after it is
  // logged by name alone, without a call to the hook.
  document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZELEMENTCHANGED)));
  document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZFILEOPEN)));
  EXPECT_EQ(app.log, (EventLog{"Song ZATTACHEDTOELEMENT", "Song ZELEMENTCHANGED", "Song changed gain",
                               "Song ZELEMENTCHANGED", "Song changed null", "Song ZFILEOPEN"}));
  // The element was given the document's bare address, so the document is taken off again while
  // both still exist.
  gain->RemoveObserver(document.get());
}

TEST_F(ZDocumentTest, TheStoredFieldsAreReadBack) {
  boost::shared_ptr<TestDocument> document = Build("<doctype name=\"d\">\n</doctype>\n");
  document->SetDocumentManagerName("Main");
  EXPECT_STREQ(document->GetDocumentManagerName(), "Main");
  // Null is accepted as a name and reads back as an empty string.
  document->SetDocumentManagerName(nullptr);
  EXPECT_STREQ(document->GetDocumentManagerName(), "");
  EXPECT_FALSE(document->GetFlag());
  document->SetFlag(true);
  EXPECT_TRUE(document->GetFlag());
  // The qualified calls bypass virtual dispatch and reach ZDocument's own versions: by default a
  // document refuses to open a file and agrees to close.
  EXPECT_FALSE(document->ZDocument::OpenFile(boost::shared_ptr<ZFile>()));
  EXPECT_TRUE(document->ZDocument::CanClose());
}

}  // namespace
