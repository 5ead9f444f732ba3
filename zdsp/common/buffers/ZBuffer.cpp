#include "ZBuffer.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "ZDebug.h"
#include "ZException.h"
#include "ZString.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const char kSizeError[] = "Error Trying to create a buffer of improper size.";
const char kAllocationError[] = "Unable to allocate zfloat buffer.";
const char kRestoreSizeError[] = "Incompatible buffer restore. Buffers are of different size.";

// Sample storage is aligned for the widest vector unit the FFT library uses.
const std::align_val_t kAlignment = std::align_val_t(64);

// The most characters the XML reader keeps of one attribute value; a longer value is cut there.
const size_t kXMLValueLimit = 39999;
const size_t kHexDigitsPerSample = 8;

// The smallest multiple of 4 not below the length; 0 when that does not fit in 32 bits.
uint32_t CapacityFor(uint32_t length) { return (length + 3u) & ~3u; }

// Truncates toward zero, saturating at the limits of T (NaN gives 0).
template <typename T>
T TruncateSaturating(double value) {
  if (std::isnan(value)) return 0;
  if (value >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  if (value <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  return T(value);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

float* ZBuffer::Allocate(uint32_t samples) {
  float* p = static_cast<float*>(::operator new[](size_t(samples) * sizeof(float), kAlignment, std::nothrow));
  if (!p) ZTHROW(2, kAllocationError);
  return p;
}

void ZBuffer::Free(float* samples) {
  if (samples) ::operator delete[](samples, kAlignment);
}

ZBuffer::ZBuffer(uint32_t n, const char* bufferName)
    : length(n), capacity(CapacityFor(n)), data(nullptr), name(nullptr), samplerate(0.0f) {
  if (capacity == 0) ZTHROW(-1, kSizeError);
  data = Allocate(capacity);
  name = ZString::DuplicateCString(bufferName);
  Clear();
}

ZBuffer::~ZBuffer() {
  Free(data);
  std::free(name);
}

void ZBuffer::Resize(uint32_t n) {
  const uint32_t newCapacity = CapacityFor(n);
  if (newCapacity == 0) ZTHROW(-1, kSizeError);
  // The new storage is in hand before the old is let go, so a failure leaves the buffer whole.
  float* newData = Allocate(newCapacity);
  Free(data);
  data = newData;
  length = n;
  capacity = newCapacity;
}

void ZBuffer::Clear() { std::memset(data, 0, size_t(capacity) * sizeof(float)); }

void ZBuffer::Copy(const ZBuffer* source) {
  const uint32_t n = source->length < length ? source->length : length;
  std::memmove(data, source->data, size_t(n) * sizeof(float));
}

void ZBuffer::Clip(float low, float high) {
  for (uint32_t i = 0; i < length; ++i) {
    if (data[i] > high)
      data[i] = high;
    else if (data[i] < low)
      data[i] = low;
  }
}

void ZBuffer::ClearRange(const ZRange& range) {
  ZAssert(range.start >= 0 && range.length >= 0 && range.start + range.length <= int64_t(length));
  std::memset(data + range.start, 0, size_t(range.length) * sizeof(float));
}

void ZBuffer::CopyRange(const ZBuffer* source, const ZRange& range, uint32_t destinationOffset) {
  ZAssert(range.start >= 0 && range.length >= 0 && range.start + range.length <= int64_t(source->length));
  ZAssert(int64_t(destinationOffset) + range.length <= int64_t(length));
  std::memmove(data + destinationOffset, source->data + range.start, size_t(range.length) * sizeof(float));
}

float ZBuffer::GetPeak() const {
  float peak = 0.0f;
  for (uint32_t i = 0; i < length; ++i) {
    const float v = std::fabs(data[i]);
    if (v > peak) peak = v;
  }
  return peak;
}

void ZBuffer::ImportInt8(const int8_t* source, uint32_t stride, uint32_t offset, uint32_t n) {
  if (n > length) ZTHROW(-1, "Trying to load a Zbuffer with too much data.");
  ZAssert(offset < stride);
  for (uint32_t k = 0; k < n; ++k) data[k] = float(source[offset + size_t(k) * stride]) * 0.0078125f;
}

void ZBuffer::ExportUInt8(uint8_t* destination, uint32_t stride, uint32_t offset, uint32_t n) const {
  ZAssert(n <= length);
  for (uint32_t k = 0; k < n; ++k)
    destination[offset + size_t(k) * stride] = TruncateSaturating<uint8_t>((data[k] + 1.0f) * 128.0f);
}

void ZBuffer::ImportInt16(const int16_t* source, uint32_t stride, uint32_t offset, uint32_t n) {
  ZAssert(n <= length);
  for (uint32_t k = 0; k < n; ++k) data[k] = float(source[offset + size_t(k) * stride]) / 32767.0f;
}

void ZBuffer::ExportInt16(int16_t* destination, uint32_t stride, uint32_t offset, uint32_t n) const {
  ZAssert(n <= length);
  for (uint32_t k = 0; k < n; ++k)
    destination[offset + size_t(k) * stride] = TruncateSaturating<int16_t>(data[k] * 32767.0f);
}

void ZBuffer::ImportInt32(const int32_t* source, uint32_t stride, uint32_t offset, uint32_t n) {
  ZAssert(n <= length);
  for (uint32_t k = 0; k < n; ++k)
    data[k] = float(double(source[offset + size_t(k) * stride]) / 2147483647.0);
}

void ZBuffer::ExportInt32(int32_t* destination, uint32_t stride, uint32_t offset, uint32_t n) const {
  ZAssert(n <= length);
  for (uint32_t k = 0; k < n; ++k)
    destination[offset + size_t(k) * stride] = TruncateSaturating<int32_t>(double(data[k]) * 2147483647.0);
}

boost::shared_ptr<ZXMLElement> ZBuffer::ToXML() const {
  // A longer buffer would be written whole but read back cut at the reader's value limit.
  if (length > kMaxXMLLength) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "Buffer of %u samples is too long to save as XML (at most %u samples).", length,
                  kMaxXMLLength);
    ZTHROW(-1, message);
  }
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("buffer"));
  element->SetAttribute("name", name);
  element->SetIntAttribute("length", int(length));
  element->SetFloatAttribute("samplerate", samplerate);

  static const char kDigits[] = "0123456789abcdef";
  std::string values(size_t(length) * kHexDigitsPerSample, '0');
  for (uint32_t k = 0; k < length; ++k) {
    uint32_t bits;
    std::memcpy(&bits, &data[k], sizeof bits);
    for (size_t d = 0; d < kHexDigitsPerSample; ++d)
      values[k * kHexDigitsPerSample + d] = kDigits[(bits >> (28 - 4 * d)) & 0xF];
  }
  boost::shared_ptr<ZXMLElement> dataElement(new ZXMLElement("data"));
  dataElement->SetAttribute("values", values.c_str());
  element->AddChild(dataElement, 0);
  return element;
}

