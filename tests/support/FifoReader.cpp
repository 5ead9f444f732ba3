#include "FifoReader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tarvo {
namespace test {

// The read end is open before the constructor returns, so a writer's open never waits and Finish
// can always come and go as a writer. The FIFO reports its end (POLLHUP) only once a writer has
// come and gone; the reader drains what is left and stops there.
FifoReader::FifoReader(const std::string& path) : path(path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  thread = std::thread([this, descriptor] {
    if (descriptor < 0) return;
    char block[4096];
    for (;;) {
      pollfd wait = {descriptor, POLLIN, 0};
      if (poll(&wait, 1, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      const ssize_t n = read(descriptor, block, sizeof block);
      if (n > 0)
        bytes.append(block, size_t(n));
      else if (n == 0 && (wait.revents & POLLHUP))
        break;
      else if (n < 0 && errno != EAGAIN && errno != EINTR)
        break;
    }
    close(descriptor);
  });
}

FifoReader::~FifoReader() {
  if (thread.joinable()) Finish();
}

std::string FifoReader::Finish() {
  // A writer that comes and goes ends a reader that nobody wrote to; one that finished already
  // has closed its end, and this open fails harmlessly.
  const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer >= 0) close(writer);
  thread.join();
  return bytes;
}

}  // namespace test
}  // namespace tarvo
