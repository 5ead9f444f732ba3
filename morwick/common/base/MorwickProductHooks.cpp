#include "MorwickProductHooks.h"

#include "MorwickCentsSlider.h"
#include "MorwickCorrectionMeter.h"
#include "MorwickIgnoreKeysView.h"
#include "MorwickKeyboardLabel.h"
#include "MorwickKeyboardView.h"
#include "MorwickPitchGraph.h"
#include "ZApp.h"
#include "ZCheckBox.h"
#include "ZClassRegistry.h"
#include "ZMessageIds.h"
#include "ZMessageRegistry.h"
#include "ZStandardCreator.h"

namespace tarvo {

const char* GetProductName() { return "Cantorel"; }

void RegisterCustomScaleMessages() {
  ZMessageRegistry* registry = ZMessageRegistry::Get();
  registry->Define("MORWICKCUSTOMSCALECANCEL", ZUSERMESSAGESTART + 1);
  registry->Define("MORWICKCUSTOMSCALEDONE", ZUSERMESSAGESTART);
}

// The editor's product views, and the framework's check box as "ZCheckBoxClass", which the
// framework itself does not register.
void RegisterViewClasses(ZApp* app) {
  ZClassRegistry* registry = app->GetClassRegistry();
  registry->Register("MorwickCentsSliderClass", new ZStandardCreator<MorwickCentsSlider>(app));
  registry->Register("MorwickIgnoreKeysViewClass", new ZStandardCreator<MorwickIgnoreKeysView>(app));
  registry->Register("MorwickKeyboardLabelClass", new ZStandardCreator<MorwickKeyboardLabel>(app));
  registry->Register("MorwickKeyboardViewClass", new ZStandardCreator<MorwickKeyboardView>(app));
  registry->Register("MorwickCorrectionMeterClass", new ZStandardCreator<MorwickCorrectionMeter>(app));
  registry->Register("MorwickPitchGraphClass", new ZStandardCreator<MorwickPitchGraph>(app));
  registry->Register("ZCheckBoxClass", new ZStandardCreator<ZCheckBox>(app));
}

}  // namespace tarvo
