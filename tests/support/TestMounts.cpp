/*
 * Binds one file over another, or mounts a tiny tmpfs and writes to it until it is full, and
 * detaches either again.
 */
#include "TestMounts.h"

#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace tarvo {
namespace test {

bool MountFileOver(const std::string& from, const std::string& onto) {
  return mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool MountFullFolder(const std::string& at) {
  if (mount("tarvo-test", at.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0) return false;
  const std::string filler = at + "/filler";
  const int descriptor = open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const std::string block(4096, 'f');
  // Each write adds 4096 bytes, so 16 fill the 64k; the next one fails and ends the loop.
  while (descriptor >= 0 && write(descriptor, block.data(), block.size()) > 0) {
  }
  if (descriptor >= 0) close(descriptor);
  return true;
}

void Unmount(const std::string& at) { umount2(at.c_str(), MNT_DETACH); }

}  // namespace test
}  // namespace tarvo
