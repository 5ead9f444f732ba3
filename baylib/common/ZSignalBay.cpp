/*
 * Runs a graph of bays by pull: a sink asks its suppliers for frames, then has them process depth
 * first and hand their buffers down. Activate and Deactivate decide who takes part by keeping
 * counts on the suppliers, and AcceptRequest compares the requests of a cycle with that count to
 * know when the last consumer has asked. RequestInputs must therefore come before Process, which
 * clears the request state for the next cycle. Set-up calls such as SetMaxBuffer, Prepare and
 * Reset descend through the children instead.
 */
#include "ZSignalBay.h"

#include <chrono>
#include <climits>
#include <string>

#include "ZDebug.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZSignalPort.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// Microseconds of a monotonic clock that takes no lock.
uint64_t NowMicroseconds() {
  using namespace std::chrono;
  return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Holds the processing lock of a sink, when there is one, for a scope.
class ProcessingLockHolder {
 public:
  explicit ProcessingLockHolder(ZSemaphore* lock) : lock(lock) {
    if (lock) lock->Wait();
  }
  ~ProcessingLockHolder() {
    if (lock) lock->Signal();
  }
  ProcessingLockHolder(const ProcessingLockHolder&) = delete;
  ProcessingLockHolder& operator=(const ProcessingLockHolder&) = delete;

 private:
  ZSemaphore* lock;
};

}  // namespace

ZSignalBay::ZSignalBay(const char* name) : ZBay(name) { Initialise(); }

ZSignalBay::ZSignalBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper) : ZBay(element, looper) {
  Initialise();
  Publish(element);
}

ZSignalBay::ZSignalBay(const ZSignalBay& source) : ZBay(source) {
  Initialise();
  sampleRate = source.sampleRate;
  maxBuffer = source.maxBuffer;
  // ZBay's copy added the ports before this part existed, so its hooks did not list them.
  for (int i = 0; i < CountImports(); ++i) ListPort(GetImport(i), true);
  for (int j = 0; j < CountExports(); ++j) ListPort(GetExport(j), false);
}

// Gives values to the members that have no initialiser in the class, so each constructor has to
// call it before it uses them.
void ZSignalBay::Initialise() {
  sink = false;
  for (ZSignalPort*& slot : requests) slot = nullptr;
  requestCount = 0;
  blockPosition = 0;
  framesRequested = 0;
  framesProcessed = 0;
  positionOffset = 0;
  rebasePending = false;
  basePosition = 0;
  processStartTime = 0;
  processEndTime = 0;
  active = false;
  activationCount = 0;
  latency = 0;
  sampleRate = 44100.0f;
  maxBuffer = 512;
}

// The routes go while this part still exists, so that the counts this bay holds on its suppliers
// and its consumers hold on it are released through the signal-bay operations.
ZSignalBay::~ZSignalBay() {
  DisconnectAll();
  Deactivate();
  audioImports.Clear();
  audioExports.Clear();
  controlImports.Clear();
  controlExports.Clear();
  presets.Clear();
}

void ZSignalBay::Publish(boost::shared_ptr<ZXMLElement> element) {
  const int count = element->CountNamedChildren("publish");
  for (int i = 0; i < count; ++i) {
    boost::shared_ptr<ZXMLElement> publish = element->GetNamedChild("publish", i);
    if (!publish) continue;
    boost::shared_ptr<ZBay> child = LastChildNamed(publish->GetAttribute("bay"));
    if (!child) continue;
    const int importPosition = publish->GetIntAttribute("import");
    const int exportPosition = publish->GetIntAttribute("export");
    const bool import = importPosition >= 0;
    if (!import && exportPosition < 0) continue;
    const int position = import ? importPosition : exportPosition;
    ZPort* port = import ? child->GetImport(position) : child->GetExport(position);
    if (!port)
      ZTHROW(-1, std::string("Bay '") + GetName() + "' cannot publish " + (import ? "import " : "export ") +
                     std::to_string(position) + " of bay '" + child->GetName() + "', which has " +
                     std::to_string(import ? child->CountImports() : child->CountExports()) +
                     (import ? " imports." : " exports."));
    if (import)
      AddImport(port);
    else
      AddExport(port);
  }
}

