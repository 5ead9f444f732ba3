// A host control of a plug-in instance: an id, names, and a 32-bit value that the host stores,
// automates and hands back. The forms below put their own values (an index, a continuous value)
// onto the 32-bit range with the library's mappings (ControlValueMapping.h).
//
// Threads: the value is read on the audio thread (the master bypass, for one) while the main
// thread sets it, so it is held atomically; everything else is fixed once the control is made.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "carbon/CarbonTypes.h"

class CPluginControl {
 public:
  // names: the "\n"-separated forms of the name, longest first. automatable: the host may record
  // and play back the control's changes.
  CPluginControl(OSType id, const char* names, bool automatable);
  virtual ~CPluginControl();
  CPluginControl(const CPluginControl&) = delete;
  CPluginControl& operator=(const CPluginControl&) = delete;

  OSType GetID() const { return fID; }
  const std::string& GetNames() const { return fNames; }
  // The form of the name for at most maxLength characters (PlugInNameOfLength).
  std::string GetNameOfLength(int maxLength) const;
  bool IsAutomatable() const { return fAutomatable; }

  // The 32-bit value. Any thread.
  int32_t GetValue() const { return fValue.load(std::memory_order_relaxed); }
  void SetValue(int32_t value) { fValue.store(value, std::memory_order_relaxed); }

  virtual int32_t GetKind() const = 0;           // kDAEControl_...
  virtual int32_t GetStepCount() const = 0;      // values of a discrete control; 0 when continuous
  virtual int32_t GetDefaultValue() const = 0;   // the default as a 32-bit value
  virtual double GetMinimumNative() const = 0;   // the range in the control's own terms
  virtual double GetMaximumNative() const = 0;
  virtual double GetStepNative() const = 0;
  virtual double GetDefaultNative() const = 0;
  // A 32-bit value in the control's own terms, and back (limited to the range).
  virtual double ToNative(int32_t value) const = 0;
  virtual int32_t FromNative(double native) const = 0;
  // A 32-bit value as the host shows it.
  virtual std::string GetValueString(int32_t value) const = 0;

 private:
  OSType fID;
  std::string fNames;
  bool fAutomatable;
  std::atomic<int32_t> fValue{INT32_MIN};
};
