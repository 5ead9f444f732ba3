// A plug-in bundle loaded as a DAW loads one: the host registers the bundle directory with the
// platform (so that the plug-in finds its resources by identifier), opens Contents/Linux/
// lib<Name>.so with dlopen through the walk of the bundle's name (posix/BundleCode.h), enters
// through DAEPlugInEntry and reads the group and its effect types. Instances of the types are made
// here (PlugInInstance); each holds the bundle, which is closed (DAEPlugInClose) and unloaded when
// the last of them and the last user's pointer are gone.
//
// Threads: the host's main thread, except where a method says otherwise.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "protools/DAEPlugInInterface.h"
#include "posix/PathWalk.h"
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace protools {

class PlugInInstance;

// How the host sets up an instance (DAEInstanceSetup).
struct InstanceSetup {
  double sampleRate = 44100.0;  // Hz, handed to the instance once it is initialised
  int32_t hostBufferSize = 0;   // the largest real-time buffer in frames; 0: not said (32)
};

class PlugInBundle : public std::enable_shared_from_this<PlugInBundle> {
 public:
  // Loads the bundle at `path` (a "Name.bundle" directory), its name walked once and its library
  // loaded through that walk (posix/BundleCode.h). Throws HostError, naming the bundle, when the
  // walk refuses it (another user's link planted in a sticky folder: before any of its code
  // runs), the directory or its library is missing, the library does not load or lacks the entry
  // or close function, or the entry refuses (the error's Code is then the plug-in's status).
  static std::shared_ptr<PlugInBundle> Load(const std::string& path);
  // The same for a name `given` whose walk (posix/PathWalk.h) ended at `walked`: not walked again.
  static std::shared_ptr<PlugInBundle> Load(const std::string& given, const posix::PathEnd& walked);
  // Closes the library's use and unloads it.
  ~PlugInBundle();
  PlugInBundle(const PlugInBundle&) = delete;
  PlugInBundle& operator=(const PlugInBundle&) = delete;

  const std::string& Path() const { return fPath; }
  // From Contents/Info.ini; empty when the bundle gives none.
  const std::string& Identifier() const { return fIdentifier; }
  const std::string& Version() const { return fVersion; }

  const GroupInfo& Group() const { return fGroup; }
  // In the group's order.
  const std::vector<EffectTypeInfo>& Types() const { return fTypes; }
  // The index of the type with that id, or -1.
  int32_t FindType(uint32_t typeID) const;

  // Makes an instance of type `typeIndex`. On success *out holds it (not yet initialised); on a
  // refusal *out is empty and the plug-in's status is answered (-7054 when the plug-in refused
  // the instance).
  Status NewInstance(int32_t typeIndex, const InstanceSetup& setup, std::unique_ptr<PlugInInstance>* out);

  // Runs the process's main run loop for `seconds` (0: fires what is due), as a host's event loop
  // does: the plug-ins' run-loop timers fire in it. In virtual time it moves the clock instead of
  // waiting.
  static void RunMainLoop(double seconds);

  // The bundle's function table, for PlugInInstance.
  const DAEPlugInInterface& Interface() const { return *fInterface; }

 private:
  PlugInBundle() = default;

  std::string fPath;
  std::string fIdentifier;
  std::string fVersion;
  void* fBundleRef = nullptr;  // the platform's bundle object, retained
  void* fLibrary = nullptr;    // the dlopen handle
  DAEPlugInCloseProc fClose = nullptr;
  const DAEPlugInInterface* fInterface = nullptr;
  GroupInfo fGroup;
  std::vector<EffectTypeInfo> fTypes;
};

}  // namespace protools
}  // namespace tarvo
