// MorwickDAEViewDocument: the product's view document in the Pro Tools editor,
// "MorwickDAEViewDocumentClass". Besides the preset and compare commands of its base it hands the
// product's custom-scale messages to the processing document: "MORWICKCUSTOMSCALEDONE" (the
// product document names and keeps the edited scale) and "MORWICKCUSTOMSCALECANCEL" (it drops the
// edits), at once, on the editor's thread.
//
// The view application finds the class under GetDAEViewDocumentClassName() and makes it with the
// creator NewDAEViewDocumentCreator gives (DAEPlugin_Main's NewViewPlugin); the view resource
// names that class for its document.
//
// Thread rule: the host's main thread.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZDAEViewPresetsDocument.h"

namespace tarvo {

class MorwickDAEViewDocument : public ZDAEViewPresetsDocument {
 public:
  class MorwickDAEViewDocumentCreator : public ZDAEViewDocument::ZDAEViewDocumentCreator {
   public:
    using ZDAEViewDocumentCreator::ZDAEViewDocumentCreator;
    boost::shared_ptr<ZObject> Create(boost::shared_ptr<ZXMLElement> xml) override;
  };

  MorwickDAEViewDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, ZPlugin* processing = nullptr,
                         ZPluginDAEView* owner = nullptr);
  ~MorwickDAEViewDocument() override;

  // See the top of this file; everything else goes to ZDAEViewPresetsDocument.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // Nothing.
  void OnElementChanged(ZElementId element) override;
  using ZDAEViewPresetsDocument::OnElementChanged;
  // True for "MorwickDAEViewDocumentClass", "ZDocumentClass", "ZHandlerClass" and "ZObject".
  virtual bool IsKindOfName(const char* className);
};

// The product's hooks for the view application: the class name its view document is registered
// under, "MorwickDAEViewDocumentClass", and a new creator of that document with both applications
// (the caller's registry takes it over).
const char* GetDAEViewDocumentClassName();
ZCreator* NewDAEViewDocumentCreator(ZApp* app, ZPlugin* processing, ZPluginDAEView* owner);

}  // namespace tarvo
