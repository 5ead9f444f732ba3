/*
 * Records the far ends of a port's routes in a fixed array and reports changes through hooks.
 * AddConnection and RemoveConnection edit the array under the lock, while the getters rely on the
 * atomic count alone to tell which records may be read.
 */
#include "ZPort.h"

#include <string>

#include "ZBay.h"
#include "ZException.h"

namespace tarvo {

ZPort::ZPort(const char* name) : name(name ? name : "") {}

ZPort::ZPort(const ZPort& other) : name(other.name), direction(other.direction), type(other.type) {}

ZPort::~ZPort() {}

ZPort* ZPort::Clone() { return new ZPort(*this); }

void ZPort::OnConnected(ZBay*, ZPort*, int) {}

void ZPort::OnDisconnected(ZBay*, ZPort*, int) {}

ZSignalPort* ZPort::AsSignalPort() { return nullptr; }

ZBay* ZPort::GetConnectedBay(int i) const {
  if (i < 0 || i >= GetConnectionCount()) return nullptr;
  return connections[i].bay;
}

ZPort* ZPort::GetConnectedPort(int i) const {
  if (i < 0 || i >= GetConnectionCount()) return nullptr;
  return connections[i].port;
}

void ZPort::AddConnection(ZBay* bay, ZPort* port) {
  int position;
  {
    ZSemaphoreLocker guard(connectionLock);
    position = count.load(std::memory_order_relaxed);
    if (position >= kMaxConnections)
      ZTHROW(-1, "Port '" + name + "' already holds " + std::to_string(kMaxConnections) +
                     " connections and cannot take another.");
    connections[position] = ZPortConnection{bay, port};
    // Stored after the record is filled: a reader that sees the new count through its acquire load
    // also sees the complete record.
    count.store(position + 1, std::memory_order_release);
  }
  OnConnected(bay, port, position);
}

void ZPort::RemoveConnection(ZBay* bay, ZPort* port) {
  int position = -1;
  const int n = GetConnectionCount();
  for (int i = 0; i < n; ++i) {
    if (connections[i].bay == bay && connections[i].port == port) {
      position = i;
      break;
    }
  }
  if (position < 0) return;
  {
    ZSemaphoreLocker guard(connectionLock);
    const int last = count.load(std::memory_order_relaxed) - 1;
    // Shifts instead of moving the last record into the gap, because connection 0 is the one that
    // feeds an import. Removing position 0 of 3 moves records 1 and 2 to 0 and 1.
    for (int i = position; i < last; ++i) connections[i] = connections[i + 1];
    count.store(last, std::memory_order_release);
  }
  OnDisconnected(bay, port, position);
}

void ZPort::SetRange(float newMinimum, float newMaximum) {
  if (type != kControl) return;
  minimum = newMinimum;
  maximum = newMaximum;
  if (owner) owner->OnControlRangeChanged(this);
}

}  // namespace tarvo
