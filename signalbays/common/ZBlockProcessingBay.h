// ZBlockProcessingBay: a signal bay for algorithms that work on blocks of one fixed length while
// the graph hands them buffers of any length. Each channel's incoming samples are gathered into an
// input block; whenever the blocks are full, ProcessBlock turns them into output blocks. What the
// bay passes downstream is read from the output blocks of the previous full block at the position
// where the input is written, so the output is the input delayed by exactly one block, however the
// stream is cut into buffers. The default ProcessBlock copies input to output: a one-block delay.
//
// Ports: per channel, in channel order, an audio import "input" and an audio export "output".
// XML: <bay name="..." class="ZBlockProcessingBayClass" numchannels="1|2">; the class name is not
// registered, subclasses register and write their own.
//
// Block size. SetBlockSize fixes it (a negative size follows the maximum buffer instead, as
// Prepare also asks for), and the bay's own latency is then the block size; a subclass's
// SetLatency(x) reports x plus the block.
//
// Threads. Set-up (SetBlockSize, Prepare, AllocateBuffers, Reset, OnSampleRateChanged) runs on the
// graph thread and never touches the blocks the audio thread is using: new blocks are handed over
// (ZRenderHandOver) and a restart (zeroed blocks, gathering from the start) is requested through
// a flag; ProcessBuffer takes both at its start, so a change lands between two buffers. The
// blocks the audio thread gave back are deleted on the graph thread.
#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "ZRenderHandOver.h"
#include "ZSignalBay.h"

namespace tarvo {

class ZBuffer;

class ZBlockProcessingBay : public ZSignalBay {
 public:
  static constexpr int kMaxChannels = 2;

  // The signal-bay part from the element, "numchannels" channels with their ports, block size 0
  // and no blocks. A "numchannels" outside 1 to 2 (or none) raises ZException -1. Graph thread.
  ZBlockProcessingBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper);
  ~ZBlockProcessingBay() override;

  // "bay" with "name", "class" "ZBlockProcessingBayClass" and "numchannels".
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // A copy with the same channels, ports and block size, and no blocks until its own
  // SetBlockSize or AllocateBuffers. Graph thread.
  boost::shared_ptr<ZBay> Clone() override;
  // Restart: zeroed blocks, gathering from the start; then the child bays' Reset. Graph thread.
  void OnSampleRateChanged() override;
  void Reset() override;
  // The port buffers; then, while the size follows the maximum buffer, new blocks of that size;
  // then a restart. Graph thread.
  bool AllocateBuffers() override;
  // The signal-bay preparation; then the size follows the maximum buffer (from the next
  // AllocateBuffers on) and a restart is requested. The blocks keep their size. Graph thread.
  bool Prepare() override;
  // See the top of this file. Without blocks (block size 0) the exports carry silence. Audio
  // thread, lock-free, allocation-free.
  void ProcessBuffer(uint64_t position, uint32_t frames, int32_t value, int32_t exportCount) override;
  // The bay's own latency becomes frames + the block size. Graph thread.
  void SetLatency(int32_t frames) override;

  // Adds each channel's import "input" and export "output", in channel order. Constructor; not
  // virtual, since a constructor never reaches an override.
  void CreatePorts();
  // Once per full block: the input blocks hold the block just gathered; the output blocks must
  // hold what the next block's worth of output is read from. Copies input to output here. Audio
  // thread, lock-free, allocation-free.
  virtual void ProcessBlock();

  // A negative size follows the maximum buffer; 0 or more fixes that size. Makes new zeroed blocks
  // for the audio thread to take, sets the bay's own latency to the size (the signal bay's
  // setter, nothing added) and resets the child bays. The block buffers' ZException passes on,
  // changing nothing. Graph thread.
  void SetBlockSize(int32_t frames);
  int32_t GetBlockSize() const { return blockSize; }      // frames, as last set; graph thread
  bool IsAutomaticSize() const { return automaticSize; }  // graph thread
  uint32_t GetChannelCount() const { return channelCount; }  // any thread

 protected:
  ZBlockProcessingBay(const ZBlockProcessingBay& source);

  // The blocks in use, for ProcessBlock: frames per block (0 before the first blocks arrive) and
  // each channel's blocks (null past the channel count or without blocks). Audio thread.
  int32_t ProcessingBlockSize() const;
  ZBuffer* InputBlock(int channel) const;
  ZBuffer* OutputBlock(int channel) const;

 private:
  // One set of blocks, all of one size; zeroed when made, no buffers at size 0.
  struct Blocks {
    Blocks(int32_t frames, uint32_t channels);
    int32_t frames;
    std::unique_ptr<ZBuffer> input[kMaxChannels];
    std::unique_ptr<ZBuffer> output[kMaxChannels];
  };

  void OfferBlocks(int32_t frames);
  void RequestRestart();
  // Audio thread: takes new blocks or a restart, whichever is waiting.
  void TakeHandOvers();

  // --- graph thread ---
  uint32_t channelCount;   // 1 or 2
  int32_t blockSize;       // frames, as last set
  bool automaticSize;      // the size follows the maximum buffer
  ZRenderHandOver<Blocks> blockHandOver;
  std::atomic<bool> restartRequested;

  // --- audio thread ---
  std::unique_ptr<Blocks> blocks;  // in use; null until the first blocks are taken
  int32_t fillPosition;            // frames of the current block gathered, 0 to size - 1
};

}  // namespace tarvo
