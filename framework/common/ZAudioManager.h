// ZAudioManager: the application's audio manager, a handler of the application's looper. It owns
// the signal looper that renders the current document's signal network and follows the document
// manager's announcements ("ZDOCUMENTNEW" with "Document", "ZDOCUMENTCHANGED" with "NewDocument",
// "ZDOCUMENTCLOSED" with "CloseDocument") through HandleZMessage; commands whose target is "audio"
// reach it there too. The application owns it and deletes it through the virtual destructor.
//
// This declares what the application needs of it: the plug-in application has it build its
// engine once it is made, and the fill of the signal looper is stopped before the application
// closes its documents and started again when one refuses to close.
//
// A plug-in application makes its audio manager through its class registry, under the name
// "ZPluginAudioManagerClass", from the `audiomanager` element.
//
// Thread rule: the application's thread (the one that dispatches its queue).
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZHandler.h"

namespace tarvo {

class ZApp;
class ZString;
class ZXMLElement;

class ZAudioManager : public ZHandler {
 public:
  ~ZAudioManager() override;

  // Stops the signal looper's fill: the driver stops, the fill thread ends, the looper's queue is
  // drained. Nothing when it is not filling or there is no signal looper.
  virtual void StopFill() = 0;
  // Starts the fill again; nothing when it is already filling or there is no signal looper.
  virtual void StartFill() = 0;
  // Builds the signal looper and its driver for the driver model, devices and formats given
  // (rates in Hz, channel counts, bits per sample). The plug-in's audio manager ignores them: its
  // driver is fed by the host.
  virtual void CreateEngine(boost::shared_ptr<ZString> driverModel, boost::shared_ptr<ZString> inputDevice,
                            boost::shared_ptr<ZString> outputDevice, float inputSampleRate, int inputChannels,
                            int inputBitDepth, float outputSampleRate, int outputChannels, int outputBitDepth) = 0;

 protected:
  // Named by the `name` attribute of `xml` (unnamed without one) and attached to `app`.
  ZAudioManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
};

}  // namespace tarvo
