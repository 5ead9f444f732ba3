#include "ZPluginAudioManager.h"

#include "ZException.h"
#include "ZSignalDriver.h"
#include "ZSignalLooper.h"
#include "ZSilentDriver.h"
#include "ZStandardAlert.h"
#include "ZString.h"

namespace tarvo {

namespace {

const float kFallbackRate = 44100.0f;       // Hz
const uint32_t kFallbackBlockFrames = 512;  // frames

}  // namespace

ZPluginAudioManager::ZPluginAudioManager(boost::shared_ptr<ZXMLElement> element, ZApp* app)
    : ZAudioManager(element, app) {}

ZPluginAudioManager::~ZPluginAudioManager() {}

boost::shared_ptr<ZXMLElement> ZPluginAudioManager::ExtractHeader() {
  ZTHROW(-2, "Implement ExtractHeader in ZPluginAudioManager\n");
}

void ZPluginAudioManager::ExtractBody(boost::shared_ptr<ZXMLElement>) {
  ZTHROW(-2, "Implement ExtractBody in ZPluginAudioManager\n");
}

boost::shared_ptr<ZSignalLooper> ZPluginAudioManager::MakeLooper() {
  return boost::shared_ptr<ZSignalLooper>(new ZSignalLooper(GetApp()));
}

boost::shared_ptr<ZSignalDriver> ZPluginAudioManager::MakeDriver() {
  return boost::shared_ptr<ZSignalDriver>(new ZSignalDriver);
}

// The host's path sets nothing else here: the wrapper hands the looper the host's block size and
// rate, and the host's callbacks start the rendering.
void ZPluginAudioManager::CreateEngine(boost::shared_ptr<ZString>, boost::shared_ptr<ZString>,
                                       boost::shared_ptr<ZString>, float, int, int, float, int, int) {
  try {
    boost::shared_ptr<ZSignalLooper> looper = MakeLooper();
    if (!looper) ZTHROW(-1, "Unable to construct the signal looper");
    mSignalLooper = looper;
    mDriver = MakeDriver();
    if (!mDriver) ZTHROW(-1, "Unable to construct Driver Model");
    mSignalLooper->SetDriver(mDriver);
    return;
  } catch (...) {
  }
  FallBackToSilence();
}

void ZPluginAudioManager::FallBackToSilence() {
  ShowStandardAlert(2, false, ZString("Error"), ZString("Cannot Find Sound Device."));
  mDriver.reset(new ZSilentDriver);
  if (!mSignalLooper) mSignalLooper.reset(new ZSignalLooper(GetApp()));
  // The looper held from an earlier engine may still be filling with its earlier driver.
  mSignalLooper->StopFill();
  mSignalLooper->SetDriver(mDriver);
  mSignalLooper->SetSampleRate(kFallbackRate);
  mSignalLooper->SetBlockSizes(kFallbackBlockFrames, kFallbackBlockFrames);
  mSignalLooper->ConfigureDriver();
  mSignalLooper->StartFill();
}

}  // namespace tarvo
