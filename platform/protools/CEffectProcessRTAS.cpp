/*
 * A real-time effect whose default render leaves the buffers untouched.
 */
#include "protools/CEffectProcessRTAS.h"

CEffectProcessRTAS::CEffectProcessRTAS() = default;

CEffectProcessRTAS::~CEffectProcessRTAS() = default;

void CEffectProcessRTAS::RenderAudio(float**, float**, int32_t) {}
