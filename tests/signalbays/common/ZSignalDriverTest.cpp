/*
 * Checks how a ZSignalDriver lists devices, chooses a format and keeps its running flag, without
 * opening real audio hardware. The tests register hand-made device descriptions under a direction
 * and a name, then ask for formats by name or with a null name and read the result back through
 * the getters. Input and output are kept apart throughout, in the device lists as well as in the
 * chosen format. Each test builds its own driver, so no state passes from one to the next.
 */
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZException.h"
#include "ZLockedVector.h"
#include "ZSignalDriver.h"
#include "ZString.h"

using namespace tarvo;

namespace {

// A driver whose devices the test lists.
class DeviceDriver : public ZSignalDriver {
 public:
  using ZSignalDriver::AddDevice;
};

// Builds a description from the three lists, keeping their order. Channels and bits are both
// int32_t lists, so swapping them at a call still compiles.
boost::shared_ptr<DeviceDescription> Device(std::vector<int32_t> channels, std::vector<float> rates,
                                            std::vector<int32_t> bits) {
  boost::shared_ptr<DeviceDescription> device(new DeviceDescription());
  for (int32_t c : channels) device->channelCounts.PushBack(c);
  for (float r : rates) device->sampleRates.PushBack(r);
  for (int32_t b : bits) device->bitDepths.PushBack(b);
  return device;
}

// Wraps a literal for SetFormat, where a null pointer, unlike any name made here, asks for the
// default device.
boost::shared_ptr<ZString> Name(const char* name) { return boost::shared_ptr<ZString>(new ZString(name)); }

// Copies a locked list into a plain vector so that a whole list, order included, can be compared
// in one expectation.
template <typename T>
std::vector<T> Values(const ZLockedVector<T>& list) {
  std::vector<T> values;
  for (int i = 0; i < list.Count(); ++i) values.push_back(list.GetAt(i));
  return values;
}

TEST(ZSignalDriver, ANewDriverHasNoDevicesNoFormatAndIsStopped) {
  ZSignalDriver driver;
  EXPECT_EQ(driver.GetDeviceCount(true), 0);
  EXPECT_EQ(driver.GetDeviceCount(false), 0);
  // The result is dereferenced at once, so even with no devices the driver must return an empty
  // string and not a null pointer.
  EXPECT_EQ(driver.GetDeviceName(true, 0)->ToStdString(), "");
  EXPECT_TRUE(driver.IsStopped());
  EXPECT_FALSE(driver.IsOpen());
  EXPECT_EQ(driver.GetSampleRate(), 0.0f);
  EXPECT_EQ(driver.GetInputSampleRate(), 0.0f);
  EXPECT_EQ(driver.GetBlockSize(), 0u);
  EXPECT_EQ(driver.GetLooper(), nullptr);
  try {
    driver.GetMsTime();
    // Reached only if GetMsTime returns; without it a call that threw nothing would pass
    // unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_EQ(e.GetMessage().ToStdString(), "Illegal call to ZSignalDriver::GetMsTime()...use subclass instead");
  }
}

TEST(ZSignalDriver, StartAndStopOnlyToggleTheRunningFlag) {
  ZSignalDriver driver;
  driver.Start();
  EXPECT_TRUE(driver.IsRunning());
  EXPECT_FALSE(driver.IsStopped());
  driver.Stop();
  EXPECT_FALSE(driver.IsRunning());
  EXPECT_TRUE(driver.IsStopped());
}

TEST(ZSignalDriver, WithoutADeviceNameTheFormatIsTwoChannelsOfSixteenBitsAtTheRate) {
  DeviceDriver driver;
  // With no output device the call returns false, yet the format is stored: the rate is taken from
  // the request, while 1 channel and 24 bits give way to 2 and 16.
  EXPECT_FALSE(driver.SetFormat(false, boost::shared_ptr<ZString>(), 1, 48000.0f, 24));
  EXPECT_EQ(driver.GetOutputChannels(), 2);
  EXPECT_EQ(driver.GetSampleRate(), 48000.0f);
  EXPECT_EQ(driver.GetOutputBits(), 16);
  EXPECT_EQ(driver.GetOutputDevice(), nullptr);

  // Neither device lists 96000 Hz or 24 bits, so the success below shows that a request without a
  // name isn't checked against the device's lists.
  boost::shared_ptr<DeviceDescription> a = Device({1}, {8000.0f}, {8}), b = Device({2}, {44100.0f}, {16});
  driver.AddDevice(true, "B", b);
  driver.AddDevice(true, "A", a);
  EXPECT_TRUE(driver.SetFormat(true, boost::shared_ptr<ZString>(), 1, 96000.0f, 24));
  EXPECT_EQ(driver.GetInputDevice(), a);  // the first in name order
  EXPECT_EQ(driver.GetInputChannels(), 2);
  EXPECT_EQ(driver.GetInputSampleRate(), 96000.0f);
  EXPECT_EQ(driver.GetInputBits(), 16);
}

TEST(ZSignalDriver, ANamedDeviceMustSupportTheChannelsTheExactRateAndTheBitsInThatOrder) {
  // One request and its expected outcome. The row with 3 channels, rate 1 and 8 bits is wrong in
  // all three, and its message shows that channels are checked first. "In" asked for as an output
  // is unknown because names are looked up per direction.
  struct Case {
    bool input;
    const char* device;
    int32_t channels;
    float rate;
    int32_t bits;
    const char* refusal;  // null: accepted
  } cases[] = {
      {false, "Out", 2, 48000.0f, 16, nullptr},
      {false, "Out", 2, 44100.5f, 16, "Attempt to use unsupported input sampling rate"},
      {false, "Out", 3, 48000.0f, 16, "Attempt to use unsupported input channel count"},
      {false, "Out", 3, 1.0f, 8, "Attempt to use unsupported input channel count"},
      {false, "Out", 2, 48000.0f, 8, "Attempt to use unsupported input sample bit depth"},
      {false, "Nowhere", 2, 48000.0f, 16, "Attempt to use unknown audio device \"Nowhere\""},
      {false, "In", 1, 32000.0f, 24, "Attempt to use unknown audio device \"In\""},
      {true, "In", 1, 32000.0f, 24, nullptr},
      {true, "In", 1, 44100.0f, 24, "Attempt to use unsupported input sampling rate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input ? "input " : "output ") + c.device + " " + std::to_string(c.rate));
    DeviceDriver driver;
    boost::shared_ptr<DeviceDescription> out = Device({1, 2}, {44100.0f, 48000.0f}, {16, 24});
    boost::shared_ptr<DeviceDescription> in = Device({1}, {32000.0f}, {24});
    driver.AddDevice(false, "Out", out);
    driver.AddDevice(true, "In", in);
    // A format chosen before, which a refused request keeps.
    driver.SetFormat(c.input, boost::shared_ptr<ZString>(), 0, 22050.0f, 0);
    try {
      EXPECT_TRUE(driver.SetFormat(c.input, Name(c.device), c.channels, c.rate, c.bits));
      ASSERT_EQ(c.refusal, nullptr);
      // Compares pointers, so the driver must hand back the very description that was registered.
      EXPECT_EQ(c.input ? driver.GetInputDevice() : driver.GetOutputDevice(), c.input ? in : out);
      EXPECT_EQ(c.input ? driver.GetInputChannels() : driver.GetOutputChannels(), c.channels);
      EXPECT_EQ(c.input ? driver.GetInputSampleRate() : driver.GetSampleRate(), c.rate);
      EXPECT_EQ(c.input ? driver.GetInputBits() : driver.GetOutputBits(), c.bits);
    } catch (const ZException& e) {
      ASSERT_NE(c.refusal, nullptr);
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), c.refusal);
      // The earlier request without a name picked the sole device of this direction, with 2
      // channels, 22050 Hz and 16 bits; a refusal must leave all four values untouched.
      EXPECT_EQ(c.input ? driver.GetInputDevice() : driver.GetOutputDevice(), c.input ? in : out);
      EXPECT_EQ(c.input ? driver.GetInputChannels() : driver.GetOutputChannels(), 2);
      EXPECT_EQ(c.input ? driver.GetInputSampleRate() : driver.GetSampleRate(), 22050.0f);
      EXPECT_EQ(c.input ? driver.GetInputBits() : driver.GetOutputBits(), 16);
    }
  }
}

