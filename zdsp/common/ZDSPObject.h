// ZDSPObject: the named base of the DSP toolkit classes, and the once-per-process probe of the
// processor by which the toolkit's factories choose a scalar class or one built on the vector
// library.
//
// Toolkit objects are made by a static Create of their class, owned by the caller and deleted
// through the virtual destructor. Each object is used by one thread at a time.
#pragma once

#include <boost/function.hpp>
#include <cstdint>

namespace tarvo {

class ZDSPObject {
 public:
  // Processor types answered by the probe.
  enum {
    kProcessorScalar = 1,   // no vector unit known
    kProcessorAltiVec = 2,  // AltiVec, or the process runs translated
    kProcessorSSE = 3,
    kProcessorSSE2 = 4,
  };

  ZDSPObject();
  virtual ~ZDSPObject();
  ZDSPObject(const ZDSPObject&) = delete;
  ZDSPObject& operator=(const ZDSPObject&) = delete;

  // Stores a copy of the name; null stays null.
  virtual void SetName(const char* name);
  virtual const char* GetName() const;  // may be null

  // The processor type, probed on the first call and the same ever after. Any thread.
  static int GetProcessorType();

  // Reads one integer system setting; false when it cannot be read.
  typedef boost::function<bool(const char* setting, int32_t* value)> SettingReader;
  // The probe's rules over the settings that `read` answers (GetProcessorType reads the system's).
  static int ProbeProcessorType(const SettingReader& read);

 private:
  char* name;  // owned, C allocator
};

}  // namespace tarvo