boost::shared_ptr<ZXMLElement> ZSignalBay::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("bay"));
  element->SetAttribute("name", GetName());
  element->SetAttribute("class", "ZSignalBayClass");
  return element;
}

boost::shared_ptr<ZBay> ZSignalBay::Clone() { return boost::shared_ptr<ZBay>(new ZSignalBay(*this)); }

ZSignalBay* ZSignalBay::AsSignalBay() { return this; }

// --- messages ---

void ZSignalBay::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZSETDEFAULTS:
      SetDefaults();
      break;
    case ZMAXBUFFERCHANGED: {
      uint32_t frames = 0;
      if (!message->FindItem("maxbuf", frames)) break;
      // A count that does not fit in int32_t becomes -1, so 3000000000 reaches SetMaxBuffer as a
      // value it refuses, whatever an oversized conversion would give.
      SetMaxBuffer(frames > uint32_t(INT32_MAX) ? -1 : int32_t(frames));
      Prepare();
      break;
    }
    case ZSAMPLERATECHANGED: {
      float rate = 0.0f;
      if (message->FindItem("rate", rate)) {
        sampleRate = rate;
        OnSampleRateChanged();
      }
      // The children learn the rate from this message, since the code above sets this bay's own
      // rate alone.
      ForwardMessage(message);
      break;
    }
    case ZRESET:
      Reset();
      break;
    default:
      break;
  }
}

void ZSignalBay::ForwardMessage(boost::shared_ptr<ZMessage> message) {
  for (int i = 0; i < CountBays(); ++i)
    if (boost::shared_ptr<ZBay> child = GetBay(i)) child->HandleZMessage(message);
}

void ZSignalBay::SetInputChannelCount(int32_t) {
  ZTHROW(-1, "SetInputChannelCount not implemented in ZSignalBay, should be overridden!");
}

int32_t ZSignalBay::GetInputChannelCount() { return CountAudioImports(); }

void ZSignalBay::SetOutputChannelCount(int32_t) {
  ZTHROW(-1, "SetOutputChannelCount not implemented in ZSignalBay, should be overridden!");
}

int32_t ZSignalBay::GetOutputChannelCount() { return CountAudioExports(); }

// --- port lists ---

void ZSignalBay::ListPort(ZPort* port, bool import) {
  // A port that is not a signal port, or whose type is neither audio nor control, is left out of
  // the lists. UnlistPort picks the list by the type again, so the type has to stay the same while
  // the port is listed.
  ZSignalPort* signal = port ? port->AsSignalPort() : nullptr;
  if (!signal) return;
  if (port->GetType() == ZPort::kAudio)
    (import ? audioImports : audioExports).PushBack(signal);
  else if (port->GetType() == ZPort::kControl)
    (import ? controlImports : controlExports).PushBack(signal);
}

void ZSignalBay::UnlistPort(ZPort* port, bool import) {
  ZSignalPort* signal = port ? port->AsSignalPort() : nullptr;
  if (!signal) return;
  if (port->GetType() == ZPort::kAudio)
    (import ? audioImports : audioExports).Remove(signal);
  else if (port->GetType() == ZPort::kControl)
    (import ? controlImports : controlExports).Remove(signal);
}

void ZSignalBay::OnImportAdded(ZPort* port) { ListPort(port, true); }

void ZSignalBay::OnExportAdded(ZPort* port) { ListPort(port, false); }

// A port this bay gave up no longer draws on its supplier for this bay, even while it is still
// routed.
void ZSignalBay::OnImportRemoved(ZPort* port) {
  UnlistPort(port, true);
  ZSignalPort* signal = port ? port->AsSignalPort() : nullptr;
  // A port that still has an owner keeps its count: a network that stops publishing a child's
  // import does not take the child's supply away.
  if (signal && !signal->GetOwner() && signal->countedSupplier) {
    ZSignalBay* supplier = signal->countedSupplier;
    signal->countedSupplier = nullptr;
    Release(supplier);
  }
}

