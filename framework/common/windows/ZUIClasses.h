// The user interface's classes, registered on an application's class registry in two runs, as the
// framework's table orders them (ZClassRegistry::RegisterFrameworkClasses):
// - RegisterUIClasses: the windows and panes, the views and decorations, the controls, in this
//   order: ZWindowClass, ZCarbonPaneClass, ZPluginWindowClass, ZPluginLogoViewClass,
//   ZPluginBackgroundClass, ZViewClass, DrawImageClass, ZBevelViewClass, ZBoxClass,
//   ZStringViewClass, ZWorkAreaBackgroundClass, ZGraphAreaBackgroundClass, ZArcKnobClass,
//   ZBitmapButtonClass, ZLabelButtonClass, ZRadioButtonGroupClass, ZFloatEditClass,
//   ZMetalButtonClass, ZMetalDividerViewClass, ZMetalPopupMenuClass, ZMetalSliderClass,
//   ZMeterClass, ZMidiBWKeysView, ZNyquistZoomScrollViewClass; and the window manager as the
//   default for "ZWindowManagerClass" (ZClassRegistry);
// - RegisterTabAndScaleClasses: ZSimpleTabClass, ZSimpleTabMgrClass, LeftRightSpanScaleClass,
//   VertScaleClass, HorizTicksClass.
// Two names carry no "Class" suffix, and XML must use them so. The check box is the product's to
// register. A name registered before keeps its first creator.
#pragma once

namespace tarvo {

class ZClassRegistry;

void RegisterUIClasses(ZClassRegistry* registry);
void RegisterTabAndScaleClasses(ZClassRegistry* registry);

}  // namespace tarvo
