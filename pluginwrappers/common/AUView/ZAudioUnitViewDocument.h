// ZAudioUnitViewDocument: the document of the Audio Unit view application. The engine runs in the
// Audio Unit; this document holds, by name, the elements the editor binds to:
// - a parameter element (ZAudioUnitViewElement) for each parameter the unit lists in 64004, named
//   by 64005 (else by the parameter's own name);
// - the unit's own shared elements (64000 and 64001), observed and edited directly.
// A later name replaces an earlier one. The set is fixed when the document is made. The unit's
// stream format goes into "audioformat"; the output network is the unit document's; a change of a
// parameter's info reaches the parameter element of the name 64005 gives for it now.
// See ZAUViewProperties.h for the properties.
//
// The elements of the map are not children of the document's own element tree, and the document
// never flushes deferred changes: parameter elements tell their observers themselves, and shared
// elements are flushed by the unit.
//
// Thread rule: the host's main thread.
#pragma once

#include <map>
#include <string>

#include "AUCarbonViewBase.h"
#include "ZPluginAudioDocument.h"
#include "ZStandardCreator.h"

namespace tarvo {

class ZAudioUnitEditor;

class ZAudioUnitViewDocument : public ZPluginAudioDocument {
 public:
  typedef std::map<std::string, boost::shared_ptr<ZElement>> ElementMap;

  // Makes the document with the application, the unit and the editor it holds.
  class ZAudioUnitViewDocumentCreator : public ZStandardCreator<ZAudioUnitViewDocument> {
   public:
    ZAudioUnitViewDocumentCreator(ZApp* app, AudioUnit unit, ZAudioUnitEditor* editor);
    boost::shared_ptr<ZObject> Create(boost::shared_ptr<ZXMLElement> xml) override;

   protected:
    AudioUnit unit;             // not owned
    ZAudioUnitEditor* editor;   // not owned
  };

  // The audio document from `xml`, then, with a unit, its elements, stream format and the
  // ParameterInfo listener. A property the unit does not answer leaves out what it would give.
  ZAudioUnitViewDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, AudioUnit unit = nullptr,
                         ZAudioUnitEditor* editor = nullptr);
  // Removes the listener, then releases the elements.
  ~ZAudioUnitViewDocument() override;

  // True for exactly "ZAudioUnitViewDocumentClass", "ZDocumentClass", "ZHandlerClass", "ZObject".
  bool IsKindOf(const char* className) override;
  // The map's element of that name, else the document's own tree's.
  bool FindElement(const ZString& name, boost::shared_ptr<ZElement>& out) override;
  // The unit document's output network (64002); empty without one.
  boost::shared_ptr<ZSignalBay> GetOutputNetwork() override;
  // Nothing: see the top of this file.
  void FlushDeferredElementChanges(boost::shared_ptr<ZElement> group) override;

  // The unit's ParameterInfo listener; `refCon` is the document. Other properties, and anything
  // the refresh raises, are ignored: nothing may leave a callback of the unit.
  static void ParameterInfoChanged(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                   AudioUnitElement element);

  const ElementMap& GetElementMap() const { return elements; }
  AudioUnit GetAudioUnit() const { return unit; }
  ZAudioUnitEditor* GetEditor() const { return editor; }

 protected:
  // The unit's document (64002), holding one reference for the caller; empty when absent.
  boost::shared_ptr<ZAudioDocument> AudioUnitDocument() const;

 private:
  void AddParameterElements(ZApp* app);
  void AddSharedElements();
  void TakeStreamFormat();
  // The parameter element named by 64005 for `id` now; the refresh of its info.
  void RefreshParameter(AudioUnitParameterID id);

  AudioUnit unit;             // not owned; null for a document made without one
  ElementMap elements;        // one reference to each
  ZAudioUnitEditor* editor;   // not owned; may be null
};

}  // namespace tarvo
