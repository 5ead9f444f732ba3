// The framework's table of classes (ZClassRegistry::RegisterFrameworkClasses). The registry is
// core and the application that calls it is the shell, both below the classes it registers, so
// the operation is defined here, at the top of the framework where every layer is known; each
// layer's own registration lists its rows.
#include "ZAudioClasses.h"
#include "ZAudioDataClasses.h"
#include "ZBayClasses.h"
#include "ZClassRegistry.h"
#include "ZElementClasses.h"
#include "ZSignalBayClasses.h"
#include "ZUIClasses.h"

namespace tarvo {

// The table's rows come layer by layer, but not bottom up: the audio document stands between the
// controls and the tabs, and the elements and bays come last.
void ZClassRegistry::RegisterFrameworkClasses() {
  RegisterUIClasses(this);           // windows, panes, views, decorations and controls
  RegisterAudioClasses(this);        // the audio document
  RegisterTabAndScaleClasses(this);  // image tabs and scales
  RegisterElementClasses(this);
  RegisterBayClasses(this);
  RegisterSignalBayClasses(this);    // element, thru and meter bays
  RegisterAudioDataClasses(this);    // the crossfade blend
}

}  // namespace tarvo
