// ZDAEEditorWatch: the change notices that editor controls bound to the published parameters would
// receive, for a host that runs the editor without its window. It observes every proxy of the view
// document, as those controls do, and counts the "ZELEMENTCHANGED" delivered to it per proxy, so
// that the host can see that a parameter's change reached the editor.
//
// Made once the view application has started; it stops observing the proxies when it goes, which
// must be before the view document does.
//
// Thread rule: the host's main thread (it is a handler of the view application).
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "ZElementBinding.h"
#include "ZHandler.h"

namespace tarvo {

class ZDAEViewElement;
class ZPluginDAEView;

class ZDAEEditorWatch : public ZHandler {
 public:
  // Attached to `view`, observing each proxy of its view document.
  explicit ZDAEEditorWatch(ZPluginDAEView* view);
  ~ZDAEEditorWatch() override;

  // Counts "ZELEMENTCHANGED" of a proxy it observes.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // The notices counted for the proxy named exactly `name`; false when no proxy has that name.
  bool GetChangeCount(const char* name, int32_t* count) const;

 private:
  std::vector<boost::shared_ptr<ZDAEViewElement>> proxies;
  std::vector<ZElementBinding> bindings;  // the watch observes each proxy
  std::vector<int32_t> counts;  // per proxy
};

}  // namespace tarvo
