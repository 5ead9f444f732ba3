// Everything a FIFO receives, read on a thread of its own while the code under test writes it.
// Finish ends the reader even when nobody ever opened the FIFO for writing, so a test that fails
// never hangs.
#pragma once

#include <string>
#include <thread>

namespace tarvo {
namespace test {

class FifoReader {
 public:
  // Starts reading the FIFO at `path` (made by the caller).
  explicit FifoReader(const std::string& path);
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Waits for the end of what was written and answers all of it.
  std::string Finish();

 private:
  std::string path;
  std::string bytes;
  std::thread thread;
};

}  // namespace test
}  // namespace tarvo
