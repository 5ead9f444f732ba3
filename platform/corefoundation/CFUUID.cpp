/*
 * Makes random UUIDs and formats them as text. One engine, seeded once, serves every call, so
 * numbers are drawn from it under a lock.
 */
#include "corefoundation/CFUUID.h"

#include <cstdio>
#include <mutex>
#include <random>

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
  static std::mutex lock;
  static std::random_device device;
  static std::mt19937_64 engine(((uint64_t)device() << 32) ^ device());
  auto* u = new __CFUUID;
  {
    std::lock_guard<std::mutex> guard(lock);
    // Two 64-bit draws fill the 16 bytes, lowest byte of each draw first.
    for (int i = 0; i < 16; i += 8) {
      uint64_t r = engine();
      for (int k = 0; k < 8; ++k) u->bytes[i + k] = uint8_t(r >> (8 * k));
    }
  }
  u->bytes[6] = uint8_t((u->bytes[6] & 0x0F) | 0x40);  // version 4
  // Keeps the low six bits and sets the top two to binary 10: 0xFF becomes 0xBF.
  u->bytes[8] = uint8_t((u->bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return u;
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) {
  if (!uuid) return nullptr;
  const uint8_t* b = uuid->bytes;
  // Holds 32 hex digits, 4 hyphens and the terminating null.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
}
