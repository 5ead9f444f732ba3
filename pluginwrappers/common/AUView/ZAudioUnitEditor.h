// ZAudioUnitEditor: the Carbon view component of an Audio Unit. CreateUI builds the view
// application (ZPluginAUView) from the view XML of the product, takes its document and its pane
// and embeds the pane in the host window through the view base's user pane. Closing releases the
// pane, the document and the application, in that order (ReleaseApplication).
//
// CreateUI answers kAudioUnitErr_FailedInitialization when building raises a ZException, which is
// reported once; the application made by then is deleted before it answers, so nothing of it (its
// timer, its document's listeners on the unit) outlives the failure.
//
// Thread rule: the host's main thread: the component calls, the pane's events and the timer.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>

#include "AUCarbonViewBase.h"

namespace tarvo {

class ZApp;
class ZCarbonPane;
class ZDocument;
class ZPlugin;

class ZAudioUnitEditor : public AUCarbonViewBase {
 public:
  explicit ZAudioUnitEditor(AudioUnitCarbonView instance);
  // Releases the references still held, then the application, as ReleaseApplication does.
  ~ZAudioUnitEditor() override;

  void PreDestructor() override { ReleaseApplication(); }
  // Releases the pane, the document, then deletes the application; a ZException is reported and
  // ends the release at that step.
  virtual void ReleaseApplication();
  OSStatus CreateUI(Float32 xOffset, Float32 yOffset) override;
  // The view base's event handling of the event; true when it was handled.
  virtual bool HandleCarbonEvent(EventRef event);
  // Registers the document class the view XML names, before it is read; nothing here.
  virtual void RegisterDocumentClass(ZApp* app);

  ZPlugin* GetApplication() const { return application.get(); }
  boost::shared_ptr<ZDocument> GetDocument() const { return document; }
  boost::shared_ptr<ZCarbonPane> GetPane() const { return pane; }

  // The component entry of an editor class T: open makes a T in the instance's storage, close
  // releases its application and deletes it; the other selectors go to the view base. Every
  // selector but open answers paramErr without an editor in the storage.
  template <typename T>
  static ComponentResult ComponentEntry(ComponentParameters* params, Handle storage) {
    if (params->what == kComponentOpenSelect) {
      auto self = (AudioUnitCarbonView)params->params[0];
      ZAudioUnitEditor* editor = new T(self);
      editor->PostConstructor();
      SetComponentInstanceStorage(self, (Handle)editor);
      return noErr;
    }
    auto* editor = (ZAudioUnitEditor*)storage;
    if (!editor) return paramErr;
    if (params->what == kComponentCloseSelect) {
      editor->PreDestructor();
      delete editor;
      return noErr;
    }
    return ComponentEntryDispatch(params, editor);
  }

 private:
  // Declared first so that it goes last: the pane and the document are the application's.
  std::unique_ptr<ZPlugin> application;   // null before CreateUI and after the release
  boost::shared_ptr<ZDocument> document;  // the application's document
  boost::shared_ptr<ZCarbonPane> pane;    // the application's window
};

}  // namespace tarvo
