/*
 * Resolves a stored name to an element below a root and holds the result, optionally observed.
 * Bind passes what Find answers to Set, which swaps the element and then has Observe build a new
 * binding for it.
 */
#include "ZNamedElement.h"

#include "ZElement.h"
#include "ZXMLElement.h"

namespace tarvo {

void ZNamedElement::ReadName(const boost::shared_ptr<ZXMLElement>& xml, const char* attribute) {
  if (!xml) return;
  if (const char* value = xml->GetAttribute(attribute)) name = ZString(value);
}

boost::shared_ptr<ZElement> ZNamedElement::Find(ZElement* root) const {
  boost::shared_ptr<ZElement> found;
  if (!root || name.IsNull() || name.Length() == 0) return found;
  if (!root->FindElement(name, found)) found.reset();
  return found;
}

void ZNamedElement::Bind(ZElement* root, ZHandler* observer) { Set(Find(root), observer); }

void ZNamedElement::Set(const boost::shared_ptr<ZElement>& newElement, ZHandler* observer) {
  // The old binding ends here while the element it observes is still held.
  observation.Release();
  element = newElement;
  Observe(observer);
}

void ZNamedElement::Observe(ZHandler* observer) {
  observation.Release();
  if (mode == kObserve && observer) observation = ZElementBinding(element, observer);
}

void ZNamedElement::Release() {
  observation.Release();
  element.reset();
}

}  // namespace tarvo
