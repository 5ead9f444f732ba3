/*
 * Adds one step to a block processing bay's preparation: fixing its block size.
 */
#include "TestDelayBay.h"

namespace tarvo {
namespace test {

TestDelayBay::TestDelayBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper)
    : ZBlockProcessingBay(element, looper) {}

bool TestDelayBay::Prepare() {
  if (!ZBlockProcessingBay::Prepare()) return false;
  // Skipped when the base's preparation fails.
  SetBlockSize(kDelayFrames);
  return true;
}

}  // namespace test
}  // namespace tarvo
