/*
 * Copies audio from import to export and turns each block into element values: a held peak in dB,
 * a clip count and a heartbeat. The constructors make the elements and clear the hold state, while
 * Prepare adds the envelope detectors, without which only the clip counts stand still.
 * ProcessBuffer reads the detectors and hold state and writes the elements. In the other
 * direction, changes to the two choice elements arrive through HandleZMessage, which moves the
 * peak range or clears the clip counts.
 */
#include "ZMeterBay.h"

#include <cmath>
#include <string>

#include "ZBuffer.h"
#include "ZElement.h"
#include "ZEnvelopeDetector.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZSignalPort.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// The floor of the peak readings for the calibration choices "-48 dB", "-96 dB", "-144 dB".
const float kFloors[] = {-48.0f, -96.0f, -144.0f};
const float kSilence = -144.0f;  // dB, the reading of no signal

// The value given is both the default and the starting value, stored after the range that has to
// contain it.
boost::shared_ptr<ZElement> MakeFloat(const std::string& name, ZLooper* looper, float min, float max, float value) {
  boost::shared_ptr<ZElement> element(new ZElement(name.c_str(), ZFLOAT, looper, 0));
  element->archivable = false;
  element->exposed = false;
  element->SetRange(min, max, true);
  element->SetZFloatDefault(value);
  element->SetZFloat(value, true);
  return element;
}

// A choice's index is its position in `values`, so the values are added before one is selected.
boost::shared_ptr<ZElement> MakeChoice(const std::string& name, ZLooper* looper, const char* const* values, int count,
                                       int selected) {
  boost::shared_ptr<ZElement> element(new ZElement(name.c_str(), ZDISCRETE, looper, 0));
  element->archivable = false;
  element->exposed = false;
  for (int i = 0; i < count; ++i) element->AddDiscreteValue(values[i]);
  element->SetDiscreteDefault(selected);
  element->SetDiscrete(selected, true);
  return element;
}

}  // namespace

ZMeterBay::ZMeterBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper)
    : ZSignalBay(element, looper), channelCount(0), holdLength(0.0f), heartbeatCount(0) {
  const int32_t channels = element->GetIntAttribute("numchannels");
  // Checked while still signed and before any loop uses it, because the per-channel arrays have
  // only kMaxChannels slots.
  if (channels < 1 || channels > kMaxChannels)
    ZTHROW(-1, std::string("Meter bay '") + GetName() + "' meters 1 or 2 channels; \"numchannels\" is " +
                   std::to_string(channels) + ".");
  channelCount = uint32_t(channels);
  InitialiseHold();
  for (uint32_t c = 0; c < channelCount; ++c) {
    AddImport(new ZSignalPort("input", ZPort::kAudio));
    AddExport(new ZSignalPort("output", ZPort::kAudio));
  }
  // Virtual, but called from a constructor it runs this class's version even when a subclass
  // overrides it.
  CreateMeterElements();
}

// Hold state and elements are made afresh rather than shared with the source, and the detectors
// start null, so a copy needs its own Prepare before it counts clips.
ZMeterBay::ZMeterBay(const ZMeterBay& source)
    : ZSignalBay(source), channelCount(source.channelCount), holdLength(0.0f), heartbeatCount(0) {
  InitialiseHold();
  CreateMeterElements();
}

void ZMeterBay::InitialiseHold() {
  // A tenth of a second in frames, rounded up: 4800 at 48000 Hz, 4410 at 44100 Hz.
  holdLength = std::ceil(GetSampleRate() / 10.0f);
  for (int c = 0; c < kMaxChannels; ++c) {
    framesSinceHold[c] = 0;
    heldPeak[c] = 0.0f;
  }
}

// Defined here because destroying the unique_ptrs needs the complete ZEnvelopeDetector, which the
// header only declares.
ZMeterBay::~ZMeterBay() = default;

const char* ZMeterBay::GetClassName() { return "ZMeterBayClass"; }

boost::shared_ptr<ZXMLElement> ZMeterBay::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> xml(new ZXMLElement("bay"));
  xml->SetAttribute("name", GetName());
  xml->SetAttribute("class", "ZMeterBayClass");
  xml->SetIntAttribute("numchannels", int(channelCount));
  return xml;
}

boost::shared_ptr<ZBay> ZMeterBay::Clone() { return boost::shared_ptr<ZBay>(new ZMeterBay(*this)); }

void ZMeterBay::CreateMeterElements() {
  // The order must match kFloors, since CalibrationFloor uses the selected index there: choice 1,
  // "-96 dB", gives -96.
  static const char* const kCalibrations[] = {"-48 dB", "-96 dB", "-144 dB"};
  static const char* const kResets[] = {"Reset Me", "Reset Complete"};
  const std::string name = GetName();
  ZLooper* looper = GetLooper();
  calibration = MakeChoice(name + "MeterCalibration", looper, kCalibrations, 3, 1);
  clipReset = MakeChoice(name + "ClipReset", looper, kResets, 2, 1);
  heartbeat = MakeFloat(name + "Heartbeat", looper, 0.0f, 65535.0f, 0.0f);
  AddElement(calibration);
  AddElement(clipReset);
  AddElement(heartbeat);
  calibrationBinding = ZElementBinding(calibration, this);
  clipResetBinding = ZElementBinding(clipReset, this);
  // Read after the calibration element exists, so the peak readings start with the range of its
  // selected choice.
  const float floor = CalibrationFloor();
  for (uint32_t c = 0; c < channelCount; ++c) {
    const std::string channel = std::to_string(c);
    clipCount[c] = MakeFloat(name + "ClipCountChannel" + channel, looper, 0.0f, 1000.0f, 0.0f);
    peakDb[c] = MakeFloat(name + "InstPeakdBChannel" + channel, looper, floor, 0.0f, floor);
    AddElement(clipCount[c]);
    AddElement(peakDb[c]);
  }
}

