// A colour read from XML and written back: each channel keeps the low 8 bits of its integer.
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include <gtest/gtest.h>

#include "ZColor.h"
#include "ZXMLElement.h"

using namespace tarvo;

namespace {

TEST(ZColor, EachChannelKeepsTheLowEightBitsAndAnAbsentOneIsFull) {
  const struct {
    const char* text;  // null: the attribute is absent
    uint8_t channel;
  } rows[] = {{nullptr, 255}, {"0", 0}, {"255", 255}, {"256", 0}, {"300", 44}, {"-2", 254}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text ? row.text : "absent");
    ZXMLElement xml("color");
    if (row.text) xml.SetAttribute("green", row.text);
    xml.SetAttribute("red", "1");
    xml.SetAttribute("blue", "2");
    xml.SetAttribute("alpha", "3");
    const ZColor colour = ZColorFromXML(xml);
    EXPECT_EQ(colour, (ZColor{1, row.channel, 2, 3}));
  }
}

TEST(ZColor, AColourWrittenToXMLReadsBackTheSame) {
  const ZColor colours[] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {12, 200, 7, 128}};
  for (const ZColor& colour : colours) {
    boost::shared_ptr<ZXMLElement> xml = ZColorToXML("bgcolor", colour);
    EXPECT_TRUE(xml->NameEquals("bgcolor"));
    EXPECT_EQ(ZColorFromXML(*xml), colour);
  }
}

}  // namespace
