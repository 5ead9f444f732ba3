// The group a bundle offers its host: the maker's names and code, the group's names, gestalt
// selectors and the effect types. The library's entry point makes the group through the bundle's
// factory (DAEPlugInEntry.h), calls Initialize once and then describes the group and its types to
// the host; the group owns its types and lives until the library's last close.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "carbon/CarbonTypes.h"

class CEffectType;

class CEffectGroup {
 public:
  CEffectGroup();
  virtual ~CEffectGroup();
  CEffectGroup(const CEffectGroup&) = delete;
  CEffectGroup& operator=(const CEffectGroup&) = delete;

  // The library's initialisation of the group: asks for the effect types (CreateEffectTypes), the
  // first time only. A group that overrides it calls this version.
  virtual void Initialize();
  // Where a group adds its types (AddEffectType); empty here.
  virtual void CreateEffectTypes();

  // names: "\n"-separated forms, longest first.
  void DefineManufacturerNamesAndID(const char* names, OSType manufacturerID);
  // flags: handed to the host unchanged with the names.
  void DefineGroupName(const char* names, int32_t flags);
  void AddGestalt(int32_t selector);
  // The group takes the type over; types are listed in the order they are added.
  void AddEffectType(CEffectType* type);

  const std::string& GetManufacturerNames() const { return fManufacturerNames; }
  OSType GetManufacturerID() const { return fManufacturerID; }
  const std::string& GetGroupNames() const { return fGroupNames; }
  int32_t GetGroupNameFlags() const { return fGroupNameFlags; }
  const std::vector<int32_t>& GetGestalts() const { return fGestalts; }
  int32_t CountEffectTypes() const { return int32_t(fTypes.size()); }
  // Null outside 0 .. CountEffectTypes() - 1.
  CEffectType* GetEffectType(int32_t index) const;
  // True for a group that takes MIDI input (CEffectGroupMIDI).
  bool UsesMIDI() const { return fUsesMIDI; }

 protected:
  void SetUsesMIDI(bool uses) { fUsesMIDI = uses; }

 private:
  std::string fManufacturerNames;
  OSType fManufacturerID = 0;
  std::string fGroupNames;
  int32_t fGroupNameFlags = 0;
  std::vector<int32_t> fGestalts;
  std::vector<std::unique_ptr<CEffectType>> fTypes;
  bool fUsesMIDI = false;
  bool fInitialized = false;
};
