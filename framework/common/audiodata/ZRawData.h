// ZRawData: audio data kept in a headerless file of interleaved frames, channel 0 first. Each
// sample is a big-endian two's-complement integer of the sample width (the bit depth, 1 to 4
// bytes), scaled from the float sample clamped to [-1, 1]:
//   width 1: trunc(x * 128), at most 127; read back as value / 128
//   width 2: trunc(x * 32767) in single precision; read back as value / 32767
//   width 3: the upper three bytes of the width-4 value; read back with a low byte of 0
//   width 4: trunc(x * 2147483647) in double precision; read back as value / 2147483647
// Frame p begins at byte p * width * channels. The clipboard copies audio into such a file
// (mode 2) and reads it back through a second object on the same file (mode 1).
//
// The file is reached through a ZBufferedFile of 524288 bytes, opened by the constructor in the
// given mode (1 read, 2 write, 3 both) and closed by Close; afterwards the object still answers its
// format, length and annotations, but reads and writes raise.
//
// Thread rule: any thread. One lock per object covers the position together with each transfer,
// so a waveform overview may read the file while its owner reads it too; a read without a
// position goes on from wherever the last read or write of any thread ended.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "ZAudioDataFile.h"
#include "ZSemaphore.h"

namespace tarvo {

class ZBufferedFile;
class ZFile;

class ZRawData : public ZAudioDataFile {
 public:
  // Mode 2 starts empty (the file is written from byte 0, over whatever it holds); modes 1 and 3
  // take the length from the file's size: its whole frames. Raises ZException -1 for no file, a
  // width outside 1 to 4 or fewer than one channel; a mode other than 1, 2 or 3 and the file's own
  // failures raise what the file raises.
  ZRawData(boost::shared_ptr<ZFile> file, float sampleRate, int32_t channelCount, int32_t bytesPerSample,
           int32_t mode);
  // Writes out what the file buffer holds and closes the file, dropping failures; callers that
  // must know call Close first.
  ~ZRawData() override;

  int64_t GetLength() override;
  int64_t GetPosition() override;
  // Clamped to [0, length].
  void SetPosition(int64_t frame) override;
  // Reads min(frames, length - position) frames; when that is fewer than asked, every buffer is
  // first cleared whole, so the frames beyond the end read 0.0. A channel count other than the
  // file's raises ZException 0 (the position has then already
  // moved to a given one).
  uint32_t ReadChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames, int64_t position) override;
  // Clamps the caller's buffers to [-1, 1] in place, writes `frames` frames at the position in one
  // file write and extends the length past them. A wrong channel count raises as ReadChannels
  // does, before anything is changed; a file opened for reading raises "Error writing data to
  // file".
  uint32_t WriteChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames) override;
  void BeginWrite() override;
  // Writes out what the file buffer holds and closes the file; nothing when it is closed already.
  void Close() override;
  int32_t GetOpenMode() override;

 private:
  int64_t FrameBytes();
  void MoveTo(int64_t frame);  // with the lock held
  void CheckOpen();

  int64_t mLength;  // frames
  boost::shared_ptr<ZBufferedFile> mFile;
  int64_t mPosition;  // frames
  int32_t mOpenMode;
  std::unique_ptr<ZSemaphore> mLock;  // "raw data": the position and each transfer
};

}  // namespace tarvo
