// The name of the file that holds the resource key, apart from the signature check: a program
// that only names the file (a host program, comparing its outputs with the files it reads) links
// nothing of the cipher the check calls.
#include <cstdlib>

#include "ZXMLDocument.h"

namespace tarvo {

std::string ZXMLDocument::ResourceKeyName() {
  const char* path = std::getenv("CANTOREL_RESOURCE_KEY");
  return path ? path : "";
}

}  // namespace tarvo
