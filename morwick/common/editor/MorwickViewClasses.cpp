// The view application's product classes (MorwickProductHooks.h): the editor's product views, and
// the framework's check box as "ZCheckBoxClass", which the framework itself does not register.
#include "MorwickCentsSlider.h"
#include "MorwickCorrectionMeter.h"
#include "MorwickIgnoreKeysView.h"
#include "MorwickKeyboardLabel.h"
#include "MorwickKeyboardView.h"
#include "MorwickPitchGraph.h"
#include "MorwickProductHooks.h"
#include "ZAppServices.h"
#include "ZCheckBox.h"
#include "ZClassRegistry.h"
#include "ZStandardCreator.h"

namespace tarvo {

void RegisterViewClasses(ZApp* app) {
  ZAppServices* services = ZAppServices::Of(app);
  if (!services) return;
  ZClassRegistry* registry = services->GetClassRegistry();
  registry->Register("MorwickCentsSliderClass", new ZStandardCreator<MorwickCentsSlider>(app));
  registry->Register("MorwickIgnoreKeysViewClass", new ZStandardCreator<MorwickIgnoreKeysView>(app));
  registry->Register("MorwickKeyboardLabelClass", new ZStandardCreator<MorwickKeyboardLabel>(app));
  registry->Register("MorwickKeyboardViewClass", new ZStandardCreator<MorwickKeyboardView>(app));
  registry->Register("MorwickCorrectionMeterClass", new ZStandardCreator<MorwickCorrectionMeter>(app));
  registry->Register("MorwickPitchGraphClass", new ZStandardCreator<MorwickPitchGraph>(app));
  registry->Register("ZCheckBoxClass", new ZStandardCreator<ZCheckBox>(app));
}

}  // namespace tarvo
