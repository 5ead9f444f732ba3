// The test plug-in's group: four gain types in the shape of a product's (AudioSuite mono and
// stereo, real-time mono and stereo, MIDI input on the real-time ones). Built with
// TESTGAIN_FAULTY it also offers types whose factories or instances misbehave:
//   'frfu' refuses with CDAEError -7054     'frth' raises std::runtime_error
//   'frnl' makes nothing                     'frkd' a real-time type that makes an AudioSuite process
//   'frin' its initialisation raises         'frbd' TestFaultyProcess
#pragma once

#include "protools/CEffectGroupMIDI.h"

class TestGainGroup : public CEffectGroupMIDI {
 public:
  TestGainGroup();
  void CreateEffectTypes() override;
};
