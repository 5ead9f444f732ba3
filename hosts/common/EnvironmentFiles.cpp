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

}  // namespace host
}  // namespace tarvo
