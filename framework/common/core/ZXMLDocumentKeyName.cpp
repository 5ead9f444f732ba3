// The name of the file that holds the resource key, and the reading of it, apart from the signature
// check: a program that only names or reads the file (a host program, comparing its outputs with
// the files it reads, or saying why the key verifies nothing) links nothing of the cipher the check
// calls.
#include <cstdlib>

#include "ZXMLDocument.h"
#include "posix/PathWalk.h"

namespace tarvo {

std::string ZXMLDocument::ResourceKeyName() {
  const char* path = std::getenv("CANTOREL_RESOURCE_KEY");
  return path ? path : "";
}

bool ZXMLDocument::ReadResourceKeyFile(const std::string& path, std::string* pem, std::string* why) {
  return posix::ReadWhole(posix::WalkPath(path), kMostResourceKeyBytes, pem, why);
}

}  // namespace tarvo
