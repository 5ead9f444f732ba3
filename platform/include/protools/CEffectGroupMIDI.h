// A group whose real-time types take MIDI input. It shares the CEffectGroup base with the other
// group classes a bundle's group derives from.
#pragma once

#include "protools/CEffectGroup.h"

class CEffectGroupMIDI : public virtual CEffectGroup {
 public:
  CEffectGroupMIDI();
};
