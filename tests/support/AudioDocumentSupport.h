// Audio documents for tests: an application that makes them (with the pitch-correction bay
// registered as the product registers it), document XML with networks, documents that note their
// hooks, the plug-in document classes made concrete, and an observer that records the order in
// which the document's looper delivers preset brackets and element changes.
#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "LooperSupport.h"
#include "MorwickProductHooks.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "ZAudioDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZPluginAudioDocument.h"
#include "ZPluginPresetsAudioDocument.h"
#include "ZStandardCreator.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "carbon/Files.h"
#include "carbon/Navigation.h"

namespace tarvo {
namespace test {

// The element of that name under `root`, or none.
inline boost::shared_ptr<ZElement> Find(ZElement& root, const char* name) {
  boost::shared_ptr<ZElement> found;
  root.FindElement(ZString(name), found);
  return found;
}

// "<bay ... class="ZPsolaBayClass">" inside a container bay named `network`.
inline std::string PsolaNetworkXML(const std::string& network, int channels = 2) {
  return "<bay name=\"" + network + "\" class=\"ZSignalBayClass\">\n<bays>\n"
         "<bay name=\"PsolaBay\" class=\"ZPsolaBayClass\" numchannels=\"" + std::to_string(channels) +
         "\">\n</bay>\n</bays>\n</bay>\n";
}

// A `network` element of a type holding the bay XML.
inline std::string NetworkXML(const std::string& type, const std::string& bay) {
  return "<network type=\"" + type + "\">\n" + bay + "</network>\n";
}

// Document XML named `name` with the element definitions and networks given as text.
inline std::string DocumentXML(const std::string& name, const std::string& elements = std::string(),
                               const std::string& networks = std::string(), const std::string& rest = std::string()) {
  std::string xml = "<doctype name=\"" + name + "\" class=\"ZAudioDocumentClass\">\n";
  if (!elements.empty()) xml += "<elements>\n" + elements + "</elements>\n";
  if (!networks.empty()) xml += "<networks>\n" + networks + "</networks>\n";
  return xml + rest + "</doctype>\n";
}

inline std::string FloatXML(const std::string& name, float value = 0.0f, bool archivable = true) {
  return "<element name=\"" + name + "\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"" + std::to_string(value) +
         "\" min=\"-100\" max=\"100\" archivable=\"" + (archivable ? "true" : "false") + "\">\n</element>\n";
}

// A discrete element of `count` values, "v0" ...
inline std::string DiscreteXML(const std::string& name, int count) {
  std::string xml = "<element name=\"" + name + "\" class=\"ZElementClass\" type=\"ZDISCRETE\" archivable=\"true\">\n";
  for (int i = 0; i < count; ++i) xml += "<discrete name=\"v" + std::to_string(i) + "\">\n</discrete>\n";
  return xml + "</element>\n";
}

// A float element whose Load fails for the stored value 13 after its check has passed: a failure
// that only shows while values are being changed.
class FailingElement : public ZElement {
 public:
  FailingElement(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZElement(xml, app) {}
  void Load(boost::shared_ptr<ZXMLElement> xml) override {
    if (xml && xml->GetZFloatAttribute("floatvalue") == 13.0f) ZTHROW(-1, "The element cannot take 13.");
    ZElement::Load(xml);
  }
};

// An audio document that notes its hooks in the application's log.
class NotingAudioDocument : public ZAudioDocument {
 public:
  NotingAudioDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  void OnDocumentUpdated() override { Note("updated"); }
  void BeforeFileOperation() override { Note("before"); }
  void AfterFileOperation() override { Note("after"); }

