// The identity values of the wrapper's test bundles (CMakeLists.txt), the product's wrapper with
// one thing changed:
//   CANTOREL_NO_PROCESSING  GetBundleIdentifier raises, so the processing application is not made
//   CANTOREL_NO_VIEW        GetViewResourceName raises, so the view application is not made
//   CANTOREL_OWN_RESOURCE   the processing application reads the bundle's own test resource
//   CANTOREL_DELAY_BAY      the same, and its class registry knows "TestDelayBayClass"
//   CANTOREL_MISSING_VIEW_RESOURCE  the view application names a resource the bundle lacks
//   CANTOREL_OWN_VIEW_RESOURCE  the view application reads the bundle's own test resource
#include "MorwickProductHooks.h"
#include "TestDelayBay.h"
#include "ZApp.h"
#include "ZClassRegistry.h"
#include "ZException.h"
#include "ZStandardCreator.h"

namespace tarvo {

const char* GetBundleIdentifier() {
#ifdef CANTOREL_NO_PROCESSING
  ZTHROW(-1, "No processing application in this test bundle");
#endif
  return CANTOREL_TEST_IDENTIFIER;
}

// The wrapper asks for the document resource last while it makes the processing application,
// which is the current application then: the test bay joins that application's registry here.
const char* GetDocumentResourceName() {
#ifdef CANTOREL_DELAY_BAY
  if (ZApp* app = ZApp::GetCurrentApp())
    app->GetClassRegistry()->Register("TestDelayBayClass", new ZStandardCreator<test::TestDelayBay>(app));
#endif
  return CANTOREL_TEST_DOCUMENT_RESOURCE;
}

const char* GetViewResourceName() {
#ifdef CANTOREL_NO_VIEW
  ZTHROW(-1, "No view application in this test bundle");
#endif
#ifdef CANTOREL_MISSING_VIEW_RESOURCE
  return "no_such_view.xml";
#endif
  return CANTOREL_TEST_VIEW_RESOURCE;
}

}  // namespace tarvo