void ZBuffer::FromXML(boost::shared_ptr<ZXMLElement> element, bool allowResize) {
  if (!element) ZTHROW(-1, "No buffer XML to restore.");
  const uint32_t n = element->GetUIntAttribute("length");
  if (n != length) {
    if (!allowResize) ZTHROW(-1, kRestoreSizeError);
    if (CapacityFor(n) == 0) ZTHROW(-1, kSizeError);
  }

  // Everything that can fail is checked before the buffer changes.
  boost::shared_ptr<ZXMLElement> dataElement = element->GetNamedChild("data", 0);
  const char* values = dataElement ? dataElement->GetAttribute("values") : nullptr;
  uint32_t hexSamples = 0;
  if (values) {
    const size_t textLength = std::strlen(values);
    const size_t wanted = size_t(n) * kHexDigitsPerSample;
    if (textLength >= kXMLValueLimit && textLength < wanted)
      ZTHROW(-1, "Buffer data was cut by the XML reader: the buffer is too long to restore.");
    const size_t used = textLength < wanted ? textLength : wanted;
    for (size_t i = 0; i < used; ++i)
      if (HexValue(values[i]) < 0) ZTHROW(-1, "Buffer data holds a character that is not a hexadecimal digit.");
    hexSamples = uint32_t(used / kHexDigitsPerSample);
  }

  // A new length is taken only as far as the stored data reaches, so that a few bytes of text
  // cannot make the buffer allocate gigabytes of samples that nothing fills.
  if (n != length) {
    const uint64_t present = values ? hexSamples : dataElement ? uint64_t(dataElement->CountAttributes()) : 0;
    if (present < n) {
      char message[160];
      std::snprintf(message, sizeof message, "Buffer XML states %u samples but holds data for %" PRIu64 ".", n,
                    present);
      ZTHROW(-1, message);
    }
    Resize(n);
    Clear();
  }
  if (const char* storedName = element->GetAttribute("name")) {
    std::free(name);
    name = ZString::DuplicateCString(storedName);
  }
  samplerate = element->GetFloatAttribute("samplerate");
  if (!dataElement) return;

  if (values) {
    // Data shorter than the length restores what it holds and leaves the other samples alone.
    for (uint32_t k = 0; k < hexSamples; ++k) {
      uint32_t bits = 0;
      for (size_t d = 0; d < kHexDigitsPerSample; ++d)
        bits = (bits << 4) | uint32_t(HexValue(values[k * kHexDigitsPerSample + d]));
      std::memcpy(&data[k], &bits, sizeof bits);
    }
  } else {
    // The older form: one attribute per sample, i0, i1, ..., read in one pass over the
    // attributes; the first of a name counts, and a missing one reads as 0.
    std::vector<bool> seen(n, false);
    std::fill(data, data + n, 0.0f);
    dataElement->ForEachAttribute([&](const char* attribute, const char* value) {
      if (attribute[0] != 'i' || !std::isdigit(static_cast<unsigned char>(attribute[1]))) return;
      uint64_t k = 0;
      for (const char* c = attribute + 1; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)) || k >= n) return;
        k = k * 10 + uint64_t(*c - '0');
      }
      if (k >= n || seen[size_t(k)] || (attribute[1] == '0' && attribute[2])) return;
      seen[size_t(k)] = true;
      data[k] = ZXMLElement::ToFloat(value);
    });
  }
}

}  // namespace tarvo
