#include <boost/shared_ptr.hpp>
#include <cstdlib>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "ResourceSigner.h"
#include "BenchApp.h"
#include "ZApp.h"
#include "ZException.h"
#include "ZMessageRegistry.h"
#include "ZResource.h"
#include "ZWindow.h"
#include "ZWindowManager.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;
using tarvo::bench::BenchApp;

namespace {

// An application whose one resource is a signed dialog held in memory, so the benchmark measures
// the check, the parse and the window rather than the file system.
class DialogApp : public BenchApp {
 public:
  boost::shared_ptr<ZResource> LoadResource(const ZString& name) override {
    void* bytes = std::malloc(dialog.size());
    std::memcpy(bytes, dialog.data(), dialog.size());
    return boost::shared_ptr<ZResource>(new ZResource(name, "", bytes, uint32_t(dialog.size())));
  }
  std::string dialog;
};

// A 400 x 240 dialog of 20 plain views.
std::string DialogXML() {
  std::string views;
  for (int i = 0; i < 20; ++i)
    views += "<view class=\"ZViewClass\" name=\"v" + std::to_string(i) + "\">\n<rect name=\"bounds\" left=\"" +
             std::to_string((i % 5) * 80) + "\" top=\"" + std::to_string((i / 5) * 60) +
             "\" width=\"76\" height=\"56\" />\n</view>\n";
  return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<windowtype name=\"settings\" class=\"ZWindowClass\" "
         "title=\"Settings\">\n<rect left=\"40\" top=\"40\" width=\"400\" height=\"240\" />\n<subviews>\n" +
         views + "</subviews>\n</windowtype>\n";
}

// "ZSHOWDIALOG" end to end: the resource read, its declaration and signature checked, the XML
// parsed, the window and its 20 views built, its Carbon window made and shown; then the dialog's
// document closes, which takes the window away again.
void BM_OpenDialogThroughLoadWindow(benchmark::State& state) {
  ZMessageRegistry::Create();
  {
    DialogApp app;
    app.dialog = SignResource(DialogXML(), ReadWholeFile(TARVO_BENCH_PRIVATE_KEY));
    const std::string managerText = "<windowmanager name=\"main\">\n</windowmanager>\n";
    ZXMLDocument managerXML(managerText.data(), int(managerText.size()));
    ZWindowManager manager(managerXML.GetChild(0), &app);
    boost::shared_ptr<ZString> name(new ZString("settings")), file(new ZString("settings.xml"));
    for (auto _ : state) {
      if (!manager.LoadWindow(name, file, nullptr)) state.SkipWithError("the dialog was not opened");
      boost::shared_ptr<ZMessage> closed(new ZMessage(ZDOCUMENTCLOSED));
      closed->AddItem("CloseDocument", boost::shared_ptr<ZDocument>());
      manager.HandleZMessage(closed);
    }
  }
  ZMessageRegistry::Destroy();
}
BENCHMARK(BM_OpenDialogThroughLoadWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
