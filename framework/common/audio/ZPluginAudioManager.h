// ZPluginAudioManager: the audio manager of a plug-in application. Its engine is a signal looper
// with a plain ZSignalDriver, which owns no device and starts no thread: the host's audio
// callbacks drive the looper (ZSignalLooper::ProcessHostBuffer), and the looper keeps its own
// 512-frame blocks and 44100 Hz until the host wrapper gives it the host's.
//
// When the looper or the driver cannot be made or connected, the user is told once per
// CreateEngine with the stop alert "Error" / "Cannot Find Sound Device.", and the looper runs on a
// ZSilentDriver instead: 44100 Hz, 512-frame blocks, configured and filling (the silent driver's
// thread and the looper's "fillthread" then render by themselves).
//
// ZPlugin makes it for its `audiomanager` element through the class registry, under
// "ZPluginAudioManagerClass", and then calls CreateEngine.
//
// Thread rule: as ZAudioManager; CreateEngine never while a host callback may take the looper.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZAudioManager.h"

namespace tarvo {

class ZPluginAudioManager : public ZAudioManager {
 public:
  ZPluginAudioManager(boost::shared_ptr<ZXMLElement> element, ZApp* app);
  ~ZPluginAudioManager() override;

  // ZException -2.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;

  // A new looper and a new plain driver, whatever driver model, devices and formats are asked
  // for; the looper that was held before is let go (it lives on with whoever else holds it). Any
  // failure on the way, of any type, gives the alert and the silent-driver fallback on the new
  // looper, or, when no new looper could be made, on the one held before, or on a fresh one when
  // there was none. A failure of the fallback itself passes to the caller.
  void CreateEngine(boost::shared_ptr<ZString> driverModel, boost::shared_ptr<ZString> inputDevice,
                    boost::shared_ptr<ZString> outputDevice, float inputSampleRate, int inputChannels,
                    int inputBitDepth, float outputSampleRate, int outputChannels, int outputBitDepth) override;

 protected:
  // How the engine's parts are made; a subclass may make its own kinds. An empty driver counts as
  // a failure.
  virtual boost::shared_ptr<ZSignalLooper> MakeLooper();
  virtual boost::shared_ptr<ZSignalDriver> MakeDriver();

 private:
  void FallBackToSilence();
};

}  // namespace tarvo
