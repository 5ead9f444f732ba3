#include "ZAudioDocument.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "ZAppServices.h"
#include "ZAudioFormatElement.h"
#include "ZClassRegistry.h"
#include "ZDebug.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "ZLooper.h"
#include "ZProductHooks.h"
#include "ZSafeSave.h"
#include "ZSignalBay.h"
#include "ZStandardAlert.h"
#include "ZTransactionManager.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

typedef boost::shared_ptr<ZXMLElement> XMLPtr;

const char* OrEmpty(const char* text) { return text ? text : ""; }

// A preset cut short (a truncated file or chunk, a closing tag lost) would apply its first part
// only, leaving the document half in the old state and half in the new one.
bool IsWhole(const boost::shared_ptr<ZXMLDocument>& node) {
  if (!node->IsComplete()) return false;
  for (int i = 0; i < node->CountChildren(); ++i)
    if (XMLPtr child = node->GetChild(i))
      if (!IsWhole(child)) return false;
  return true;
}

}  // namespace

// --- construction ---

ZAudioDocument::ZAudioDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZDocument(xml, ZAppServices::LooperOf(app)) {
  if (xml)
    if (XMLPtr networks = xml->GetNamedChild("networks", 0)) AddNetworks(networks);
  audioFormat.reset(new ZAudioFormatElement("audioformat", GetLooper()));
  audioFormat->archivable = false;
  AddChildElement(audioFormat);
}

void ZAudioDocument::AddNetworks(boost::shared_ptr<ZXMLElement> networks) {
  const int count = networks->CountNamedChildren("network");
  for (int i = 0; i < count; ++i) {
    XMLPtr network = networks->GetNamedChild("network", i);
    if (!network) continue;
    const bool input = network->AttributeEquals("type", "input");
    if (!input && !network->AttributeEquals("type", "output")) continue;
    XMLPtr bay = network->GetNamedChild("bay", 0);
    if (!bay) continue;
    boost::shared_ptr<ZSignalBay>& slot = input ? inputNetwork : outputNetwork;
    const char* which = input ? "input" : "output";
    // A second network would take the first one's place while the first one's group stayed in
    // the element tree, where presets and lookups by name would still find it.
    if (slot) ZTHROW(-1, std::string("Document '") + GetName() + "' has more than one " + which + " network.");
    const std::string className = OrEmpty(bay->GetAttribute("class"));
    const std::string bayName = OrEmpty(bay->GetAttribute("name"));
    ZTrace(input ? "Bay '%s' is adding an instance of class '%s' named '%s' to the input network\n"
                 : "Bay '%s' is adding an instance of class '%s' named '%s' to the output network\n",
           GetName(), className.c_str(), bayName.c_str());
    ZAppServices* app = GetAppServices();
    if (!app) ZTHROW(-1, std::string("Document '") + GetName() + "' has no application to make its networks.");
    boost::shared_ptr<ZSignalBay> made =
        boost::dynamic_pointer_cast<ZSignalBay>(app->GetClassRegistry()->Create(className.c_str(), bay));
    if (!made)
      ZTHROW(-1, "ERROR (ZAudioDocument::ZAudioDocument) '" + className + "' class (name='" + bayName +
                     "') found in XML is no signal bay, unable to make the " + which + " network!\n");
    slot = made;
    slot->Prepare();
    if (boost::shared_ptr<ZElement> group = slot->GetElement()) AddChildElement(group);
    slot->SetDocument(this);
  }
}

ZAudioDocument::~ZAudioDocument() {
  outputNetwork.reset();
  inputNetwork.reset();
  thirdNetwork.reset();
  audioFormat.reset();
}

bool ZAudioDocument::IsKindOf(const char* className) {
  return IsClassName(className, "ZAudioDocumentClass") || ZDocument::IsKindOf(className);
}

bool ZAudioDocument::CanClose() { return false; }

boost::shared_ptr<ZSignalBay> ZAudioDocument::GetInputNetwork() { return inputNetwork; }

boost::shared_ptr<ZSignalBay> ZAudioDocument::GetOutputNetwork() { return outputNetwork; }

boost::shared_ptr<ZSignalBay> ZAudioDocument::GetThirdNetwork() { return thirdNetwork; }

int32_t ZAudioDocument::GetLatency() { return outputNetwork ? outputNetwork->GetTotalLatency() : 0; }

// --- XML ---

boost::shared_ptr<ZXMLElement> ZAudioDocument::ExtractHeader() {
  XMLPtr xml(new ZXMLElement("document"));
  xml->SetAttribute("name", GetName());
  xml->SetAttribute("class", "ZAudioDocumentClass");
  return xml;
}

