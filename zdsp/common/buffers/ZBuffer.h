// ZBuffer: a named block of 32-bit float samples (linear amplitude, nominally -1 to 1) with a
// length, a storage capacity (the length rounded up to a multiple of 4) and a sample rate in Hz.
// Every operation works on the first `length` samples; only Clear touches the rest of the
// capacity. A buffer writes itself to XML with every sample's bit pattern, so a saved and
// restored buffer is bit-identical.
//
// The samples are aligned to 64 bytes, so the vector library and its FFT run on them directly.
//
// Thread rule: no lock; one thread at a time. Construction, Resize and the XML operations
// allocate and belong to set-up and the thread that loads or saves state; the other operations
// allocate nothing and may run on the audio thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZRange.h"

namespace tarvo {

class ZXMLElement;

class ZBuffer {
 public:
  // Longest buffer that ToXML writes: the XML reader keeps at most 39,999 characters of a value,
  // and each sample takes 8 hexadecimal digits.
  static constexpr uint32_t kMaxXMLLength = 4999;

  // Zeroed samples; samplerate 0. Raises ZException -1 when the capacity would be 0 (length 0,
  // or a length so large that rounding wraps), 2 when the samples cannot be allocated.
  ZBuffer(uint32_t length, const char* name);
  ~ZBuffer();
  ZBuffer(const ZBuffer&) = delete;
  ZBuffer& operator=(const ZBuffer&) = delete;

  uint32_t GetLength() const { return length; }
  uint32_t GetCapacity() const { return capacity; }
  float* GetData() { return data; }
  const float* GetData() const { return data; }
  const char* GetName() const { return name; }  // may be null
  float GetSampleRate() const { return samplerate; }
  void SetSampleRate(float hertz) { samplerate = hertz; }

  // New storage for `length` samples; the old samples are not kept and the new ones are not
  // cleared. Raises as the constructor does; on any error the buffer keeps its old storage.
  void Resize(uint32_t length);
  // Sets the length within the capacity, so that the operations touch only the first n samples
  // (a length above the capacity is held to it). Nothing is allocated and no sample changes; the
  // audio thread may call it.
  void SetLength(uint32_t n) { length = n <= capacity ? n : capacity; }
  void Clear();  // zeroes the whole capacity
  // Copies min(own length, source length) samples from the start of source; the rest stays.
  void Copy(const ZBuffer* source);
  // Samples above high become high; otherwise samples below low become low.
  void Clip(float low, float high);
  // Zeroes [start, start + length); the range must lie inside the length.
  void ClearRange(const ZRange& range);
  // Copies source [start, start + length) to this buffer from destinationOffset on; both
  // stretches must lie inside their buffers.
  void CopyRange(const ZBuffer* source, const ZRange& range, uint32_t destinationOffset);
  float GetPeak() const;  // largest |sample|

  // Integer transfers: element k is the integer at offset + k * stride (counted in integers) and
  // sample k of the buffer. n must not exceed the length. Exports truncate toward zero and
  // saturate at the integer type's limits; callers clip to [-1, 1] first.
  // sample = value / 128; raises ZException -1 for n above the length, before reading anything.
  void ImportInt8(const int8_t* source, uint32_t stride, uint32_t offset, uint32_t n);
  // value = (sample + 1) * 128, at most 255
  void ExportUInt8(uint8_t* destination, uint32_t stride, uint32_t offset, uint32_t n) const;
  // sample = value / 32767, in single precision
  void ImportInt16(const int16_t* source, uint32_t stride, uint32_t offset, uint32_t n);
  // value = sample * 32767, in single precision
  void ExportInt16(int16_t* destination, uint32_t stride, uint32_t offset, uint32_t n) const;
  // sample = value / 2147483647, in double precision
  void ImportInt32(const int32_t* source, uint32_t stride, uint32_t offset, uint32_t n);
  // value = sample * 2147483647, in double precision
  void ExportInt32(int32_t* destination, uint32_t stride, uint32_t offset, uint32_t n) const;

  // <buffer name= length= samplerate=><data values="8 hex digits per sample"></data></buffer>.
  // Raises ZException -1 for a buffer longer than kMaxXMLLength, whose data the reader would cut.
  boost::shared_ptr<ZXMLElement> ToXML() const;
  // Restores length, name, sample rate and samples from that form (or the older one with one
  // attribute i0, i1, ... per sample). A different stored length resizes the buffer when
  // allowResize is true (the new samples start at 0) and raises ZException -1 otherwise; a new
  // length beyond the samples the data holds raises ZException -1 before anything is allocated.
  // Data shorter than the length leaves the remaining samples as they were; a character that is not a
  // hexadecimal digit, or data cut by the XML reader, raises ZException -1. On any error the
  // buffer is unchanged.
  void FromXML(boost::shared_ptr<ZXMLElement> element, bool allowResize);

 private:
  static float* Allocate(uint32_t capacity);
  static void Free(float* data);

  uint32_t length;
  uint32_t capacity;
  float* data;       // capacity samples, owned
  char* name;        // owned, C allocator; may be null
  float samplerate;  // Hz
};

}  // namespace tarvo
