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

std::string ZXMLDocument::ResourceKeyTrouble() {
  // The first lines of the PEM blocks the check takes: it reads the first block of the text.
  static const std::string kArmours[] = {"-----BEGIN PUBLIC KEY-----", "-----BEGIN RSA PUBLIC KEY-----"};
  const std::string key = ResourceKeyName();
  if (key.empty()) return std::string();
  std::string pem, why;
  if (ReadResourceKeyFile(key, &pem, &why)) {
    const size_t begin = pem.find("-----BEGIN ");
    for (const std::string& armour : kArmours)
      if (begin != std::string::npos && pem.compare(begin, armour.size(), armour) == 0)
        return "CANTOREL_RESOURCE_KEY names '" + key +
               "': the resources were checked against the key in that file, not against the key built into the "
               "program";
    why = "it holds no PEM public key";
  }
  return "CANTOREL_RESOURCE_KEY names '" + key + "', which verifies no resource: " + why +
         " (a key file is an ordinary file of at most " + std::to_string(kMostResourceKeyBytes) +
         " bytes holding a PEM public key, \"" + kArmours[0] + "\" or \"" + kArmours[1] + "\")";
}

}  // namespace tarvo
