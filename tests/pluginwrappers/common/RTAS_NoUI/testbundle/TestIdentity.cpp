// The identity values of the wrapper's test bundles (CMakeLists.txt), the product's wrapper with
// one thing changed:
//   CANTOREL_NO_PROCESSING  GetBundleIdentifier raises, so the processing application is not made
//   CANTOREL_NO_VIEW        GetViewResourceName raises, so the view application is not made
//   CANTOREL_OWN_RESOURCE   the processing application reads the bundle's own test resource
//   CANTOREL_DELAY_BAY      the same, and its class registry knows "TestDelayBayClass"
//   CANTOREL_MISSING_VIEW_RESOURCE  the view application names a resource the bundle lacks
//   CANTOREL_OWN_VIEW_RESOURCE  the view application reads the bundle's own test resource
//   CANTOREL_LOG_LINES      the log "plugin" is switched on again once the wrapper has switched it
//                           off, and writes its lines to the standard error, "plugin: TEXT"
#include <string>
#include <unistd.h>

#include "MorwickProductHooks.h"
#include "PluginLogs.h"
#include "TestDelayBay.h"
#include "ZApp.h"
#include "ZClassRegistry.h"
#include "ZException.h"
#include "ZStandardCreator.h"
#include "log_registry.h"

namespace tarvo {

#ifdef CANTOREL_LOG_LINES
namespace {
// What a test that reads the log's lines adds through the registry, as nothing in the product
// does: an appender (once per load) and a rule that switches "plugin" on after the rule InitLogs
// added; caching ends, so that a line cached before is written now and later ones at once.
void ListenToThePluginLog() {
  static bool appended = false;
  if (!appended) {
    PluginLog().impl()->add_appender(
        [](const std::string& log, const std::string& text) {
          const std::string line = log + ": " + text;
          (void)!write(STDERR_FILENO, line.data(), line.size());
        },
        0);
    appended = true;
  }
  log_registry::instance().add_enable_rule("plugin");
  log_registry::instance().set_caching(false, 256);
}
}  // namespace
#endif

const char* GetBundleIdentifier() {
#ifdef CANTOREL_NO_PROCESSING
  ZTHROW(-1, "No processing application in this test bundle");
#endif
  return CANTOREL_TEST_IDENTIFIER;
}

// The wrapper asks for the document resource last while it makes the processing application,
// which is the current application then: the test bay joins that application's registry here, and
// the logs have been switched off by then.
const char* GetDocumentResourceName() {
#ifdef CANTOREL_LOG_LINES
  ListenToThePluginLog();
#endif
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
