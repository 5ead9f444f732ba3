// ZAudioFormatElement: the element whose value is an audio format (frames per second, channels,
// bits per sample, frame count), read and written whole as a ZMessage. The audio document keeps
// one named "audioformat"; the audio manager sets the signal looper's sample rate from its
// "Framerate". Made in code only: a ZMESSAGE definition in XML is refused.
//
// Its state XML holds only `name`, `class` and `type` = "ZMESSAGE": presets neither store nor
// restore the format.
//
// Thread rule: GetValue and SetValue on the looper thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZElement.h"

namespace tarvo {

class ZAudioFormatElement : public ZElement {
 public:
  // A ZMESSAGE element of 44100 frames per second, 2 channels, 16 bits and 0 frames.
  ZAudioFormatElement(const char* name, ZLooper* looper);
  ~ZAudioFormatElement() override;

  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;  // ignores every message

  // A new message (id 0) with the int items "Framerate", "Numchannels", "Bitspersample" and the
  // 64-bit item "Framecount"; the caller owns it.
  boost::shared_ptr<ZMessage> GetValue() const override;
  // Takes "Framerate", "Numchannels" (int) and "Framecount" (64-bit) from `value`;
  // "Bitspersample" is not read. A missing item raises ZException -1 and changes nothing. Unless silent, marks the
  // element.
  void SetValue(boost::shared_ptr<ZMessage> value, bool silent) override;

 private:
  int32_t framerate;      // frames per second
  int32_t numchannels;
  int32_t bitspersample;  // set by the constructor only
  int64_t framecount;     // frames
};

}  // namespace tarvo
