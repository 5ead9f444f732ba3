#include "ZAudioFormatElement.h"

#include "ZException.h"

namespace tarvo {

ZAudioFormatElement::ZAudioFormatElement(const char* name, ZLooper* looper)
    : ZElement(name, ZMESSAGE, looper, 0), framerate(44100), numchannels(2), bitspersample(16), framecount(0) {}

ZAudioFormatElement::~ZAudioFormatElement() {}

void ZAudioFormatElement::HandleZMessage(boost::shared_ptr<ZMessage>) {}

boost::shared_ptr<ZMessage> ZAudioFormatElement::GetValue() const {
  boost::shared_ptr<ZMessage> value(new ZMessage(0));
  value->AddItem("Framerate", framerate);
  value->AddItem("Numchannels", numchannels);
  value->AddItem("Bitspersample", bitspersample);
  value->AddItem("Framecount", framecount);
  return value;
}

// Every required item is found before any is stored, so a message that lacks one leaves the
// format whole instead of changing its frame rate alone.
void ZAudioFormatElement::SetValue(boost::shared_ptr<ZMessage> value, bool silent) {
  int32_t newFramerate = 0;
  int32_t newNumchannels = 0;
  int64_t newFramecount = 0;
  if (!value || !value->FindItem("Framerate", newFramerate)) ZTHROW(-1, "Couldn't find frame rate in Message");
  if (!value->FindItem("Numchannels", newNumchannels)) ZTHROW(-1, "Couldn't find snumber of channels in Message");
  if (!value->FindItem("Framecount", newFramecount)) ZTHROW(-1, "Couldn't find frame count in Message");
  framerate = newFramerate;
  numchannels = newNumchannels;
  framecount = newFramecount;
  if (!silent) NotifyChanged(nullptr, true);
}

}  // namespace tarvo
