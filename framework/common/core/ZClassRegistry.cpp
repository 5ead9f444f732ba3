#include "ZClassRegistry.h"

#include <vector>

#include "DrawImage.h"
#include "HorizTicks.h"
#include "LeftRightSpanScale.h"
#include "VertScale.h"
#include "ZApp.h"
#include "ZArcKnob.h"
#include "ZAudioBlend.h"
#include "ZAudioDocument.h"
#include "ZBevelView.h"
#include "ZBitmapButton.h"
#include "ZBox.h"
#include "ZCarbonPane.h"
#include "ZElement.h"
#include "ZElementBay.h"
#include "ZException.h"
#include "ZFloatEdit.h"
#include "ZGraphAreaBackground.h"
#include "ZLabelButton.h"
#include "ZMetalButton.h"
#include "ZMetalDividerView.h"
#include "ZMetalPopupMenu.h"
#include "ZMetalSlider.h"
#include "ZMeter.h"
#include "ZMeterBay.h"
#include "ZMidiBWKeysView.h"
#include "ZNyquistZoomScrollView.h"
#include "ZObject.h"
#include "ZPluginBackground.h"
#include "ZPluginLogoView.h"
#include "ZPluginWindow.h"
#include "ZRadioButtonGroup.h"
#include "ZSignalBay.h"
#include "ZSimpleTab.h"
#include "ZSimpleTabMgr.h"
#include "ZStandardCreator.h"
#include "ZStringView.h"
#include "ZThruBay.h"
#include "ZView.h"
#include "ZWindow.h"
#include "ZWorkAreaBackground.h"

namespace tarvo {

namespace {

struct FrameworkClass {
  const char* name;
  ZCreator* (*make)(ZApp* owner);
};

template <typename T>
ZCreator* MakeStandardCreator(ZApp* owner) {
  return new ZStandardCreator<T>(owner);
}

// One row per framework class that XML may name, in the registration order that both deliverables
// share:
//   ZWindowClass, ZCarbonPaneClass, ZPluginWindowClass, ZPluginLogoViewClass,
//   ZPluginBackgroundClass, ZViewClass, DrawImageClass, ZBevelViewClass, ZBoxClass,
//   ZStringViewClass, ZWorkAreaBackgroundClass, ZGraphAreaBackgroundClass, ZArcKnobClass,
//   ZBitmapButtonClass, ZLabelButtonClass, ZRadioButtonGroupClass, ZFloatEditClass,
//   ZMetalButtonClass, ZMetalDividerViewClass, ZMetalPopupMenuClass, ZMetalSliderClass,
//   ZMeterClass, ZMidiBWKeysView, ZNyquistZoomScrollViewClass, ZAudioDocumentClass,
//   ZSimpleTabClass, ZSimpleTabMgrClass, LeftRightSpanScaleClass, VertScaleClass, HorizTicksClass,
//   ZElementClass, ZSignalBayClass, ZElementBayClass, ZThruBayClass, ZMeterBayClass, ZAudioBlend.
// Two names carry no "Class" suffix, and XML must use them so. Each subsystem adds the rows of
// its classes, at their place in this order, when it builds them:
//   {"ZBevelViewClass", MakeStandardCreator<ZBevelView>},
const std::vector<FrameworkClass>& FrameworkClasses() {
  static const std::vector<FrameworkClass> rows = {
      {"ZWindowClass", MakeStandardCreator<ZWindow>},
      {"ZCarbonPaneClass", MakeStandardCreator<ZCarbonPane>},
      {"ZPluginWindowClass", MakeStandardCreator<ZPluginWindow>},
      {"ZPluginLogoViewClass", MakeStandardCreator<ZPluginLogoView>},
      {"ZPluginBackgroundClass", MakeStandardCreator<ZPluginBackground>},
      {"ZViewClass", MakeStandardCreator<ZView>},
      {"DrawImageClass", MakeStandardCreator<DrawImage>},
      {"ZBevelViewClass", MakeStandardCreator<ZBevelView>},
      {"ZBoxClass", MakeStandardCreator<ZBox>},
      {"ZStringViewClass", MakeStandardCreator<ZStringView>},
      {"ZWorkAreaBackgroundClass", MakeStandardCreator<ZWorkAreaBackground>},
      {"ZGraphAreaBackgroundClass", MakeStandardCreator<ZGraphAreaBackground>},
      {"ZArcKnobClass", MakeStandardCreator<ZArcKnob>},
      {"ZBitmapButtonClass", MakeStandardCreator<ZBitmapButton>},
      {"ZLabelButtonClass", MakeStandardCreator<ZLabelButton>},
      {"ZRadioButtonGroupClass", MakeStandardCreator<ZRadioButtonGroup>},
      {"ZFloatEditClass", MakeStandardCreator<ZFloatEdit>},
      {"ZMetalButtonClass", MakeStandardCreator<ZMetalButton>},
      {"ZMetalDividerViewClass", MakeStandardCreator<ZMetalDividerView>},
      {"ZMetalPopupMenuClass", MakeStandardCreator<ZMetalPopupMenu>},
      {"ZMetalSliderClass", MakeStandardCreator<ZMetalSlider>},
      {"ZMeterClass", MakeStandardCreator<ZMeter>},
      {"ZMidiBWKeysView", MakeStandardCreator<ZMidiBWKeysView>},
      {"ZNyquistZoomScrollViewClass", MakeStandardCreator<ZNyquistZoomScrollView>},
      {"ZAudioDocumentClass", MakeStandardCreator<ZAudioDocument>},
      {"ZSimpleTabClass", MakeStandardCreator<ZSimpleTab>},
      {"ZSimpleTabMgrClass", MakeStandardCreator<ZSimpleTabMgr>},
      {"LeftRightSpanScaleClass", MakeStandardCreator<LeftRightSpanScale>},
      {"VertScaleClass", MakeStandardCreator<VertScale>},
      {"HorizTicksClass", MakeStandardCreator<HorizTicks>},
      {"ZElementClass", MakeStandardCreator<ZElement>},
      {"ZSignalBayClass", MakeStandardCreator<ZSignalBay>},
      {"ZElementBayClass", MakeStandardCreator<ZElementBay>},
      {"ZThruBayClass", MakeStandardCreator<ZThruBay>},
      {"ZMeterBayClass", MakeStandardCreator<ZMeterBay>},
      {"ZAudioBlend", MakeStandardCreator<ZAudioBlend>},
  };
  return rows;
}

}  // namespace

ZClassRegistry::ZClassRegistry(ZApp* owner) : owner(owner) {}

ZClassRegistry::~ZClassRegistry() {}

void ZClassRegistry::Register(const char* className, ZCreator* creator) {
  std::unique_ptr<ZCreator> offered(creator);
  std::string key(className ? className : "");
  if (creators.count(key)) return;
  creators.emplace(key, std::move(offered));
}

boost::shared_ptr<ZObject> ZClassRegistry::Create(const char* className, boost::shared_ptr<ZXMLElement> xml) {
  std::string key(className ? className : "");
  auto it = creators.find(key);
  if (it == creators.end() || !it->second) ZTHROW(-1, "Unregistered Class " + key + " found in xml\n");
  return it->second->Create(xml);
}

void ZClassRegistry::RegisterFrameworkClasses() {
  for (const FrameworkClass& row : FrameworkClasses()) Register(row.name, row.make(owner));
}

bool ZClassRegistry::IsRegistered(const char* className) const { return creators.count(className ? className : "") > 0; }

}  // namespace tarvo
