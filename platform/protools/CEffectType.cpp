/*
 * Describes one effect type: category, stem formats, page table name and the factory that makes
 * its process. Channel counts are not stored but worked out from the stem formats when asked for.
 */
#include "protools/CEffectType.h"

#include "protools/DAEPlugInInterface.h"

namespace {
int32_t ChannelsOf(int32_t stemFormat) {
  switch (stemFormat) {
    case kDAEStemFormat_Mono: return 1;
    case kDAEStemFormat_Stereo: return 2;
    // A format not listed above has no channels, and DAEInstance::Create refuses a type whose
    // input or output count is below 1.
    default: return 0;
  }
}
}  // namespace

CEffectType::CEffectType(OSType typeID, OSType productID, int32_t typeValue)
    : CProcessType(typeID, productID, typeValue) {}

void CEffectType::DefinePlugInCategory(int32_t category) { fCategory = category; }

void CEffectType::DefineStemFormats(int32_t input, int32_t output, int32_t sideChain) {
  fInputFormat = input;
  fOutputFormat = output;
  fSideChainFormat = sideChain;
}

void CEffectType::DefinePageTableName(const char* resourceName) { fPageTable = resourceName ? resourceName : ""; }

void CEffectType::DefineProcessFactory(EffectProcessFactory factory) { fFactory = factory; }

int32_t CEffectType::GetInputChannelCount() const { return ChannelsOf(fInputFormat); }

int32_t CEffectType::GetOutputChannelCount() const { return ChannelsOf(fOutputFormat); }
