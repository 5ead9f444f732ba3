// ZDAEViewPresetsDocument: the view document that hands the editor's preset and compare commands
// to the processing document, which holds the state they act on: "ZPRESETSAVE", "ZPRESETLOAD" and
// "PLUGINSAVETOPRESETA" ... "PLUGINRECALLPRESETD" go at once to the processing application's
// current document (its HandleZMessage), on the editor's thread. A change notice of its own
// elements goes to OnElementChanged; everything else to the plug-in audio document.
//
// Thread rule: the host's main thread.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZDAEViewDocument.h"
#include "ZMessage.h"

namespace tarvo {

class ZDAEViewPresetsDocument : public ZDAEViewDocument {
 public:
  class ZDAEViewPresetsDocumentCreator : public ZDAEViewDocument::ZDAEViewDocumentCreator {
   public:
    using ZDAEViewDocumentCreator::ZDAEViewDocumentCreator;
    boost::shared_ptr<ZObject> Create(boost::shared_ptr<ZXMLElement> xml) override;
  };

  ZDAEViewPresetsDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, ZPlugin* processing = nullptr,
                          ZPluginDAEView* owner = nullptr);
  ~ZDAEViewPresetsDocument() override;

  // True for "ZDAEViewPresetsDocumentClass", "ZDocumentClass", "ZHandlerClass" and "ZObject".
  bool IsKindOf(const char* className) override;
  // See the top of this file. A message without a processing document is dropped; the processing
  // document's ZException passes to the caller.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // The element of a change notice ("elementid"); nothing here.
  virtual void OnElementChanged(ZElementId element);
  using ZDAEViewDocument::OnElementChanged;

 protected:
  // Hands the message at once to the processing application's current document, when there is
  // one.
  void ForwardToProcessingDocument(boost::shared_ptr<ZMessage> message);
};

}  // namespace tarvo
