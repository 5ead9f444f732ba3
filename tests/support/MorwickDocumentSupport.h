// The product document for tests: an application with the product's document classes, the
// document type as the shipped processing resource describes it (or a variant of it), the
// document made through the class registry, the plug-in's timer tick, and MIDI note messages as the
// Pro Tools wrapper builds them.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "MorwickDocument.h"
#include "MorwickProductHooks.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "ZBuffer.h"
#include "ZElement.h"
#include "ZMessage.h"
#include "ZPsolaBay.h"
#include "ZSignalBay.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "carbon/NibDialogScript.h"

namespace tarvo {
namespace test {

// The shipped processing resource, as written in the source tree.
inline std::string ProcessingResourceText() { return TempFolder::Read(std::string(TARVO_SOURCE_DIR) + "/resources/morwick_rtas.xml"); }

// The text of the resource's document type: the first `doctype` of the resource.
inline std::string ShippedDoctypeXML() {
  const std::string text = ProcessingResourceText();
  const size_t begin = text.find("<doctype");
  const size_t end = text.find("</doctype>");
  EXPECT_NE(begin, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  return text.substr(begin, end + std::string("</doctype>\n").size() - begin);
}

// A product document type with the element definitions and the output network given as text.
inline std::string MorwickDoctypeXML(const std::string& elements, const std::string& outputBay) {
  std::string xml = "<doctype name=\"Cantorel\" class=\"MorwickDocumentClass\">\n";
  if (!elements.empty()) xml += "<elements>\n" + elements + "</elements>\n";
  if (!outputBay.empty()) xml += "<networks>\n<network type=\"output\">\n" + outputBay + "</network>\n</networks>\n";
  return xml + "</doctype>\n";
}

const char* const kAcceptMIDIXML =
    "<element name=\"AcceptMIDI\" class=\"ZElementClass\" type=\"ZDISCRETE\" archivable=\"true\">\n"
    "<discrete name=\"Off\">\n</discrete>\n<discrete name=\"On\">\n</discrete>\n</element>\n";

// An application of the processing side: the product's document and bay classes registered.
class MorwickApp : public TestApp {
 public:
  MorwickApp() { RegisterDocumentClasses(this); }
};

// A MIDI note message with the items the wrapper gives it.
inline boost::shared_ptr<ZMessage> NoteMessage(int32_t what, uint8_t note, uint8_t velocity = 100) {
  boost::shared_ptr<ZMessage> message(new ZMessage(what));
  message->AddItem("Channel", uint8_t(0));
  message->AddItem("Which", note);
  message->AddItem("Amount", velocity);
  message->AddItem("BigAmount", int32_t(0));
  return message;
}

// The shipped document, made through the class registry as the document manager makes it, with
// the naming dialog's script cleared around each test.
class MorwickDocumentTest : public AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    carbon::NibDialogScript::Clear();
    Make(ShippedDoctypeXML());
  }
  void TearDown() override {
    document.reset();
    carbon::NibDialogScript::Clear();
    AlertFixture::TearDown();
  }

  void Make(const std::string& doctype) {
    document.reset();
    ZXMLDocument text(doctype.data(), int(doctype.size()));
    document = boost::dynamic_pointer_cast<MorwickDocument>(app.GetClassRegistry()->Create("MorwickDocumentClass", text.GetChild(0)));
    ASSERT_TRUE(document);
  }

  // One tick of the plug-in's timer: the deferred changes are sent, then the queue delivered.
  void Tick() {
    document->FlushDeferredChanges();
    app.DispatchAll();
  }

  // Enough ticks for changes that cause further changes (a step, then the bay's shift) to settle.
  void Settle() {
    for (int i = 0; i < 4; ++i) Tick();
  }

  boost::shared_ptr<ZElement> Element(const std::string& name) {
    boost::shared_ptr<ZElement> element;
    EXPECT_TRUE(document->FindElement(ZString(name), element)) << name;
    return element;
  }

  ZPsolaBay* Bay() {
    boost::shared_ptr<ZBay> bay = document->GetOutputNetwork()->FindBay("PsolaBay");
    return dynamic_cast<ZPsolaBay*>(bay.get());
  }

  std::vector<float> Notes() {
    const ZBuffer* buffer = Element("notesInScale")->GetZBuffer();
    return std::vector<float>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
  }

  void SetNotes(const std::vector<float>& flags) {
    ZBuffer* buffer = Element("notesInScale")->GetZBuffer();
    std::copy(flags.begin(), flags.end(), buffer->GetData());
    Element("notesInScale")->SetZBuffer(buffer, false);
  }

  // The names of a discrete element's values, in order.
  std::vector<std::string> Items(const std::string& name) {
    boost::shared_ptr<ZElement> element = Element(name);
    std::vector<std::string> items;
    for (int i = 0; i < element->CountDiscreteValues(); ++i) items.push_back(element->GetDiscreteString(i)->ToStdString());
    return items;
  }

  void Send(int32_t what) { document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(what))); }

  MorwickApp app;
  boost::shared_ptr<MorwickDocument> document;
};

// Twelve flags with 1.0 at the given entries.
inline std::vector<float> Flags(std::initializer_list<int> notes) {
  std::vector<float> flags(12, 0.0f);
  for (int note : notes) flags[size_t(note)] = 1.0f;
  return flags;
}

}  // namespace test
}  // namespace tarvo
