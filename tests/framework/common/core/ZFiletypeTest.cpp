/*
 * Checks how a file type is read from a <filetype> element and changed through its setters. The
 * constructor takes parsed XML, packs mactype into a 32-bit code and throws a ZException for
 * another tag. Missing text reads as an empty string, except for the description, which stays
 * null.
 */
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ZException.h"
#include "ZFiletype.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using tarvo::ZFiletype;
using tarvo::test::ParseXML;

namespace {

// "TEXT" packs as 0x54, 0x45, 0x58, 0x54 from the high byte down. The blank in "PRS " counts as
// the fourth character and gives the 0x20 at the end; with three, five or no characters the code
// is 0.
TEST(ZFiletype, TypeCodeTakesExactlyFourCharactersFirstInTheHighByte) {
  struct Case {
    const char* xml;
    uint32_t code;
  };
  const Case cases[] = {{"<filetype mactype=\"TEXT\" />", 0x54455854u},
                        {"<filetype mactype=\"PRS \" />", 0x50525320u},
                        {"<filetype mactype=\"TXT\" />", 0},
                        {"<filetype mactype=\"TEXTS\" />", 0},
                        {"<filetype mactype=\"\" />", 0},
                        {"<filetype />", 0}};
  for (const Case& c : cases) EXPECT_EQ(ZFiletype(ParseXML(c.xml)).macType, c.code) << c.xml;
}

TEST(ZFiletype, ReadsItsAttributesAndDefaultsTheRest) {
  ZFiletype full(
      ParseXML("<filetype docclass=\"MorwickDocument\" winext=\"xml\" mactype=\"TEXT\" mimetype=\"text/xml\" "
               "description=\"Tarvo Plug-In Preset\" />"));
  EXPECT_EQ(full.docClass, "MorwickDocument");
  EXPECT_EQ(full.extension, "xml");
  EXPECT_EQ(full.mimeType, "text/xml");
  EXPECT_TRUE(full.description == "Tarvo Plug-In Preset");
  ZFiletype empty(ParseXML("<filetype />"));
  EXPECT_EQ(empty.docClass, "");
  EXPECT_EQ(empty.extension, "");
  EXPECT_EQ(empty.mimeType, "");
  // A description that is absent is null, not empty, so callers can tell the two apart; the other
  // three fields cannot make that difference.
  EXPECT_TRUE(empty.description.IsNull());
}

TEST(ZFiletype, AnotherTagIsRefused) {
  try {
    ZFiletype wrong(ParseXML("<doctype name=\"x\" />"));
    FAIL() << "no exception";
  } catch (const tarvo::ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_EQ(e.GetMessage().ToStdString(), "ZFileType::ZFileType,  XML tag is not a <filetype>.");
  }
}

TEST(ZFiletype, SettersStoreEmptyTextOrANullDescriptionForNull) {
  ZFiletype type;
  type.SetExtension("raw");
  type.SetMimeType("audio/raw");
  type.SetDescription("Raw \xA5 samples");  // Mac OS Roman bullet
  EXPECT_EQ(type.extension, "raw");
  // The byte 0xA5 must come back as it went in, with no conversion to another encoding.
  EXPECT_EQ(type.description.ToStdString(), "Raw \xA5 samples");
  type.SetExtension(nullptr);
  type.SetMimeType(nullptr);
  type.SetDescription(nullptr);
  EXPECT_EQ(type.extension, "");
  EXPECT_EQ(type.mimeType, "");
  EXPECT_TRUE(type.description.IsNull());
}

}  // namespace
