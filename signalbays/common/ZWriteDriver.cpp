#include "ZWriteDriver.h"

#include <exception>

#include "PluginLogs.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZHandler.h"
#include "ZMessage.h"
#include "ZRWAudioData.h"
#include "ZSignalLooper.h"

namespace tarvo {

ZWriteDriver::ZWriteDriver(boost::shared_ptr<ZAudioData> audioData, ZHandler* completionHandler)
    : target(audioData),
      writable(boost::dynamic_pointer_cast<ZRWAudioData>(audioData)),
      completion(completionHandler),
      framesRendered(0) {
  if (!target) ZTHROW(-1, "The write driver needs audio data to render into");
  if (!writable) ZTHROW(-1, "The write driver cannot render into audio data that cannot be written");
  SetBlockSize(kTransferFrames);
  transfer[0].reset(new ZBuffer(kTransferFrames, "ZBuffer"));
  transfer[1].reset(new ZBuffer(kTransferFrames, "ZBuffer"));
}

ZWriteDriver::~ZWriteDriver() { ZWriteDriver::Stop(); }

void ZWriteDriver::Stop() {
  ZSignalDriver::Stop();
  if (thread) thread->Join();
}

void ZWriteDriver::Start() {
  if (IsRunning()) return;
  if (thread) thread->Join();
  thread.reset();
  framesRendered = 0;
  failure.reset();
  ZSignalDriver::Start();
  thread.reset(new ZThread("write", &ZWriteDriver::Body, this));
  thread->SetPriority(2);
  thread->Start();
}

// A block may answer more frames than a transfer buffer holds (a second pass of the block, or
// output FIFOs of several blocks), so the frames move in pieces of at most one buffer.
void ZWriteDriver::Transfer(uint32_t frames) {
  ZSignalLooper* looper = GetLooper();
  const int32_t channels = writable->GetChannelCount();
  while (frames > 0) {
    const uint32_t piece = frames < kTransferFrames ? frames : kTransferFrames;
    looper->ReadOutputBuffer(transfer[0].get(), piece, 0);
    looper->ReadOutputBuffer(transfer[1].get(), piece, 1);
    if (channels == 1) writable->WriteMono(transfer[0].get(), piece);
    else if (channels == 2) writable->WriteStereo(transfer[0].get(), transfer[1].get(), piece);
    framesRendered += piece;
    frames -= piece;
  }
}

// Until the graph has produced something a block of nothing is waited through; after that it
// marks the end of the render.
void ZWriteDriver::Render() {
  uint64_t total = 0;
  while (IsRunning() && GetLooper()) {
    ZSignalLooper* looper = GetLooper();
    looper->DispatchAll();
    const uint32_t produced = looper->ProcessBlock(GetBlockSize());
    if (produced > 0) {
      total += produced;
      Transfer(produced);
    } else if (total > 0) {
      break;
    }
  }
}

// Nothing may leave a thread's entry; whatever ends the render, the completion handler hears of
// it.
void* ZWriteDriver::Body(void* argument) {
  ZWriteDriver* driver = static_cast<ZWriteDriver*>(argument);
  try {
    driver->Render();
  } catch (const ZException& e) {
    driver->failure.reset(new ZException(e));
  } catch (const std::exception& e) {
    driver->failure.reset(new ZException(-1, ZString(e.what()), ZString(__FILE__), __LINE__));
  }
  if (driver->failure)
    TARVO_LOG(PluginErrorLog(), "write driver render failed: " << driver->failure->GetMessage().ToStdString()
                                                               << " (code " << driver->failure->GetCode() << ")");
  if (driver->completion) driver->completion->PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDONEBOUNCING)));
  return nullptr;
}

}  // namespace tarvo
