#include "ZCreator.h"

namespace tarvo {

ZCreator::~ZCreator() {}

}  // namespace tarvo
