/*
 * Resolves a name read from XML to a live document element and keeps that element together with
 * its optional observation.
 */
#include "MorwickNamedElement.h"

#include "ZDocument.h"
#include "ZElement.h"
#include "ZXMLElement.h"

namespace tarvo {

void MorwickNamedElement::ReadName(const boost::shared_ptr<ZXMLElement>& xml, const char* attribute) {
  if (!xml) return;
  if (const char* value = xml->GetAttribute(attribute)) name = ZString(value);
}

void MorwickNamedElement::Bind(ZDocument* document, ZHandler* observer) {
  if (!document || name.IsNull()) return;
  boost::shared_ptr<ZElement> found;
  if (!document->FindElement(name, found) || !found) return;
  // The old binding is released first, while the element it was made on is still held.
  observation.Release();
  element = found;
  if (mode == kObserve) observation = ZElementBinding(element, observer);
}

void MorwickNamedElement::Release() {
  observation.Release();
  element.reset();
}

}  // namespace tarvo
