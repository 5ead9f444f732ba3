#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SettingsText.h"
#include "TempFolder.h"

using tarvo::host::SettingsText;
using tarvo::test::TempFolder;

namespace {

// The settings chunk text of a fresh Cantorel instance: the bay's element states stored twice,
// once in the output network and once in the document's own tree.
std::string ChunkText() { return TempFolder::Read(std::string(TEST_DATA_DIR) + "/settings-chunk.xml"); }

std::string Raised(const std::string& text) {
  try {
    SettingsText::Parse(text);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "nothing";
}

TEST(SettingsTextTest, TheStatesOfTheChunkAreItsValueElementsInTextOrderWithGroupsLeftOut) {
  const std::string text = ChunkText();
  ASSERT_FALSE(text.empty());
  const SettingsText settings = SettingsText::Parse(text);
  std::vector<std::string> names;
  for (const SettingsText::State& state : settings.States()) names.push_back(state.name);
  const std::vector<std::string> bay = {"PitchShift",           "FormantShift",
                                        "pitchCorrectionOnOff", "currentScaleModified",
                                        "transposeOnOff",       "key",
                                        "CustomScaleNames",     "intonation",
                                        "sourceType",           "detune",
                                        "pitchCorrectionTime",  "pitchReference",
                                        "ignoredNotes",         "currentCustomScale",
                                        "customScaleTones",     "currentScaleIndex"};
  std::vector<std::string> expected = bay;
  expected.push_back("AcceptMIDI");
  expected.insert(expected.end(), bay.begin(), bay.end());
  expected.push_back("pitchTranspose");
  expected.push_back("formantTranspose");
  EXPECT_EQ(names, expected);

  const struct {
    const char* name;
    const char* type;
    const char* value;
  } rows[] = {
      {"pitchCorrectionOnOff", "ZDISCRETE", "0"},
      {"key", "ZDISCRETE", "3"},
      {"pitchCorrectionTime", "ZFLOAT", "50"},
      {"currentScaleIndex", "ZFLOAT", "1"},
      {"ignoredNotes", "ZBUFFER", ""},
      {"pitchTranspose", "ZDISCRETE", "12"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const SettingsText::State* state = settings.Find(row.name);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->type, row.type);
    EXPECT_EQ(state->value, row.value);
  }
  EXPECT_EQ(settings.Find("ZBay"), nullptr) << "a group holds no value";
  EXPECT_EQ(settings.PresetText(), text.substr(0, text.rfind("</preset>") + 9));
}

TEST(SettingsTextTest, AValueGoesIntoEveryStoredStateOfItsNameAndTheRestOfTheTextStaysAsItWas) {
  const std::string text = ChunkText();
  const SettingsText edited = SettingsText::Parse(text).WithValue("pitchCorrectionTime", "0");
  std::string expected = text;
  const std::string before = "name=\"pitchCorrectionTime\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"50\"";
  const std::string after = "name=\"pitchCorrectionTime\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0\"";
  int copies = 0;
  for (size_t at; (at = expected.find(before)) != std::string::npos; ++copies)
    expected.replace(at, before.size(), after);
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(edited.Text(), expected);
  std::vector<std::string> values;
  for (const SettingsText::State& state : edited.States())
    if (state.name == "pitchCorrectionTime") values.push_back(state.value);
  EXPECT_EQ(values, (std::vector<std::string>{"0", "0"}));

  EXPECT_THROW(SettingsText::Parse(text).WithValue("ignoredNotes", "1"), std::runtime_error)
      << "a buffer's value is no attribute";
  EXPECT_THROW(SettingsText::Parse(text).WithValue("noSuchElement", "1"), std::runtime_error);
}

TEST(SettingsTextTest, NamesAreReadDecodedValuesWrittenEscapedAndAMissingValueAttributeIsAdded) {
  const std::string text =
      "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<!-- saved <by> hand -->\n"
      "<preset name=\"x\" class=\"ZAudioDocumentClass\" version=\"1.0\">\n"
      "<element name=\"A&amp;B\" class=\"ZElementClass\" type=\"ZDISCRETE\">\n"
      "<discrete name=\"Off\" value=\"0\">\n</discrete>\n<discrete name='O&quot;n' value='1'/>\n"
      "<element name=\"inner\" type=\"ZDISCRETE\" int32value=\"0\">\n<discrete name=\"not A&amp;B's\"/>\n</element>\n"
      "</element>\n"
      "<element name=\"level\" type=\"ZFLOAT\"/>\n"
      "</preset>\n";
  const SettingsText settings = SettingsText::Parse(text);
  const SettingsText::State* both = settings.Find("A&B");
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->valueNames, (std::vector<std::string>{"Off", "O\"n"})) << "only its own discrete children";

  const SettingsText edited = settings.WithValue("A&B", "1").WithValue("level", "<2>");
  EXPECT_NE(edited.Text().find("type=\"ZDISCRETE\" int32value=\"1\">"), std::string::npos) << edited.Text();
  EXPECT_NE(edited.Text().find("<element name=\"level\" type=\"ZFLOAT\" floatvalue=\"&lt;2&gt;\"/>"), std::string::npos)
      << edited.Text();
  EXPECT_EQ(edited.Find("level")->value, "<2>");
  EXPECT_EQ(edited.Find("inner")->value, "0");
  EXPECT_EQ(edited.PresetText().substr(0, 13), "<preset name=");
}

TEST(SettingsTextTest, ATextThatIsNoWholePresetIsRefusedWithTheReason) {
  const struct {
    const char* text;
    const char* reason;
  } rows[] = {
      {"", "it holds no <preset> element"},
      {"level=100 mode=0", "it holds no <preset> element"},
      {"<document>\n</document>\n", "it holds no <preset> element"},
      {"<preset>\n<element name=\"a\">\n</element>\n", "it is cut short: <preset> is never closed"},
      {"<preset>\n<element name=\"a\">\n</preset>\n", "</preset> closes <element>"},
      {"<preset>\n</preset>\n</preset>\n", "</preset> closes no element"},
      // An attribute's name used to stand bare, which read as words of the line: "the attribute
      // values of <data> is not quoted".
      {"<preset name=\"a>\n</preset>\n", "the attribute \"name\" of <preset> is not quoted to its end"},
      {"<preset name=a>\n</preset>\n", "the attribute \"name\" of <preset> is not quoted to its end"},
      {"<preset>\n<data values=3f80>\n</data>\n</preset>\n", "the attribute \"values\" of <data> is not quoted to its end"},
      {"<preset name>\n</preset>\n", "an attribute of <preset> has no value"},
      {"<preset>\n<!-- open comment\n</preset>\n", "it is cut short inside a comment or declaration"},
      {"<preset>\n<element name=\"a\"", "it is cut short inside <element>"},
      {"<preset>\n< element/>\n</preset>\n", "a '<' at byte 9 starts no tag"},
      // A name is quoted as at most 24 bytes, shown printable.
      {"<preset>\n</aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa>\n", "</aaaaaaaaaaaaaaaaaaaaaaaa...> closes <preset>"},
      {"<preset>\n<\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C",
       "it is cut short inside <\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x0B\\x0C\\x0E\\x0F\\x10\\x11\\x12\\x13\\x14\\x15\\x16\\x17"
       "\\x18\\x19\\x1A\\x1B...>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Raised(row.text), row.reason);
  }
}

}  // namespace
