// ZPluginAUView: the framework application that runs the editor of an Audio Unit inside its
// Carbon view. A ZPlugin whose audio manager never attaches a document (ZAUViewAudioManager) and
// whose control gestures go to the host as begin and end gestures of the Audio Unit parameter
// behind the tracked control's element. Elements the unit shares directly get no gesture.
//
// Thread rule: the host's main thread.
#pragma once

#include "ZPlugin.h"

namespace tarvo {

class ZPluginAUView : public virtual ZPlugin {
 public:
  ZPluginAUView();

  // The virtual operations below are declared in the order of their slots in the class's own
  // table, the destructor's two last.

  // The application XML's "audiomanager" child; raises ZException -1 for another tag. Otherwise
  // replaces the audio manager held (without an alert) with a new ZAUViewAudioManager, whose
  // engine is built for 44100 Hz, 2 channels and 16 bits each way.
  void AddAudioManager(boost::shared_ptr<ZXMLElement> xml) override;
  // The begin (end) gesture of the element's parameter when the current document is an Audio
  // Unit view document whose element map holds this very element as a parameter element.
  void BeginParameterGesture(ZElement* element) override;
  void EndParameterGesture(ZElement* element) override;
  ~ZPluginAUView() override;
};

}  // namespace tarvo
