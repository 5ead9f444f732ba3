/*
 * Gives the editor's application its audio manager and turns control gestures into parameter
 * gestures. Both gesture methods look the element up in the current document's map and ignore
 * whatever is not found there as a parameter element.
 */
#include "ZPluginAUView.h"

#include "ZAUViewAudioManager.h"
#include "ZAudioUnitViewDocument.h"
#include "ZAudioUnitViewElement.h"
#include "ZDebug.h"
#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// The parameter element of the current document's element map that is this very element.
ZAudioUnitViewElement* ParameterElementOf(ZApp* app, ZElement* element) {
  boost::shared_ptr<ZAudioUnitViewDocument> document =
      boost::dynamic_pointer_cast<ZAudioUnitViewDocument>(app->GetDocument());
  if (!document || !element) return nullptr;
  // The search compares addresses only, so a pointer the map does not hold is never dereferenced.
  // The cast still gives null for a held element of another class.
  for (const auto& entry : document->GetElementMap())
    if (entry.second.get() == element) return dynamic_cast<ZAudioUnitViewElement*>(element);
  return nullptr;
}

}  // namespace

ZPluginAUView::ZPluginAUView() {}

ZPluginAUView::~ZPluginAUView() {}

void ZPluginAUView::AddAudioManager(boost::shared_ptr<ZXMLElement> xml) {
  // Checked before anything is replaced, so a null or wrong tag leaves the current manager in
  // place.
  if (!xml || !xml->NameEquals("audiomanager")) ZTHROW(-1, "ZApp::AddAudioManager, XML tag is not a <audiomanager>.");
  if (GetAudioManager())
    ZTrace("\nWarning: ZApp::AddAudioManager, mAudioManager already created. Multiple top level window managers?\n");
  // The application gives up its old manager before the new one is constructed; if that
  // constructor throws, it holds none.
  SetAudioManager(boost::shared_ptr<ZAudioManager>());
  boost::shared_ptr<ZAudioManager> manager(new ZAUViewAudioManager(xml, GetApp()));
  SetAudioManager(manager);
  manager->CreateEngine(boost::shared_ptr<ZString>(), boost::shared_ptr<ZString>(), boost::shared_ptr<ZString>(),
                        44100.0f, 2, 16, 44100.0f, 2, 16);
}

void ZPluginAUView::BeginParameterGesture(ZElement* element) {
  if (ZAudioUnitViewElement* parameter = ParameterElementOf(this, element)) parameter->BeginGesture();
}

void ZPluginAUView::EndParameterGesture(ZElement* element) {
  if (ZAudioUnitViewElement* parameter = ParameterElementOf(this, element)) parameter->EndGesture();
}

}  // namespace tarvo
