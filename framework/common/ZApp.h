// ZApp: the application object, a looper, one per application XML resource. It owns the class
// registry through which every object described in XML is made: the constructor creates it and
// registers the framework's classes at once, before the product registers its own.
//
// It answers itself to GetApp, so every handler attached to it reaches it. ZApp is abstract;
// ZPlugin derives from it.
//
// Thread rule: built, started and destroyed on the main thread; the looper's rules apply to its
// queue.
#pragma once

#include <memory>

#include "ZClassRegistry.h"
#include "ZLooper.h"
#include "ZString.h"

namespace tarvo {

class ZApp : public ZLooper {
 public:
  // A looper named "app looper" without owner, renamed "ZApp" once its registry is filled.
  ZApp();
  // Destroys the class registry with its creators.
  ~ZApp() override = 0;

  ZApp* GetApp() override;  // the application itself
  // Never null while the application lives.
  ZClassRegistry* GetClassRegistry() { return classRegistry.get(); }

  // The string table behind labels with a numeric key. It has no entries: it answers false and
  // leaves `text` as it is.
  virtual bool GetLocalizedString(int key, ZString& text);

 private:
  std::unique_ptr<ZClassRegistry> classRegistry;
};

}  // namespace tarvo
