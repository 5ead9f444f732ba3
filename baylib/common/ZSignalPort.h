// ZSignalPort: the port of every signal bay. Besides the ZPort part it carries the sample buffer
// its bay reads or writes in a processing cycle, and the per-cycle state of the pull scheme: the
// request a consumer passes to its supplier, the frames available, and whether the supplier has
// run in the current cycle.
//
// Samples never travel by copy: an export's buffer is its own, and after its bay has processed,
// every import routed from it points at that same buffer until the next cycle. An import that is
// not routed reads its own buffer, which holds silence once its route is removed.
//
// An import also remembers the supplier it is counted for in activation (the bay that owns the
// port of its first connection, while the import's bay is active); the owning ZSignalBay keeps
// that in step whenever a connection is added or removed.
//
// Thread rule: AllocateBuffer on the graph thread between blocks; the request, ready, available
// and buffer accessors on the audio thread during a cycle, lock-free and allocation-free.
#pragma once

#include <cstdint>
#include <memory>

#include "ZPort.h"

namespace tarvo {

class ZBuffer;
class ZSignalBay;

class ZSignalPort : public ZPort {
 public:
  // `type` is ZPort::kAudio or ZPort::kControl (the element bay also uses kDiscrete and kBuffer).
  // No buffer yet, ready, request and available 0.
  ZSignalPort(const char* name, int32_t type);
  ~ZSignalPort() override;

  // A new signal port with this port's name, direction and type, no buffer and no connections.
  ZPort* Clone() override;
  void OnConnected(ZBay* bay, ZPort* port, int index) override;
  // On an import: its own buffer is zeroed and used again, so a bay whose import lost its route
  // reads silence.
  void OnDisconnected(ZBay* bay, ZPort* port, int index) override;
  ZSignalPort* AsSignalPort() override;

  // Makes a new zeroed own buffer named "ZBuffer", as long as the owning signal bay's maximum
  // buffer, and uses it; the old one goes. False, changing nothing, when the port has no signal
  // bay as owner. Raises the buffer's ZException when it cannot be made, keeping the old buffer.
  // Graph thread.
  virtual bool AllocateBuffer();
  // The consumer's request: a stream position in its own time line, and a frame count. Audio
  // thread.
  virtual void SetRequest(uint64_t position, uint32_t frames);
  uint64_t GetRequestPosition() const { return requestPosition; }
  uint32_t GetRequestFrames() const { return requestFrames; }

  // Frames available: on an export what its bay's last ProcessBuffer produced, on an import what
  // its supplier offered in this cycle. Audio thread.
  void SetAvailable(uint32_t frames) { available = frames; }
  uint32_t GetAvailable() const { return available; }
  // For an import: the supplier has processed in this cycle, or there is none. Audio thread.
  void SetReady(bool isReady) { ready = isReady; }
  bool IsReady() const { return ready; }
  // The buffer the bay uses in this cycle; null until AllocateBuffer. SetBuffer points an import
  // at its supplier's export buffer (not owned). Audio thread.
  void SetBuffer(ZBuffer* newBuffer) { buffer = newBuffer; }
  ZBuffer* GetBuffer() const { return buffer; }
  ZBuffer* GetOwnBuffer() const { return ownBuffer.get(); }

  // The supplier this import is counted for in activation; kept by ZSignalBay.
  ZSignalBay* GetCountedSupplier() const { return countedSupplier; }

 private:
  friend class ZSignalBay;

  ZSignalPort(const ZSignalPort& other);

  ZBuffer* buffer;                    // the buffer in use; not owned
  std::unique_ptr<ZBuffer> ownBuffer; // maximum-buffer frames, linear samples
  bool ready;
  uint64_t requestPosition;           // frames, in the consumer's time line
  uint32_t requestFrames;
  uint32_t available;                 // frames
  ZSignalBay* countedSupplier;        // not owned; null when not counted
};

}  // namespace tarvo
