/*
 * Ties the class names used in window XML to the C++ types built for them. Both functions take an
 * application's registry, read its owner and hand the registry one creator per name, each made for
 * that owner. Later the window manager passes a window type's class name and XML element to the
 * registry's Create, and a window builds its subviews through the registry too. Registration
 * therefore has to come before the first window is made from XML.
 */
#include "ZUIClasses.h"

#include "DrawImage.h"
#include "HorizTicks.h"
#include "LeftRightSpanScale.h"
#include "VertScale.h"
#include "ZArcKnob.h"
#include "ZBevelView.h"
#include "ZBitmapButton.h"
#include "ZBox.h"
#include "ZCarbonPane.h"
#include "ZClassRegistry.h"
#include "ZFloatEdit.h"
#include "ZGraphAreaBackground.h"
#include "ZLabelButton.h"
#include "ZMetalButton.h"
#include "ZMetalDividerView.h"
#include "ZMetalPopupMenu.h"
#include "ZMetalSlider.h"
#include "ZMeter.h"
#include "ZMidiBWKeysView.h"
#include "ZNyquistZoomScrollView.h"
#include "ZPluginBackground.h"
#include "ZPluginLogoView.h"
#include "ZPluginWindow.h"
#include "ZRadioButtonGroup.h"
#include "ZSimpleTab.h"
#include "ZSimpleTabMgr.h"
#include "ZStandardCreator.h"
#include "ZStringView.h"
#include "ZView.h"
#include "ZWindow.h"
#include "ZWindowManager.h"
#include "ZWorkAreaBackground.h"

namespace tarvo {

// The registry must already have its owner: GetOwner is read once and the same pointer goes into
// each creator. Nothing here keeps or deletes a creator after handing it over.
void RegisterUIClasses(ZClassRegistry* registry) {
  ZApp* owner = registry->GetOwner();
  registry->Register("ZWindowClass", new ZStandardCreator<ZWindow>(owner));
  registry->Register("ZCarbonPaneClass", new ZStandardCreator<ZCarbonPane>(owner));
  registry->Register("ZPluginWindowClass", new ZStandardCreator<ZPluginWindow>(owner));
  registry->Register("ZPluginLogoViewClass", new ZStandardCreator<ZPluginLogoView>(owner));
  registry->Register("ZPluginBackgroundClass", new ZStandardCreator<ZPluginBackground>(owner));
  registry->Register("ZViewClass", new ZStandardCreator<ZView>(owner));
  registry->Register("DrawImageClass", new ZStandardCreator<DrawImage>(owner));
  registry->Register("ZBevelViewClass", new ZStandardCreator<ZBevelView>(owner));
  registry->Register("ZBoxClass", new ZStandardCreator<ZBox>(owner));
  registry->Register("ZStringViewClass", new ZStandardCreator<ZStringView>(owner));
  registry->Register("ZWorkAreaBackgroundClass", new ZStandardCreator<ZWorkAreaBackground>(owner));
  registry->Register("ZGraphAreaBackgroundClass", new ZStandardCreator<ZGraphAreaBackground>(owner));
  registry->Register("ZArcKnobClass", new ZStandardCreator<ZArcKnob>(owner));
  registry->Register("ZBitmapButtonClass", new ZStandardCreator<ZBitmapButton>(owner));
  registry->Register("ZLabelButtonClass", new ZStandardCreator<ZLabelButton>(owner));
  registry->Register("ZRadioButtonGroupClass", new ZStandardCreator<ZRadioButtonGroup>(owner));
  registry->Register("ZFloatEditClass", new ZStandardCreator<ZFloatEdit>(owner));
  registry->Register("ZMetalButtonClass", new ZStandardCreator<ZMetalButton>(owner));
  registry->Register("ZMetalDividerViewClass", new ZStandardCreator<ZMetalDividerView>(owner));
  registry->Register("ZMetalPopupMenuClass", new ZStandardCreator<ZMetalPopupMenu>(owner));
  registry->Register("ZMetalSliderClass", new ZStandardCreator<ZMetalSlider>(owner));
  registry->Register("ZMeterClass", new ZStandardCreator<ZMeter>(owner));
  // This key is the bare type name, without the Class ending of its neighbours. XML that uses the
  // view names it by this exact string, so adding the ending would leave that XML without a match.
  registry->Register("ZMidiBWKeysView", new ZStandardCreator<ZMidiBWKeysView>(owner));
  registry->Register("ZNyquistZoomScrollViewClass", new ZStandardCreator<ZNyquistZoomScrollView>(owner));
  // The manager goes in through RegisterDefault, not Register, so keep the two calls apart when
  // entries are moved or copied.
  registry->RegisterDefault("ZWindowManagerClass", new ZStandardCreator<ZWindowManager>(owner));
}

// This run fetches the owner itself and uses nothing the first run set up, so the two can be
// called separately.
void RegisterTabAndScaleClasses(ZClassRegistry* registry) {
  ZApp* owner = registry->GetOwner();
  registry->Register("ZSimpleTabClass", new ZStandardCreator<ZSimpleTab>(owner));
  registry->Register("ZSimpleTabMgrClass", new ZStandardCreator<ZSimpleTabMgr>(owner));
  registry->Register("LeftRightSpanScaleClass", new ZStandardCreator<LeftRightSpanScale>(owner));
  registry->Register("VertScaleClass", new ZStandardCreator<VertScale>(owner));
  registry->Register("HorizTicksClass", new ZStandardCreator<HorizTicks>(owner));
}

}  // namespace tarvo
