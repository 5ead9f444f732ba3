// A view that pairs its observer calls by hand: the observer check must refuse it.
#pragma once

#include "ZElement.h"

struct HandPairedView {
  void Bind(ZElement* element, ZHandler* self) { element->AddObserver(self); }
};
