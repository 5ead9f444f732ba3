// ZMeterBay: passes one or two channels through unchanged and publishes meter readings as
// elements that views bind to by name. Each name is the bay's name followed by a suffix, made in
// this order: "MeterCalibration" (discrete "-48 dB", "-96 dB", "-144 dB", the floor of the peak
// readings; default "-96 dB"), "ClipReset" (discrete "Reset Me", "Reset Complete"; any change
// clears the clip counts), "Heartbeat" (0 to 65535, one step per processed buffer), then per
// channel c "ClipCountChannel<c>" (clipping events, 0 to 1000) and "InstPeakdBChannel<c>" (the
// held peak in dB, from the floor to 0). None is archivable or exposed.
//
// The held peak is the largest absolute sample of the last tenth of a second or more: a higher
// peak replaces it at once, a lower one only once more than ceil(rate / 10) frames have passed
// since it was set. A per-channel envelope detector (30 ms attack, 3000 ms release, 3 s hold)
// counts the clipping events.
//
// XML: <bay name="..." class="ZMeterBayClass" numchannels="2">; it writes itself the same way.
//
// Thread rule: ProcessBuffer on the audio thread: it only stores element values (relaxed atomics
// and a change mark; the notices go out when the owner flushes its element tree). HandleZMessage,
// Prepare and Reset on the graph thread; a clip reset there writes the detector's event counter
// without a lock, which at worst loses the count of a clip in the same block.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "ZElementBinding.h"
#include "ZSignalBay.h"

namespace tarvo {

class ZElement;
class ZEnvelopeDetector;

class ZMeterBay : public ZSignalBay {
 public:
  static constexpr int kMaxChannels = 2;

  // "numchannels" channels, each with an audio import "input" and an audio export "output", and
  // the elements above, made with the bay's looper. A "numchannels" outside 1 to 2 (or none)
  // raises ZException -1. Graph thread.
  ZMeterBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper);
  // Stops observing its elements and releases them and the detectors.
  ~ZMeterBay() override;

  const char* GetClassName() override;  // "ZMeterBayClass"
  // "bay" with "name", "class" "ZMeterBayClass" and "numchannels".
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // "ZELEMENTCHANGED" of the calibration sets each peak reading's range and value to the new
  // floor; of the clip reset clears the clip counts; other element changes are ignored. Other
  // messages go to the signal bay. Graph thread.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // A copy with the same channels, ports and fresh elements of its own (made without a looper).
  boost::shared_ptr<ZBay> Clone() override;
  void OnSampleRateChanged() override;
  // Makes the missing detectors at the bay's rate; false when the signal-bay part fails or a
  // detector cannot be made (its ZException passes through).
  bool Prepare() override;
  // Peak readings to -144 dB and the hold state cleared; the clip counts stay.
  void Reset() override;
  void ProcessBuffer(uint64_t position, uint32_t frames, int32_t value, int32_t exportCount) override;

  // Makes the elements (see the top of this file). Graph thread.
  virtual void CreateMeterElements();
  // The channel's detector forgets its clip events (when it exists), then every channel's clip
  // count reads 0. Graph thread.
  virtual void ResetClipCount(int channel);

  uint32_t GetChannelCount() const { return channelCount; }

 protected:
  ZMeterBay(const ZMeterBay& source);

 private:
  void InitialiseHold();
  float CalibrationFloor();  // dB

  uint32_t channelCount;
  boost::shared_ptr<ZElement> clipCount[kMaxChannels];
  boost::shared_ptr<ZElement> peakDb[kMaxChannels];
  boost::shared_ptr<ZElement> calibration;
  boost::shared_ptr<ZElement> clipReset;
  boost::shared_ptr<ZElement> heartbeat;
  ZElementBinding calibrationBinding;  // the bay observes the calibration and the clip reset
  ZElementBinding clipResetBinding;
  uint32_t framesSinceHold[kMaxChannels];
  float heldPeak[kMaxChannels];  // linear amplitude
  float holdLength;              // frames
  std::unique_ptr<ZEnvelopeDetector> detectors[kMaxChannels];  // null until Prepare
  uint16_t heartbeatCount;       // buffers processed, modulo 65536
};

}  // namespace tarvo