void ZSignalBay::OnExportRemoved(ZPort* port) { UnlistPort(port, false); }

// The index counts audio imports alone. With imports in the order audio, control, audio, index 1
// gives the third import and index 2 gives null.
ZSignalPort* ZSignalBay::GetAudioImport(int index) const {
  return index >= 0 && index < audioImports.Count() ? audioImports.GetAt(index) : nullptr;
}

ZSignalPort* ZSignalBay::GetAudioExport(int index) const {
  return index >= 0 && index < audioExports.Count() ? audioExports.GetAt(index) : nullptr;
}

ZSignalPort* ZSignalBay::GetControlImport(int index) const {
  return index >= 0 && index < controlImports.Count() ? controlImports.GetAt(index) : nullptr;
}

ZSignalPort* ZSignalBay::GetControlExport(int index) const {
  return index >= 0 && index < controlExports.Count() ? controlExports.GetAt(index) : nullptr;
}

boost::shared_ptr<ZSignalBay> ZSignalBay::GetSignalBay(int index) const {
  boost::shared_ptr<ZBay> child = GetBay(index);
  if (!child || !child->AsSignalBay()) return boost::shared_ptr<ZSignalBay>();
  return boost::static_pointer_cast<ZSignalBay>(child);
}

// --- routes and activation ---

void ZSignalBay::Route(int importPosition, ZBay* bay, int exportPosition) {
  ZSignalBay* sinkBay = FindSink();
  ProcessingLockHolder hold(sinkBay ? sinkBay->processingLock.get() : nullptr);
  ZBay::Route(importPosition, bay, exportPosition);
}

void ZSignalBay::Unroute(int importPosition, ZBay* bay, int exportPosition) {
  ZSignalBay* sinkBay = FindSink();
  ProcessingLockHolder hold(sinkBay ? sinkBay->processingLock.get() : nullptr);
  ZBay::Unroute(importPosition, bay, exportPosition);
}

// Only a route that becomes its import's first connection draws on the supplier; the others
// take no request slot.
void ZSignalBay::CheckRoute(int importPosition, ZBay* bay, int exportPosition) {
  ZBay::CheckRoute(importPosition, bay, exportPosition);
  if (GetImport(importPosition)->GetConnectionCount() > 0) return;
  ZBay* owner = bay->GetExport(exportPosition)->GetOwner();
  ZSignalBay* supplier = owner ? owner->AsSignalBay() : nullptr;
  // AcceptRequest ignores a request beyond its slots, so a supplier with more active consumers
  // than slots would never see its last one ask and would not pass the request upstream.
  if (supplier && supplier->CountConsumingImports() >= kMaxRequests)
    ZTHROW(-1, std::string("Cannot route bay '") + supplier->GetName() + "' into bay '" + GetName() +
                   "': it already feeds " + std::to_string(kMaxRequests) + " imports.");
}

// Inactive consumers count too, so activating them later cannot exceed the limit. Take an export
// connected to A, B and A again, where B's first connection leads elsewhere: A is counted at c =
// 0, B is skipped, and the second A is found at d = 0 and skipped, which gives 1.
int ZSignalBay::CountConsumingImports() {
  int count = 0;
  for (int j = 0; j < CountExports(); ++j) {
    ZPort* out = GetExport(j);
    if (out->GetOwner() != this) continue;
    for (int c = 0; c < out->GetConnectionCount(); ++c) {
      ZPort* in = out->GetConnectedPort(c);
      if (!in || in->GetConnectedPort(0) != out) continue;
      bool counted = false;
      for (int d = 0; d < c && !counted; ++d) counted = out->GetConnectedPort(d) == in;
      if (!counted) ++count;
    }
  }
  return count;
}

// Goes by the owner of the far port, not by the bay recorded with the connection, which may be a
// network that published the port. The result is null for an unrouted import, a port without an
// owner or a plain bay.
ZSignalBay* ZSignalBay::SupplierOf(ZPort* import) {
  ZPort* far = import ? import->GetConnectedPort(0) : nullptr;
  ZBay* owner = far ? far->GetOwner() : nullptr;
  return owner ? owner->AsSignalBay() : nullptr;
}

