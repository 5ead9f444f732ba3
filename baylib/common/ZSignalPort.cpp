/*
 * Keeps a port's sample memory in ownBuffer and the pointer in use in buffer, which may lead to
 * another port's memory. Allocating and disconnecting an import both bring buffer back to
 * ownBuffer. Connection changes on an import end by telling the owning signal bay, if there is
 * one.
 */
#include "ZSignalPort.h"

#include "ZBuffer.h"
#include "ZSignalBay.h"

namespace tarvo {

ZSignalPort::ZSignalPort(const char* name, int32_t type)
    : ZPort(name),
      buffer(nullptr),
      ready(true),
      requestPosition(0),
      requestFrames(0),
      available(0),
      countedSupplier(nullptr) {
  SetType(type);
}

// ownBuffer starts empty here, so a clone's GetBuffer is null until AllocateBuffer or SetBuffer.
ZSignalPort::ZSignalPort(const ZSignalPort& other)
    : ZPort(other),
      buffer(nullptr),
      ready(true),
      requestPosition(0),
      requestFrames(0),
      available(0),
      countedSupplier(nullptr) {}

ZSignalPort::~ZSignalPort() { buffer = nullptr; }

ZPort* ZSignalPort::Clone() { return new ZSignalPort(*this); }

void ZSignalPort::OnConnected(ZBay*, ZPort*, int) {
  if (GetDirection() != kImport) return;
  if (ZSignalBay* consumer = GetOwner() ? GetOwner()->AsSignalBay() : nullptr) consumer->UpdateSupplierCount(this);
}

void ZSignalPort::OnDisconnected(ZBay*, ZPort*, int) {
  if (GetDirection() != kImport) return;
  if (ownBuffer) ownBuffer->Clear();
  // Null if AllocateBuffer never succeeded on this port.
  buffer = ownBuffer.get();
  if (ZSignalBay* consumer = GetOwner() ? GetOwner()->AsSignalBay() : nullptr) consumer->UpdateSupplierCount(this);
}

ZSignalPort* ZSignalPort::AsSignalPort() { return this; }

bool ZSignalPort::AllocateBuffer() {
  ZSignalBay* bay = GetOwner() ? GetOwner()->AsSignalBay() : nullptr;
  if (!bay) return false;
  // Made before the old one goes, so a buffer that cannot be made leaves the port as it was.
  std::unique_ptr<ZBuffer> made(new ZBuffer(uint32_t(bay->GetMaxBuffer()), "ZBuffer"));
  ownBuffer = std::move(made);
  // The move freed the previous own buffer, so a buffer still pointing there would dangle.
  buffer = ownBuffer.get();
  return true;
}

void ZSignalPort::SetRequest(uint64_t position, uint32_t frames) {
  requestPosition = position;
  requestFrames = frames;
}

}  // namespace tarvo
