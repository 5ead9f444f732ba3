// The name of the file that holds the resource key, and the reading of it, apart from the signature
// check: a program that only names or reads the file (a host program, comparing its outputs with
// the files it reads, or saying why the key verifies nothing) links nothing of the cipher the check
// calls.
#include <cstdlib>

#include "ZXMLDocument.h"
#include "posix/PathWalk.h"
#include "posix/Trust.h"

namespace tarvo {

std::string ZXMLDocument::ResourceKeyName() {
  const char* path = std::getenv("CANTOREL_RESOURCE_KEY");
  return path ? path : "";
}

bool ZXMLDocument::ReadResourceKeyFile(const std::string& path, std::string* pem, std::string* why) {
  const posix::PathEnd key = posix::WalkPath(path);
  // A key decides what is trusted, as a bundle's code does: another user's file, or one in a folder
  // others may write to, is no key of the user's, and is refused before it is read.
  const std::string untrusted = key.kind == posix::PathKind::kFile ? posix::Untrusted(key) : std::string();
  if (untrusted.empty()) return posix::ReadWhole(key, kMostResourceKeyBytes, pem, why);
  pem->clear();
  if (why) *why = untrusted;
  return false;
}

}  // namespace tarvo