// Compares the supplier this import should count on with the one it does count on, so a repeated
// call changes nothing. An inactive bay wants none, which lets Deactivate release through the same
// path by which Activate acquires.
void ZSignalBay::UpdateSupplierCount(ZSignalPort* import) {
  ZSignalBay* wanted = nullptr;
  if (active && import->GetOwner() == this && import->GetDirection() == ZPort::kImport) wanted = SupplierOf(import);
  ZSignalBay* counted = import->countedSupplier;
  if (wanted == counted) return;
  import->countedSupplier = wanted;
  // The new supplier is taken before the old one is let go, so a bay upstream of both stays
  // active throughout.
  if (wanted) Acquire(wanted);
  if (counted) Release(counted);
}

void ZSignalBay::Acquire(ZSignalBay* supplier) {
  // Activation spreads upstream when the count leaves 0; a second consumer just raises it from 1
  // to 2.
  if (supplier->activationCount == 0) supplier->Activate();
  ++supplier->activationCount;
}

void ZSignalBay::Release(ZSignalBay* supplier) {
  if (supplier->activationCount <= 0) return;
  // With two consumers the first release goes from 2 to 1 and the bay stays active. The second
  // reaches 0, and Deactivate then releases this bay's own suppliers in turn.
  if (--supplier->activationCount == 0) supplier->Deactivate();
}

void ZSignalBay::Activate() {
  if (active) return;
  // Set before the walk: UpdateSupplierCount reads it to decide that suppliers are wanted, and if
  // the walk comes back to this bay the test above ends it.
  active = true;
  for (int i = 0; i < CountImports(); ++i)
    if (ZSignalPort* port = GetImport(i)->AsSignalPort()) UpdateSupplierCount(port);
}

void ZSignalBay::Deactivate() {
  if (!active) return;
  active = false;
  for (int i = 0; i < CountImports(); ++i)
    if (ZSignalPort* port = GetImport(i)->AsSignalPort()) UpdateSupplierCount(port);
}

ZSignalBay* ZSignalBay::FindSink() {
  if (!active) return nullptr;
  if (sink) return this;
  std::unique_ptr<ZLockedList<ZBay*>> below = CollectDownstream(true, true);
  for (int i = 0; i < below->Count(); ++i) {
    ZSignalBay* bay = below->GetAt(i)->AsSignalBay();
    if (bay && bay->sink) return bay;
  }
  return nullptr;
}

// --- format, set-up ---

void ZSignalBay::SetMaxBuffer(int32_t frames) {
  if (frames < 1)
    ZTHROW(-1, std::string("The maximum buffer of bay '") + GetName() + "' must be at least one frame, not " +
                   std::to_string(frames) + ".");
  maxBuffer = frames;
  ZTrace("%s maxbuffer to %d\n", GetName(), frames);
  for (int i = 0; i < CountBays(); ++i)
    if (boost::shared_ptr<ZSignalBay> child = GetSignalBay(i)) child->SetMaxBuffer(frames);
  AllocateBuffers();
}

bool ZSignalBay::AllocateBuffers() {
  // With children the buffers are already made: SetMaxBuffer has called that of each signal child,
  // which ends in the child's own AllocateBuffers.
  if (CountBays() > 0) return true;
  for (int i = 0; i < CountImports(); ++i)
    if (ZSignalPort* port = GetImport(i)->AsSignalPort()) port->AllocateBuffer();
  for (int j = 0; j < CountExports(); ++j)
    if (ZSignalPort* port = GetExport(j)->AsSignalPort()) port->AllocateBuffer();
  return true;
}

void ZSignalBay::OnSampleRateChanged() {}

void ZSignalBay::SetDefaults() {
  for (int i = 0; i < CountBays(); ++i)
    if (boost::shared_ptr<ZSignalBay> child = GetSignalBay(i)) child->SetDefaults();
}

bool ZSignalBay::Prepare() {
  // Made once and kept by later calls, because ProcessingLockHolder works through a plain pointer
  // to it.
  if (!processingLock) processingLock.reset(new ZSemaphore("processing lock", 1));
  for (int i = 0; i < CountBays(); ++i)
    if (boost::shared_ptr<ZSignalBay> child = GetSignalBay(i)) child->Prepare();
  return true;
}

