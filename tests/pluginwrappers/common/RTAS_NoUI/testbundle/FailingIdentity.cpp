// The identity values of the wrapper's test bundles, made from the product's wrapper with one of
// its framework applications impossible to make:
//   CANTOREL_NO_PROCESSING  GetBundleIdentifier raises, so the processing application is not made
//   CANTOREL_NO_VIEW        GetViewResourceName raises, so the view application is not made
#include "MorwickProductHooks.h"
#include "ZException.h"

namespace tarvo {

const char* GetBundleIdentifier() {
#ifdef CANTOREL_NO_PROCESSING
  ZTHROW(-1, "No processing application in this test bundle");
#endif
  return CANTOREL_TEST_IDENTIFIER;
}

const char* GetDocumentResourceName() { return "morwick_rtas.xml"; }

const char* GetViewResourceName() {
#ifdef CANTOREL_NO_VIEW
  ZTHROW(-1, "No view application in this test bundle");
#endif
  return "morwick_rtas_view.xml";
}

}  // namespace tarvo
