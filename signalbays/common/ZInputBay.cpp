#include "ZInputBay.h"

#include "ZBuffer.h"
#include "ZFifoBuffer.h"
#include "ZSignalPort.h"

namespace tarvo {

ZInputBay::ZInputBay(const char* name, int32_t channels) : ZSignalBay(name), channelCount(channels) {
  for (int32_t c = 0; c < channels; ++c) AddExport(new ZSignalPort("output", ZPort::kAudio));
}

ZInputBay::~ZInputBay() {}

int32_t ZInputBay::GetOutputChannelCount() { return channelCount; }

void ZInputBay::ProcessBuffer(uint64_t, uint32_t frames, int32_t, int32_t) {
  for (int i = 0; i < CountAudioExports(); ++i) {
    ZSignalPort* port = GetAudioExport(i);
    ZFifoBuffer* fifo = fifos.Get(i);
    ZBuffer* buffer = port->GetBuffer();
    uint32_t count = fifo ? fifo->FramesReadable() : 0;
    if (count > frames) count = frames;
    // The buffer is as long as the maximum buffer, which the cycle already holds `frames` to;
    // this only guards a buffer not made yet.
    if (!buffer) count = 0;
    else if (count > buffer->GetLength()) count = buffer->GetLength();
    if (count > 0) fifo->Read(buffer, count);
    port->SetAvailable(count);
  }
}

void ZInputBay::ResizeFifos(uint32_t frames) { fifos.Resize(channelCount, frames); }

}  // namespace tarvo
