/*
 * Builds messages from XML text and checks their id, their typed items, the objects they create
 * and the errors for bad input. Read parses the text and passes its first element, with an owning
 * handler, to the ZMessage constructor. The id name is resolved through the message registry, and
 * object items are made through the class registry of the owner's application, so SetUp must
 * prepare both before anything is read. A shared count of live objects shows whether created
 * objects are released again.
 */
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZColor.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMessageRegistry.h"
#include "ZRect.h"
#include "ZStandardCreator.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Kept outside the fixture because the objects are made by a creator that knows nothing of the
// test; SetUp sets it back to zero.
int gLiveObjects = 0;

// An object that XML can name, counting how many exist.
class CountedObject : public ZObject {
 public:
  // The element goes on to ZObject, which takes the object's name from it; the application pointer
  // is accepted but not used.
  CountedObject(boost::shared_ptr<ZXMLElement> xml, ZApp*) : ZObject(xml) { ++gLiveObjects; }
  ~CountedObject() override { --gLiveObjects; }
};

class ZMessageXMLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZMessageRegistry::Create();
    // The string is what the class attribute in the XML must say; it differs from the C++ class
    // name.
    app.GetClassRegistry()->Register("CountedObjectClass", new ZStandardCreator<CountedObject>(&app));
    gLiveObjects = 0;
  }
  void TearDown() override { ZMessageRegistry::Destroy(); }

  // The message read from the first element of `text`, with the application's handler as owner.
  boost::shared_ptr<ZMessage> Read(const std::string& text, ZHandler* owner = nullptr) {
    // The document is a local that is gone when Read returns, so whatever the tests look at later
    // must be kept alive by the message.
    ZXMLDocument document(text.data(), int(text.size()));
    return boost::shared_ptr<ZMessage>(new ZMessage(document.GetChild(0), owner ? owner : &handler));
  }

  // Joins code and text, as in "-1 Message not found", so one string comparison checks both. If
  // nothing is raised the result is "no exception", which then shows up in the failed comparison.
  // Exceptions of other types pass through.
  std::string ErrorOf(const std::string& text, ZHandler* owner = nullptr) {
    try {
      Read(text, owner);
    } catch (const ZException& e) {
      return std::to_string(e.GetCode()) + " " + e.GetMessage().ToStdString();
    }
    return "no exception";
  }

  // Must stay above handler: members are initialised in order of declaration, and handler is given
  // the address of app.
  TestApp app;
  ZHandler handler{"command", &app};
};

TEST_F(ZMessageXMLTest, TheIdIsLookedUpByNameAndTheTagAndNameAreNotUsed) {
  boost::shared_ptr<ZMessage> message = Read("<anything name=\"x\" id=\"ZELEMENTCHANGED\" >\n</anything>\n");
  EXPECT_EQ(message->what, ZELEMENTCHANGED);
  // The line break inside the element is text, not an item, so the count stays zero.
  EXPECT_EQ(message->CountItems(), 0);
  EXPECT_STREQ(message->GetName(), "");
}

TEST_F(ZMessageXMLTest, ARectangleMayGiveWidthAndHeightInsteadOfRightAndBottom) {
  boost::shared_ptr<ZMessage> message = Read(
      "<message id=\"ZRESIZE\" >\n"
      "<ZRect name=\"sized\" left=\"10\" top=\"20\" width=\"5\" height=\"7\" />\n"
      "<ZRect name=\"both\" left=\"10\" top=\"20\" right=\"30\" bottom=\"40\" width=\"5\" height=\"7\" />\n"
      "<ZRect name=\"corners\" left=\"1\" top=\"2\" right=\"3\" bottom=\"4\" />\n"
      "</message>\n");
  ZRect r;
  ASSERT_TRUE(message->FindItem("sized", r));
  // Right is 10 + 5 = 15 and bottom is 20 + 7 = 27.
  EXPECT_EQ(r, ZRect(10, 20, 15, 27));
  ASSERT_TRUE(message->FindItem("both", r));
  // When both forms are given, right and bottom win: width and height would have made 15 and 27
  // here.
  EXPECT_EQ(r, ZRect(10, 20, 30, 40));
  ASSERT_TRUE(message->FindItem("corners", r));
  EXPECT_EQ(r, ZRect(1, 2, 3, 4));
}

