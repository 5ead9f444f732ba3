// ZSignalLooper: the looper that carries a signal graph. It owns the graph's two ends, the input
// bay ZInputBay "input" (2 channels), whose exports deliver what was written into its per-channel
// FIFOs, and the output bay ZOutputBay "output" (2 channels), the sink, whose imports are drained
// into per-channel output FIFOs. It holds the graph's block size and sample rate and the driver
// that decides who renders (ZSignalDriver), renders a block on request by pulling through the
// graph, and can run a fill thread. It starts no message thread: whoever moves audio drains its
// queue between blocks.
//
// Block size: every FIFO is a ring whose capacity must be a power of two, and the FIFOs are made
// with the block frames as capacity, so SetBlockSize rounds up to a power of two and each FIFO
// holds exactly one block (the output FIFOs may be made larger with SetOutputFifoBlocks).
//
// Set-up, by the owner (the audio manager), on the looper thread:
//   ZSignalLooper looper(app);                        512-frame blocks, 44100 Hz, no FIFOs yet
//   looper.SetDriver(driver);                         a ZSignalDriver on the host path
//   route the document's networks between GetInputBay() and GetOutputBay()
//   looper.SetSampleRate(rate);
//   looper.SetBlockSize(hostFrames); looper.ConfigureDriver();   or SetBlockSizes + StartTimer
//   looper.BroadcastReset(); looper.DispatchAll();
// A driver that renders by itself is then started with StartFill (and stopped with StopFill,
// always before the looper goes); an offline render gives the looper a ZWriteDriver, sets
// 512-frame blocks, configures it and starts that driver.
//
// The host path, once per host buffer of n frames on the host's audio thread: ProcessHostBuffer,
// which writes each input channel into its input FIFO, drains the queue without waiting (a busy
// queue waits for the next buffer; delivered records are freed by ReleaseSpent on the looper
// thread), renders a block when output FIFO 0 holds fewer than n frames and reads each output
// channel back. It is the one host path: wrappers hand it their buffers. With one-block
// FIFOs that are empty between host buffers, the samples written are processed and read in the
// same call: the FIFOs add no delay.
//
// Thread rule: ProcessBlock, ProcessHostBuffer, the FIFO transfers and their counts run on the
// one thread that renders at a time (the host's audio thread, or a driver's or the fill thread):
// audio thread, lock-free, allocation-free. Everything else runs on the looper thread between
// blocks. Posting and broadcasting are safe from any thread (ZLooper).
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "ZLooper.h"
#include "ZSemaphore.h"
#include "ZThread.h"

namespace tarvo {

class ZBuffer;
class ZFifoBuffer;
class ZInputBay;
class ZOutputBay;
class ZSignalDriver;

class ZSignalLooper : public ZLooper {
 public:
  // The fill thread's wait for a signal, in microseconds, after which it checks the driver.
  static constexpr uint64_t kFillWait = 20000;
  // Channels of the input and output bays.
  static constexpr int32_t kChannels = 2;

  // Named "SignalLooper", owned by `owner` (the application); 512-frame blocks, 44100 Hz, no
  // driver. The two bays are attached at once, so each is prepared and its format messages wait
  // in the queue.
  explicit ZSignalLooper(ZApp* owner);
  // Stops a fill that still runs, then deletes the bays (with their FIFOs) and releases the
  // driver. Looper thread.
  ~ZSignalLooper() override;

  // The bays, owned by the looper. Any thread.
  ZInputBay* GetInputBay() const { return inputBay.get(); }
  ZOutputBay* GetOutputBay() const { return outputBay.get(); }

  // The block frames become the smallest power of two that is at least `frames` (1 for 0 and 1).
  // Above 2^31 frames raises ZException -1 and changes nothing. Takes effect with
  // ConfigureDriver. Looper thread.
  void SetBlockSize(uint32_t frames);
  // Sets the block frames and the second value as given; callers pass powers of two. Looper
  // thread.
  void SetBlockSizes(uint32_t frames, uint32_t second);
  uint32_t GetBlockFrames() const { return blockFrames; }  // any thread
  // Hz; takes effect with ConfigureDriver. Looper thread.
  void SetSampleRate(float hertz);
  float GetSampleRate() const { return sampleRate; }  // any thread

  // Keeps the driver and makes this looper the one it renders through; the previous driver keeps
  // nothing of this looper. Looper thread, with the fill stopped.
  void SetDriver(boost::shared_ptr<ZSignalDriver> driver);
  boost::shared_ptr<ZSignalDriver> GetDriver() const { return driver; }

  // Frames of room in a channel's input FIFO and frames held in its output FIFO; 0 for a channel
  // without one. Audio thread, lock-free.
  uint32_t GetInputFramesWritable(int32_t channel) const;
  uint32_t GetOutputFramesReadable(int32_t channel) const;
  // Copy `frames` samples into a channel's input FIFO, or out of its output FIFO; answer
  // `frames`. More than fit raises ZException -1 "Read first", more than are held "Write first";
  // nothing moves then. A channel without a FIFO raises ZException -1. Audio thread (the host
  // path checks the counts first and never raises).
  uint32_t WriteInput(const float* samples, uint32_t frames, int32_t channel);
  uint32_t ReadOutput(float* samples, uint32_t frames, int32_t channel);
  uint32_t ReadOutputBuffer(ZBuffer* buffer, uint32_t frames, int32_t channel);

