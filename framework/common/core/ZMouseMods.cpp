/*
 * Translates Carbon modifier bits into the framework's mouse modifier bits and carries them in a
 * message as one uint32_t item.
 */
#include "ZMouseMods.h"

#include "ZMessage.h"
#include "carbon/CarbonEventTargets.h"

namespace tarvo {

namespace {

const char kMouseModsItem[] = "MouseMods";

// Modifier bits other than these four are dropped.
uint32_t KeyBits(uint32_t modifiers) {
  uint32_t mods = 0;
  if (modifiers & shiftKey) mods |= kMouseModShift;
  if (modifiers & cmdKey) mods |= kMouseModCommand;
  if (modifiers & optionKey) mods |= kMouseModOption;
  if (modifiers & controlKey) mods |= kMouseModControl;
  return mods;
}

}  // namespace

// Unlike an editor click, this is marked with kMouseModAlways even with no key held.
uint32_t MouseModsFromWindowEvent(uint32_t carbonModifiers) { return kMouseModAlways | KeyBits(carbonModifiers); }

uint32_t MouseModsFromEditorClick(uint32_t carbonModifiers) { return KeyBits(carbonModifiers); }

bool AddMouseMods(ZMessage& message, uint32_t mods) { return message.AddItem(kMouseModsItem, mods); }

uint32_t RequireMouseMods(const ZMessage& message, const char* missingText) {
  return message.Require<uint32_t>(kMouseModsItem, missingText);
}

}  // namespace tarvo
