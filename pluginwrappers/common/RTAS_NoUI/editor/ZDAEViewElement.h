// ZDAEViewElement: in the view application, the proxy of one published element of the processing
// document. It has the wrapped element's name and type but holds no value: the host control of
// the parameter is the value. Reads ask the view application for the host's value, writes ask it
// to set the host control (ZPluginDAEView, hence ZRTASSetParameterFn); the host then changes the
// processing element and the proxy tells its observers. The list of values, the default, the
// range and the bounds are the wrapped element's (ZParameterProxyElement has the typed rules).
//
// The proxy is attached to the wrapped element's looper (the processing application), so it must
// go before that application does.
//
// Thread rule: the host's main thread.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZParameterProxyElement.h"

namespace tarvo {

class ZPluginDAEView;

class ZDAEViewElement : public ZParameterProxyElement {
 public:
  // `wrapped` must not be empty; `owner` may be null (the proxy then reads 0 and ignores writes).
  ZDAEViewElement(boost::shared_ptr<ZElement> wrapped, ZPluginDAEView* owner);
  ~ZDAEViewElement() override;

  // The range is the wrapped element's, never the view's to set: always raises ZException -1.
  void SetRange(float min, float max, bool silent) override;

  boost::shared_ptr<ZElement> GetWrappedElement() const { return wrapped; }

 private:
  boost::shared_ptr<ZElement> wrapped;
};

}  // namespace tarvo
