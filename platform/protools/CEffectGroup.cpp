/*
 * Collects what a plug-in library declares about itself: names, manufacturer ID, gestalt selectors
 * and the effect types it owns. Types are looked up by a 0-based index, and one outside the list
 * gives null.
 */
#include "protools/CEffectGroup.h"

#include "protools/CEffectType.h"

CEffectGroup::CEffectGroup() = default;

CEffectGroup::~CEffectGroup() = default;

void CEffectGroup::Initialize() {
  if (fInitialized) return;
  // Set before CreateEffectTypes runs, so a repeated or nested call cannot add the types twice.
  fInitialized = true;
  CreateEffectTypes();
}

void CEffectGroup::CreateEffectTypes() {}

void CEffectGroup::DefineManufacturerNamesAndID(const char* names, OSType manufacturerID) {
  fManufacturerNames = names ? names : "";
  fManufacturerID = manufacturerID;
}

void CEffectGroup::DefineGroupName(const char* names, int32_t flags) {
  fGroupNames = names ? names : "";
  fGroupNameFlags = flags;
}

void CEffectGroup::AddGestalt(int32_t selector) { fGestalts.push_back(selector); }

void CEffectGroup::AddEffectType(CEffectType* type) {
  if (type) fTypes.emplace_back(type);
}

CEffectType* CEffectGroup::GetEffectType(int32_t index) const {
  return index >= 0 && index < CountEffectTypes() ? fTypes[size_t(index)].get() : nullptr;
}
