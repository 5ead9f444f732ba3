// ZWriteDriver: renders the graph of its looper as fast as the graph allows, on its own thread
// ("write", priority class 2), and appends the output to audio data: an offline render, or
// "bounce". Each step drains the looper's queue, renders a block and moves what the block
// produced out of output FIFOs 0 and 1 (both are always read) into the target, as one channel or
// two by the target's channel count (other counts write nothing). The render ends by itself at
// the first block that produces nothing after output has begun, or when Stop is called; then the
// completion handler gets "ZDONEBOUNCING".
//
// Samples move through two transfer buffers of kTransferFrames frames that the driver makes
// once, in pieces of at most that length, however many frames a block answers.
//
// A failure while rendering (a handler that raises, a target that cannot take the samples) ends
// the render: it is logged to "plugin.err", kept for GetFailure, and "ZDONEBOUNCING" is posted as
// after any other end.
//
// Thread rule: construction, Start, Stop, GetFailure and destruction on the looper thread; while
// the driver runs no other thread may render its looper. The completion message is posted from
// the "write" thread and handled on the thread that drains the handler's looper.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "ZSignalDriver.h"
#include "ZThread.h"

namespace tarvo {

class ZAudioData;
class ZBuffer;
class ZException;
class ZHandler;
class ZRWAudioData;

class ZWriteDriver : public ZSignalDriver {
 public:
  static constexpr uint32_t kTransferFrames = 512;  // frames per transfer buffer, and the first block size

  // Renders into `target`, notifying `completion` (not owned, may be null, must outlive the
  // render); block size 512. A target that is null or cannot be written (not a ZRWAudioData)
  // raises ZException -1 and nothing is made.
  ZWriteDriver(boost::shared_ptr<ZAudioData> target, ZHandler* completion);
  // Stops a render that still runs, so that the thread never outlives the driver.
  ~ZWriteDriver() override;

  // Clears the running flag and joins the thread (it finishes its current step).
  void Stop() override;
  // Starts a render on a new "write" thread; nothing while one runs.
  void Start() override;

  boost::shared_ptr<ZAudioData> GetAudioData() const { return target; }
  // Frames written to the target by the last render. After "ZDONEBOUNCING" or Stop.
  uint64_t GetFramesRendered() const { return framesRendered; }
  // What ended the last render early, or null. After "ZDONEBOUNCING" or Stop.
  const ZException* GetFailure() const { return failure.get(); }

 private:
  static void* Body(void* driver);
  void Render();
  void Transfer(uint32_t frames);

  std::unique_ptr<ZThread> thread;  // "write"; made by Start, joined by Stop
  boost::shared_ptr<ZAudioData> target;
  boost::shared_ptr<ZRWAudioData> writable;  // the target, as written to
  ZHandler* completion;                      // not owned; may be null
  std::unique_ptr<ZBuffer> transfer[2];      // kTransferFrames frames each, output channels 0 and 1
  uint64_t framesRendered;
  std::unique_ptr<ZException> failure;
};

}  // namespace tarvo
