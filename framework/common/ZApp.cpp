/*
 * Fills the class registry during construction, so a derived application's constructor already
 * finds the framework's classes registered.
 */
#include "ZApp.h"

namespace tarvo {

ZApp::ZApp() : ZLooper("app looper", nullptr) {
  classRegistry.reset(new ZClassRegistry(this));
  classRegistry->RegisterFrameworkClasses();
  SetName("ZApp");
}

ZApp::~ZApp() { classRegistry.reset(); }

ZApp* ZApp::GetApp() { return this; }

bool ZApp::GetLocalizedString(int, ZString&) { return false; }

}  // namespace tarvo
