// CTemplateProcess: one Pro Tools instance, ITemplateProcess on the kit's process class. Its
// real-time (CTemplateProcessRTAS, CTemplateProcessRTAS_MIDI) and AudioSuite (CTemplateProcessAS)
// forms add the audio paths.
//
// Life cycle: the factory makes the instance, which makes both framework applications, and hands
// it to the kit only when both exist (ValidOrRefused). The kit's effect initialisation starts the
// processing application, then the view application, and reads the latency. An instance whose
// start-up fails reports the ZException once and drops both applications, so nothing it is asked
// afterwards can reach a half-built looper or document.
//
// Every operation the kit calls catches a ZException, reports it (ZException::Report) and answers
// the host's error code.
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

  // Starts the processing application, then the view application, and stores the latency; 0. A
  // ZException of either start-up is reported, both applications are dropped and the answer is
  // kDAEErr_InstantiationFailed (-7054), as for an instance that has no applications at all.
  int32_t EffectInit() override;
  // The kit stores the rate; the processing application takes it when it is a positive whole
  // number of Hz that differs from its own (ITemplateProcess::SetSampleRate). The latency of the
  // new rate is stored.
  int32_t SetSampleRate(double sampleRate) override;
  // The latency the processing document reports now, frames; 0.
  int32_t GetLatency(int32_t* frames) override;
  using ITemplateProcess::GetLatency;
  // The kit's idle processing; when that needs nothing of the host, Idle.
  int32_t ProcessIdle() override;
  // Records the time of the call, in ticks of 1/60 s; 0.
  virtual int32_t Idle();

  // What a process factory answers for an instance it has just made: the instance when both its
  // applications exist; otherwise it is deleted and CDAEError kDAEErr_InstantiationFailed (-7054)
  // is raised, which the kit answers to the host.
  static CEffectProcess* ValidOrRefused(CTemplateProcess* made);

 protected:
  int32_t fLatency;          // frames, as last read at initialisation or a rate change
  uint32_t fLastIdleTick;    // ticks of 1/60 s
};
