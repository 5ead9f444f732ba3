// ZPort: the named connection point of a bay: an import or an export, of audio or control type.
// It records the far end of every route that ends at it, knows the bay that adopted it (its owner)
// and its position in that bay's list (its index), and carries a value range that matters for
// control ports. A port moves no data; ZSignalPort adds the sample buffer.
//
// A route is recorded in its two ports and nowhere else: the import holds (sending bay, export
// port), the export holds (receiving bay, import port). The bays named are those on which Route
// was called and which were passed to it, so for a route through a published port they are the
// container, not the child that owns the port.
//
// The connection records live in a fixed array of kMaxConnections made with the port, so adding a
// connection never moves the others: the audio thread reads them without a lock.
//
// Thread rule: AddConnection and RemoveConnection take the port's "route to" lock, from the
// thread that changes the graph; reads take no lock (the audio thread reads the first connection
// of each import while it processes). Rewiring and rendering one graph are kept apart by their
// callers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ZSemaphore.h"

namespace tarvo {

class ZBay;
class ZPort;
class ZSignalPort;

// The far end of one route, as a port records it.
struct ZPortConnection {
  ZBay* bay;    // not owned: the bay named on the other side when the route was made
  ZPort* port;  // not owned: the port at the other end
};

class ZPort {
 public:
  // Directions, set by the bay that adopts the port.
  static constexpr int32_t kImport = 1;
  static constexpr int32_t kExport = 2;
  // Types, set by the class that makes the port. The element bay also uses 3 (a discrete value)
  // and 5 (a sample buffer), which are neither audio nor control.
  static constexpr int32_t kNoType = 0;
  static constexpr int32_t kAudio = 1;
  static constexpr int32_t kControl = 2;
  static constexpr int32_t kDiscrete = 3;
  static constexpr int32_t kBuffer = 5;

  // Routes one port can hold; a route that would need more is refused by the bays.
  static constexpr int kMaxConnections = 512;

  // Direction import, no type, index -1, no owner, no connections, range -1 to 1. A null name
  // gives an empty one. Graph thread.
  explicit ZPort(const char* name);
  // Copies the name, direction and type; index -1, no owner, no connections, range -1 to 1.
  ZPort(const ZPort& other);
  ZPort& operator=(const ZPort&) = delete;
  // The owning bay deletes a port only after removing its routes.
  virtual ~ZPort();

  // A new port of the same class made by the copy constructor; the caller owns it.
  virtual ZPort* Clone();
  // Hooks, after a connection was added at `index` / after the one at `index` was removed.
  // Graph thread.
  virtual void OnConnected(ZBay* bay, ZPort* port, int index);
  virtual void OnDisconnected(ZBay* bay, ZPort* port, int index);
  // This port as a signal port, or null; answers without RTTI, so the audio thread may ask.
  virtual ZSignalPort* AsSignalPort();

  const char* GetName() const { return name.c_str(); }
  // Plain accessors; the bays set direction, owner and index when they adopt or release a port.
  int32_t GetType() const { return type; }
  void SetType(int32_t newType) { type = newType; }
  int32_t GetDirection() const { return direction; }
  void SetDirection(int32_t newDirection) { direction = newDirection; }
  int32_t GetIndex() const { return index; }
  void SetIndex(int32_t newIndex) { index = newIndex; }
  ZBay* GetOwner() const { return owner; }
  void SetOwner(ZBay* bay) { owner = bay; }

  // Connections, oldest first. Any thread, no lock.
  int GetConnectionCount() const { return count.load(std::memory_order_acquire); }
  // The bay and the port of connection i; null at or past the count.
  ZBay* GetConnectedBay(int i) const;
  ZPort* GetConnectedPort(int i) const;
  bool IsFull() const { return GetConnectionCount() >= kMaxConnections; }

  // Appends the connection (bay, port), then OnConnected. A full port raises ZException -1 and
  // records nothing. Graph thread.
  void AddConnection(ZBay* bay, ZPort* port);
  // Removes the first connection equal to (bay, port), keeping the order of the others, then
  // OnDisconnected with the position it had; a pair that is not recorded changes nothing and
  // calls no hook. Graph thread.
  void RemoveConnection(ZBay* bay, ZPort* port);

  // A control port stores the range and tells its owner (OnControlRangeChanged); any other port
  // ignores it. Graph thread.
  void SetRange(float minimum, float maximum);
  float GetMinimum() const { return minimum; }
  float GetMaximum() const { return maximum; }

 private:
  std::string name;
  int32_t direction = kImport;
  int32_t type = kNoType;
  int32_t index = -1;  // position in the owner's list when adopted; -1 before
  ZBay* owner = nullptr;  // not owned
  std::unique_ptr<ZPortConnection[]> connections{new ZPortConnection[kMaxConnections]};  // kMaxConnections records
  std::atomic<int> count{0};
  ZSemaphore connectionLock{"route to", 1};
  float minimum = -1.0f;
  float maximum = 1.0f;
};

}  // namespace tarvo
