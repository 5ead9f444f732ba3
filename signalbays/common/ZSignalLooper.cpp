#include "ZSignalLooper.h"

#include <algorithm>
#include <exception>
#include <string>

#include "PluginLogs.h"
#include "ZException.h"
#include "ZFifoBuffer.h"
#include "ZInputBay.h"
#include "ZMessage.h"
#include "ZOutputBay.h"
#include "ZSignalDriver.h"

namespace tarvo {

namespace {

const uint32_t kDefaultBlockFrames = 512;
const float kDefaultSampleRate = 44100.0f;
const uint32_t kLargestBlock = uint32_t(1) << 31;

ZFifoBuffer* RequireFifo(ZFifoBuffer* fifo, const char* side, int32_t channel) {
  if (!fifo) ZTHROW(-1, std::string("The signal looper has no ") + side + " FIFO for channel " + std::to_string(channel));
  return fifo;
}

}  // namespace

ZSignalLooper::ZSignalLooper(ZApp* owner)
    : ZLooper("SignalLooper", owner),
      blockFrames(kDefaultBlockFrames),
      secondBlock(kDefaultBlockFrames),
      sampleRate(kDefaultSampleRate) {
  // Made here, at set-up, so that the first shortfall logged on the audio thread does not make it.
  PluginErrorLog();
  inputBay.reset(new ZInputBay("input", kChannels));
  inputBay->SetLooper(this);
  outputBay.reset(new ZOutputBay("output", kChannels));
  outputBay->SetLooper(this);
  fillAlive.Signal();
}

// A fill still running would render through bays about to go, so it is ended first whether or
// not the driver still counts as running. What a handler raises while the reset is delivered
// cannot leave a destructor; it is logged.
ZSignalLooper::~ZSignalLooper() {
  try {
    if (driver && !driver->IsStopped()) StopFill();
  } catch (const ZException& e) {
    TARVO_LOG(PluginErrorLog(), "Signal looper reset failed: " << e.GetMessage().ToStdString() << " (code "
                                                               << e.GetCode() << ")");
  }
  if (driver) driver->Stop();
  if (fillThread) fillThread->Join();
  fillThread.reset();
  fillSemaphore.reset();
  inputBay.reset();
  outputBay.reset();
  if (driver && driver->looper == this) driver->looper = nullptr;
}

// --- format ---

void ZSignalLooper::SetBlockSize(uint32_t frames) {
  if (frames > kLargestBlock)
    ZTHROW(-1, "A block of " + std::to_string(frames) + " frames is larger than " + std::to_string(kLargestBlock) +
                   " frames");
  uint32_t rounded = 1;
  while (rounded < frames) rounded <<= 1;
  blockFrames = secondBlock = rounded;
}

void ZSignalLooper::SetBlockSizes(uint32_t frames, uint32_t second) {
  blockFrames = frames;
  secondBlock = second;
}

void ZSignalLooper::SetSampleRate(float hertz) { sampleRate = hertz; }

void ZSignalLooper::SetDriver(boost::shared_ptr<ZSignalDriver> newDriver) {
  if (driver && driver != newDriver && driver->looper == this) driver->looper = nullptr;
  driver = newDriver;
  if (driver) driver->looper = this;
}

// --- FIFOs ---

uint32_t ZSignalLooper::GetInputFramesWritable(int32_t channel) const {
  ZFifoBuffer* fifo = inputBay->GetFifo(channel);
  return fifo ? fifo->FramesWritable() : 0;
}

uint32_t ZSignalLooper::GetOutputFramesReadable(int32_t channel) const {
  ZFifoBuffer* fifo = outputBay->GetFifo(channel);
  return fifo ? fifo->FramesReadable() : 0;
}

uint32_t ZSignalLooper::WriteInput(const float* samples, uint32_t frames, int32_t channel) {
  return RequireFifo(inputBay->GetFifo(channel), "input", channel)->Write(samples, frames);
}

uint32_t ZSignalLooper::ReadOutput(float* samples, uint32_t frames, int32_t channel) {
  return RequireFifo(outputBay->GetFifo(channel), "output", channel)->Read(samples, frames);
}

uint32_t ZSignalLooper::ReadOutputBuffer(ZBuffer* buffer, uint32_t frames, int32_t channel) {
  return RequireFifo(outputBay->GetFifo(channel), "output", channel)->Read(buffer, frames);
}

void ZSignalLooper::SetOutputFifoBlocks(uint32_t blocks) {
  const uint64_t frames = uint64_t(blocks) * blockFrames;
  if (frames > ZFifoBuffer::kMaxFrames)
    ZTHROW(-1, "Output FIFOs of " + std::to_string(blocks) + " blocks of " + std::to_string(blockFrames) +
                   " frames are larger than " + std::to_string(ZFifoBuffer::kMaxFrames) + " frames");
  outputBay->ResizeFifos(uint32_t(frames));
}

// --- rendering ---

// Every pass asks for the full count: the output bay writes what its imports offer, as far as
// the FIFOs have room, and a pass that produces nothing ends the block.
uint32_t ZSignalLooper::ProcessBlock(uint32_t frames) {
  uint32_t produced = 0;
  if (frames == 0) return 0;
  do {
    outputBay->SetBlockFrames(frames);
    outputBay->RequestInputs();
    outputBay->Process();
    const uint32_t pass = outputBay->GetFramesProduced();
    if (pass == 0) break;
    produced += pass;
  } while (produced < frames);
  return produced;
}

// The host's output always gets `frames` defined samples: a channel whose FIFO falls short is
// silence for this buffer (its samples stay queued), never what the host's buffer held before.
// The input is all or none over the looper's channels, so they never drift apart; host channels
// past the looper's have no FIFO and are dropped alone.
bool ZSignalLooper::ProcessHostBuffer(const float* const* inputs, float* const* outputs, int32_t channels,
                                      uint32_t frames) {
  bool complete = true;
  bool inputFits = true;
  for (int32_t c = 0; c < channels; ++c) {
    const uint32_t room = GetInputFramesWritable(c);
    if (room >= frames) continue;
    complete = false;
    if (c < kChannels) {
      inputFits = false;
      TARVO_LOG(PluginErrorLog(), "Input FIFO " << c << " has room for " << room << " of " << frames
                                                << " frames; no channel's input is taken");
    } else {
      TARVO_LOG(PluginErrorLog(), "Input FIFO " << c << " has room for " << room << " of " << frames
                                                << " frames; the channel's input is dropped");
    }
  }
  if (inputFits)
    for (int32_t c = 0; c < channels && c < kChannels; ++c) WriteInput(inputs[c], frames, c);
  // A handler that fails must not cost the host its output; the failure is logged instead. A busy
  // queue waits for the next buffer.
  try {
    DispatchWithoutWaiting();
  } catch (const ZException& e) {
    TARVO_LOG(PluginErrorLog(), "Signal looper message failed: " << e.GetMessage().ToStdString() << " (code "
                                                                 << e.GetCode() << ")");
  }
  if (GetOutputFramesReadable(0) < frames) ProcessBlock(frames);
  for (int32_t c = 0; c < channels; ++c) {
    const uint32_t held = GetOutputFramesReadable(c);
    if (held >= frames) {
      ReadOutput(outputs[c], frames, c);
      continue;
    }
    complete = false;
    std::fill(outputs[c], outputs[c] + frames, 0.0f);
    TARVO_LOG(PluginErrorLog(), "Output FIFO " << c << " holds " << held << " of " << frames
                                               << " frames; the channel's output is silence");
  }
  return complete;
}

// --- configuration ---

void ZSignalLooper::ConfigureDriver() {
  const bool wasRunning = driver && !driver->IsStopped();
  if (wasRunning) StopFill();
  if (driver) {
    driver->SetBlockSize(blockFrames);
    driver->SetSampleRate(sampleRate);
    driver->Open();
  }
  inputBay->ResizeFifos(blockFrames);
  outputBay->ResizeFifos(blockFrames);
  boost::shared_ptr<ZMessage> maxBuffer(new ZMessage(ZMAXBUFFERCHANGED));
  maxBuffer->AddItem("maxbuf", blockFrames);
  Broadcast(maxBuffer);
  boost::shared_ptr<ZMessage> rate(new ZMessage(ZSAMPLERATECHANGED));
  rate->AddItem("rate", sampleRate);
  Broadcast(rate);
  DispatchAll();
  if (wasRunning) StartFill();
}

EventLoopTimerRef ZSignalLooper::StartTimer() {
  ConfigureDriver();
  return nullptr;
}

int ZSignalLooper::Run() { return 0; }

void ZSignalLooper::OnHandlerAdded(ZHandler* handler) {
  ZSignalBay* bay = dynamic_cast<ZSignalBay*>(handler);
  if (!bay) return;
  bay->Prepare();
  boost::shared_ptr<ZMessage> maxBuffer(new ZMessage(ZMAXBUFFERCHANGED));
  maxBuffer->AddItem("maxbuf", blockFrames);
  PostMessage(maxBuffer, bay);
  boost::shared_ptr<ZMessage> rate(new ZMessage(ZSAMPLERATECHANGED));
  rate->AddItem("rate", sampleRate);
  Broadcast(rate);
}

void ZSignalLooper::OnHandlerRemoved(ZHandler*) {}

int32_t ZSignalLooper::WaitUntilAlive() {
  fillAlive.Wait();
  return fillAlive.Signal();
}

// --- the fill ---

bool ZSignalLooper::DriverStopped() const { return !driver || driver->IsStopped(); }

void ZSignalLooper::StartFill() {
  if (!driver || !driver->IsStopped()) return;
  // A fill thread left from a driver that was stopped behind the looper's back has ended, or ends
  // within one wait; it is joined so that the new fill gets a thread of its own.
  if (fillThread) {
    fillThread->Join();
    fillThread.reset();
  }
  fillAlive.Wait();
  fillAliveHeld = true;
  DispatchAll();
  driver->Start();
  if (!fillSemaphore) fillSemaphore.reset(new ZSemaphore("fillsem", 0));
  fillThread.reset(new ZThread("fillthread", &ZSignalLooper::FillThread, this));
  fillThread->SetPriority(3);
  fillThread->Start();
}

void ZSignalLooper::StopFill() {
  if (DriverStopped()) return;
  driver->Stop();
  if (fillThread) {
    fillThread->Join();
    fillThread.reset();
  }
  fillSemaphore.reset();
  BroadcastReset();
  // The fill has ended whatever a handler raises while the reset is delivered.
  try {
    DispatchAll();
  } catch (...) {
    ReleaseFillAlive();
    throw;
  }
  ReleaseFillAlive();
}

void ZSignalLooper::ReleaseFillAlive() {
  if (!fillAliveHeld) return;
  fillAliveHeld = false;
  fillAlive.Signal();
}

void ZSignalLooper::SignalFill() {
  if (fillSemaphore) fillSemaphore->Signal();
}

void ZSignalLooper::BroadcastReset() { Broadcast(boost::shared_ptr<ZMessage>(new ZMessage(ZRESET))); }

void ZSignalLooper::FillOnce() {
  ZFifoBuffer* first = outputBay->GetFifo(0);
  const uint32_t blocks = first && blockFrames > 0 ? first->FramesWritable() / blockFrames : 0;
  for (uint32_t b = 0; b < blocks; ++b)
    if (ProcessBlock(blockFrames) == 0) break;
  DispatchWithoutWaiting();
}

// Nothing may leave a thread's entry: a failed step is logged and the fill goes on.
void* ZSignalLooper::FillThread(void* argument) {
  ZSignalLooper* looper = static_cast<ZSignalLooper*>(argument);
  ZSemaphore* wake = looper->fillSemaphore.get();
  for (;;) {
    if (wake->TimedWait(kFillWait) != 0) {
      if (looper->DriverStopped()) return nullptr;
      continue;
    }
    try {
      looper->FillOnce();
    } catch (const ZException& e) {
      TARVO_LOG(PluginErrorLog(), "fillthread step failed: " << e.GetMessage().ToStdString() << " (code "
                                                             << e.GetCode() << ")");
    } catch (const std::exception& e) {
      TARVO_LOG(PluginErrorLog(), "fillthread step failed: " << e.what());
    }
    if (looper->DriverStopped()) return nullptr;
  }
}

}  // namespace tarvo
