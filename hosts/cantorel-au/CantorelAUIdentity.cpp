// The identity values of the test Audio Unit: its bundle holds the processing resource and the
// view's resources.
#include "MorwickProductHooks.h"

namespace tarvo {

const char* GetBundleIdentifier() { return "com.tarvo.cantorel-au"; }

const char* GetDocumentResourceName() { return "morwick_rtas.xml"; }

const char* GetViewResourceName() { return "morwick_auview.xml"; }

}  // namespace tarvo
