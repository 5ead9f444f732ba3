/*
 * Makes AudioSuite instances, handing over only those holding both applications.
 */
#include "CTemplateProcessAS.h"

CTemplateProcessAS::CTemplateProcessAS() {}

CTemplateProcessAS::~CTemplateProcessAS() {}

CEffectProcess* NewTemplateProcessAS() { return CTemplateProcess::ValidOrRefused(new CTemplateProcessAS); }
