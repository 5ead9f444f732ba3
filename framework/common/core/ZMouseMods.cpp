#include "ZMouseMods.h"

#include "ZMessage.h"
#include "carbon/CarbonEventTargets.h"

namespace tarvo {

namespace {

const char kMouseModsItem[] = "MouseMods";

uint32_t KeyBits(UInt32 modifiers) {
  uint32_t mods = 0;
  if (modifiers & shiftKey) mods |= kMouseModShift;
  if (modifiers & cmdKey) mods |= kMouseModCommand;
  if (modifiers & optionKey) mods |= kMouseModOption;
  if (modifiers & controlKey) mods |= kMouseModControl;
  return mods;
}

}  // namespace

uint32_t MouseModsFromWindowEvent(UInt32 carbonModifiers) { return kMouseModAlways | KeyBits(carbonModifiers); }

uint32_t MouseModsFromEditorClick(UInt32 carbonModifiers) { return KeyBits(carbonModifiers); }

bool AddMouseMods(ZMessage& message, uint32_t mods) { return message.AddItem(kMouseModsItem, mods); }

uint32_t RequireMouseMods(const ZMessage& message) { return message.Require<uint32_t>(kMouseModsItem); }

}  // namespace tarvo
