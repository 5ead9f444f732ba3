/*
 * Converts between float channel buffers and a file of interleaved big-endian integers. A read
 * passes from file bytes through host integers to one import per channel, and a write takes the
 * same path backwards. Transfers go on from where the file stands, so mPosition, in frames, must
 * stay in step with the byte offset of mFile. After construction, public methods take mLock before
 * touching either, while MoveTo and CheckOpen expect it to be held already.
 */
#include "ZRawData.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZBuffer.h"
#include "ZBufferedFile.h"
#include "ZDebug.h"
#include "ZException.h"
#include "ZFile.h"

namespace tarvo {

namespace {

const UInt32 kFileBufferBytes = 524288;
// The most bytes handed to the file in one call; a larger block moves in several.
const size_t kLargestTransfer = size_t(1) << 30;

const char kChannelMismatch[] = "please pass a buffer per channel";

// Reads up to `count` bytes; answers how many arrived before the end of the file.
size_t ReadBytes(ZBufferedFile& file, uint8_t* to, size_t count) {
  size_t done = 0;
  while (done < count) {
    // The cap keeps the step within 32 bits: a block of 2.5 GiB moves in steps of 1, 1 and 0.5
    // GiB.
    const UInt32 step = UInt32(std::min(count - done, kLargestTransfer));
    const UInt32 got = file.ReadValue(to + done, step);
    done += got;
    // A short step means the file has ended; going on could repeat empty reads without end.
    if (got < step) break;
  }
  return done;
}

void WriteBytes(ZBufferedFile& file, const uint8_t* from, size_t count) {
  for (size_t done = 0; done < count;) {
    const UInt32 step = UInt32(std::min(count - done, kLargestTransfer));
    file.Write(from + done, step);
    done += step;
  }
}

// Big-endian bytes of `width` per sample to host integers of the buffer's import, and back.
void FromBigEndian(const uint8_t* bytes, size_t samples, int width, std::vector<int16_t>& s16,
                   std::vector<int32_t>& s32) {
  // Width 1 matches neither branch and leaves both vectors empty, as ReadChannels imports its
  // bytes directly.
  if (width == 2) {
    s16.resize(samples);
    for (size_t i = 0; i < samples; ++i) s16[i] = int16_t(uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]));
  } else if (width == 3 || width == 4) {
    s32.resize(samples);
    for (size_t i = 0; i < samples; ++i) {
      const uint8_t* b = bytes + i * size_t(width);
      // The first byte lands in bits 24 to 31, so the sign needs no separate step: the width-3
      // bytes FF FF FE become 0xFFFFFE00, which is -512.
      uint32_t v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8;
      if (width == 4) v |= b[3];
      s32[i] = int32_t(v);
    }
  }
}

// Width 1: the clamped sample times 128, truncated; 1.0 would be 128 and saturates at 127.
int8_t ToInt8(float x) {
  const int v = int(x * 128.0f);
  return int8_t(std::max(-128, std::min(127, v)));
}

}  // namespace

ZRawData::ZRawData(boost::shared_ptr<ZFile> file, float sampleRate, int32_t channelCount, int32_t bytesPerSample,
                   int32_t mode)
    : mLength(0), mPosition(0), mOpenMode(mode), mLock(new ZSemaphore("raw data", 1)) {
  // These checks come before the file is touched and keep the divisions below from dividing by
  // zero.
  if (!file) ZTHROW(-1, "A raw sample file needs a file");
  if (bytesPerSample < 1 || bytesPerSample > 4) ZTHROW(-1, "Raw samples must be 1 to 4 bytes wide");
  if (channelCount < 1) ZTHROW(-1, "A raw sample file needs at least one channel");
  SetSampleRate(sampleRate);
  SetChannelCount(channelCount);
  SetBitDepth(bytesPerSample);
  if (mode == 1 || mode == 3) {
    file->Open(1, false);
    // Each division drops its remainder, so a partial last frame does not count: 1003 bytes of
    // 2-byte stereo give 501 samples and 250 frames.
    mLength = file->GetSize() / bytesPerSample / channelCount;
  }
  file->Close();
  mFile.reset(new ZBufferedFile(file, false, kFileBufferBytes));
  mFile->Open(mode, false);
  mFile->Seek(0);
}

ZRawData::~ZRawData() {}

// Widened before multiplying, so byte offsets such as frame * FrameBytes() are computed in 64
// bits.
int64_t ZRawData::FrameBytes() { return int64_t(GetBitDepth()) * GetChannelCount(); }

int64_t ZRawData::GetLength() {
  ZSemaphoreLocker guard(*mLock);
  return mLength;
}

int64_t ZRawData::GetPosition() {
  ZSemaphoreLocker guard(*mLock);
  return mPosition;
}

void ZRawData::SetPosition(int64_t frame) {
  ZSemaphoreLocker guard(*mLock);
  CheckOpen();
  MoveTo(frame);
}

// A frame equal to mLength is allowed, which is where a write appends. The seek comes first, so if
// it raises, mPosition keeps its value.
void ZRawData::MoveTo(int64_t frame) {
  frame = std::max<int64_t>(0, std::min(frame, mLength));
  mFile->Seek(frame * FrameBytes());
  mPosition = frame;
}

