// ZSignalBay: a bay that moves audio. Every processing bay derives from it; a ZSignalBay of its
// own is the container of a network read from XML ("ZSignalBayClass").
//
// Format. A bay has a sample rate (Hz) and a maximum buffer (frames), the length of every port
// buffer and the most a cycle processes. A network passes both on to its children. They arrive as
// "ZMAXBUFFERCHANGED" ("maxbuf") and "ZSAMPLERATECHANGED" ("rate") messages, or directly:
// SetMaxBuffer, and HandleZMessage with a rate message, from the owner of a network.
//
// Activation. A bay takes part in processing only while routes lead from it to the graph's sink
// (the looper's output bay, which sets itself as sink and activates itself). The activation count
// of a bay is the number of imports of active bays whose first connection leads to a port this
// bay owns, each import counted once; a route that feeds an active bay extends activation
// upstream, and removing the last one withdraws it. Ports resolve to their owners, so networks
// never take part: only leaf bays are activated, requested and processed. Each import is fed by
// its first connection only; a second route into an import is recorded but feeds nothing.
//
// The cycle, once per block, driven on the sink by the signal looper: SetBlockFrames(n),
// RequestInputs(), Process().
// - RequestInputs hands every import the bay's block position and frame count and asks the
//   supplier of each routed import (AcceptRequest). A supplier passes the request on once, when
//   the last of its active consumers has asked, serving the largest count asked of it.
// - Process runs each supplier that has not yet run in this cycle (depth first, in import
//   order), then ProcessBuffer with the smallest frame count available on the audio imports
//   (never more than was asked of it, nor than the maximum buffer; an unrouted audio import gives
//   0), then points every requesting import at this bay's export buffer and marks it ready. A bay
//   runs once per cycle however many consumers it has.
// Nothing in the cycle allocates, locks, or throws.
//
// Up to 64 imports may draw from one bay (the request slots of a cycle); a route that would be
// the 65th is refused with ZException -1.
//
// Latency: each bay has its own (frames); GetTotalLatency of a network is the sum over its
// children, in series or in parallel, which the audio document takes as the graph's latency.
//
// Thread rule: the cycle (SetBlockFrames, RequestInputs, AcceptRequest, Process, ProcessBuffer)
// runs on the thread that renders the graph ("audio thread, lock-free"), one thread per graph;
// everything else on the graph thread between blocks. Route and Unroute on an active bay hold
// the sink's "processing lock", which serialises rewiring of one graph; the cycle takes no lock,
// so callers keep rewiring and rendering apart.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZBay.h"
#include "ZElementBinding.h"
#include "ZLockedList.h"
#include "ZSemaphore.h"

namespace tarvo {

class ZElement;
class ZSignalPort;

class ZSignalBay : public ZBay {
 public:
  // Consuming imports one bay can serve per cycle.
  static constexpr int kMaxRequests = 64;

  // Inactive, not the sink, latency 0, position 0, 44100 Hz, 512 frames, no port buffers and
  // no processing lock until Prepare.
  explicit ZSignalBay(const char* name);
  // The ZBay part from the "bay" element (children and routes), then its "publish" children:
  // each publishes import "import" or, without it, export "export" of the last child named by
  // "bay". One that names no child, or gives neither position, publishes nothing; a position
  // outside the child's lists raises ZException -1. Graph thread.
  ZSignalBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper);
  // Removes the bay's routes (releasing what it holds in activation) and deactivates it.
  ~ZSignalBay() override;

  // "bay" with "name" and "class" "ZSignalBayClass".
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // "ZSETDEFAULTS": SetDefaults. "ZMAXBUFFERCHANGED" with "maxbuf": SetMaxBuffer, then Prepare.
  // "ZSAMPLERATECHANGED": takes "rate" when present and runs OnSampleRateChanged, then forwards
  // the message to the children either way. "ZRESET": Reset. Others are ignored. Graph thread.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // Keep the audio and control port lists.
  void OnImportAdded(ZPort* port) override;
  void OnExportAdded(ZPort* port) override;
  void OnImportRemoved(ZPort* port) override;
  void OnExportRemoved(ZPort* port) override;
  // ZBay's, holding the sink's processing lock while this bay is active. Graph thread.
  void Route(int importPosition, ZBay* bay, int exportPosition) override;
  void Unroute(int importPosition, ZBay* bay, int exportPosition) override;
  // A copy with the format of this bay; inactive, no processing lock. Graph thread.
  boost::shared_ptr<ZBay> Clone() override;
  void DumpRoutes() override;
  ZSignalBay* AsSignalBay() override;  // any thread

