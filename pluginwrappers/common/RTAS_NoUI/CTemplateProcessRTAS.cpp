#include "CTemplateProcessRTAS.h"

CTemplateProcessRTAS::CTemplateProcessRTAS() {}

CTemplateProcessRTAS::~CTemplateProcessRTAS() {}