float ZMeterBay::CalibrationFloor() {
  // Answers the -96 dB floor while there is no calibration element; the clamping below keeps an
  // index outside 0 to 2 from reading past kFloors.
  int index = calibration ? calibration->GetDiscrete() : 1;
  if (index < 0) index = 0;
  if (index > 2) index = 2;
  return kFloors[index];
}

void ZMeterBay::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message || message->what != ZELEMENTCHANGED) {
    ZSignalBay::HandleZMessage(message);
    return;
  }
  ZElementId id = 0;
  if (!message->FindItem("elementid", id)) return;
  if (calibration && id == ToElementId(calibration.get())) {
    const float floor = CalibrationFloor();
    for (uint32_t c = 0; c < channelCount; ++c) {
      // The range moves first, so the new floor already lies inside it when it is stored as the
      // value.
      peakDb[c]->SetRange(floor, 0.0f, false);
      peakDb[c]->SetZFloat(floor, false);
    }
  } else if (clipReset && id == ToElementId(clipReset.get())) {
    // One call clears a single detector but all count elements, so it takes a call per channel to
    // clear every detector.
    for (uint32_t c = 0; c < channelCount; ++c) ResetClipCount(int(c));
  }
}

void ZMeterBay::ResetClipCount(int channel) {
  // The detector's own counter has to be cleared too, or the next ProcessBuffer would publish the
  // old count again.
  if (channel >= 0 && uint32_t(channel) < channelCount && detectors[channel]) detectors[channel]->SetClipEvents(0);
  for (uint32_t c = 0; c < channelCount; ++c)
    if (clipCount[c]) clipCount[c]->SetZFloat(0.0f, false);
}

void ZMeterBay::OnSampleRateChanged() {
  ZSignalBay::OnSampleRateChanged();
  // A hold in progress keeps its frame count and is measured against the new length from here on.
  holdLength = std::ceil(GetSampleRate() / 10.0f);
}

bool ZMeterBay::Prepare() {
  if (!ZSignalBay::Prepare()) return false;
  for (uint32_t c = 0; c < channelCount; ++c) {
    // A repeated Prepare leaves existing detectors and their clip events alone, and after a
    // failure it goes on with the missing ones.
    if (detectors[c]) continue;
    std::unique_ptr<ZEnvelopeDetector> detector(ZEnvelopeDetector::Create(false));
    if (!detector) return false;
    detector->SetSampleRate(GetSampleRate());
    detector->SetAttack(30.0f);
    detector->SetRelease(3000.0f);
    detector->SetHoldTime(3.0f);
    // Stored only once configured, so an exception on the way leaves the slot null for a later
    // Prepare to fill.
    detectors[c] = std::move(detector);
  }
  return true;
}

void ZMeterBay::Reset() {
  ZSignalBay::Reset();
  for (uint32_t c = 0; c < channelCount; ++c) {
    if (peakDb[c]) peakDb[c]->SetZFloat(kSilence, false);
    // With a held peak of zero, the next block's peak replaces it at once, however quiet.
    heldPeak[c] = 0.0f;
    framesSinceHold[c] = 0;
  }
}

// Per channel: pass the audio, hold the peak, keep the detector's clip count, publish both.
void ZMeterBay::ProcessBuffer(uint64_t, uint32_t frames, int32_t, int32_t) {
  for (uint32_t c = 0; c < channelCount; ++c) {
    ZSignalPort* in = GetAudioImport(int(c));
    ZSignalPort* out = GetAudioExport(int(c));
    if (!in || !out || !in->GetBuffer() || !out->GetBuffer()) continue;
    const ZBuffer* input = in->GetBuffer();
    out->GetBuffer()->Copy(input);

    const float peak = input->GetPeak();
    framesSinceHold[c] += frames;
    // An equal peak also restarts the hold. At 48000 Hz with blocks of 512 frames, a lower peak is
    // ignored for nine blocks (4608 frames) and taken on the tenth (5120, more than 4800).
    if (peak >= heldPeak[c] || float(framesSinceHold[c]) > holdLength) {
      heldPeak[c] = peak;
      framesSinceHold[c] = 0;
    }
    // Zero has no finite logarithm, so it reads as kSilence; a held peak of 0.5 gives about -6 dB.
    const float level = heldPeak[c] > 0.0f ? 20.0f * std::log10(heldPeak[c]) : kSilence;

    if (detectors[c]) detectors[c]->Process(input);
    peakDb[c]->SetZFloat(level, false);
    if (detectors[c]) {
      const float clips = float(detectors[c]->GetClipEvents());
      // Stored only when it differs, so a block without new clips does not mark the element as
      // changed.
      if (clipCount[c]->GetZFloat() != clips) clipCount[c]->SetZFloat(clips, false);
    }
    out->SetAvailable(frames);
  }
  // The 16-bit counter wraps from 65535 to 0, which keeps it inside the element's range, and a
  // float holds each of these values exactly.
  ++heartbeatCount;
  heartbeat->SetZFloat(float(heartbeatCount), false);
}

}  // namespace tarvo
