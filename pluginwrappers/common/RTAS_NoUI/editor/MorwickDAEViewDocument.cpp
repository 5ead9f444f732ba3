/*
 * Routes the messages of the product's view document: the two custom-scale messages go to the
 * processing document, element changes end in an empty hook, and the rest go to the presets base.
 * The creator hands both applications to each document it makes.
 */
#include "MorwickDAEViewDocument.h"

#include <cstring>

#include "MorwickDocument.h"
#include "ZMessageIds.h"

namespace tarvo {

boost::shared_ptr<ZObject> MorwickDAEViewDocument::MorwickDAEViewDocumentCreator::Create(
    boost::shared_ptr<ZXMLElement> xml) {
  return boost::shared_ptr<ZObject>(new MorwickDAEViewDocument(xml, app, processing, owner));
}

// ZAudioDocument is a virtual base, so the most derived class has to construct it; the
// initialisers for it in the classes between are skipped for this object.
MorwickDAEViewDocument::MorwickDAEViewDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, ZPlugin* processing,
                                               ZPluginDAEView* owner)
    : ZAudioDocument(xml, app), ZDAEViewPresetsDocument(xml, app, processing, owner) {}

MorwickDAEViewDocument::~MorwickDAEViewDocument() {}

void MorwickDAEViewDocument::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case MorwickDocument::kCustomScaleDone:
    // Returning after the forward keeps the base from handling the same message as well.
    case MorwickDocument::kCustomScaleCancel:
      ForwardToProcessingDocument(message);
      return;
    case ZELEMENTCHANGED: {
      ZElementId element = 0;
      message->FindItem("elementid", element);
      OnElementChanged(element);
      return;
    }
    default:
      ZDAEViewPresetsDocument::HandleZMessage(message);
  }
}

void MorwickDAEViewDocument::OnElementChanged(ZElementId) {}

bool MorwickDAEViewDocument::IsKindOfName(const char* className) {
  return IsClassName(className, "MorwickDAEViewDocumentClass") || ZDocument::IsKindOf(className);
}

const char* GetDAEViewDocumentClassName() { return "MorwickDAEViewDocumentClass"; }

ZCreator* NewDAEViewDocumentCreator(ZApp* app, ZPlugin* processing, ZPluginDAEView* owner) {
  return new MorwickDAEViewDocument::MorwickDAEViewDocumentCreator(app, processing, owner);
}

}  // namespace tarvo
