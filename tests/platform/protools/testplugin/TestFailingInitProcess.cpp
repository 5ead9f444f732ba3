/*
 * Throws from EffectInit, so that Initialize meets an exception instead of an error code.
 */
#include "TestFailingInitProcess.h"

#include <stdexcept>

int32_t TestFailingInitProcess::EffectInit() { throw std::runtime_error("cannot initialise"); }
