/*
 * Describes the product to the host from one table: each row of kTypes becomes an effect type
 * through MakeType, and the group then takes the types over. The kit's entry obtains the group
 * from CreatePlugInGroup; the constructor sets only the group's name, and the types follow when
 * CreateEffectTypes is called.
 */
#include "MorwickGroup.h"

#include <iterator>
#include <memory>
#include <new>

#include "CTemplateProcessAS.h"
#include "CTemplateProcessRTAS_MIDI.h"
#include "CTemplateProcessTypeAS.h"
#include "CTemplateProcessTypeRTAS.h"
#include "protools/DAEPlugInEntry.h"

namespace {

const char* const kGroupNames = "Tarvo Cantorel\nCantorel\nCLT";
constexpr int32_t kGroupNameFlags = 1;
constexpr OSType kProductID = 'TRCN';
constexpr int32_t kTypeValue = 4;
constexpr int32_t kCategory = 6;

struct TypeRow {
  bool realTime;
  OSType typeID;
  const char* names;
  int32_t stemFormat;      // of the input and the output; the side chain is mono
  const char* pageTable;   // null for none
  EffectProcessFactory factory;
};

const TypeRow kTypes[] = {
    {false, 'pmAS', "Tarvo Cantorel Mono\nCantorel M\nCLM", kDAEStemFormat_Mono, nullptr, NewTemplateProcessAS},
    {false, 'psAS', "Tarvo Cantorel Stereo\nCantorel S\nCLS", kDAEStemFormat_Stereo, nullptr, NewTemplateProcessAS},
    {true, 'pmRT', "Tarvo Cantorel\nCantorel\nCL", kDAEStemFormat_Mono, "MonoPageTables", NewTemplateProcessRTAS},
    {true, 'psRT', "Tarvo Cantorel\nCantorel\nCL", kDAEStemFormat_Stereo, "StereoPageTables", NewTemplateProcessRTAS},
};

std::unique_ptr<CEffectType> MakeType(const TypeRow& row) {
  std::unique_ptr<CEffectType> type;
  // The flag chooses only the class; the factory comes from the row separately, so a row must keep
  // realTime and factory of the same kind.
  if (row.realTime)
    type.reset(new CTemplateProcessTypeRTAS(row.typeID, kProductID, kTypeValue));
  else
    type.reset(new CTemplateProcessTypeAS(row.typeID, kProductID, kTypeValue));
  type->DefineTypeNames(row.names);
  type->DefinePlugInCategory(kCategory);
  type->DefineStemFormats(row.stemFormat, row.stemFormat, kDAEStemFormat_Mono);
  if (row.pageTable) type->DefinePageTableName(row.pageTable);
  type->DefineProcessFactory(row.factory);
  return type;
}

}  // namespace

MorwickGroup::MorwickGroup() { DefineGroupName(kGroupNames, kGroupNameFlags); }

MorwickGroup::~MorwickGroup() {}

void MorwickGroup::CreateEffectTypes() {
  // The array owns the types while they are built, so an exception on the way deletes those
  // already made and adds none; release then passes each to the group.
  std::unique_ptr<CEffectType> types[std::size(kTypes)];
  for (size_t i = 0; i < std::size(kTypes); ++i) types[i] = MakeType(kTypes[i]);
  for (std::unique_ptr<CEffectType>& type : types) AddEffectType(type.release());
}

// nothrow covers only the memory of the group itself; an exception from its constructor still
// reaches the caller.
CEffectGroup* NewMorwickGroup() { return new (std::nothrow) MorwickGroup; }

CEffectGroup* CreatePlugInGroup() { return NewMorwickGroup(); }
