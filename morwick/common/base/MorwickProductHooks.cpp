/*
 * Supplies the product name and registers the two custom-scale messages.
 */
#include "MorwickProductHooks.h"

#include "ZMessageIds.h"
#include "ZMessageRegistry.h"

namespace tarvo {

const char* GetProductName() { return "Cantorel"; }

void RegisterCustomScaleMessages() {
  ZMessageRegistry* registry = ZMessageRegistry::Get();
  // Both ids must equal MorwickDocument's kCustomScaleCancel and kCustomScaleDone, which its
  // HandleZMessage switches on.
  registry->Define("MORWICKCUSTOMSCALECANCEL", ZUSERMESSAGESTART + 1);
  registry->Define("MORWICKCUSTOMSCALEDONE", ZUSERMESSAGESTART);
}

}  // namespace tarvo
