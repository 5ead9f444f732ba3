/*
 * Turns parameter operations on editor elements into calls on the installed host callback, using
 * the element's proxy index. Gestures, reads and writes go through ProxyIndex, which searches the
 * current view document on every call, so no index is cached here. GetParameter and
 * AddElementsRecursive need only the document and work without a callback.
 */
#include "ZPluginDAEView.h"

#include "ZDAEViewDocument.h"
#include "ZDAEViewElement.h"
#include "ZSetParameterFn.h"

namespace tarvo {

ZPluginDAEView::ZPluginDAEView() {}

ZPluginDAEView::~ZPluginDAEView() {}

boost::shared_ptr<ZDAEViewDocument> ZPluginDAEView::GetViewDocument() {
  return boost::dynamic_pointer_cast<ZDAEViewDocument>(GetDocument());
}

// A true result also means that the callback and the view document exist, so callers use both
// without checking again.
bool ZPluginDAEView::ProxyIndex(const ZElement* element, int32_t* index) {
  if (!GetParameterFn()) return false;
  boost::shared_ptr<ZDAEViewDocument> document = GetViewDocument();
  return document && document->FindElementIndex(element, index);
}

void ZPluginDAEView::BeginParameterGesture(ZElement* element) {
  int32_t index = 0;
  if (ProxyIndex(element, &index)) GetParameterFn()->BeginGesture(index);
}

void ZPluginDAEView::EndParameterGesture(ZElement* element) {
  int32_t index = 0;
  if (ProxyIndex(element, &index)) GetParameterFn()->EndGesture(index);
}

boost::shared_ptr<ZElement> ZPluginDAEView::GetParameter(int32_t index) {
  boost::shared_ptr<ZDAEViewDocument> document = GetViewDocument();
  return document ? document->GetProxy(index) : boost::shared_ptr<ZElement>();
}

void ZPluginDAEView::AddElementsRecursive(boost::shared_ptr<ZElement> group) {
  if (boost::shared_ptr<ZDAEViewDocument> document = GetViewDocument()) document->AddElementsRecursive(group);
}

float ZPluginDAEView::GetParameterValue(const ZElement* element) {
  int32_t index = 0;
  if (!ProxyIndex(element, &index)) return 0.0f;
  // Remains the answer if the callback writes nothing.
  float value = 0.0f;
  GetParameterFn()->GetParameterValue(GetViewDocument()->GetProxy(index), index, &value);
  return value;
}

void ZPluginDAEView::SetParameterValue(ZElement* element, float value) {
  int32_t index = 0;
  if (ProxyIndex(element, &index)) GetParameterFn()->SetParameterValue(GetViewDocument()->GetProxy(index), index, value);
}

}  // namespace tarvo
