// TestDelayBay: a bay of the wrapper's test bundles that delays each channel by exactly 700 frames
// and reports that latency, whatever the host's buffers: a block processing bay whose block is
// fixed at 700 frames and whose blocks are copied unchanged.
//
// XML: <bay name="..." class="TestDelayBayClass" numchannels="1|2">.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZBlockProcessingBay.h"

namespace tarvo {
namespace test {

class TestDelayBay : public ZBlockProcessingBay {
 public:
  static constexpr int32_t kDelayFrames = 700;

  TestDelayBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper);
  // The block bay's preparation, then the block (and the latency) of kDelayFrames.
  bool Prepare() override;
};

}  // namespace test
}  // namespace tarvo
