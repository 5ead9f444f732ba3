// ZElementBinding: one handler observing one element for as long as the binding lives. Making it
// adds the handler as the element's observer; destroying it (or Release) removes the handler
// again, if the element is still there. The binding holds the element weakly, so the element may
// go first: its observer list goes with it, and the binding then holds and removes nothing. A
// view, document or bay that keeps a binding for each element it observes can therefore go before
// or after its elements and never leaves a raw observer pointer behind.
//
// Bindings move, never copy: the moved-from one is empty. A handler bound twice to one element is
// its observer twice, and each binding removes one entry.
//
// Thread rule: the thread that builds and tears down the element tree (the application's looper
// thread), as AddObserver and RemoveObserver.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace tarvo {

class ZElement;
class ZHandler;

class ZElementBinding {
 public:
  ZElementBinding() = default;
  // `observer` observes `element` (AddObserver, which sends it "ZATTACHEDTOELEMENT"). A null
  // element or observer makes an empty binding.
  ZElementBinding(const boost::shared_ptr<ZElement>& element, ZHandler* observer);
  ~ZElementBinding() { Release(); }
  ZElementBinding(ZElementBinding&& other) noexcept;
  ZElementBinding& operator=(ZElementBinding&& other) noexcept;
  ZElementBinding(const ZElementBinding&) = delete;
  ZElementBinding& operator=(const ZElementBinding&) = delete;

  // Removes the observer from the element when both are still bound; the binding is empty then.
  void Release();
  // The element while it lives, else null.
  boost::shared_ptr<ZElement> GetElement() const { return element.lock(); }
  ZHandler* GetObserver() const { return observer; }

 private:
  boost::weak_ptr<ZElement> element;
  ZHandler* observer = nullptr;
};

}  // namespace tarvo
