/*
 * Publishes one element's current value on a single export. The constructor reads the element
 * first, because its type picks the port kind and whether a buffer of the bay's own is made;
 * ProcessBuffer then switches on the same type at each call. The export borrows that buffer by raw
 * pointer, so Prepare reattaches it and the destructor detaches it.
 */
#include "ZElementBay.h"

#include "ZBuffer.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZSignalPort.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

int32_t PortTypeFor(ZElementType type) {
  switch (type) {
    case ZBUFFER:
      return ZPort::kBuffer;
    case ZDISCRETE:
      return ZPort::kDiscrete;
    default:
      return ZPort::kControl;
  }
}

}  // namespace

ZElementBay::ZElementBay(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZSignalBay(xml, looper) {
  boost::shared_ptr<ZXMLElement> definition = xml->GetNamedChild("element", 0);
  if (!definition) ZTHROW(-1, "No Element XML chunk found in Element Bay.");
  element.reset(new ZElement(definition, looper));
  ZSignalPort* port = new ZSignalPort("Element Bay", PortTypeFor(element->GetType()));
  AddExport(port);
  if (element->GetType() == ZBUFFER) {
    // The length is taken once, here: an element buffer of 512 samples makes a buffer of 512 that
    // ProcessBuffer offers whole each time.
    ownBuffer.reset(new ZBuffer(element->GetZBuffer()->GetLength(), "SpectralBuffer"));
    port->SetBuffer(ownBuffer.get());
  }
}

// Members go before the base class part that the export was added to, so the port gets its own
// buffer back first; one that carries some other buffer is left alone.
ZElementBay::~ZElementBay() {
  // The port must not point at the buffer once it is gone.
  if (ZPort* port = GetExport(0))
    if (ZSignalPort* signal = port->AsSignalPort())
      if (signal->GetBuffer() == ownBuffer.get()) signal->SetBuffer(signal->GetOwnBuffer());
  ownBuffer.reset();
  element.reset();
}

boost::shared_ptr<ZXMLElement> ZElementBay::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> xml(new ZXMLElement("bay"));
  xml->SetAttribute("name", GetName());
  xml->SetAttribute("class", "ZElementBayClass");
  return xml;
}

void ZElementBay::ExtractBody(boost::shared_ptr<ZXMLElement> xml) {
  if (xml && element) xml->AddChild(element->Extract(), 0);
}

boost::shared_ptr<ZElement> ZElementBay::GetElement() { return element; }

// Only a float holds a range; the port of any other element keeps it to itself.
void ZElementBay::OnControlRangeChanged(ZPort* port) {
  if (!port || !element || element->GetType() != ZFLOAT) return;
  element->SetRange(port->GetMinimum(), port->GetMaximum(), false);
}

void ZElementBay::SetDefaults() {
  if (!element) return;
  // Other types are given no default here and stay as they are.
  if (element->GetType() == ZDISCRETE)
    element->SetDiscrete(element->GetDiscreteDefault(), false);
  else if (element->GetType() == ZFLOAT)
    element->SetZFloat(element->GetZFloatDefault(), false);
}

bool ZElementBay::Prepare() {
  if (!ZSignalBay::Prepare()) return false;
  // This follows the base preparation, so that the export ends up with the element's buffer
  // whatever it carried before.
  if (ownBuffer)
    if (ZPort* port = GetExport(0))
      if (ZSignalPort* signal = port->AsSignalPort()) signal->SetBuffer(ownBuffer.get());
  return true;
}

// The frame count asked for is not used: a float element always yields exactly one frame.
void ZElementBay::ProcessBuffer(uint64_t, uint32_t, int32_t, int32_t) {
  ZPort* port = GetExport(0);
  ZSignalPort* signal = port ? port->AsSignalPort() : nullptr;
  if (!signal || !element) return;
  switch (element->GetType()) {
    case ZFLOAT:
      // Without a port buffer the earlier available count stands.
      if (!signal->GetBuffer()) return;
      signal->GetBuffer()->GetData()[0] = element->GetZFloat();
      signal->SetAvailable(1);
      break;
    case ZBUFFER:
      if (!ownBuffer) return;
      ownBuffer->Copy(element->GetZBuffer());
      signal->SetBuffer(ownBuffer.get());
      signal->SetAvailable(ownBuffer->GetLength());
      break;
    case ZDISCRETE:
      signal->SetAvailable(0);
      break;
    default:
      break;
  }
}

}  // namespace tarvo
