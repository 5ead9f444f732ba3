// CTemplateProcessRTAS_MIDI: the real-time instance that the RTAS types make, with the kit's MIDI
// part. Its MIDI input node, whose note-on and note-off events go to the processing document,
// joins with the real-time path; until then the instance takes no MIDI.
#pragma once

#include "CTemplateProcessRTAS.h"
#include "protools/CEffectProcessMIDI.h"

class CTemplateProcessRTAS_MIDI : public virtual CTemplateProcessRTAS, public virtual CEffectProcessMIDI {
 public:
  CTemplateProcessRTAS_MIDI();
  ~CTemplateProcessRTAS_MIDI() override;
};

// The process factory of the RTAS types: a new instance, or CDAEError -7054 when its framework
// applications could not be made (CTemplateProcess::ValidOrRefused).
CEffectProcess* NewTemplateProcessRTAS();
