/*
 * Supplies defaults for the value operations, so a subclass must define only the three
 * notifications.
 */
#include "ZSetParameterFn.h"

namespace tarvo {

ZSetParameterFn::~ZSetParameterFn() {}

int32_t ZSetParameterFn::SetParameterValue(boost::shared_ptr<ZElement>, int32_t, float) { return 0; }

int32_t ZSetParameterFn::GetParameterValue(boost::shared_ptr<ZElement>, int32_t, float*) { return 0; }

}  // namespace tarvo
