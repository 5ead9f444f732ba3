#include "EnvironmentFiles.h"

#include <string>

#include "ZXMLDocument.h"
#include "corefoundation/PreferenceFiles.h"

namespace tarvo {
namespace host {

void NameEnvironmentFiles(NamedFiles* files) {
  const std::string key = ZXMLDocument::ResourceKeyName();
  // The key is read by its name: "-" is a file of that name, never the standard input.
  if (!key.empty()) files->Input("CANTOREL_RESOURCE_KEY", key == "-" ? "./-" : key);
  files->StoreFolder("the preferences", corefoundation::PreferencesFolder());
}

std::string ResourceKeyTrouble() {
  // The first lines of the PEM blocks the check takes: it reads the first block of the text.
  static const std::string kArmours[] = {"-----BEGIN PUBLIC KEY-----", "-----BEGIN RSA PUBLIC KEY-----"};
  const std::string key = ZXMLDocument::ResourceKeyName();
  if (key.empty()) return std::string();
  std::string pem, why;
  if (ZXMLDocument::ReadResourceKeyFile(key, &pem, &why)) {
    const size_t begin = pem.find("-----BEGIN ");
    for (const std::string& armour : kArmours)
      if (begin != std::string::npos && pem.compare(begin, armour.size(), armour) == 0)
        return "CANTOREL_RESOURCE_KEY names '" + key +
               "': the resources were checked against the key in that file, not against the key built into the "
               "program";
    why = "it holds no PEM public key";
  }
  return "CANTOREL_RESOURCE_KEY names '" + key + "', which verifies no resource: " + why +
         " (a key file is an ordinary file of at most " + std::to_string(ZXMLDocument::kMostResourceKeyBytes) +
         " bytes holding a PEM public key, \"" + kArmours[0] + "\" or \"" + kArmours[1] + "\")";
}

}  // namespace host
}  // namespace tarvo