  // HandleZMessage of every child, in order. Graph thread.
  virtual void ForwardMessage(boost::shared_ptr<ZMessage> message);
  // Raise ZException -1 "... not implemented in ZSignalBay, should be overridden!"; bays whose
  // channel counts can change override them. Graph thread.
  virtual void SetInputChannelCount(int32_t count);
  virtual int32_t GetInputChannelCount();  // the number of audio imports
  virtual void SetOutputChannelCount(int32_t count);
  virtual int32_t GetOutputChannelCount();  // the number of audio exports
  // After the sample rate changed; empty here. Graph thread.
  virtual void OnSampleRateChanged();
  // A leaf makes the buffer of each import, then each export, at the maximum buffer; true.
  // Subclasses re-size their own buffers here. Graph thread.
  virtual bool AllocateBuffers();
  // SetDefaults / Prepare / Reset of every child, in order. Prepare also makes the processing
  // lock once and answers true. Graph thread, between blocks.
  virtual void SetDefaults();
  virtual bool Prepare();
  virtual void Reset();
  // The cycle; see the top of this file. Audio thread, lock-free.
  virtual void RequestInputs();
  virtual void AcceptRequest(ZSignalPort* port);
  virtual void Process();
  // The per-buffer work: read the imports' buffers, fill the exports' buffers and set each
  // export's available frames. `position` is the block position in frames; `frames` the count
  // to process; the third argument is always 0 and the fourth the export count. Empty here.
  // Audio thread, lock-free, allocation-free.
  virtual void ProcessBuffer(uint64_t position, uint32_t frames, int32_t value, int32_t exportCount);
  // Rebases this bay's time line: the next request maps to `position`, later ones keep that
  // offset; with `upstream`, every bay upstream of this one loses its offset. Graph thread.
  virtual void SetPosition(uint64_t position, bool upstream);
  virtual uint64_t GetBlockPosition();  // frames; audio thread or graph thread between blocks
  // The bay's own processing delay in frames. Graph thread.
  virtual void SetLatency(int32_t frames);
  // An offline pull through this bay, for rendering without a looper: from `start` while the
  // running position is below `end` (frames), each pass asks the suppliers for up to the maximum
  // buffer at the running position (never past `end`), processes this bay and moves the position
  // on by the frames it processed. It stops early when a pass processes nothing (an inactive
  // graph, an unrouted audio import, a source that has run dry); the block position is then where
  // it stopped. Nothing happens when `start` is at or past `end`. On the thread that renders the
  // graph, while nothing else renders it.
  virtual void RunUntil(uint64_t start, uint64_t end);
  // Spare hooks for subclasses: called by nothing, empty here.
  virtual void SpareHook1();
  virtual void SpareHook2();
  virtual void SpareHook3();
  virtual void SpareHook4();

  // Presets kept with the bay, in the order added; the bay holds them until it goes. Graph thread.
  // A new element "preset" with the attribute "name" set to `name` (empty for null), for a
  // caller that stores the bay's state under a name; it is not added to the list.
  virtual boost::shared_ptr<ZXMLElement> MakePresetElement(const char* name);
  void AddPreset(boost::shared_ptr<ZXMLElement> preset) { presets.PushBack(preset); }
  int CountPresets() const { return presets.Count(); }
  // Empty at or past the count.
  boost::shared_ptr<ZXMLElement> GetPreset(int index) const;

  float GetSampleRate() const { return sampleRate; }   // Hz; any thread
  int32_t GetMaxBuffer() const { return maxBuffer; }   // frames; any thread
  // Stores the maximum buffer, passes it to every child, then AllocateBuffers: every port buffer
  // of every leaf below is made again at this length. Below 1 frame raises ZException -1 and
  // changes nothing. The host wrapper calls it on the output network with the host's block size.
  // Graph thread, between blocks.
  void SetMaxBuffer(int32_t frames);
  // The frame count asked of the sink for the next cycle. Audio thread.
  void SetBlockFrames(uint32_t frames) { framesRequested = frames; }
  int32_t GetLatency() const { return latency; }  // frames; any thread
  // A leaf's own latency; a network's is the sum over its children (its own value not counted).
  // Graph thread.
  int32_t GetTotalLatency();

