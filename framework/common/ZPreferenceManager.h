// ZPreferenceManager: the application's keeper of preference documents, built from the
// `preferencemanager` element of the application XML; commands whose target is "prefs" reach it
// through HandleZMessage. The application owns it and deletes it through the virtual destructor.
//
// Thread rule: the application's thread.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZHandler.h"

namespace tarvo {

class ZLooper;
class ZXMLElement;

class ZPreferenceManager : public ZHandler {
 public:
  ~ZPreferenceManager() override;

 protected:
  // Named by the `name` attribute of `xml` and attached to `looper` (the application).
  ZPreferenceManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
};

}  // namespace tarvo
