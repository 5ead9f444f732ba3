// A file damaged part of the way through, for the readers that must fail there: a compressed
// audio file whose later frames no longer decode stands for a disk or a transfer that fails in the
// middle of a long read.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

#include "TempFolder.h"

namespace tarvo {
namespace test {

// Overwrites `count` bytes of the file at `path`, from `fraction` (0 to 1) of its length on, with
// 0xFF; the file keeps its length.
inline void Damage(const std::string& path, double fraction, size_t count = 4000) {
  std::string bytes = TempFolder::Read(path);
  const size_t from = size_t(double(bytes.size()) * fraction);
  for (size_t i = from; i < bytes.size() && i < from + count; ++i) bytes[i] = char(0xFF);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace test
}  // namespace tarvo
