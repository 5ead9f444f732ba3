/*
 * Routes the two custom-scale messages to the unit's document and leaves the rest to the presets
 * document.
 */
#include "MorwickAUViewDocument.h"

#include "ZMessage.h"
#include "ZMessageIds.h"

namespace tarvo {

namespace {
// The product's custom-scale messages: the first two user message ids.
constexpr int32_t kCustomScaleDone = ZUSERMESSAGESTART;
constexpr int32_t kCustomScaleCancel = ZUSERMESSAGESTART + 1;
}  // namespace

boost::shared_ptr<ZObject> MorwickAUViewDocument::MorwickAUViewDocumentCreator::Create(
    boost::shared_ptr<ZXMLElement> xml) {
  return boost::shared_ptr<ZObject>(new MorwickAUViewDocument(xml, owner, unit, editor));
}

MorwickAUViewDocument::MorwickAUViewDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, AudioUnit unit,
                                             ZAudioUnitEditor* editor)
    : ZAudioDocument(xml, app), ZAUViewPresetsDocument(xml, app, unit, editor) {
  // The base constructors have already run, so with a unit its shared elements are in the element
  // map before the binding is made.
  learningMode.SetName(ZString("LearningMode"));
  learningMode.Bind(this, this);
}

MorwickAUViewDocument::~MorwickAUViewDocument() {}

void MorwickAUViewDocument::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  // Returning here keeps both messages from the base handler; they are handled in the unit's
  // document alone.
  if (message->what == kCustomScaleDone || message->what == kCustomScaleCancel) {
    PassToAudioUnitDocument(message);
    return;
  }
  ZAUViewPresetsDocument::HandleZMessage(message);
}

}  // namespace tarvo
