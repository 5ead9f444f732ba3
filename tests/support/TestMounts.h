// Mounts made by a test, where the process may make them (root): a file mounted over another,
// and a folder with no room left. Each answers false where the system does not let the process
// mount; the test then leaves that case out.
#pragma once

#include <string>

namespace tarvo {
namespace test {

// Mounts the file `from` over the file `onto` (a bind mount).
bool MountFileOver(const std::string& from, const std::string& onto);
// Mounts a small file system of its own on the folder `at` and fills it: no byte more fits.
bool MountFullFolder(const std::string& at);
// Undoes either; nothing where nothing is mounted.
void Unmount(const std::string& at);

}  // namespace test
}  // namespace tarvo
