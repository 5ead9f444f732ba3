/*
 * Converts a colour to and from an XML element that holds one integer attribute per channel.
 */
#include "ZColor.h"

#include "ZXMLElement.h"

namespace tarvo {

ZColor ZColorFromXML(const ZXMLElement& xml) {
  // The casts wrap without a range check, so 300 is stored as 44.
  return ZColor{uint8_t(xml.GetIntAttribute("red")), uint8_t(xml.GetIntAttribute("green")),
                uint8_t(xml.GetIntAttribute("blue")), uint8_t(xml.GetIntAttribute("alpha"))};
}

boost::shared_ptr<ZXMLElement> ZColorToXML(const char* tag, const ZColor& color) {
  boost::shared_ptr<ZXMLElement> xml(new ZXMLElement(tag));
  xml->SetIntAttribute("red", color.red);
  xml->SetIntAttribute("green", color.green);
  xml->SetIntAttribute("blue", color.blue);
  xml->SetIntAttribute("alpha", color.alpha);
  return xml;
}

}  // namespace tarvo
