/*
 * Ends the graph by moving what each audio import offers into that channel's FIFO, never more than
 * the FIFO has room for. ResizeFifos must have run before samples can pass; until then every count
 * is 0.
 */
#include "ZOutputBay.h"

#include "ZBuffer.h"
#include "ZElement.h"
#include "ZFifoBuffer.h"
#include "ZSignalPort.h"

namespace tarvo {

ZOutputBay::ZOutputBay(const char* name, int32_t channels)
    : ZSignalBay(name), framesProduced(0), channelCount(channels) {
  for (int32_t c = 0; c < channels; ++c) AddImport(new ZSignalPort(name, ZPort::kAudio));
  outputPower.reset(new ZElement("OutputPower", ZFLOAT, GetLooper(), 0));
  outputPower->archivable = false;
  outputPower->SetRange(0.0f, 1.0f, true);
  outputPower->SetZFloat(1.0f, true);
  AddElement(outputPower);
}

ZOutputBay::~ZOutputBay() {}

int32_t ZOutputBay::GetInputChannelCount() { return channelCount; }

bool ZOutputBay::Prepare() {
  // Both calls come before the base class prepares, so they take effect even when that answers
  // false.
  SetSink(true);
  Activate();
  return ZSignalBay::Prepare();
}

void ZOutputBay::Reset() {
  // Before ResizeFifos the count is 0 and the loop does nothing; below the count, Get finds a
  // FIFO.
  for (int32_t c = 0; c < fifos.Count(); ++c) fifos.Get(c)->Reset();
  ZSignalBay::Reset();
}

void ZOutputBay::ProcessBuffer(uint64_t, uint32_t, int32_t, int32_t) {
  framesProduced = 0;
  for (int i = 0; i < CountAudioImports(); ++i) {
    ZSignalPort* port = GetAudioImport(i);
    ZFifoBuffer* fifo = fifos.Get(i);
    const ZBuffer* buffer = port->GetBuffer();
    uint32_t count = fifo ? fifo->FramesWritable() : 0;
    // The smallest limit wins: with 256 frames free and 512 available, 256 are written.
    if (count > port->GetAvailable()) count = port->GetAvailable();
    if (!buffer) count = 0;
    else if (count > buffer->GetLength()) count = buffer->GetLength();
    if (count > 0) fifo->Write(buffer, count);
    framesProduced = count;
  }
}

uint32_t ZOutputBay::GetFramesProduced() { return framesProduced; }

void ZOutputBay::ResizeFifos(uint32_t frames) { fifos.Resize(channelCount, frames); }

}  // namespace tarvo