void ZSignalBay::Reset() {
  for (int i = 0; i < CountBays(); ++i)
    if (boost::shared_ptr<ZSignalBay> child = GetSignalBay(i)) child->Reset();
}

void ZSignalBay::SetLatency(int32_t frames) { latency = frames; }

// Children with 64 and 128 frames give 192. A child network adds its own sum, and a plain bay adds
// nothing.
int32_t ZSignalBay::GetTotalLatency() {
  if (CountBays() == 0) return latency;
  int32_t sum = 0;
  for (int i = 0; i < CountBays(); ++i)
    if (boost::shared_ptr<ZSignalBay> child = GetSignalBay(i)) sum += child->GetTotalLatency();
  return sum;
}

// --- positions ---

void ZSignalBay::SetPosition(uint64_t position, bool upstream) {
  // The offset cannot be worked out yet, since it depends on the position the next consumer asks
  // for; AcceptRequest completes the rebase.
  rebasePending = true;
  basePosition = int64_t(position);
  blockPosition = position;
  positionOffset = 0;
  // Suppliers are asked at this bay's own block position, so with their offsets at 0 they follow
  // the new time line.
  if (upstream) ClearPositionOffset(true);
}

uint64_t ZSignalBay::GetBlockPosition() { return blockPosition; }

void ZSignalBay::ObserveElement(const boost::shared_ptr<ZElement>& element) {
  observedElements.emplace_back(element, this);
}

void ZSignalBay::ReleaseElement(boost::shared_ptr<ZElement>& element) {
  if (!element) return;
  for (auto binding = observedElements.begin(); binding != observedElements.end();) {
    if (binding->GetElement() == element)
      binding = observedElements.erase(binding);  // the binding lets the element go
    else
      ++binding;
  }
  element.reset();
}

void ZSignalBay::ClearPositionOffset(bool upstream) {
  positionOffset = 0;
  if (!upstream) return;
  std::unique_ptr<ZLockedList<ZBay*>> above = CollectUpstream(true, true);
  for (int i = 0; i < above->Count(); ++i)
    if (ZSignalBay* bay = above->GetAt(i)->AsSignalBay()) bay->positionOffset = 0;
}

// --- the cycle ---

void ZSignalBay::RequestInputs() {
  for (int i = 0; i < CountImports(); ++i) {
    ZSignalPort* port = GetImport(i)->AsSignalPort();
    if (!port) continue;
    port->SetRequest(blockPosition, framesRequested);
    ZSignalBay* supplier = SupplierOf(port);
    if (!supplier) {
      port->SetReady(true);
      continue;
    }
    // Stays false until the supplier's Process has run, which is how this bay's Process knows that
    // it still has to run it.
    port->SetReady(false);
    port->SetAvailable(0);
    supplier->AcceptRequest(port);
  }
}

void ZSignalBay::AcceptRequest(ZSignalPort* port) {
  if (!active || !port || requestCount >= kMaxRequests) return;
  requests[requestCount] = port;
  const uint64_t requested = port->GetRequestPosition();
  // After SetPosition(1000), a request at 5000 gives an offset of 4000 and a block position of
  // 1000; the next request, at 5512, maps to 1512. A negative offset works as well, because the
  // unsigned subtraction below wraps: base 5000 with a request at 1000 gives -4000 and again lands
  // on 5000.
  if (rebasePending) {
    rebasePending = false;
    positionOffset = int64_t(requested) - basePosition;
  }
  blockPosition = requested - uint64_t(positionOffset);
  if (port->GetRequestFrames() > framesRequested) framesRequested = port->GetRequestFrames();
  // With an activation count of 2, a first request for 256 frames is stored and waits. A second
  // for 512 raises framesRequested to 512 and sends the request upstream; asking earlier would
  // have passed on the smaller count.
  if (++requestCount == activationCount) RequestInputs();
}