TEST_F(ZMessageXMLTest, AColourKeepsTheLowEightBitsAndDefaultsTo255) {
  boost::shared_ptr<ZMessage> message = Read(
      "<message id=\"ZOK\" >\n<ZColor name=\"c\" red=\"256\" green=\"-1\" blue=\"7\" />\n</message>\n");
  ZColor c{};
  ASSERT_TRUE(message->FindItem("c", c));
  // 256 has its low eight bits clear and gives 0, -1 has them all set and gives 255, and the
  // missing alpha becomes 255.
  EXPECT_EQ(c, (ZColor{0, 255, 7, 255}));
}

TEST_F(ZMessageXMLTest, TheFirstItemOfANameWinsAndUnknownTagsAreSkipped) {
  boost::shared_ptr<ZMessage> message = Read(
      "<message id=\"ZOK\" >\n"
      "<int32 name=\"n\" value=\"1\" />\n"
      "<float name=\"n\" value=\"2.5\" />\n"
      "<CountedObject name=\"o\" class=\"CountedObjectClass\" />\n"
      "<ZObject name=\"n\" class=\"CountedObjectClass\" />\n"
      "</message>\n");
  // Of four elements one item remains: the float and the ZObject reuse the name n and are refused,
  // and CountedObject is not a known tag, even though its class is registered.
  EXPECT_EQ(message->CountItems(), 1);
  int n = 0;
  ASSERT_TRUE(message->FindItem("n", n));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(gLiveObjects, 0);  // the refused object was made and released again
}

TEST_F(ZMessageXMLTest, AnObjectItemIsMadeThroughTheApplicationsRegistry) {
  boost::shared_ptr<ZMessage> message = Read(
      "<message id=\"ZOK\" >\n<ZObject name=\"o\" class=\"CountedObjectClass\" />\n</message>\n");
  boost::shared_ptr<ZObject> object;
  ASSERT_TRUE(message->FindItem("o", object));
  // The item is stored as a ZObject pointer, so the cast is needed to prove that the registered
  // class was made.
  ASSERT_NE(dynamic_cast<CountedObject*>(object.get()), nullptr);
  EXPECT_STREQ(object->GetName(), "o");
  // The local pointer and the message each hold a reference; both must go before the object is
  // destroyed.
  object.reset();
  message.reset();
  EXPECT_EQ(gLiveObjects, 0);
}

// Each typed tag fills an item of its own type from `value`; an absent value gives the default.
TEST_F(ZMessageXMLTest, TypedItemsReadTheirValueOrTheDefault) {
  struct Row {
    const char* tag;
    const char* value;  // null: no value attribute
    std::function<bool(const ZMessage&)> holds;
  };
  // Makes a check whose item type is that of the expected value. The casts in the rows matter for
  // this reason: a plain -3 would look for an int and not find the int8 item. FindItem must
  // succeed too, so a missing item is not mistaken for a default of zero.
  auto is = [](auto expected) {
    return [expected](const ZMessage& m) {
      decltype(expected) v{};
      return m.FindItem("v", v) && v == expected;
    };
  };
  // The defaults differ by type: int8 falls back to 0, the wider signed types to -1, and the
  // unsigned ones to their largest value, such as 255 for uint8. A bool is true for the exact text
  // "true", so "TRUE" reads as false. A ZString without a value still makes an item, one that
  // holds an empty pointer.
  const Row rows[] = {
      {"int8", "-3", is(static_cast<signed char>(-3))},
      {"int8", nullptr, is(static_cast<signed char>(0))},
      {"uint8", "200", is(static_cast<unsigned char>(200))},
      {"uint8", nullptr, is(static_cast<unsigned char>(255))},
      {"int16", "-300", is(static_cast<short>(-300))},
      {"int16", nullptr, is(static_cast<short>(-1))},
      {"uint16", "65000", is(static_cast<unsigned short>(65000))},
      {"uint16", nullptr, is(static_cast<unsigned short>(65535))},
      {"int32", "-70000", is(-70000)},
      {"int32", nullptr, is(-1)},
      {"uint32", "4000000000", is(4000000000u)},
      {"uint32", nullptr, is(4294967295u)},
      {"int64", "-5000000000", is(int64_t(-5000000000LL))},
      {"int64", nullptr, is(int64_t(-1))},
      {"uint64", "18446744073709551615", is(~uint64_t(0))},
      {"uint64", nullptr, is(~uint64_t(0))},
      {"float", "0.25", is(0.25f)},
      {"float", nullptr, is(0.0f)},
      {"double", "1.5", is(1.5)},
      {"double", nullptr, is(0.0)},
      {"zfloat", "-2", is(-2.0f)},
      {"bool", "true", is(true)},
      {"bool", "TRUE", is(false)},
      {"bool", nullptr, is(false)},
      {"ZPoint", nullptr, is(ZPoint(-1, -1))},
      {"ZString", nullptr, is(boost::shared_ptr<ZString>())},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.tag) + " " + (row.value ? row.value : "(absent)"));
    std::string text = std::string("<message id=\"ZOK\" >\n<") + row.tag + " name=\"v\"";
    // A null value leaves the attribute out altogether, which is not the same as writing an empty
    // one.
    if (row.value) text += std::string(" value=\"") + row.value + "\"";
    text += std::string(" />\n</message>\n");
    EXPECT_TRUE(row.holds(*Read(text)));
  }
}

