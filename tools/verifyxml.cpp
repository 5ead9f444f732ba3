// tarvo-verifyxml FILE...: checks each XML resource as the application does before it reads one
// (the declaration, then the signature against the resource key) and lists its top-level
// elements. Exits with 1 when any file fails. A name or a tag is printed as every program prints
// one (PrintableText), and a signature that does not verify against the key CANTOREL_RESOURCE_KEY
// names is followed by the line that says what of that file was taken.
#include <cstring>
#include <iostream>
#include <string>

#include "PrintableText.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "posix/PathWalk.h"

namespace {
const char* const kUsage =
    "usage: tarvo-verifyxml FILE...\n"
    "Checks each signed XML resource as the application does (the declaration, then the signature\n"
    "against the resource key, CANTOREL_RESOURCE_KEY when set) and lists its top-level elements.\n"
    "Status 1 when a file fails, 2 without files.\n";
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
  using tarvo::host::PrintableText;
  int failures = 0;
  bool unverified = false;
  for (int i = 1; i < argc; ++i) {
    const std::string name = PrintableText(argv[i]);
    // Read as the programs read a resource: through the one walk of its name, and no longer than
    // any resource may be.
    std::string text, why;
    if (!posix::ReadWhole(posix::WalkPath(argv[i]), size_t(tarvo::ZXMLDocument::kMaxOutsideText), &text, &why)) {
      std::cout << name << ": cannot be read: " << PrintableText(why) << "\n";
      ++failures;
      continue;
    }
    const bool declaration = tarvo::ZXMLDocument::HasXMLDeclaration(text.data(), int(text.size()));
    const bool signature = declaration && tarvo::ZXMLDocument::VerifySignature(text.data(), int(text.size()));
    std::cout << name << ": declaration " << (declaration ? "present" : "missing") << ", signature "
              << (!declaration ? "not checked"
                  : signature  ? "verified"
                               : "does not verify")
              << "\n";
    if (!signature) {
      unverified = unverified || declaration;
      ++failures;
      continue;
    }
    tarvo::ZXMLDocument document(text.data(), int(text.size()));
    for (int c = 0; c < document.CountChildren(); ++c) {
      auto child = document.GetChild(c);
      std::cout << "  <" << PrintableText(child->GetName()) << ">";
      for (int a = 0; a < child->CountAttributes(); ++a) {
        std::string value = child->GetAttributeValue(a);
        if (value.size() > 40) value = value.substr(0, 37) + "...";
        std::cout << " " << PrintableText(child->GetAttributeName(a)) << "=\"" << PrintableText(value) << "\"";
      }
      std::cout << " (" << child->CountChildren() << " child elements)\n";
    }
  }
  const std::string keyTrouble = unverified ? tarvo::ZXMLDocument::ResourceKeyTrouble() : std::string();
  if (!keyTrouble.empty()) tarvo::host::Say(std::cerr, "tarvo-verifyxml: ", keyTrouble);
  return failures ? 1 : 0;
}
