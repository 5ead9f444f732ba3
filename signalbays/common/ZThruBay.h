// ZThruBay: copies its audio inputs to its outputs unchanged. It has "numchannels" outputs and
// at most as many inputs; every output past the last input carries the last input, so one input
// feeds both outputs of a stereo pair.
//
// XML: <bay name="..." class="ZThruBayClass" numchannels="2">; it writes itself the same way.
//
// Thread rule: ProcessBuffer on the audio thread, lock-free; SetInputChannelCount on the graph
// thread between blocks.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZSignalBay.h"

namespace tarvo {

class ZThruBay : public ZSignalBay {
 public:
  static const int32_t kMaxChannels = 256;
  // As many audio imports "input" as exports "output", "numchannels" of each; a count below 1
  // (or none), or above kMaxChannels, raises ZException -1.
  ZThruBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper);
  ~ZThruBay() override;

  // "bay" with "name", "class" "ZThruBayClass" and "numchannels" (the output count).
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  boost::shared_ptr<ZBay> Clone() override;
  // Removes inputs from the end (with their routes) or appends new ones (with a buffer of the
  // maximum length). Raises ZException -1, changing nothing, for fewer than 1 input or more
  // inputs than outputs ("Cannot have more input channels than outputs"). Graph thread.
  void SetInputChannelCount(int32_t count) override;
  int32_t GetInputChannelCount() override;
  bool Prepare() override;
  // Output i takes input i, or the last input for outputs past it; each offers `frames`.
  void ProcessBuffer(uint64_t position, uint32_t frames, int32_t value, int32_t exportCount) override;

 protected:
  ZThruBay(const ZThruBay& source);

 private:
  int32_t inputCount;
  int32_t outputCount;  // fixed once made
};

}  // namespace tarvo
