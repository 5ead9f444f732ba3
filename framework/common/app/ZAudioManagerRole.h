// ZAudioManagerRole: what the application shell and its document managers ask of the audio
// manager, which lives in the audio layer above them. ZAudioManager plays it; the application
// holds its audio manager through it and so never needs the signal network's classes.
//
// Thread rule: the application's thread.
#pragma once

namespace tarvo {

class ZAudioManager;
class ZHandler;

class ZAudioManagerRole {
 public:
  virtual ~ZAudioManagerRole() = default;

  // The manager itself: as its class, for the layers that know it, and as the handler that
  // commands and document notices are given to.
  virtual ZAudioManager* AsAudioManager() = 0;
  virtual ZHandler* AsHandler() = 0;
  // Stop and start the looper's fill (see ZAudioManager).
  virtual void StopFill() = 0;
  virtual void StartFill() = 0;
};

}  // namespace tarvo
