// ZDAEViewDocument: the document of a Pro Tools instance's view application. It does not hold the
// engine's elements: for every published element of the processing document (an exposed "ZFLOAT"
// or "ZDISCRETE" leaf, walked depth first in child order) it holds a proxy (ZDAEViewElement), in
// the same order and with the same name, so that proxy i stands for host parameter i. Controls of
// the editor bound to a proxy show and edit the host control; a name that no proxy bears is looked
// up in the document's own elements and then in the processing document, so the editor can show
// and edit unpublished processing elements (a meter, the scale notes) directly.
//
// Its elements are never flushed: proxies tell their observers at once when the host changes a
// parameter (DAEPlugin_Main's SetFloatParameter), and nothing of the view application's timer turns
// a deferred mark into a notice.
//
// Made by the view application's document manager through ZDAEViewDocumentCreator, with both
// applications; made without a processing application it has no proxies and finds only its own
// elements.
//
// Thread rule: the host's main thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "ZCreator.h"
#include "ZPluginAudioDocument.h"

namespace tarvo {

class ZApp;
class ZDAEViewElement;
class ZPlugin;
class ZPluginDAEView;

class ZDAEViewDocument : public ZPluginAudioDocument {
 public:
  // Makes the ZDAEViewDocument class registered under another name, with both applications.
  class ZDAEViewDocumentCreator : public ZCreator {
   public:
    ZDAEViewDocumentCreator(ZApp* app, ZPlugin* processing, ZPluginDAEView* owner);
    boost::shared_ptr<ZObject> Create(boost::shared_ptr<ZXMLElement> xml) override;

   protected:
    ZApp* app;                // not owned
    ZPlugin* processing;      // not owned
    ZPluginDAEView* owner;    // not owned
  };

  // The audio document from `xml`, then the proxies of the processing application's current
  // document when there is a processing application.
  ZDAEViewDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, ZPlugin* processing = nullptr,
                   ZPluginDAEView* owner = nullptr);
  ~ZDAEViewDocument() override;

  // True for "ZDAEViewDocumentClass", "ZPluginAudioDocumentClass", "ZAudioDocumentClass",
  // "ZDocumentClass", "ZHandlerClass" and "ZObject".
  bool IsKindOf(const char* className) override;
  // The first proxy named exactly `name`; else the document's own element of that name; else the
  // processing document's.
  bool FindElement(const ZString& name, boost::shared_ptr<ZElement>& out) override;
  // Nothing: see the top of this file.
  void FlushDeferredElementChanges(boost::shared_ptr<ZElement> group) override;

  // Walks `group`'s children in order: a child with children is walked the same way, a leaf goes
  // to AddElement.
  virtual void AddElementsRecursive(boost::shared_ptr<ZElement> group);
  // Appends a proxy of an exposed "ZFLOAT" or "ZDISCRETE" element; ignores any other.
  virtual void AddElement(boost::shared_ptr<ZElement> element);
  // The index of the proxy that is this very element; false when none is.
  bool FindElementIndex(const ZElement* element, int32_t* index) const;
  int32_t CountProxies() const { return int32_t(proxies.size()); }
  // Empty outside 0 .. CountProxies() - 1.
  boost::shared_ptr<ZDAEViewElement> GetProxy(int32_t index) const;

 protected:
  // The processing application's current document; empty without one.
  boost::shared_ptr<ZDocument> ProcessingDocument() const;

  ZPlugin* processing;    // not owned; may be null
  ZPluginDAEView* owner;  // not owned; may be null

 private:
  std::vector<boost::shared_ptr<ZDAEViewElement>> proxies;  // index = parameter index
};

}  // namespace tarvo