void ZSignalBay::Process() {
  uint32_t frames = framesRequested;
  processStartTime = NowMicroseconds();
  for (int i = 0; i < CountImports(); ++i) {
    ZSignalPort* port = GetImport(i)->AsSignalPort();
    if (!port) continue;
    ZPort* far = port->GetConnectedPort(0);
    ZSignalPort* supplied = far ? far->AsSignalPort() : nullptr;
    ZSignalBay* supplier = SupplierOf(port);
    if (!supplied || !supplier) {
      port->SetAvailable(0);
    } else {
      // A supplier marks its requesting imports ready when it finishes, so a second import fed by
      // the same supplier finds its flag set and does not run it again.
      if (!port->IsReady()) supplier->Process();
      port->SetAvailable(supplied->GetAvailable());
    }
    // Control imports do not limit the block. When 512 frames are asked and two audio imports have
    // 512 and 300, this bay processes 300.
    if (port->GetType() == ZPort::kAudio && port->GetAvailable() < frames) frames = port->GetAvailable();
  }
  // Every port buffer is maxBuffer frames long; a larger request is served in part.
  if (frames > uint32_t(maxBuffer)) frames = uint32_t(maxBuffer);
  ProcessBuffer(blockPosition, frames, 0, CountExports());
  framesProcessed = frames;
  // Back to 0 so that AcceptRequest finds the largest count of the next cycle, not of this one.
  framesRequested = 0;
  for (int r = 0; r < requestCount; ++r) {
    ZSignalPort* consumer = requests[r];
    // The consumer's first connection names the export that feeds it, so a bay with several
    // exports gives each consumer the matching buffer.
    ZPort* far = consumer->GetConnectedPort(0);
    ZSignalPort* supplied = far ? far->AsSignalPort() : nullptr;
    if (!supplied) continue;
    consumer->SetBuffer(supplied->GetBuffer());
    consumer->SetReady(true);
  }
  processEndTime = NowMicroseconds();
  requestCount = 0;
}

void ZSignalBay::ProcessBuffer(uint64_t, uint32_t, int32_t, int32_t) {}

// Each pass is one cycle with this bay as its end: the request travels to the suppliers as the
// looper's does, so a supplier shared with the live graph serves it once.
void ZSignalBay::RunUntil(uint64_t start, uint64_t end) {
  if (start >= end) return;
  uint64_t position = start;
  while (position < end) {
    const uint64_t left = end - position;
    blockPosition = position;
    // Setting the request directly takes the place of a consumer's. From 0 to 1200 with a maximum
    // buffer of 512, passes that are served in full ask for 512, 512 and 176 frames.
    framesRequested = left < uint64_t(maxBuffer) ? uint32_t(left) : uint32_t(maxBuffer);
    RequestInputs();
    Process();
    // Without this, a source that has run dry would leave the position where it is and the loop
    // would not end.
    if (framesProcessed == 0) break;
    position += framesProcessed;
  }
  blockPosition = position;
}

void ZSignalBay::SpareHook1() {}
void ZSignalBay::SpareHook2() {}
void ZSignalBay::SpareHook3() {}
void ZSignalBay::SpareHook4() {}

// --- presets ---

boost::shared_ptr<ZXMLElement> ZSignalBay::MakePresetElement(const char* name) {
  boost::shared_ptr<ZXMLElement> preset(new ZXMLElement("preset"));
  preset->SetAttribute("name", name ? name : "");
  return preset;
}

boost::shared_ptr<ZXMLElement> ZSignalBay::GetPreset(int index) const {
  return index >= 0 && index < presets.Count() ? presets.GetAt(index) : boost::shared_ptr<ZXMLElement>();
}

// --- diagnostics ---

void ZSignalBay::DumpRoutes() {
  ZBay::DumpRoutes();
  // The number traced is the activation count, so a route into an inactive bay, or a second route
  // into an import, is not in it.
  ZTrace("%ld active routes\n", long(activationCount));
  for (int i = 0; i < CountBays(); ++i)
    if (boost::shared_ptr<ZBay> child = GetBay(i)) ZTrace("%s contained\n", child->GetName());
}

}  // namespace tarvo