  // Re-makes the output FIFOs with room for `blocks` blocks each (empty). A capacity the FIFO
  // refuses raises its ZException and keeps the old FIFOs. Looper thread.
  void SetOutputFifoBlocks(uint32_t blocks);

  // Renders up to `frames` frames into the output FIFOs: passes of the pull cycle on the output
  // bay, each asking for the full count, until one produces nothing or `frames` are produced (so
  // a second pass after a short one may bring the total above `frames`, within the room left).
  // Answers the frames produced: 0 for 0 frames, or when the graph delivers nothing. Audio
  // thread, lock-free, allocation-free.
  uint32_t ProcessBlock(uint32_t frames);

  // One host buffer of `frames` frames on `channels` channels (host order, one array per
  // channel): write each input channel into its FIFO, drain the queue without waiting, render a
  // block when output FIFO 0 holds fewer than `frames` frames, read each output channel back.
  // The input is all or none: when one of the looper's input FIFOs lacks room for the whole
  // buffer, no channel's input is taken (a host channel past the looper's is dropped alone). An
  // output FIFO holding less than the buffer gives nothing, and the host's channel is filled with
  // silence instead. Each such shortfall is logged to "plugin.err". True when every channel moved
  // all its frames. Host's audio thread: never waits, allocates or frees while the log is off (the
  // handlers of queued messages are the bays', which follow the same rule).
  bool ProcessHostBuffer(const float* const* inputs, float* const* outputs, int32_t channels, uint32_t frames);

  // Hands the format to the driver and re-makes the FIFOs: stops a running fill; gives the driver
  // the block frames and the rate and opens it (a driver may change the block frames in Open);
  // makes new empty FIFOs of one block; broadcasts "ZMAXBUFFERCHANGED" ("maxbuf") and
  // "ZSAMPLERATECHANGED" ("rate") and drains the queue, so the bays take the format now; starts
  // the fill again when it ran. A FIFO capacity that is not a power of two raises the FIFO's
  // ZException and stops there. Without a driver only the driver's steps are left out. Looper
  // thread.
  void ConfigureDriver();
  // The looper's start-up step is ConfigureDriver; it starts no timer and answers null.
  EventLoopTimerRef StartTimer() override;
  // Starts nothing; 0.
  int Run() override;
  // A signal bay that joins the looper is prepared, gets "ZMAXBUFFERCHANGED" with the block
  // frames posted to it alone, and "ZSAMPLERATECHANGED" with the rate is broadcast; other
  // handlers get nothing. Attaching thread.
  void OnHandlerAdded(ZHandler* handler) override;
  void OnHandlerRemoved(ZHandler* handler) override;  // nothing
  // Blocks while the fill runs ("looper alive" is held from StartFill to StopFill); 0. Any thread
  // but the fill's owner.
  int32_t WaitUntilAlive() override;

  // Starts the driver and the fill thread ("fillthread", priority class 3), after draining the
  // queue; nothing when the driver runs already or there is none. Looper thread.
  void StartFill();
  // Stops the driver, ends and joins the fill thread, then broadcasts "ZRESET" and drains the
  // queue (the output FIFOs are emptied, every handler resets); nothing when the driver is
  // stopped or there is none. Looper thread, never the fill thread.
  void StopFill();
  // Wakes the fill thread: it renders as many whole blocks as fit into output FIFO 0, then drains
  // the queue without waiting. For a driver that has consumed output. Any thread, between StartFill and StopFill.
  void SignalFill();
  // Broadcasts a new "ZRESET" to every handler; it is delivered when the queue is next drained.
  // Any thread.
  void BroadcastReset();

 private:
  static void* FillThread(void* looper);
  bool DriverStopped() const;
  void FillOnce();
  void ReleaseFillAlive();

  std::unique_ptr<ZSemaphore> fillSemaphore;  // "fillsem", count 0; made by StartFill
  std::unique_ptr<ZThread> fillThread;        // "fillthread"; made by StartFill, joined by StopFill
  std::unique_ptr<ZInputBay> inputBay;
  std::unique_ptr<ZOutputBay> outputBay;
  uint32_t blockFrames;   // frames per block and capacity of every FIFO
  uint32_t secondBlock;   // set with the block frames; nothing reads it
  float sampleRate;       // Hz
  boost::shared_ptr<ZSignalDriver> driver;
  // Held from StartFill to StopFill, so that WaitUntilAlive blocks while the fill runs.
  ZSemaphore fillAlive{"looper alive", 0};
  bool fillAliveHeld = false;  // StartFill took fillAlive; StopFill gives it back
};

}  // namespace tarvo
