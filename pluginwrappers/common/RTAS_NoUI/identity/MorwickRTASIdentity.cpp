// The identity values of the Pro Tools bundle (MorwickProductHooks.h). The bundle that holds the
// resources carries the same identifier in its Info.ini (pluginwrappers/CMakeLists.txt).
#include "MorwickProductHooks.h"

namespace tarvo {

const char* GetBundleIdentifier() { return "com.tarvo.cantorel-rtas"; }

const char* GetDocumentResourceName() { return "morwick_rtas.xml"; }

const char* GetViewResourceName() { return "morwick_rtas_view.xml"; }

}  // namespace tarvo
