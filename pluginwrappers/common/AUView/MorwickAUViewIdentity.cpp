// The identity values of the Audio Unit view: the Audio Unit's bundle holds its resources.
#include "MorwickProductHooks.h"

namespace tarvo {

const char* GetBundleIdentifier() { return "com.tarvo.cantorel-au"; }

const char* GetViewResourceName() { return "morwick_auview.xml"; }

// Asked for by the view start-up; nothing shows it.
const char* GetViewName() { return "Cantorel AU View"; }

}  // namespace tarvo
