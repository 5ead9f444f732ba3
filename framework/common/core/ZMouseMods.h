// ZMouseMods: the item "MouseMods" of the mouse messages (ZMOUSEDOWN, ZMOUSEUP, ZMOUSEDOUBLECLICK,
// ZMOUSEMOVED and the wheel), an unsigned 32-bit mask of the modifier keys held. Every message
// that carries it is made with AddMouseMods and read with RequireMouseMods.
//
// Two converters from the Carbon key-modifier word (kEventParamKeyModifiers) fill it, and they
// differ on purpose in one bit:
// - MouseModsFromWindowEvent, for every event a ZWindow receives on its own handlers, always sets
//   kMouseModAlways, so a plain click reads 1;
// - MouseModsFromEditorClick, for the mouse-down the plug-in editor takes from the host's window,
//   sets the key bits only, so a plain click there reads 0. The host's later mouse messages go
//   through the window's handlers and carry 1 again.
// No view reads kMouseModAlways: views test the key bits alone, so a click behaves the same by
// either path, and each path keeps the mask its messages have always had.
//
// Thread rule: any thread; the functions keep no state.
#pragma once

#include <cstdint>

namespace tarvo {

class ZMessage;

enum ZMouseModBit : uint32_t {
  kMouseModAlways = 1,  // set by the window's own events, never by the editor's mouse-down
  kMouseModShift = 2,
  kMouseModCommand = 4,
  kMouseModOption = 8,
  kMouseModControl = 16,
};

// The mask of an event a window receives on its own handlers: kMouseModAlways plus the keys held.
uint32_t MouseModsFromWindowEvent(uint32_t carbonModifiers);
// The mask of the editor's own mouse-down from the host window: the keys held, nothing else.
uint32_t MouseModsFromEditorClick(uint32_t carbonModifiers);

// Adds "MouseMods" to `message`; false when the message already has it (ZMessage::AddItem).
bool AddMouseMods(ZMessage& message, uint32_t mods);
// "MouseMods" of `message`; raises ZException -1 with `missingText` without it. The window, the
// views and the scroll views all say "Couldn't find MouseMods in Message"; the splitter bar says it
// in its own words.
uint32_t RequireMouseMods(const ZMessage& message, const char* missingText = "Couldn't find MouseMods in Message");

}  // namespace tarvo