  // The ports of each kind, in the order they joined; null at or past the count. Any thread.
  int CountAudioImports() const { return audioImports.Count(); }
  ZSignalPort* GetAudioImport(int index) const;
  int CountAudioExports() const { return audioExports.Count(); }
  ZSignalPort* GetAudioExport(int index) const;
  int CountControlImports() const { return controlImports.Count(); }
  ZSignalPort* GetControlImport(int index) const;
  int CountControlExports() const { return controlExports.Count(); }
  ZSignalPort* GetControlExport(int index) const;
  // The child at an index as a signal bay; empty outside the list or for a plain bay.
  boost::shared_ptr<ZSignalBay> GetSignalBay(int index) const;

  // Activation (see the top of this file). Graph thread.
  void Activate();
  void Deactivate();
  bool IsActive() const { return active; }                         // any thread
  bool IsSink() const { return sink; }                             // any thread
  int32_t GetActivationCount() const { return activationCount; }  // any thread
  // The sink this bay feeds: itself when it is the sink, null when inactive. Graph thread.
  ZSignalBay* FindSink();

  // Drops the position offset of this bay and, with `upstream`, of every bay upstream. Graph
  // thread.
  void ClearPositionOffset(bool upstream);

  // Stops observing the element and empties the pointer; an empty pointer is left alone. Graph
  // thread.
  void ReleaseElement(boost::shared_ptr<ZElement>& element);

 protected:
  // The copy of Clone: the ZBay copy, this bay's format, port lists rebuilt from the copy's ports.
  ZSignalBay(const ZSignalBay& source);

  // Adds the limit of request slots to ZBay's checks.
  void CheckRoute(int importPosition, ZBay* bay, int exportPosition) override;
  // The output bay marks itself as the graph's sink before it activates itself.
  void SetSink(bool isSink) { sink = isSink; }
  // The bay observes `element` (it is sent "ZATTACHEDTOELEMENT") until ReleaseElement lets it go,
  // the element goes or the bay goes, whichever comes first. Graph thread.
  void ObserveElement(const boost::shared_ptr<ZElement>& element);

 private:
  friend class ZSignalPort;

  void Initialise();
  void Publish(boost::shared_ptr<ZXMLElement> element);
  void ListPort(ZPort* port, bool import);
  void UnlistPort(ZPort* port, bool import);
  // Keeps the import's count on its supplier in step with the activation rule; called whenever
  // the import's connections change and when this bay is activated or deactivated.
  void UpdateSupplierCount(ZSignalPort* import);
  static void Acquire(ZSignalBay* supplier);
  static void Release(ZSignalBay* supplier);
  static ZSignalBay* SupplierOf(ZPort* import);
  // Distinct imports whose first connection leads to an export this bay owns.
  int CountConsumingImports();

  bool sink;
  // The ports by kind; they are also in ZBay's lists and are never owned here.
  ZLockedList<ZSignalPort*> audioImports{"AudioImportList"};
  ZLockedList<ZSignalPort*> audioExports{"AudioExportList"};
  ZLockedList<ZSignalPort*> controlImports{"ControlImportList"};
  ZLockedList<ZSignalPort*> controlExports{"ControlExportList"};
  ZLockedList<boost::shared_ptr<ZXMLElement>> presets{"PresetList"};  // owned; a copy starts empty
  std::vector<ZElementBinding> observedElements;  // what ObserveElement bound; a copy starts empty
  ZSignalPort* requests[kMaxRequests];  // consumers' imports that asked in this cycle; not owned
  int32_t requestCount;
  uint64_t blockPosition;       // frames, in this bay's time line
  uint32_t framesRequested;     // the largest count asked in this cycle; 0 between cycles
  uint32_t framesProcessed;     // what the last Process handed ProcessBuffer
  int64_t positionOffset;       // frames, subtracted from every requested position
  bool rebasePending;
  int64_t basePosition;         // frames; what SetPosition asked for
  uint64_t processStartTime;    // microseconds, monotonic; for diagnostics only
  uint64_t processEndTime;
  std::unique_ptr<ZSemaphore> processingLock;  // made by the first Prepare
  bool active;
  int32_t activationCount;
  int32_t latency;              // frames
  float sampleRate;             // Hz
  int32_t maxBuffer;            // frames
};

}  // namespace tarvo
