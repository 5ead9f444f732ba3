// MorwickAUViewDocument: the document that the product's Audio Unit view XML names
// ("MorwickAUViewDocumentClass"). It hands the custom-scale commands to the Audio Unit's document
// as well, and observes the element "LearningMode" when there is one, whose changes then come to
// its message handler like any other message.
//
// Thread rule: the host's main thread.
#pragma once

#include "ZAUViewPresetsDocument.h"
#include "ZNamedElement.h"

namespace tarvo {

class MorwickAUViewDocument : public ZAUViewPresetsDocument {
 public:
  class MorwickAUViewDocumentCreator : public ZAudioUnitViewDocumentCreator {
   public:
    using ZAudioUnitViewDocumentCreator::ZAudioUnitViewDocumentCreator;
    boost::shared_ptr<ZObject> Create(boost::shared_ptr<ZXMLElement> xml) override;
  };

  MorwickAUViewDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, AudioUnit unit = nullptr,
                        ZAudioUnitEditor* editor = nullptr);
  // Stops observing the learning-mode element.
  ~MorwickAUViewDocument() override;

  // "MORWICKCUSTOMSCALEDONE" and "MORWICKCUSTOMSCALECANCEL" to the unit's document; anything else
  // as ZAUViewPresetsDocument handles it.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  boost::shared_ptr<ZElement> GetLearningModeElement() const { return learningMode.GetShared(); }

 private:
  ZNamedElement learningMode;  // observed; empty without "LearningMode"
};

}  // namespace tarvo
