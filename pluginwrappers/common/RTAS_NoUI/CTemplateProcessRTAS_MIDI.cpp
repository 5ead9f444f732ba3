/*
 * Makes real-time instances with the kit's MIDI part, refusing incomplete ones.
 */
#include "CTemplateProcessRTAS_MIDI.h"

CTemplateProcessRTAS_MIDI::CTemplateProcessRTAS_MIDI() {}

CTemplateProcessRTAS_MIDI::~CTemplateProcessRTAS_MIDI() {}

CEffectProcess* NewTemplateProcessRTAS() {
  return CTemplateProcess::ValidOrRefused(new CTemplateProcessRTAS_MIDI);
}
