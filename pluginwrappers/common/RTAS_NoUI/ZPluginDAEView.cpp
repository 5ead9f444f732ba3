/*
 * Supplies the view application's constructor and destructor, which add no steps.
 */
#include "ZPluginDAEView.h"

namespace tarvo {

ZPluginDAEView::ZPluginDAEView() {}

ZPluginDAEView::~ZPluginDAEView() {}

}  // namespace tarvo
