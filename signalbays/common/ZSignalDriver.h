// ZSignalDriver: decides who moves audio through a signal looper, and when. The base keeps the
// lists of devices and their formats, the chosen input and output formats, the block size and
// sample rate, open and running flags, and the looper it serves; it moves no audio and starts no
// thread. In the plug-in it is the looper's driver as it stands: the host's audio callbacks move
// the audio, and the driver only records the format and whether it runs.
//
// Two subclasses render by themselves on a thread of their own: ZSilentDriver (real-time steps
// without a device, the fallback when no driver can be made) and ZWriteDriver (as fast as the
// graph allows, into audio data, for an offline render).
//
// The looper calls SetBlockSize, SetSampleRate and Open when it configures the driver, and
// IsStopped, Start and Stop when it starts and stops its fill.
//
// Devices: each list maps a device name to its DeviceDescription; lists are taken in name order
// (byte order). Nothing in the framework finds devices: a driver that does lists them with
// AddDevice.
//
// Thread rule: everything on the thread that owns the looper ("looper thread"), except IsStopped
// and IsRunning, which any thread may ask: the running flag is written by the thread that starts
// and stops the driver and read by the render threads.
#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZLockedVector.h"
#include "ZObject.h"

namespace tarvo {

class ZDictionary;
class ZSignalLooper;
class ZString;

// What one device supports: channel counts, sample rates (Hz) and sample bit depths.
struct DeviceDescription {
  ZLockedVector<int32_t> channelCounts{"vector"};
  ZLockedVector<float> sampleRates{"vector"};
  ZLockedVector<int32_t> bitDepths{"vector"};
};

class ZSignalDriver : public ZObject {
 public:
  // Empty device lists, no chosen devices, rates 0.0 Hz, block size 0, no looper, closed,
  // stopped.
  ZSignalDriver();
  ~ZSignalDriver() override;
  ZSignalDriver(const ZSignalDriver&) = delete;
  ZSignalDriver& operator=(const ZSignalDriver&) = delete;

  // Raises ZException -1 "Illegal call to ZSignalDriver::GetMsTime()...use subclass instead": no
  // driver of the framework keeps a time base.
  virtual uint64_t GetMsTime();
  virtual void SpareDriverHook();
  virtual int32_t GetDeviceCount(bool input);
  // A new string with the name of the device at the index (name order); an empty string at or
  // past the count.
  virtual boost::shared_ptr<ZString> GetDeviceName(bool input, int32_t index);
  // Empties the three lists, then appends the rates, channel counts and bit depths of the device
  // at the index (name order), each append under the list's lock. Past the count the lists are
  // left empty.
  virtual void GetDeviceFormats(bool input, int32_t index, ZLockedVector<float>& rates,
                                ZLockedVector<int32_t>& channelCounts, ZLockedVector<int32_t>& bitDepths);
  // Chooses the input side's device and format (`input` true) or the output side's.
  // Without a device name: 2 channels, 16 bits and `rate` (the other arguments are not used); the
  // first device of the list becomes the side's device and the answer is true, or, with no
  // devices, the answer is false.
  // With a device name: the device must list `channels`, exactly `rate` and `bits`, checked in
  // that order; the first that it does not raises ZException -1 ("Attempt to use unsupported
  // input channel count", "... input sampling rate", "... input sample bit depth", for either
  // side), and a name that is not listed raises ZException -1 too; either way nothing changes.
  // Otherwise the device and the three values become the side's; true.
  virtual bool SetFormat(bool input, boost::shared_ptr<ZString> deviceName, int32_t channels, float rate,
                         int32_t bits);
  virtual int32_t Open();   // sets the open flag; 0
  virtual int32_t Close();  // clears the open flag; 0
  virtual int32_t SpareDriverQuery();  // 0
  virtual void SetBlockSize(uint32_t frames);
  virtual void SetSampleRate(float hertz);  // the output rate, which is the driver's rate
  virtual uint32_t GetBlockSize();          // frames
  virtual float GetInputSampleRate();       // Hz
  virtual float GetSampleRate();            // Hz
  virtual bool IsStopped();                 // any thread
  virtual bool IsRunning();                 // any thread
  // Clear and set the running flag; a subclass that renders ends or starts its thread as well.
  virtual void Stop();
  virtual void Start();

  // The looper that the looper's SetDriver stored; the driver renders through it.
  ZSignalLooper* GetLooper() const { return looper; }
  bool IsOpen() const { return open; }
  int32_t GetInputChannels() const { return inputChannels; }
  int32_t GetInputBits() const { return inputBits; }
  int32_t GetOutputChannels() const { return outputChannels; }
  int32_t GetOutputBits() const { return outputBits; }
  // The chosen devices; null until SetFormat chose one.
  boost::shared_ptr<DeviceDescription> GetInputDevice() const { return inputDevice; }
  boost::shared_ptr<DeviceDescription> GetOutputDevice() const { return outputDevice; }

 protected:
  // Lists a device under its name; a name already listed keeps its first description.
  void AddDevice(bool input, const char* name, boost::shared_ptr<DeviceDescription> description);

 private:
  friend class ZSignalLooper;  // stores itself through SetDriver

  boost::shared_ptr<DeviceDescription> DeviceAt(bool input, int32_t index);

  boost::shared_ptr<ZDictionary> inputDevices;   // device name -> shared DeviceDescription
  boost::shared_ptr<ZDictionary> outputDevices;
  boost::shared_ptr<DeviceDescription> inputDevice;
  boost::shared_ptr<DeviceDescription> outputDevice;
  int32_t inputChannels;
  float inputSampleRate;  // Hz
  int32_t inputBits;
  int32_t outputChannels;
  float sampleRate;       // Hz, the output rate
  int32_t outputBits;
  uint32_t blockSize;     // frames per block of a rendering driver
  ZSignalLooper* looper;  // not owned
  bool open;
  std::atomic<bool> running;
};

}  // namespace tarvo
