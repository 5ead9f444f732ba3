#include "ZPluginAudioDocument.h"

#include <cstring>

#include "ZAppServices.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "ZStandardAlert.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// The plug-in's preset file type, made anew for each dialog.
boost::shared_ptr<ZFiletype> PresetFiletype() {
  boost::shared_ptr<ZFiletype> type(new ZFiletype);
  type->SetExtension("xml");
  type->SetDescription("Tarvo Plug-In Preset");
  type->SetMimeType("text/xml");
  return type;
}

}  // namespace

ZPluginAudioDocument::ZPluginAudioDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app)
    : ZAudioDocument(xml, app) {}

ZPluginAudioDocument::~ZPluginAudioDocument() {}

bool ZPluginAudioDocument::IsKindOf(const char* className) {
  return IsClassName(className, "ZPluginAudioDocumentClass") || ZAudioDocument::IsKindOf(className);
}

bool ZPluginAudioDocument::CanClose() { return true; }

void ZPluginAudioDocument::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (message && message->what == ZPRESETSAVE)
    SavePresetFileFromDialog(message);
  else if (message && message->what == ZPRESETLOAD)
    LoadPresetFileFromDialog(message);
  else
    ZAudioDocument::HandleZMessage(message);
}

void ZPluginAudioDocument::SavePresetFileFromDialog(boost::shared_ptr<ZMessage> message) {
  try {
    boost::shared_ptr<ZFiletype> type = PresetFiletype();
    ZAppServices::FiletypeList types("type list");
    types.PushBack(type);
    ZAppServices* app = GetAppServices();
    if (!app) ZTHROW(-1, "The document has no application to show the save dialog.");
    boost::shared_ptr<ZFile> file;
    if (!app->RunSaveFileDialog(file, ZString("Save Preset"), ZString("Save your preset"), types, type,
                                CommandWindow(message)))
      return;
    SavePresetFile(file);
  } catch (const ZException& failure) {
    ReportSaveFailure(failure.GetMessage());
  }
}

// The Carbon Resource Manager's current file, which the dialog could change, does not exist on
// this platform, so there is nothing to keep across the dialog.
void ZPluginAudioDocument::LoadPresetFileFromDialog(boost::shared_ptr<ZMessage> message) {
  try {
    ZAppServices::FiletypeList types("type list");
    types.PushBack(PresetFiletype());
    ZAppServices* app = GetAppServices();
    if (!app) ZTHROW(-1, "The document has no application to show the open dialog.");
    boost::shared_ptr<ZFile> file;
    if (!app->RunOpenFileDialog(file, ZString("Load Preset"), ZString("Tarvo Plug-In Preset"), types,
                                CommandWindow(message)))
      return;
    boost::shared_ptr<ZXMLDocument> text = ReadPresetFile(file);
    // A file cut inside its `preset` would otherwise hand over an element that ends early.
    if (!text->IsComplete()) ZTHROW(-1, "The preset is incomplete.");
    LoadPreset(text->GetNamedChild("preset", 0));
  } catch (...) {
    ShowStandardAlert(2, false, ZString("Invalid File"), ZString("Invalid Preset File."));
  }
}

}  // namespace tarvo
