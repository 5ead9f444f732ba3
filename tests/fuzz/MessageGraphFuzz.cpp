// Message XML and graph XML from any text: every top-level "bay" element is built as a network
// through the application's class registry, every other one read as a message. Property: a
// network that could be built is written, built again from what was written, and writes the same.
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>

#include "BaySupport.h"
#include "FuzzCheck.h"
#include "LooperSupport.h"
#include "ZException.h"
#include "ZHandler.h"
#include "ZMessage.h"
#include "ZMessageRegistry.h"
#include "ZSignalBay.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;

namespace {

const int kMostElements = 16;

test::TestApp* gApp = nullptr;
ZHandler* gHandler = nullptr;

std::string WrittenNetwork(const boost::shared_ptr<ZXMLElement>& xml) {
  std::unique_ptr<ZSignalBay> network(new ZSignalBay(xml, gApp));
  return test::WrittenXML(network->Extract());
}

void CheckNetwork(const boost::shared_ptr<ZXMLElement>& xml) {
  std::string written;
  try {
    written = WrittenNetwork(xml);
  } catch (const ZException&) {
    return;
  }
  ZXMLDocument back(written.data(), int(written.size()));
  std::string again;
  try {
    again = WrittenNetwork(back.GetChild(0));
  } catch (const ZException&) {
    FUZZ_CHECK(false, "a written network builds again");
  }
  FUZZ_CHECK(again == written, "a network built again writes the same");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZMessageRegistry::Create();
  gApp = new test::TestApp;
  gHandler = new ZHandler("command", gApp);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);
  ZXMLDocument document(text.data(), int(text.size()));
  const int count = std::min(document.CountChildren(), kMostElements);
  for (int i = 0; i < count; ++i) {
    boost::shared_ptr<ZXMLElement> element = document.GetChild(i);
    if (element->NameEquals("bay")) {
      CheckNetwork(element);
      continue;
    }
    try {
      ZMessage message(element, gHandler);
    } catch (const ZException&) {
    }
  }
  return 0;
}
