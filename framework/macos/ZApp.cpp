// The platform half of ZApp: what it asks of the operating system.
#include "ZApp.h"

#include "ZException.h"
#include "carbon/CarbonEvents.h"
#include "carbon/LaunchServices.h"
#include "corefoundation/CFURLParts.h"

namespace tarvo {

int32_t ZApp::InstallAppleEventHandlers() { ZTHROW(-2, "Implement ZApp::InstallAppleEventHandlers"); }

void ZApp::OpenURL(const ZString& text) {
  if (text.IsNull()) return;
  CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, text.GetCFString(), nullptr);
  if (!url) return;
  LSOpenCFURLRef(url, nullptr);
  CFRelease(url);
}

void ZApp::EndEventLoop() { QuitApplicationEventLoop(); }

}  // namespace tarvo