void ZAudioDocument::ExtractBody(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml) return;
  XMLPtr networks(new ZXMLElement("networks"));
  const std::pair<const char*, boost::shared_ptr<ZSignalBay>> written[] = {{"input", inputNetwork},
                                                                            {"output", outputNetwork}};
  for (const auto& network : written) {
    if (!network.second) continue;
    XMLPtr element(new ZXMLElement("network"));
    element->SetAttribute("type", network.first);
    element->AddChild(network.second->Extract(), 0);
    networks->AddChild(element, 0);
  }
  xml->AddChild(networks, 0);

  XMLPtr elements(new ZXMLElement("elements"));
  for (int i = 0; i < CountChildElements(); ++i) {
    boost::shared_ptr<ZElement> child;
    if (GetChildElement(child, i) && child && child->archivable) elements->AddChild(child->Extract(), 0);
  }
  xml->AddChild(elements, 0);
}

// --- messages ---

void ZAudioDocument::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZUNDO:
      GetTransactionManager()->Undo();
      OnDocumentUpdated();
      break;
    case ZREDO:
      GetTransactionManager()->Redo();
      OnDocumentUpdated();
      break;
    case ZRESET:
    case ZSETDEFAULTS:
      if (inputNetwork) inputNetwork->HandleZMessage(message);
      if (outputNetwork) outputNetwork->HandleZMessage(message);
      break;
    case ZDOCUMENTCHANGED: {
      boost::shared_ptr<ZDocument> current;
      if (!message->FindItem("NewDocument", current)) ZTHROW(-1, "Couldn't find NewDocument in msg");
      if (current.get() == static_cast<ZDocument*>(this)) OnDocumentUpdated();
      break;
    }
    case ZPRESETSAVE:
      RunPresetSaveDialog(message);
      break;
    case ZPRESETLOAD:
      RunPresetLoadDialog(message);
      break;
    default:
      ZDocument::HandleZMessage(message);
  }
}

// --- deferred changes ---

void ZAudioDocument::FlushDeferredChanges() { FlushChildren(this); }

void ZAudioDocument::FlushDeferredElementChanges(boost::shared_ptr<ZElement> group) {
  if (group) FlushChildren(group.get());
}

// The element's own flush step, with child groups walked through the overridable operation.
void ZAudioDocument::FlushChildren(ZElement* group) {
  ZElement::FlushChildren(*group, [this](const boost::shared_ptr<ZElement>& child) { FlushDeferredElementChanges(child); });
}

// --- presets ---

void ZAudioDocument::WritePreset(boost::shared_ptr<ZXMLElement> parent) {
  if (!parent) return;
  XMLPtr preset(new ZXMLElement("preset"));
  preset->SetAttribute("name", GetName());
  preset->SetAttribute("class", "ZAudioDocumentClass");
  preset->SetStringAttribute("version", ZString(GetProductVersion()));
  preset->AddChild(Extract(), 0);
  parent->AddChild(preset, 0);
}

void ZAudioDocument::LoadPreset(boost::shared_ptr<ZXMLDocument> source) {
  if (!source) ZTHROW(-1, "NULL preset file");
  if (!IsWhole(source)) ZTHROW(-1, "The preset is incomplete.");
  if (XMLPtr preset = source->GetNamedChild("preset", 0)) {
    boost::shared_ptr<ZString> version = preset->GetStringAttribute("version");
    if (!version || !(*version == GetProductVersion()))
      ShowStandardAlert(2, false, ZString("Could not load preset"), ZString("Incorrect Preset version."));
  }
  // The state to go back to when values fail to load part way.
  XMLPtr before(new ZXMLElement());
  WritePreset(before);

  BroadcastOnLooper(ZPRESETLOADBEGIN);
  auto finish = [this] {
    BroadcastOnLooper(ZPRESETLOADEND);
    if (ZLooper* looper = GetLooper()) looper->DispatchAll();
  };
  std::vector<PresetState> states;
  try {
    CollectPresetStates(source, states);
    CheckPresetStates(states);
  } catch (...) {
    finish();  // nothing has changed
    throw;
  }
  try {
    LoadPresetStates(states);
  } catch (...) {
    try {
      std::vector<PresetState> previous;
      CollectPresetStates(before, previous);
      LoadPresetStates(previous);
    } catch (...) {
      // The state written a moment ago restores as it was written; should it fail all the same,
      // the load's own failure is the one to report.
    }
    finish();
    throw;
  }
  finish();
}

void ZAudioDocument::ApplyPresetElements(boost::shared_ptr<ZXMLDocument> node) {
  std::vector<PresetState> states;
  CollectPresetStates(node, states);
  CheckPresetStates(states);
  LoadPresetStates(states);
}

// Bay XML inside a `network` is the network's to apply: every leaf bay's group there is named
// "ZBay", so looked up by name from the document, all of them would land in the first bay.
void ZAudioDocument::CollectPresetStates(boost::shared_ptr<ZXMLDocument> node, std::vector<PresetState>& out) {
  if (!node) return;
  std::map<std::string, int> seen;
  for (int i = 0; i < node->CountChildren(); ++i) {
    XMLPtr child = node->GetChild(i);
    if (!child) continue;
    if (child->NameEquals("element")) {
      const char* name = child->GetAttribute("name");
      if (!name) continue;
      if (boost::shared_ptr<ZElement> element = FindStoredElement(name, seen[name]++))
        out.push_back({element, boost::shared_ptr<ZSignalBay>(), child});
    } else if (child->NameEquals("network")) {
      boost::shared_ptr<ZSignalBay> network;
      if (child->AttributeEquals("type", "input"))
        network = inputNetwork;
      else if (child->AttributeEquals("type", "output"))
        network = outputNetwork;
      XMLPtr bay = child->GetNamedChild("bay", 0);
      if (network && bay) out.push_back({boost::shared_ptr<ZElement>(), network, bay});
    } else {
      CollectPresetStates(child, out);
    }
  }
}

