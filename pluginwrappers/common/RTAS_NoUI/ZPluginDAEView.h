// ZPluginDAEView: the view application of a Pro Tools instance, the second framework application
// beside the processing ZPlugin. It reads its own XML resource, so that the editor's windows,
// views and controls are described apart from the engine's document, and it is started after the
// processing application, whose published elements its document mirrors.
//
// Until the view document exists it is a plain plug-in application: the parameter operations
// over that document's proxies (gestures, values, publication) are added with it.
//
// Thread rule: as ZPlugin's; made, started, used and destroyed on the host's main thread.
#pragma once

#include "ZPlugin.h"

namespace tarvo {

class ZPluginDAEView : public virtual ZPlugin {
 public:
  ZPluginDAEView();
  ~ZPluginDAEView() override;
};

}  // namespace tarvo
