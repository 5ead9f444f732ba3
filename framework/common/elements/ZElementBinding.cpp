/*
 * Carries one observer entry from AddObserver through any moves to a single RemoveObserver,
 * setting and clearing both fields together.
 */
#include "ZElementBinding.h"

#include <utility>

#include "ZElement.h"

namespace tarvo {

ZElementBinding::ZElementBinding(const boost::shared_ptr<ZElement>& bound, ZHandler* observer) {
  if (!bound || !observer) return;
  bound->AddObserver(observer);
  element = bound;
  this->observer = observer;
}

ZElementBinding::ZElementBinding(ZElementBinding&& other) noexcept
    : element(std::move(other.element)), observer(other.observer) {
  other.element.reset();
  other.observer = nullptr;
}

ZElementBinding& ZElementBinding::operator=(ZElementBinding&& other) noexcept {
  if (this != &other) {
    // Overwriting the fields first would leave the old observer entry with nothing to remove it.
    Release();
    element = std::move(other.element);
    observer = other.observer;
    other.element.reset();
    other.observer = nullptr;
  }
  return *this;
}

void ZElementBinding::Release() {
  // The locked pointer keeps the element alive until RemoveObserver returns.
  if (boost::shared_ptr<ZElement> bound = element.lock())
    if (observer) bound->RemoveObserver(observer);
  element.reset();
  observer = nullptr;
}

}  // namespace tarvo