TEST(ZSignalDriver, DeviceNamesAndFormatsComeInNameOrderAndNothingPastTheCount) {
  DeviceDriver driver;
  // Added in reverse name order, so index 0 being "Headphones" can't come from insertion order.
  driver.AddDevice(false, "Speakers", Device({2}, {44100.0f, 48000.0f}, {16, 24}));
  driver.AddDevice(false, "Headphones", Device({1, 2}, {96000.0f}, {32}));
  EXPECT_EQ(driver.GetDeviceCount(false), 2);
  EXPECT_EQ(driver.GetDeviceName(false, 0)->ToStdString(), "Headphones");
  EXPECT_EQ(driver.GetDeviceName(false, 1)->ToStdString(), "Speakers");
  EXPECT_EQ(driver.GetDeviceName(false, 2)->ToStdString(), "");

  ZLockedVector<float> rates;
  ZLockedVector<int32_t> channels, bits;
  // A leftover entry: channels must come back as {2}, not {99, 2}, so the call replaces what the
  // lists held.
  channels.PushBack(99);
  // Rates come first here, whereas Device takes channels first.
  driver.GetDeviceFormats(false, 1, rates, channels, bits);
  EXPECT_EQ(Values(rates), (std::vector<float>{44100.0f, 48000.0f}));
  EXPECT_EQ(Values(channels), (std::vector<int32_t>{2}));
  EXPECT_EQ(Values(bits), (std::vector<int32_t>{16, 24}));
  // Index 2 is one past the last device. The lists are still full from the previous call, so a
  // total of zero proves that they were emptied, not just left alone.
  driver.GetDeviceFormats(false, 2, rates, channels, bits);
  EXPECT_EQ(rates.Count() + channels.Count() + bits.Count(), 0);
}

}  // namespace
