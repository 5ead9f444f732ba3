// MorwickGroup: the product's plug-in group, what the host lists for the bundle. It names the
// product, takes MIDI input on its real-time types and declares four effect types, in this order:
//
//   type    kind               names                                        stems  page table
//   'pmAS'  AudioSuite mono    "Tarvo Cantorel Mono\nCantorel M\nCLM"       0 0 0  none
//   'psAS'  AudioSuite stereo  "Tarvo Cantorel Stereo\nCantorel S\nCLS"     1 1 0  none
//   'pmRT'  RTAS mono          "Tarvo Cantorel\nCantorel\nCL"               0 0 0  "MonoPageTables"
//   'psRT'  RTAS stereo        "Tarvo Cantorel\nCantorel\nCL"               1 1 0  "StereoPageTables"
//
// each with the product id 'TRCN', the kit value 4 and the category 6; stems are the input,
// output and side-chain stem formats (0 mono, 1 stereo). The AudioSuite types make their instances
// with NewTemplateProcessAS, the real-time types with NewTemplateProcessRTAS.
//
// Thread rule: the host's main thread (the kit's entry and close).
#pragma once

#include "CTemplateGroup.h"
#include "protools/CEffectGroupMIDI.h"

class MorwickGroup : public CTemplateGroup, public CEffectGroupMIDI {
 public:
  // The group name "Tarvo Cantorel\nCantorel\nCLT" with the kit's name flag 1.
  MorwickGroup();
  ~MorwickGroup() override;

  // Makes the four types and, only once all four exist, adds them in table order.
  void CreateEffectTypes() override;
};

// The product's factory, which the kit's entry point calls (CreatePlugInGroup): a new group, or
// null when none could be allocated.
CEffectGroup* NewMorwickGroup();