 private:
  void Note(const std::string& what) {
    if (log) log->push_back(what);
  }
  EventLog* log;
};

// The plug-in documents as the product's document makes them: the most-derived class builds the
// audio-document part.
class PluginDocument : public ZPluginAudioDocument {
 public:
  PluginDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZAudioDocument(xml, app), ZPluginAudioDocument(xml, app) {}
};

class PresetsDocument : public ZPluginPresetsAudioDocument {
 public:
  PresetsDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app)
      : ZAudioDocument(xml, app), ZPluginPresetsAudioDocument(xml, app) {}
};

// The application of a processing document: the bay class registered by the product's hook, the
// failing element, and the test document classes.
class AudioDocumentApp : public TestApp {
 public:
  AudioDocumentApp() {
    RegisterDocumentClasses(this);
    GetClassRegistry()->Register("FailingElementClass", new ZStandardCreator<FailingElement>(this));
  }
  EventLog log;
};

inline NotingAudioDocument::NotingAudioDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app)
    : ZAudioDocument(xml, app), log(nullptr) {
  if (auto* owner = dynamic_cast<AudioDocumentApp*>(app)) log = &owner->log;
}

// Keeps the parsed text alive with the elements taken from it.
struct ParsedText {
  explicit ParsedText(const std::string& text) : document(new ZXMLDocument(text.data(), int(text.size()))) {}
  boost::shared_ptr<ZXMLElement> Root() { return document->GetChild(0); }
  boost::shared_ptr<ZXMLDocument> document;
};

template <typename T>
boost::shared_ptr<T> MakeDocument(ZApp& app, const std::string& xml) {
  ParsedText text(xml);
  return boost::shared_ptr<T>(new T(text.Root(), &app));
}

// The preset text that WritePreset appends to an empty element.
inline std::string PresetText(ZAudioDocument& document) {
  boost::shared_ptr<ZXMLElement> container(new ZXMLElement());
  document.WritePreset(container);
  return std::string(container->GetText(), size_t(container->GetLength()));
}

// Every leaf element below `group`, depth first in child order.
inline void CollectLeaves(const boost::shared_ptr<ZElement>& group, std::vector<boost::shared_ptr<ZElement>>& out) {
  for (int i = 0; i < group->CountChildElements(); ++i) {
    boost::shared_ptr<ZElement> child;
    if (!group->GetChildElement(child, i)) continue;
    if (child->CountChildElements() == 0)
      out.push_back(child);
    else
      CollectLeaves(child, out);
  }
}

// A handler on the document's looper that records, in delivery order, the preset brackets and
// the element changes of the elements it observes.
class LoadRecorder : public ZHandler {
 public:
  struct Event {
    int32_t what;
    ZElementId element;  // 0 for the brackets
  };

  explicit LoadRecorder(ZLooper* looper) : ZHandler("load recorder", looper) {}
  ~LoadRecorder() override { StopObserving(); }
  void Observe(const boost::shared_ptr<ZElement>& element) {
    element->AddObserver(this);
    observed.push_back(element);
  }
  void StopObserving() {
    for (const auto& element : observed) element->RemoveObserver(this);
    observed.clear();
  }
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    if (message->what != ZPRESETLOADBEGIN && message->what != ZPRESETLOADEND && message->what != ZELEMENTCHANGED)
      return;
    ZElementId id = 0;
    message->FindItem("elementid", id);
    events.push_back({message->what, id});
  }
  int Count(int32_t what) const {
    int n = 0;
    for (const Event& e : events) n += e.what == what ? 1 : 0;
    return n;
  }
  // The element changes delivered after the first "ZPRESETLOADBEGIN" and before the
  // "ZPRESETLOADEND" that follows it, by element.
  std::map<ZElementId, int> ChangesInsideTheLoad() const {
    std::map<ZElementId, int> inside;
    bool open = false;
    for (const Event& e : events) {
      if (e.what == ZPRESETLOADBEGIN) open = true;
      if (e.what == ZPRESETLOADEND && open) break;
      if (open && e.what == ZELEMENTCHANGED) ++inside[e.element];
    }
    return inside;
  }

  std::vector<Event> events;

 private:
  std::vector<boost::shared_ptr<ZElement>> observed;
};

}  // namespace test
}  // namespace tarvo
