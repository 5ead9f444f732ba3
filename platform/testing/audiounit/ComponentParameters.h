// Component Manager stand-in: the parameter block of a component call (audiounit/Components.h)
// built from the call's arguments. The stand-in's own calls (the Audio Unit calls, the view SDK's
// host calls) build their blocks with it; tests use it to call an entry directly.
//
// Thread rule: none of its own.
#pragma once

#include <cstdint>

#include "audiounit/Components.h"

namespace audiounit {
// Builds a parameter block from pointer-sized arguments.
template <typename... Args>
ComponentParameters MakeParameters(Args... args) {
  ComponentParameters p{};
  intptr_t values[] = {0, (intptr_t)args...};
  static_assert(sizeof...(Args) <= kComponentMaxParams, "too many component arguments");
  for (unsigned i = 0; i < sizeof...(Args); ++i) p.params[i] = values[i + 1];
  p.paramSize = (uint8_t)(sizeof...(Args) * sizeof(intptr_t));
  return p;
}
}  // namespace audiounit
