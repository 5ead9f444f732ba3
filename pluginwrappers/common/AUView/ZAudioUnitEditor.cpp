#include "ZAudioUnitEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "MorwickProductHooks.h"
#include "ZCarbonPane.h"
#include "ZClassRegistry.h"
#include "ZDocument.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMessageIds.h"
#include "ZPluginAUView.h"

namespace tarvo {

namespace {
// A host's offset for the pane, in pixels, as a window coordinate: truncated toward zero and
// limited to the 16-bit range of window coordinates; NaN as 0.
int HostCoordinate(Float32 offset) {
  if (std::isnan(offset)) return 0;
  return int(std::trunc(std::max(-32768.0f, std::min(32767.0f, offset))));
}
}  // namespace

ZAudioUnitEditor::ZAudioUnitEditor(AudioUnitCarbonView instance)
    : AUCarbonViewBase(instance, 0.1f) {}

ZAudioUnitEditor::~ZAudioUnitEditor() {
  pane.reset();
  document.reset();
}

OSStatus ZAudioUnitEditor::CreateUI(Float32 xOffset, Float32 yOffset) {
  // Held here until the editor keeps it: a failing step deletes it with everything it started.
  std::unique_ptr<ZPluginAUView> made;
  try {
    ZApp::SetIdentifier(ZString(GetBundleIdentifier()));
    made.reset(new ZPluginAUView);
    made->SetName(GetProductName());
    RegisterDocumentClass(made.get());
    RegisterViewClasses(made.get());
    made->SetResourceName(ZString(GetViewResourceName()));
    made->PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZLOOPERSTART)), made.get());
    made->DispatchAll();
    made->StartTimer();
    boost::shared_ptr<ZDocument> madeDocument = made->GetDocument();
    boost::shared_ptr<ZCarbonPane> madePane = boost::dynamic_pointer_cast<ZCarbonPane>(made->GetCurrentWindow());
    if (!madeDocument) ZTHROW(-1, "The view application has no document.");
    if (!madePane) ZTHROW(-1, "The view application has no pane to show in the host window.");
    application = std::move(made);
    document = madeDocument;
    pane = madePane;
  } catch (ZException& e) {
    e.Report();
    return kAudioUnitErr_FailedInitialization;
  }
  ZPoint offset(HostCoordinate(xOffset), HostCoordinate(yOffset));
  pane->AttachToHostControl(GetCarbonPane(), GetCarbonWindow(), &offset);
  pane->Show();
  return noErr;
}

void ZAudioUnitEditor::ReleaseApplication() {
  try {
    pane.reset();
    document.reset();
    application.reset();
  } catch (ZException& e) {
    e.Report();
  }
}

bool ZAudioUnitEditor::HandleCarbonEvent(EventRef event) { return HandleEvent(nullptr, event); }

void ZAudioUnitEditor::RegisterDocumentClass(ZApp*) {}

}  // namespace tarvo
