// A kind of process that a group offers the host: its id, its product's id, its names and its
// gestalt selectors. The effect types (CEffectType) add what an effect needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "carbon/CarbonTypes.h"

class CProcessType {
 public:
  // typeValue: a value handed to the host unchanged with the type's description.
  CProcessType(OSType typeID, OSType productID, int32_t typeValue);
  virtual ~CProcessType();
  CProcessType(const CProcessType&) = delete;
  CProcessType& operator=(const CProcessType&) = delete;

  // The "\n"-separated forms of the type's name, longest first.
  void DefineTypeNames(const char* names);
  void AddGestalt(int32_t selector);

  OSType GetTypeID() const { return fTypeID; }
  OSType GetProductID() const { return fProductID; }
  int32_t GetTypeValue() const { return fTypeValue; }
  const std::string& GetTypeNames() const { return fNames; }
  const std::vector<int32_t>& GetGestalts() const { return fGestalts; }
  // Writes the form of the name for at most maxLength characters and a 0 byte into name, which
  // must hold maxLength + 1 bytes.
  void GetProcessTypeName(int32_t maxLength, char* name) const;

 private:
  OSType fTypeID;
  OSType fProductID;
  int32_t fTypeValue;
  std::string fNames;
  std::vector<int32_t> fGestalts;
};
