// CTemplateProcess: one Pro Tools instance, ITemplateProcess on the kit's process class. Its
// real-time (CTemplateProcessRTAS, CTemplateProcessRTAS_MIDI) and AudioSuite (CTemplateProcessAS)
// forms add the audio paths.
//
// Life cycle: the factory makes the instance, which makes both framework applications, and hands
// it to the kit only when both exist (ValidOrRefused). The kit's effect initialisation starts
// them, processing application first. An instance whose start-up fails reports the ZException
// once and drops both applications, so nothing it is asked afterwards can reach a half-built
// looper or document.
//
// Still to join, each with what it drives: the settings chunk 'xmlC' "Complete Plugins Settings"
// (registered by the constructor), the host controls (made between the two start-ups), the
// latency read at initialisation and answered to the host, the sample rate, idle time and the
// editor.
//
// Thread rule: the host's main thread.
#pragma once

#include <cstdint>

#include "ITemplateProcess.h"
#include "protools/CEffectProcess.h"

class CTemplateProcess : public ITemplateProcess, public virtual CEffectProcess {
 public:
  CTemplateProcess();
  ~CTemplateProcess() override;

  // Starts the processing application, then the view application; 0. A ZException of either
  // start-up is reported (ZException::Report), both applications are dropped and the answer is
  // kDAEErr_InstantiationFailed (-7054), as for an instance that has no applications at all.
  int32_t EffectInit() override;

  // What a process factory answers for an instance it has just made: the instance when both its
  // applications exist; otherwise it is deleted and CDAEError kDAEErr_InstantiationFailed (-7054)
  // is raised, which the kit answers to the host.
  static CEffectProcess* ValidOrRefused(CTemplateProcess* made);
};
