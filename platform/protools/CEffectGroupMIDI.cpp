/*
 * An effect group that declares its use of MIDI on construction.
 */
#include "protools/CEffectGroupMIDI.h"

CEffectGroupMIDI::CEffectGroupMIDI() { SetUsesMIDI(true); }