void ZAudioDocument::CheckPresetStates(const std::vector<PresetState>& states) {
  for (const PresetState& state : states) {
    if (state.element) state.element->CheckLoad(state.xml);
    if (state.network) state.network->CheckLoad(state.xml);
  }
}

void ZAudioDocument::LoadPresetStates(const std::vector<PresetState>& states) {
  for (const PresetState& state : states) {
    if (state.element) state.element->Load(state.xml);
    if (state.network) state.network->Load(state.xml);
  }
}

void ZAudioDocument::BroadcastOnLooper(int32_t what) {
  if (ZLooper* looper = GetLooper()) looper->Broadcast(boost::shared_ptr<ZMessage>(new ZMessage(what)));
}

// --- preset files ---

WindowRef ZAudioDocument::CommandWindow(boost::shared_ptr<ZMessage> message) {
  WindowRef window = nullptr;
  if (message) message->FindItem("CmdWindow", window);
  return window;
}

// The preset reaches the chosen file whole or not at all (ZSafeSave): a save that fails (a full
// disk, a folder that takes no files, a signal) leaves the file as it was, or no file (a new file
// that a signal left beside it goes at the next save of the name); a link is followed, and a FIFO
// or a device is written in place, never replaced.
void ZAudioDocument::SavePresetFile(boost::shared_ptr<ZFile> file) {
  if (!file) ZTHROW(-1, "No file was chosen to save the preset in.");
  XMLPtr container(new ZXMLElement());
  WritePreset(container);
  ZSafeSave::Write(file, container->GetText(), UInt32(container->GetLength()));
}

void ZAudioDocument::ReportSaveFailure(const ZString& reason) {
  ShowStandardAlert(2, false, ZString("Could not save preset"), reason);
}

boost::shared_ptr<ZXMLDocument> ZAudioDocument::ReadPresetFile(boost::shared_ptr<ZFile> file) {
  if (!file) ZTHROW(-1, "No preset file was chosen.");
  if (!file->IsOpen() && !file->Open(1, false)) ZTHROW(-1, "The preset file could not be opened.");
  if (file->GetSize() > ZXMLDocument::kMaxOutsideText) {
    file->Close();
    ZTHROW(-1, "The preset file is too large (at most " + std::to_string(ZXMLDocument::kMaxOutsideText) + " bytes).");
  }
  boost::shared_ptr<ZXMLDocument> text(new ZXMLDocument(file));
  file->Close();
  return text;
}

// The save dialog of a plain audio document. Whatever happens, AfterFileOperation follows
// BeforeFileOperation; a failure to save is shown, never passed on.
void ZAudioDocument::RunPresetSaveDialog(boost::shared_ptr<ZMessage> message) {
  BeforeFileOperation();
  try {
    boost::shared_ptr<ZFiletype> type(new ZFiletype);
    type->SetExtension("xml");
    type->SetMimeType("text/xml");
    type->SetDescription("Preset");
    ZAppServices::FiletypeList types("type list");
    types.PushBack(type);
    ZAppServices* app = GetAppServices();
    if (!app) ZTHROW(-1, "The document has no application to show the save dialog.");
    boost::shared_ptr<ZFile> file;
    if (app->RunSaveFileDialog(file, ZString("Save Preset"), ZString("Save your preset"), types, type,
                               CommandWindow(message)))
      SavePresetFile(file);
  } catch (const ZException& failure) {
    ReportSaveFailure(failure.GetMessage());
  } catch (...) {
    AfterFileOperation();
    throw;
  }
  AfterFileOperation();
}

// The load dialog of a plain audio document: any failure shows "Invalid File" and is not passed
// on; LoadPreset leaves the document as it was before a failed load.
void ZAudioDocument::RunPresetLoadDialog(boost::shared_ptr<ZMessage> message) {
  BeforeFileOperation();
  try {
    boost::shared_ptr<ZFiletype> type(new ZFiletype);
    type->SetExtension("xml");
    type->SetMimeType("text/xml");
    type->SetDescription("Quilp preset xml");
    ZAppServices::FiletypeList types("type list");
    types.PushBack(type);
    ZAppServices* app = GetAppServices();
    if (!app) ZTHROW(-1, "The document has no application to show the open dialog.");
    boost::shared_ptr<ZFile> file;
    if (app->RunOpenFileDialog(file, ZString("Load Preset"), ZString("Select Preset"), types, CommandWindow(message)))
      LoadPreset(ReadPresetFile(file));
  } catch (...) {
    ShowStandardAlert(2, false, ZString("Invalid File"), ZString("Invalid Preset File."));
  }
  AfterFileOperation();
}

}  // namespace tarvo
