/*
 * Checks how an audio document builds its element tree and its networks from XML, writes them back
 * to XML, and answers undo, reset, default and current-document messages. A test composes XML text
 * and has the fixture build a document on the application object, which also serves as the
 * document's looper. It then looks at the tree, the networks, the extracted XML or the
 * application's log. Messages to the document are handled in the call itself, while notices to
 * element observers wait until the application dispatches them, so the flush test dispatches
 * before it counts.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudioDocumentSupport.h"
#include "ZAudioFormatElement.h"
#include "ZSignalBay.h"
#include "ZTransactionManager.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;
typedef boost::shared_ptr<ZAudioDocument> DocumentPtr;

// Lists the direct children in tree order, without descending into groups. An index that yields no
// child is skipped, so the list can be shorter than the child count.
std::vector<std::string> ChildNames(ZElement& group) {
  std::vector<std::string> names;
  for (int i = 0; i < group.CountChildElements(); ++i) {
    ElementPtr child;
    if (group.GetChildElement(child, i)) names.push_back(child->GetName());
  }
  return names;
}

class ZAudioDocumentTest : public ::testing::Test {
 protected:
  DocumentPtr Make(const std::string& xml) { return MakeDocument<ZAudioDocument>(app, xml); }
  // Builds a document only for the error it raises and drops the result. The text is the
  // exception's code, a space and its message, as the expected strings of the refusal test show.
  std::string Made(const std::string& xml) {
    return Raised([&] { Make(xml); });
  }

  AudioDocumentApp app;
};

// --- construction ---

TEST_F(ZAudioDocumentTest, WithoutNetworksTheTreeIsTheDocumentsElementsAndTheFormatLast) {
  // With no networks in the XML, the latency is 0 and the format element is the one child the XML
  // did not name. It comes after "gain".
  DocumentPtr document = Make(DocumentXML("D", FloatXML("gain")));
  EXPECT_FALSE(document->GetInputNetwork());
  EXPECT_FALSE(document->GetOutputNetwork());
  EXPECT_FALSE(document->GetThirdNetwork());
  EXPECT_EQ(document->GetLatency(), 0);
  EXPECT_EQ(ChildNames(*document), (std::vector<std::string>{"gain", "audioformat"}));
  ElementPtr format = Find(*document, "audioformat");
  ASSERT_TRUE(boost::dynamic_pointer_cast<ZAudioFormatElement>(format));
  // Not being archivable is what keeps the format out of the extracted XML, just like the "meter"
  // element in the XML test.
  EXPECT_FALSE(format->archivable);
  EXPECT_EQ(format->GetLooper(), &app);
  document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZRESET)));  // no network: nothing
}

TEST_F(ZAudioDocumentTest, EachNetworkIsPreparedJoinsTheTreeInXMLOrderAndKnowsItsDocument) {
  // Four networks are given but only two count. The type is matched with its case, so "Input" is
  // passed over. The last "input" network holds no bay and is passed over too, so it does not
  // clash with the real one before it.
  DocumentPtr document = Make(DocumentXML(
      "D", FloatXML("gain"),
      NetworkXML("output", PsolaNetworkXML("out")) + NetworkXML("Input", PsolaNetworkXML("ignored")) +
          NetworkXML("input", PsolaNetworkXML("in", 1)) + "<network type=\"input\">\n</network>\n"));
  ASSERT_TRUE(document->GetInputNetwork());
  ASSERT_TRUE(document->GetOutputNetwork());
  EXPECT_STREQ(document->GetInputNetwork()->GetName(), "in");
  EXPECT_STREQ(document->GetOutputNetwork()->GetName(), "out");
  // The two groups stand between the document's own elements and the format, in the order of the
  // XML: output at index 1, input at index 2. Both have the same name, so only the pointer
  // comparison below tells which is which.
  EXPECT_EQ(ChildNames(*document), (std::vector<std::string>{"gain", "ContainerBay", "ContainerBay", "audioformat"}));
  ElementPtr second;
  ASSERT_TRUE(document->GetChildElement(second, 1));
  EXPECT_EQ(second, document->GetOutputNetwork()->GetElement());

  // The bay and the network both point back to the document as a raw pointer, so the comparison is
  // with the address and not with a shared pointer.
  boost::shared_ptr<ZBay> bay = document->GetOutputNetwork()->FindBay("PsolaBay");
  ASSERT_TRUE(bay);
  EXPECT_EQ(bay->GetDocument(), document.get());
  EXPECT_EQ(document->GetOutputNetwork()->GetDocument(), document.get());
  // Prepared: the pitch-correction bay reports its engine's latency plus one block.
  EXPECT_GT(document->GetLatency(), 512);
  // The document's latency equals that of the output network alone, although an input network is
  // present as well.
  EXPECT_EQ(document->GetLatency(), document->GetOutputNetwork()->GetTotalLatency());
}

// A second network of a type used to replace the first as the document's network while the
// first one's group stayed in the element tree, orphaned. Now the document is refused.
TEST_F(ZAudioDocumentTest, BadNetworksRefuseTheDocument) {
  struct Case {
    std::string networks;
    std::string raised;
  };
  // The first two rows repeat a type. The last two fail on the bay itself: one class is not
  // registered at all, the other is registered but makes an element where a signal bay is needed.
  // Each message is compared in full, including the line breaks at its end.
  const Case cases[] = {
      {NetworkXML("output", PsolaNetworkXML("a")) + NetworkXML("output", PsolaNetworkXML("b")),
       "-1 Document 'D' has more than one output network."},
      {NetworkXML("input", PsolaNetworkXML("a")) + NetworkXML("input", PsolaNetworkXML("b")),
       "-1 Document 'D' has more than one input network."},
      {NetworkXML("output", "<bay name=\"x\" class=\"NoSuchBayClass\">\n</bay>\n"),
       "-1 Unregistered Class NoSuchBayClass found in xml\n"},
      {NetworkXML("output", "<bay name=\"x\" class=\"ZElementClass\" type=\"ZFLOAT\">\n</bay>\n"),
       "-1 ERROR (ZAudioDocument::ZAudioDocument) 'ZElementClass' class (name='x') found in XML is no signal "
       "bay, unable to make the output network!\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Made(DocumentXML("D", "", c.networks)), c.raised);
}

TEST_F(ZAudioDocumentTest, ItIsAnAudioDocumentADocumentAHandlerAndAnObjectAndCannotBeClosed) {
  DocumentPtr document = Make(DocumentXML("D"));
  // Class names are compared with their case and up the line of base classes. A document is a
  // handler but not an element class by name, even though it can be used through an element
  // pointer.
  const std::pair<const char*, bool> rows[] = {
      {"ZAudioDocumentClass", true}, {"ZDocumentClass", true},  {"ZHandlerClass", true},
      {"ZObject", true},             {"ZElementClass", false},  {"ZPluginAudioDocumentClass", false},
      {"zaudiodocumentclass", false}, {"", false}};
  for (const auto& row : rows) EXPECT_EQ(document->IsKindOf(row.first), row.second) << row.first;
  EXPECT_FALSE(document->CanClose());
  EXPECT_TRUE(app.GetClassRegistry()->IsRegistered("ZAudioDocumentClass"));
  // The registry has to find the class by name and build the document from an XML root alone, with
  // no application passed in. The cast proves the real type of what comes back.
  boost::shared_ptr<ZObject> made =
      app.GetClassRegistry()->Create("ZAudioDocumentClass", ParsedText(DocumentXML("R")).Root());
  EXPECT_TRUE(boost::dynamic_pointer_cast<ZAudioDocument>(made));
}

// --- XML ---

TEST_F(ZAudioDocumentTest, TheDocumentXMLHoldsBothNetworksThenTheArchivableElementsButNeverTheFormat) {
  // The XML names the output network first, so the input-first order expected below comes from the
  // extraction and not from the source text. "meter" is made non-archivable to show that it is
  // left out.
  DocumentPtr document = Make(DocumentXML("D", FloatXML("gain", 0.5f) + FloatXML("meter", 0.0f, false),
                                          NetworkXML("output", PsolaNetworkXML("out")) +
                                              NetworkXML("input", PsolaNetworkXML("in", 1))));
  boost::shared_ptr<ZXMLElement> xml = document->Extract();
  EXPECT_STREQ(xml->GetName(), "document");
  ASSERT_EQ(xml->CountAttributes(), 2);
  EXPECT_STREQ(xml->GetAttribute("name"), "D");
  EXPECT_STREQ(xml->GetAttribute("class"), "ZAudioDocumentClass");
  ASSERT_EQ(xml->CountChildren(), 2);
  boost::shared_ptr<ZXMLElement> networks = xml->GetChild(0), elements = xml->GetChild(1);
  EXPECT_STREQ(networks->GetName(), "networks");
  ASSERT_EQ(networks->CountChildren(), 2);
  EXPECT_STREQ(networks->GetChild(0)->GetAttribute("type"), "input");
  EXPECT_STREQ(networks->GetChild(0)->GetNamedChild("bay", 0)->GetAttribute("name"), "in");
  EXPECT_STREQ(networks->GetChild(1)->GetAttribute("type"), "output");
  EXPECT_STREQ(elements->GetName(), "elements");
  std::vector<std::string> written;
  for (int i = 0; i < elements->CountChildren(); ++i) written.push_back(elements->GetChild(i)->GetAttribute("name"));
  // The network groups are written among the elements too, in tree order, in addition to the
  // networks section.
  EXPECT_EQ(written, (std::vector<std::string>{"gain", "ContainerBay", "ContainerBay"}));
  const std::string text(xml->GetText(), size_t(xml->GetLength()));
  EXPECT_EQ(text.find("audioformat"), std::string::npos);
  // The quotes are part of the search, so only a whole attribute value of that name would match.
  EXPECT_EQ(text.find("\"meter\""), std::string::npos);
}

// --- messages ---

TEST_F(ZAudioDocumentTest, UndoRedoAndBecomingCurrentUpdateTheDocument) {
  auto document = MakeDocument<NotingAudioDocument>(app, DocumentXML("D"));
  auto other = MakeDocument<NotingAudioDocument>(app, DocumentXML("E"));
  // The item is left out only when withItem is false, which keeps a missing item apart from one
  // that names another document.
  auto send = [&](int32_t what, boost::shared_ptr<ZDocument> current, bool withItem) {
    boost::shared_ptr<ZMessage> message(new ZMessage(what));
    if (withItem) message->AddItem("NewDocument", current);
    document->HandleZMessage(message);
  };
  send(ZUNDO, nullptr, false);  // nothing to undo: still updated
  send(ZREDO, nullptr, false);
  send(ZDOCUMENTCHANGED, document, true);
  send(ZDOCUMENTCHANGED, other, true);
  // Four messages give three updates: undo, redo and the change to this document. The change to
  // the other document leaves no entry.
  EXPECT_EQ(app.log, (std::vector<std::string>{"updated", "updated", "updated"}));
  EXPECT_EQ(Raised([&] { send(ZDOCUMENTCHANGED, document, false); }), "-1 Couldn't find NewDocument in msg");
}

TEST_F(ZAudioDocumentTest, DefaultsAndResetGoToTheNetworks) {
  DocumentPtr document =
      Make(DocumentXML("D", "", NetworkXML("input", PsolaNetworkXML("in")) + NetworkXML("output", PsolaNetworkXML("out"))));
  ElementPtr in = document->GetInputNetwork()->FindBay("PsolaBay")->GetElement();
  ElementPtr out = document->GetOutputNetwork()->FindBay("PsolaBay")->GetElement();
  // 300 differs from the default of 0 on both networks, so a network that the defaults message
  // missed would still read 300.
  for (const ElementPtr& group : {in, out}) Find(*group, "PitchShift")->SetZFloat(300.0f, true);
  document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZSETDEFAULTS)));
  EXPECT_EQ(Find(*in, "PitchShift")->GetZFloat(), 0.0f);
  EXPECT_EQ(Find(*out, "PitchShift")->GetZFloat(), 0.0f);
  // With networks present, the reset is only required to pass without raising.
  document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZRESET)));
}

// --- deferred changes ---

// The tick reaches the document's own flush through the element tree's operation.
TEST_F(ZAudioDocumentTest, TheFlushSendsEachMarkedLeafOnceAndNeverAGroup) {
  const std::string group =
      "<element name=\"outer\" class=\"ZElementClass\" type=\"ZGROUP\">\n<subelements>\n"
      "<element name=\"inner\" class=\"ZElementClass\" type=\"ZGROUP\">\n<subelements>\n" +
      FloatXML("deep") + "</subelements>\n</element>\n</subelements>\n</element>\n";
  DocumentPtr document = Make(DocumentXML("D", group + FloatXML("top")));
  ElementPtr outer = Find(*document, "outer"), deep = Find(*document, "deep"), top = Find(*document, "top");
  LoadRecorder first(&app), second(&app);
  for (LoadRecorder* r : {&first, &second}) {
    r->Observe(outer);
    r->Observe(deep);
    r->Observe(top);
  }
  // Delivers whatever observing has queued, before the changes under test begin.
  app.DispatchAll();

  // Marks a group directly. The flush must send nothing for it and also leave its mark in place,
  // which is checked again at the end.
  outer->NotifyChanged(nullptr, true);
  boost::shared_ptr<ZElement> asElement = document;
  // Calling through the element pointer shows that the document's own flush runs even when the
  // caller knows only the base type.
  asElement->FlushDeferredChanges();
  app.DispatchAll();
  EXPECT_EQ(first.Count(ZELEMENTCHANGED), 0);
  EXPECT_TRUE(outer->HasDeferredChange());

  // Two changes before one flush leave a single mark, so each observer hears one notice and not
  // two. "deep" lies two groups down, which shows that the flush descends through groups it does
  // not send.
  deep->SetZFloat(0.25f, false);
  deep->SetZFloat(0.5f, false);
  asElement->FlushDeferredChanges();
  document->FlushDeferredElementChanges(document);  // nothing left marked
  app.DispatchAll();
  for (LoadRecorder* r : {&first, &second}) {
    ASSERT_EQ(r->Count(ZELEMENTCHANGED), 1);
    EXPECT_EQ(r->events.back().element, ToElementId(deep.get()));
  }
  EXPECT_FALSE(deep->HasDeferredChange());
  EXPECT_TRUE(outer->HasDeferredChange());
}

}  // namespace
