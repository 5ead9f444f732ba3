/*
 * Sends preset and compare commands from the editor to the processing document, which holds the
 * state they act on. Element changes go to a virtual hook that does nothing here, and other
 * messages pass to the view document.
 */
#include "ZDAEViewPresetsDocument.h"

#include <cstring>

#include "ZMessageIds.h"

namespace tarvo {

boost::shared_ptr<ZObject> ZDAEViewPresetsDocument::ZDAEViewPresetsDocumentCreator::Create(
    boost::shared_ptr<ZXMLElement> xml) {
  return boost::shared_ptr<ZObject>(new ZDAEViewPresetsDocument(xml, app, processing, owner));
}

// The ZAudioDocument initialiser counts only when this class is the most derived one, because that
// base is virtual.
ZDAEViewPresetsDocument::ZDAEViewPresetsDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, ZPlugin* processing,
                                                 ZPluginDAEView* owner)
    : ZAudioDocument(xml, app), ZDAEViewDocument(xml, app, processing, owner) {}

ZDAEViewPresetsDocument::~ZDAEViewPresetsDocument() {}

// The presets view document names the plain document as its base, not the view document.
bool ZDAEViewPresetsDocument::IsKindOf(const char* className) {
  return IsClassName(className, "ZDAEViewPresetsDocumentClass") || ZDocument::IsKindOf(className);
}

void ZDAEViewPresetsDocument::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZELEMENTCHANGED: {
      ZElementId element = 0;
      // If the item is missing, the hook is still called, with id 0.
      message->FindItem("elementid", element);
      OnElementChanged(element);
      return;
    }
    case ZPRESETSAVE:
    case ZPRESETLOAD:
    case PLUGINSAVETOPRESETA:
    case PLUGINRECALLPRESETA:
    case PLUGINSAVETOPRESETB:
    case PLUGINRECALLPRESETB:
    case PLUGINSAVETOPRESETC:
    case PLUGINRECALLPRESETC:
    case PLUGINSAVETOPRESETD:
    case PLUGINRECALLPRESETD:
      // These commands stop here and are not passed to the base as well.
      ForwardToProcessingDocument(message);
      return;
    default:
      ZDAEViewDocument::HandleZMessage(message);
  }
}

void ZDAEViewPresetsDocument::OnElementChanged(ZElementId) {}

void ZDAEViewPresetsDocument::ForwardToProcessingDocument(boost::shared_ptr<ZMessage> message) {
  // Handled within this call, not queued; without a processing document the message is dropped.
  if (boost::shared_ptr<ZDocument> document = ProcessingDocument()) document->HandleZMessage(message);
}

}  // namespace tarvo
