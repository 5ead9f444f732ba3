/*
 * Copies audio from imports to exports channel by channel, and lets the last input feed the
 * outputs beyond it when there are fewer inputs. The XML constructor makes equal numbers of both.
 * SetInputChannelCount later changes the inputs alone, between 1 and the output count, and
 * ProcessBuffer spreads them over the unchanged outputs.
 */
#include "ZThruBay.h"

#include <string>

#include "ZBuffer.h"
#include "ZException.h"
#include "ZSignalPort.h"
#include "ZXMLElement.h"

namespace tarvo {

ZThruBay::ZThruBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper)
    : ZSignalBay(element, looper), inputCount(0), outputCount(0) {
  const int32_t channels = element->GetIntAttribute("numchannels");
  if (channels < 1)
    ZTHROW(-1, std::string("Thru bay '") + GetName() + "' needs a \"numchannels\" of at least 1, not " +
                   std::to_string(channels) + ".");
  // Each channel is two ports made here; a count from XML must not make millions of them.
  if (channels > kMaxChannels)
    ZTHROW(-1, std::string("Thru bay '") + GetName() + "' carries at most " + std::to_string(kMaxChannels) +
                   " channels, not " + std::to_string(channels) + ".");
  inputCount = outputCount = channels;
  for (int32_t c = 0; c < channels; ++c) AddImport(new ZSignalPort("input", ZPort::kAudio));
  for (int32_t c = 0; c < channels; ++c) AddExport(new ZSignalPort("output", ZPort::kAudio));
}

ZThruBay::ZThruBay(const ZThruBay& source)
    : ZSignalBay(source), inputCount(source.inputCount), outputCount(source.outputCount) {}

ZThruBay::~ZThruBay() {}

boost::shared_ptr<ZXMLElement> ZThruBay::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("bay"));
  element->SetAttribute("name", GetName());
  element->SetAttribute("class", "ZThruBayClass");
  // One number stands for both sides: a bay built from this header has as many inputs as outputs,
  // so a smaller input count has to be set again.
  element->SetIntAttribute("numchannels", outputCount);
  return element;
}

boost::shared_ptr<ZBay> ZThruBay::Clone() { return boost::shared_ptr<ZBay>(new ZThruBay(*this)); }

// A removed input is unrouted first and then deleted, so no supplier keeps a connection to it.
void ZThruBay::SetInputChannelCount(int32_t count) {
  if (count > outputCount) ZTHROW(-1, "Cannot have more input channels than outputs");
  if (count < 1) ZTHROW(-1, "A thru bay needs at least one input channel.");
  while (inputCount > count) {
    // Taken from the end, so the remaining inputs keep their channel numbers.
    const int last = CountImports() - 1;
    DisconnectImport(last);
    delete RemoveImport(last);
    --inputCount;
  }
  while (inputCount < count) {
    ZSignalPort* port = new ZSignalPort("input", ZPort::kAudio);
    AddImport(port);
    // ProcessBuffer skips the copy from a port without a buffer, so an input added here is given
    // one at once.
    port->AllocateBuffer();
    ++inputCount;
  }
}

int32_t ZThruBay::GetInputChannelCount() { return inputCount; }

bool ZThruBay::Prepare() { return ZSignalBay::Prepare(); }

void ZThruBay::ProcessBuffer(uint64_t, uint32_t frames, int32_t, int32_t) {
  ZSignalPort* source = nullptr;
  for (int32_t i = 0; i < outputCount; ++i) {
    // The source carries over when a channel has no import: with 2 inputs and 4 outputs, outputs 0
    // and 1 take their own input, and outputs 2 and 3 repeat input 1.
    if (ZSignalPort* input = GetAudioImport(i)) source = input;
    ZSignalPort* output = GetAudioExport(i);
    if (!output) continue;
    if (source && source->GetBuffer() && output->GetBuffer()) output->GetBuffer()->Copy(source->GetBuffer());
    output->SetAvailable(frames);
  }
}

}  // namespace tarvo
