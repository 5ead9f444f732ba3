// ZPluginDAEView: the view application of a Pro Tools instance, the second framework application
// beside the processing ZPlugin. It reads its own XML resource, so that the editor's windows,
// views, controls and commands are described apart from the engine's document, and it is started
// after the processing application, whose published elements its document mirrors.
//
// Its document is a ZDAEViewDocument whose proxy i stands for host parameter i. The parameter
// operations below work on those proxies through the callback installed with SetParameterFn (a
// ZRTASSetParameterFn, which talks to the host controls): for a proxy at index i they call the
// callback with i; an element that is no proxy, or no callback, makes them do nothing (reads
// answer 0).
//
// Thread rule: as ZPlugin's; made, started, used and destroyed on the host's main thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZPlugin.h"

namespace tarvo {

class ZDAEViewDocument;

class ZPluginDAEView : public virtual ZPlugin {
 public:
  ZPluginDAEView();

  // The virtual operations below are declared in the order of their slots in the class's own
  // table, the destructor's two last: the Pro Tools wrapper is called through that table.

  // The callback's BeginGesture / EndGesture with the proxy's index.
  void BeginParameterGesture(ZElement* element) override;
  void EndParameterGesture(ZElement* element) override;
  // The proxy at that index; empty outside the proxies.
  boost::shared_ptr<ZElement> GetParameter(int32_t index) override;
  // The view document makes proxies for the group's published elements.
  void AddElementsRecursive(boost::shared_ptr<ZElement> group) override;
  // The host's value of the proxy's parameter, through the callback.
  float GetParameterValue(const ZElement* element) override;
  // Asks the host to set the proxy's parameter, through the callback.
  void SetParameterValue(ZElement* element, float value) override;
  ~ZPluginDAEView() override;

  // The current document as a view document; empty before it is made.
  boost::shared_ptr<ZDAEViewDocument> GetViewDocument();

 private:
  // True, with the index, when `element` is a proxy of the view document and a callback is
  // installed.
  bool ProxyIndex(const ZElement* element, int32_t* index);
};

}  // namespace tarvo
