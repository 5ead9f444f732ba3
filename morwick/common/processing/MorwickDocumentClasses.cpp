// The processing application's class rows (MorwickProductHooks.h). They name the engine's bay, so
// they are built with the engine: the view deliverable, which has no engine, never links them.
#include "MorwickDocument.h"
#include "MorwickProductHooks.h"
#include "ZApp.h"
#include "ZPsolaBay.h"
#include "ZStandardCreator.h"

namespace tarvo {

void SetSignalInputs(ZSignalBay* network, int inputs) {
  if (!network) return;
  if (ZPsolaBay* bay = dynamic_cast<ZPsolaBay*>(network)) bay->SetSignalInputs(inputs);
  for (int i = 0; i < network->CountBays(); ++i) SetSignalInputs(network->GetSignalBay(i).get(), inputs);
}

void RegisterDocumentClasses(ZApp* app) {
  app->GetClassRegistry()->Register("MorwickDocumentClass", new ZStandardCreator<MorwickDocument>(app));
  app->GetClassRegistry()->Register("ZPsolaBayClass", new ZStandardCreator<ZPsolaBay>(app));
}

}  // namespace tarvo
