/*
 * Describes the plug-in to the host as one group of effect types, each carrying a factory that
 * makes its process instances. The group's constructor sets the names and IDs, and
 * CreateEffectTypes then adds the types, which MakeType builds in one uniform way.
 * CreatePlugInGroup makes the group itself, so control runs from there through the types to the
 * factories.
 */
#include "TestGainGroup.h"

#include <stdexcept>

#include "TestFailingInitProcess.h"
#include "TestFaultyProcess.h"
#include "TestGainAS.h"
#include "TestGainRTAS.h"
#include "protools/CDAEError.h"
#include "protools/CEffectTypeAS.h"
#include "protools/CEffectTypeRTAS.h"
#include "protools/DAEPlugInEntry.h"

namespace {
constexpr OSType kProduct = 'TGAN';
constexpr int32_t kTypeValue = 4;
constexpr int32_t kCategory = 6;

CEffectProcess* NewGainAS() { return new TestGainAS; }
CEffectProcess* NewGainRTAS() { return new TestGainRTAS; }

// Builds a type ready to be added. The same stem format serves as input and output, so a stereo
// type is stereo on both sides, and a null page table name leaves the page table undefined.
CEffectType* MakeType(bool realTime, OSType id, const char* names, int32_t stems, const char* pageTable,
                      EffectProcessFactory factory) {
  // Both casts are needed: the conditional operator finds no common type for pointers to two
  // different derived classes.
  CEffectType* type = realTime ? static_cast<CEffectType*>(new CEffectTypeRTAS(id, kProduct, kTypeValue))
                               : static_cast<CEffectType*>(new CEffectTypeAS(id, kProduct, kTypeValue));
  type->DefineTypeNames(names);
  type->DefinePlugInCategory(kCategory);
  type->DefineStemFormats(stems, stems, kDAEStemFormat_Mono);
  if (pageTable) type->DefinePageTableName(pageTable);
  type->DefineProcessFactory(factory);
  const int32_t asGestalts[] = {8, 30, 2, 61}, rtGestalts[] = {8, 30, 48};
  if (realTime)
    for (int32_t g : rtGestalts) type->AddGestalt(g);
  else
    for (int32_t g : asGestalts) type->AddGestalt(g);
  return type;
}
}  // namespace

TestGainGroup::TestGainGroup() {
  DefineManufacturerNamesAndID("Tarvo Test Labs\nTarvo Test\nTTL\n", 'TTST');
  AddGestalt(14);
  DefineGroupName("Tarvo Test Gain\nTest Gain\nTG", 1);
}

void TestGainGroup::CreateEffectTypes() {
  AddEffectType(MakeType(false, 'tmAS', "Test Gain Mono\nGain M\nGM", kDAEStemFormat_Mono, nullptr, NewGainAS));
  AddEffectType(MakeType(false, 'tsAS', "Test Gain Stereo\nGain S\nGS", kDAEStemFormat_Stereo, nullptr, NewGainAS));
  AddEffectType(MakeType(true, 'tmRT', "Test Gain\nGain\nG", kDAEStemFormat_Mono, "MonoPageTables", NewGainRTAS));
  AddEffectType(MakeType(true, 'tsRT', "Test Gain\nGain\nG", kDAEStemFormat_Stereo, "StereoPageTables", NewGainRTAS));
#ifdef TESTGAIN_FAULTY
  const int32_t mono = kDAEStemFormat_Mono;
  // The explicit return type matters here and below: a lambda that just throws would be deduced to
  // return void and would not fit the factory.
  AddEffectType(MakeType(true, 'frfu', "Refuses", mono, nullptr,
                         []() -> CEffectProcess* { throw CDAEError(kDAEErr_InstantiationFailed); }));
  AddEffectType(MakeType(true, 'frth', "Throws", mono, nullptr,
                         []() -> CEffectProcess* { throw std::runtime_error("no instance"); }));
  AddEffectType(MakeType(true, 'frnl', "Null", mono, nullptr, []() -> CEffectProcess* { return nullptr; }));
  // This compiles because a factory promises no more than a CEffectProcess pointer, so the
  // mismatch of kinds shows up at run time.
  AddEffectType(MakeType(true, 'frkd', "Wrong Kind", mono, nullptr, NewGainAS));
  AddEffectType(MakeType(true, 'frin', "Failing Init", mono, nullptr,
                         []() -> CEffectProcess* { return new TestFailingInitProcess; }));
  AddEffectType(MakeType(true, 'frbd', "Faulty", mono, nullptr,
                         []() -> CEffectProcess* { return new TestFaultyProcess; }));
#endif
}

CEffectGroup* CreatePlugInGroup() { return new TestGainGroup; }
