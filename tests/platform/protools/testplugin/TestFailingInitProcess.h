// A real-time instance whose initialisation raises an exception that is no CDAEError.
#pragma once

#include "TestGainRTAS.h"

class TestFailingInitProcess : public TestGainRTAS {
 public:
  int32_t EffectInit() override;
};
