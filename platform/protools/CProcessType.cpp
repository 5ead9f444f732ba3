/*
 * Identifies a kind of process by its IDs and type value, and keeps its names and gestalt
 * selectors.
 */
#include "protools/CProcessType.h"

#include "protools/PlugInNames.h"

CProcessType::CProcessType(OSType typeID, OSType productID, int32_t typeValue)
    : fTypeID(typeID), fProductID(productID), fTypeValue(typeValue) {}

CProcessType::~CProcessType() = default;

void CProcessType::DefineTypeNames(const char* names) { fNames = names ? names : ""; }

void CProcessType::AddGestalt(int32_t selector) { fGestalts.push_back(selector); }

void CProcessType::GetProcessTypeName(int32_t maxLength, char* name) const {
  if (!name || maxLength < 0) return;
  // The caller's buffer needs maxLength + 1 bytes, because the limit does not count the
  // terminator.
  CopyPlugInString(PlugInNameOfLength(fNames.c_str(), maxLength), name, maxLength + 1);
}