void ZRawData::CheckOpen() {
  // A closed buffered file would still hand out what its window held.
  if (!mFile->IsOpen()) ZTHROW(-1, "The raw sample file is closed");
}

uint32_t ZRawData::ReadChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames, int64_t position) {
  ZSemaphoreLocker guard(*mLock);
  CheckOpen();
  // A negative position means to go on from the current one.
  if (position >= 0) MoveTo(position);
  const int32_t channels = GetChannelCount();
  const int32_t width = GetBitDepth();
  if (channelCount != channels) ZTHROW(0, kChannelMismatch);
  for (int32_t k = 0; k < channels; ++k) ZAssert(buffers[k]->GetLength() >= frames);

  const int64_t frameBytes = FrameBytes();
  // Not negative, since MoveTo clamps to mLength and writes extend it: with 1000 frames and a
  // position of 900, a request for 256 wants 100.
  const int64_t wanted = std::min<int64_t>(frames, mLength - mPosition);
  std::vector<uint8_t> scratch(size_t(wanted * frameBytes));
  const size_t got = ReadBytes(*mFile, scratch.data(), scratch.size());
  // A file cut short since it was opened delivers its whole frames only.
  const int64_t n = int64_t(got) / frameBytes;
  // The file may now stand inside a frame. With 4-byte frames, 10 bytes give n = 2, and the seek
  // goes back to the end of the second frame so that the next transfer starts on a frame boundary.
  if (got != scratch.size()) mFile->Seek((mPosition + n) * frameBytes);
  // Clearing has to come before the imports, which then fill the first n frames.
  if (n < int64_t(frames))
    for (int32_t k = 0; k < channels; ++k) buffers[k]->Clear();

  const size_t samples = size_t(n) * size_t(channels);
  const uint32_t count = uint32_t(n);
  const uint32_t stride = uint32_t(channels);
  std::vector<int16_t> s16;
  std::vector<int32_t> s32;
  FromBigEndian(scratch.data(), samples, width, s16, s32);
  for (int32_t k = 0; k < channels && count > 0; ++k) {
    switch (width) {
      case 1: buffers[k]->ImportInt8(reinterpret_cast<const int8_t*>(scratch.data()), stride, uint32_t(k), count); break;
      case 2: buffers[k]->ImportInt16(s16.data(), stride, uint32_t(k), count); break;
      default: buffers[k]->ImportInt32(s32.data(), stride, uint32_t(k), count); break;
    }
  }
  mPosition += n;
  return count;
}

uint32_t ZRawData::WriteChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames) {
  ZSemaphoreLocker guard(*mLock);
  CheckOpen();
  const int32_t width = GetBitDepth();
  const int32_t channels = GetChannelCount();
  if (channelCount != channels) ZTHROW(0, kChannelMismatch);
  for (int32_t k = 0; k < channels; ++k) ZAssert(buffers[k]->GetLength() >= frames);

  const size_t samples = size_t(frames) * size_t(channels);
  const uint32_t stride = uint32_t(channels);
  std::vector<uint8_t> bytes(samples * size_t(width));
  std::vector<int16_t> s16(width == 2 ? samples : 0);
  std::vector<int32_t> s32(width >= 3 ? samples : 0);
  for (int32_t k = 0; k < channels; ++k) {
    ZBuffer* buffer = buffers[k];
    buffer->Clip(-1.0f, 1.0f);
    switch (width) {
      case 1:
        // Sample i of channel k belongs at i * stride + k: in stereo, frame 3 of channel 1 is byte
        // 7.
        for (uint32_t i = 0; i < frames; ++i)
          bytes[size_t(i) * stride + size_t(k)] = uint8_t(ToInt8(buffer->GetData()[i]));
        break;
      case 2: buffer->ExportInt16(s16.data(), stride, uint32_t(k), frames); break;
      default: buffer->ExportInt32(s32.data(), stride, uint32_t(k), frames); break;
    }
  }
  for (size_t i = 0; i < samples && width > 1; ++i) {
    uint8_t* b = bytes.data() + i * size_t(width);
    // Both cases put the top byte in bits 24 to 31, so the same shifts serve every width: a 16-bit
    // -2 becomes 0xFFFE0000 and is stored as FF FE.
    const uint32_t v = width == 2 ? uint32_t(uint16_t(s16[i])) << 16 : uint32_t(s32[i]);
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    if (width >= 3) b[2] = uint8_t(v >> 8);
    if (width == 4) b[3] = uint8_t(v);
  }
  // Position and length change only after the write has returned, so a write that raises leaves
  // both as they were.
  WriteBytes(*mFile, bytes.data(), bytes.size());
  mPosition += frames;
  // Overwriting inside the data keeps the length: 100 frames written at 200 of 1000 move the
  // position to 300 and leave 1000.
  if (mPosition > mLength) mLength = mPosition;
  return frames;
}

void ZRawData::BeginWrite() {}

// mFile itself is kept, since CheckOpen asks it whether it is still open.
void ZRawData::Close() {
  ZSemaphoreLocker guard(*mLock);
  mFile->Close();
}

int32_t ZRawData::GetOpenMode() { return mOpenMode; }

}  // namespace tarvo
