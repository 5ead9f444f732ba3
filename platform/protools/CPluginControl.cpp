/*
 * Holds what controls have in common, namely ID, names and automation flag, and gets a name for a
 * given length from PlugInNameOfLength.
 */
#include "protools/CPluginControl.h"

#include "protools/PlugInNames.h"

CPluginControl::CPluginControl(OSType id, const char* names, bool automatable)
    : fID(id), fNames(names ? names : ""), fAutomatable(automatable) {}

CPluginControl::~CPluginControl() = default;

std::string CPluginControl::GetNameOfLength(int maxLength) const { return PlugInNameOfLength(fNames.c_str(), maxLength); }