TEST_F(ZMessageXMLTest, PointsAndStringsReadTheirAttributes) {
  boost::shared_ptr<ZMessage> message = Read(
      "<message id=\"ZOK\" >\n<ZPoint name=\"p\" x=\"4\" y=\"-9\" />\n"
      "<ZString name=\"s\" value=\"first\" value=\"last\" />\n</message>\n");
  ZPoint p;
  ASSERT_TRUE(message->FindItem("p", p));
  EXPECT_EQ(p, ZPoint(4, -9));
  boost::shared_ptr<ZString> s;
  ASSERT_TRUE(message->FindItem("s", s));
  ASSERT_TRUE(s);
  // With a repeated attribute the last one counts, the reverse of repeated item names, where the
  // first stays.
  EXPECT_EQ(*s, "last");
}

TEST_F(ZMessageXMLTest, BadMessagesRaiseAndMakeNothing) {
  // Declared before the handler that points to it, so that it is destroyed after it.
  RecordingLooper detachedLooper("no app");
  ZHandler withoutApp("orphan", &detachedLooper);
  struct Row {
    const char* what;
    std::string text;
    ZHandler* owner;
    std::string error;
  };
  // A null owner means the fixture's handler, which has an application. The row with withoutApp
  // names a registered class, so the missing application is the one thing wrong with it. The two
  // rect rows leave the range at opposite ends: 2147483647 + 1 is too large and -2147483648 - 2 is
  // too small.
  const Row rows[] = {
      {"unknown id", "<message id=\"ZNOTHING\" >\n</message>\n", nullptr, "-1 Message not found"},
      {"unregistered class", "<message id=\"ZOK\" >\n<ZObject name=\"o\" class=\"ZBox\" />\n</message>\n", nullptr,
       "-1 Unregistered Class ZBox found in xml\n"},
      {"no id", "<message >\n</message>\n", nullptr, "-1 Message in XML has no id"},
      {"item without name", "<message id=\"ZOK\" >\n<int32 value=\"1\" />\n</message>\n", nullptr,
       "-1 Message item <int32> has no name in XML"},
      {"object without class", "<message id=\"ZOK\" >\n<ZObject name=\"o\" />\n</message>\n", nullptr,
       "-1 ZObject item has no class in XML"},
      {"object without application",
       "<message id=\"ZOK\" >\n<ZObject name=\"o\" class=\"CountedObjectClass\" />\n</message>\n", &withoutApp,
       "-1 ZObject item in XML needs an application to make it"},
      // Mended: left + width (top + height) used to overflow the integer.
      {"rect right past the range", "<message id=\"ZOK\" >\n<ZRect name=\"r\" left=\"2147483647\" width=\"1\" />\n</message>\n",
       nullptr, "-1 The rect item \"r\" reaches beyond the integer range."},
      {"rect bottom past the range",
       "<message id=\"ZOK\" >\n<ZRect name=\"r\" top=\"-2147483648\" height=\"-2\" />\n</message>\n", nullptr,
       "-1 The rect item \"r\" reaches beyond the integer range."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ErrorOf(row.text, row.owner), row.error);
  }
  // Checked after all rows, so an object left alive by any of them would show here.
  EXPECT_EQ(gLiveObjects, 0);
}

}  // namespace
