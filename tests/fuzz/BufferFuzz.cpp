// Sample buffers restored from any XML text, at a fixed length and resizable. Property: a buffer
// that restored is written and restored again bit for bit, under its name.
#include <boost/shared_ptr.hpp>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;

namespace {

const int kMostBuffers = 8;

void CheckWrittenAgain(const ZBuffer& restored) {
  boost::shared_ptr<ZXMLElement> xml;
  try {
    xml = restored.ToXML();
  } catch (const ZException&) {
    return;  // longer than the XML form holds
  }
  ZXMLElement container;
  container.AddChild(xml, 0);
  ZXMLDocument text(container.GetText(), container.GetLength());
  ZBuffer again(1, "again");
  try {
    again.FromXML(text.GetChild(0), true);
  } catch (const ZException&) {
    FUZZ_CHECK(false, "a written buffer restores");
  }
  FUZZ_CHECK(again.GetLength() == restored.GetLength(), "the length comes back");
  FUZZ_CHECK(std::memcmp(again.GetData(), restored.GetData(), restored.GetLength() * sizeof(float)) == 0,
             "every sample comes back bit for bit");
  FUZZ_CHECK(std::string(again.GetName() ? again.GetName() : "") == (restored.GetName() ? restored.GetName() : ""),
             "the name comes back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);
  ZXMLDocument document(text.data(), int(text.size()));
  const int count = std::min(document.CountNamedChildren("buffer"), kMostBuffers);
  for (int i = 0; i < count; ++i) {
    boost::shared_ptr<ZXMLElement> element = document.GetNamedChild("buffer", i);
    ZBuffer fixed(12, "fixed");
    try {
      fixed.FromXML(element, false);
    } catch (const ZException&) {
    }
    ZBuffer resized(1, "resized");
    try {
      resized.FromXML(element, true);
    } catch (const ZException&) {
      continue;
    }
    CheckWrittenAgain(resized);
  }
  return 0;
}
