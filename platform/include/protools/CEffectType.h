// An effect type: what the host lists and instantiates. Besides the process type's identity it
// has a category, the stem formats of its input, output and side chain (which fix its channel
// counts), an optional page-table resource (a control-surface layout the host reads from the
// bundle by name) and the factory that makes one process (instance) of it.
#pragma once

#include "protools/CProcessType.h"

class CEffectProcess;

// Makes a new process, or refuses by throwing CDAEError (or answering null).
typedef CEffectProcess* (*EffectProcessFactory)();

class CEffectType : public CProcessType {
 public:
  CEffectType(OSType typeID, OSType productID, int32_t typeValue);

  void DefinePlugInCategory(int32_t category);
  // kDAEStemFormat_Mono or kDAEStemFormat_Stereo for each.
  void DefineStemFormats(int32_t input, int32_t output, int32_t sideChain);
  void DefinePageTableName(const char* resourceName);
  void DefineProcessFactory(EffectProcessFactory factory);

  virtual int32_t GetKind() const = 0;  // kDAEKind_...
  int32_t GetPlugInCategory() const { return fCategory; }
  int32_t GetInputStemFormat() const { return fInputFormat; }
  int32_t GetOutputStemFormat() const { return fOutputFormat; }
  int32_t GetSideChainStemFormat() const { return fSideChainFormat; }
  // 1 for mono, 2 for stereo, 0 for a format the library does not know.
  int32_t GetInputChannelCount() const;
  int32_t GetOutputChannelCount() const;
  // Empty when the type names none.
  const std::string& GetPageTableName() const { return fPageTable; }
  EffectProcessFactory GetProcessFactory() const { return fFactory; }

 private:
  int32_t fCategory = 0;
  int32_t fInputFormat = 0;
  int32_t fOutputFormat = 0;
  int32_t fSideChainFormat = 0;
  std::string fPageTable;
  EffectProcessFactory fFactory = nullptr;
};
