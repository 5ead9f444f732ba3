/*
 * Keeps the device lists and the format chosen for each side, and records the block size, rate and
 * state flags that others set. AddDevice fills a dictionary per side, the query methods read it by
 * position, and SetFormat looks a device up by name, checks the format against its description and
 * stores both. The open and running flags are independent: neither Open nor Start looks at the
 * other's flag.
 */
#include "ZSignalDriver.h"

#include <iterator>

#include "ZDictionary.h"
#include "ZException.h"
#include "ZString.h"

namespace tarvo {

namespace {

typedef boost::shared_ptr<DeviceDescription> DevicePointer;

// Compares with ==, so a float rate has to match a listed one exactly; nothing is rounded or
// converted.
template <typename T>
bool Lists(const ZLockedVector<T>& values, T value) {
  for (int i = 0; i < values.Count(); ++i)
    if (values.GetAt(i) == value) return true;
  return false;
}

// Only appends, so a caller that wants an exact copy empties `to` first.
template <typename T>
void CopyInto(const ZLockedVector<T>& from, ZLockedVector<T>& to) {
  for (int i = 0; i < from.Count(); ++i) to.PushBack(from.GetAt(i));
}

}  // namespace

ZSignalDriver::ZSignalDriver()
    : inputDevices(new ZDictionary()),
      outputDevices(new ZDictionary()),
      inputChannels(0),
      inputSampleRate(0.0f),
      inputBits(0),
      outputChannels(0),
      sampleRate(0.0f),
      outputBits(0),
      blockSize(0),
      looper(nullptr),
      open(false),
      running(false) {}

ZSignalDriver::~ZSignalDriver() {}

uint64_t ZSignalDriver::GetMsTime() {
  ZTHROW(-1, "Illegal call to ZSignalDriver::GetMsTime()...use subclass instead");
}

void ZSignalDriver::SpareDriverHook() {}

int32_t ZSignalDriver::GetDeviceCount(bool input) { return (input ? inputDevices : outputDevices)->CountItems(); }

// Turns a position into a name and looks that name up; a negative index, or one at or past the
// count, gives a null pointer.
DevicePointer ZSignalDriver::DeviceAt(bool input, int32_t index) {
  const ZMessage::ItemMap& items = (input ? inputDevices : outputDevices)->GetItems();
  if (index < 0 || size_t(index) >= items.size()) return DevicePointer();
  DevicePointer device;
  (input ? inputDevices : outputDevices)->FindItem(std::next(items.begin(), index)->first.c_str(), device);
  return device;
}

boost::shared_ptr<ZString> ZSignalDriver::GetDeviceName(bool input, int32_t index) {
  const ZMessage::ItemMap& items = (input ? inputDevices : outputDevices)->GetItems();
  if (index < 0 || size_t(index) >= items.size()) return boost::shared_ptr<ZString>(new ZString(""));
  return boost::shared_ptr<ZString>(new ZString(std::next(items.begin(), index)->first));
}

void ZSignalDriver::GetDeviceFormats(bool input, int32_t index, ZLockedVector<float>& rates,
                                     ZLockedVector<int32_t>& channelCounts, ZLockedVector<int32_t>& bitDepths) {
  rates.Clear();
  channelCounts.Clear();
  bitDepths.Clear();
  // The shared pointer keeps the description alive while its three lists are copied.
  DevicePointer device = DeviceAt(input, index);
  if (!device) return;
  CopyInto(device->sampleRates, rates);
  CopyInto(device->channelCounts, channelCounts);
  CopyInto(device->bitDepths, bitDepths);
}

bool ZSignalDriver::SetFormat(bool input, boost::shared_ptr<ZString> deviceName, int32_t channels, float rate,
                              int32_t bits) {
  // References to the chosen side's members, so one body serves both sides. The output side's rate
  // is `sampleRate`, the field SetSampleRate also writes, so whichever of the two runs last
  // decides it.
  DevicePointer& chosen = input ? inputDevice : outputDevice;
  int32_t& sideChannels = input ? inputChannels : outputChannels;
  float& sideRate = input ? inputSampleRate : sampleRate;
  int32_t& sideBits = input ? inputBits : outputBits;

  if (!deviceName) {
    // Stored before the device count is looked at, so these values stay even when the answer is
    // false; the side's device is then left as it was.
    sideChannels = 2;
    sideRate = rate;
    sideBits = 16;
    if (GetDeviceCount(input) == 0) return false;
    chosen = DeviceAt(input, 0);
    return true;
  }

  // The lookup fills a local pointer and the members are written only after the last check, so a
  // format that is refused leaves the previous choice whole.
  DevicePointer device;
  const std::string name = deviceName->ToStdString();
  if (!(input ? inputDevices : outputDevices)->FindItem(name.c_str(), device) || !device)
    ZTHROW(-1, "Attempt to use unknown audio device \"" + name + "\"");
  if (!Lists(device->channelCounts, channels)) ZTHROW(-1, "Attempt to use unsupported input channel count");
  if (!Lists(device->sampleRates, rate)) ZTHROW(-1, "Attempt to use unsupported input sampling rate");
  if (!Lists(device->bitDepths, bits)) ZTHROW(-1, "Attempt to use unsupported input sample bit depth");
  chosen = device;
  sideChannels = channels;
  sideRate = rate;
  sideBits = bits;
  return true;
}

int32_t ZSignalDriver::Open() {
  open = true;
  return 0;
}

int32_t ZSignalDriver::Close() {
  open = false;
  return 0;
}

int32_t ZSignalDriver::SpareDriverQuery() { return 0; }

void ZSignalDriver::SetBlockSize(uint32_t frames) { blockSize = frames; }

void ZSignalDriver::SetSampleRate(float hertz) { sampleRate = hertz; }

uint32_t ZSignalDriver::GetBlockSize() { return blockSize; }

float ZSignalDriver::GetInputSampleRate() { return inputSampleRate; }

float ZSignalDriver::GetSampleRate() { return sampleRate; }

// The acquire load pairs with the release stores in Start and Stop: a thread that sees the new
// flag also sees what the storing thread wrote before it.
bool ZSignalDriver::IsStopped() { return !running.load(std::memory_order_acquire); }

bool ZSignalDriver::IsRunning() { return running.load(std::memory_order_acquire); }

void ZSignalDriver::Stop() { running.store(false, std::memory_order_release); }

void ZSignalDriver::Start() { running.store(true, std::memory_order_release); }

// Positions follow name order, so a new device can shift the others: adding "A" to a list holding
// only "B" moves "B" from index 0 to 1. An index should not be kept across this call.
void ZSignalDriver::AddDevice(bool input, const char* name, boost::shared_ptr<DeviceDescription> description) {
  (input ? inputDevices : outputDevices)->AddItem(name, description);
}

}  // namespace tarvo
