/*
 * Checks how a message stores named, typed items: adding, finding, visiting in order, removing,
 * and sharing ownership of a value. One typed test runs the same round trip for every type in
 * ItemTypes, taking its two values from Sample. The plain tests after it cover name matching, type
 * matching, the refusal to write XML, and ZDictionary as a message with id zero. Each test builds
 * its own message, so they do not depend on running order.
 */
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ZColor.h"
#include "ZDictionary.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZRect.h"
#include "ZString.h"

namespace tarvo {
// Declarations are enough here, since the tests handle these classes only through raw pointers and
// empty shared pointers.
class ZFile;
class ZDocument;
class ZWindow;
class ZPluginWindow;
}  // namespace tarvo

using namespace tarvo;

namespace {

// A value of each item type that messages carry, and a second, different one.
template <typename T>
struct Sample;
// The values are function statics so that repeated calls give equal results: a shared pointer made
// anew on each call would point to another object and fail the comparison with First(). An
// argument with commas inside braces, such as a ZColor, needs its own parentheses, because the
// preprocessor splits arguments at commas that only braces enclose.
#define SAMPLE(T, A, B)           \
  template <>                     \
  struct Sample<T> {              \
    typedef T Type;               \
    static Type First() {         \
      static const Type value = A; \
      return value;               \
    }                             \
    static Type Other() {         \
      static const Type value = B; \
      return value;               \
    }                             \
  };
// Many values would be damaged by a narrower or differently signed store: 4000000000 does not fit
// a signed 32-bit integer, and minus 2 to the power 40 does not fit 32 bits at all. The raw
// pointers are made-up addresses, to be compared but not dereferenced.
SAMPLE(bool, true, false)
SAMPLE(signed char, -5, 7)
SAMPLE(unsigned char, 200, 1)
SAMPLE(short, -30000, 12)
SAMPLE(unsigned short, 65000, 3)
SAMPLE(int, -2, 29)
SAMPLE(unsigned int, 4000000000u, 5u)
SAMPLE(int64_t, -(int64_t(1) << 40), 9)
SAMPLE(uint64_t, ~uint64_t(0), 4)
SAMPLE(float, -0.0f, 2.5f)
SAMPLE(double, 1e300, -3.25)
SAMPLE(ZPoint, ZPoint(3, -4), ZPoint(0, 0))
SAMPLE(ZRect, ZRect(1, 2, 3, 4), ZRect())
SAMPLE(ZColor, (ZColor{1, 2, 3, 255}), (ZColor{0, 0, 0, 0}))
SAMPLE(ZString, ZString("text"), ZString("other"))
SAMPLE(boost::shared_ptr<ZString>, boost::shared_ptr<ZString>(new ZString("shared")), boost::shared_ptr<ZString>())
SAMPLE(boost::shared_ptr<ZObject>, boost::shared_ptr<ZObject>(new ZObject("o")), boost::shared_ptr<ZObject>())
SAMPLE(boost::shared_ptr<ZFile>, boost::shared_ptr<ZFile>(), boost::shared_ptr<ZFile>())
SAMPLE(boost::shared_ptr<ZDocument>, boost::shared_ptr<ZDocument>(), boost::shared_ptr<ZDocument>())
SAMPLE(ZDocument*, reinterpret_cast<ZDocument*>(0x1000), nullptr)
SAMPLE(ZWindow*, reinterpret_cast<ZWindow*>(0x2000), nullptr)
SAMPLE(ZPluginWindow*, reinterpret_cast<ZPluginWindow*>(0x3000), nullptr)
#undef SAMPLE

template <typename T>
class ZMsgTemplateItemTest : public ::testing::Test {};

// A new item type needs an entry here and a SAMPLE line above; without the latter the test does
// not compile, because the general Sample is declared but not defined.
typedef ::testing::Types<bool, signed char, unsigned char, short, unsigned short, int, unsigned int, int64_t,
                         uint64_t, float, double, ZPoint, ZRect, ZColor, ZString, boost::shared_ptr<ZString>,
                         boost::shared_ptr<ZObject>, boost::shared_ptr<ZFile>, boost::shared_ptr<ZDocument>,
                         ZDocument*, ZWindow*, ZPluginWindow*>
    ItemTypes;
TYPED_TEST_SUITE(ZMsgTemplateItemTest, ItemTypes);

TYPED_TEST(ZMsgTemplateItemTest, AnItemGivesBackTheValueItWasAddedWithAndTheFirstValueStays) {
  ZMessage message(ZBUTTON);
  EXPECT_TRUE(message.AddItem("value", Sample<TypeParam>::First()));
  EXPECT_FALSE(message.AddItem("value", Sample<TypeParam>::Other()));
  // Starts from the other sample, so where the two differ, a FindItem that returns true without
  // writing is noticed.
  TypeParam found = Sample<TypeParam>::Other();
  ASSERT_TRUE(message.FindItem("value", found));
  EXPECT_TRUE(found == Sample<TypeParam>::First());
  // The item reports the exact type it was added with, which is what a later FindItem is matched
  // against.
  EXPECT_EQ(message.GetItems().at("value")->GetTypeName(), typeid(TypeParam).name());
}

TEST(ZMessage, ASharedValueIsHeldUntilTheMessageGoes) {
  boost::shared_ptr<ZString> text(new ZString("kept"));
  {
    ZMessage message(ZOK);
    message.AddItem("text", text);
    // One reference is the local pointer and one is the message's item; when the message is
    // destroyed the count falls back to 1.
    EXPECT_EQ(text.use_count(), 2);
  }
  EXPECT_EQ(text.use_count(), 1);
}

TEST(ZMessage, FindItemOnAMessageWithoutItemsLeavesTheValueAlone) {
  ZMessage message(ZOK);
  int value = 17;
  EXPECT_FALSE(message.FindItem("anything", value));
  EXPECT_EQ(value, 17);
}

TEST(ZMessage, ItemsAreFoundOnlyUnderExactlyTheirName) {
  for (int extra = 0; extra < 2; ++extra) {  // the one-item path and the ordered search
    SCOPED_TRACE(extra ? "several items" : "one item");
    ZMessage message(ZOK);
    message.AddItem("Key", 1);
    if (extra) message.AddItem("Other", 2);
    int value = 0;
    EXPECT_TRUE(message.FindItem("Key", value));
    EXPECT_EQ(value, 1);
    // Differences in case, a trailing space, a mere prefix and the empty name must all miss, with
    // one item or with two.
    for (const char* miss : {"key", "Key ", "Ke", ""}) {
      SCOPED_TRACE(miss);
      EXPECT_FALSE(message.FindItem(miss, value));
    }
  }
}

TEST(ZMessage, TheEmptyNameIsAnOrdinaryName) {
  ZMessage message(ZOK);
  // An empty name misses in the test above because nothing was added under it, not because it is
  // refused.
  EXPECT_TRUE(message.AddItem("", 3));
  int value = 0;
  EXPECT_TRUE(message.FindItem("", value));
  EXPECT_EQ(value, 3);
}

// Integers cross signedness and spelling ("MouseMods" is added unsigned and read signed); a value
// is never read as a type of another size or kind.
TEST(ZMessage, FindItemReadsIntegersOfTheSameSizeAndRefusesEveryOtherMismatch) {
  ZMessage message(ZOK);
  message.AddItem("u32", 4000000000u);
  message.AddItem("i64", int64_t(-7));
  message.AddItem("i32", 5);
  message.AddItem("f", 1.5f);
  message.AddItem("u8", static_cast<unsigned char>(2));

  int asInt = 0;
  EXPECT_TRUE(message.FindItem("u32", asInt));
  // The same 32 bits are read as signed: 4000000000 - 4294967296 = -294967296.
  EXPECT_EQ(asInt, int(4000000000u));
  // On some platforms int64_t is long, a type distinct from long long though both have 64 bits, so
  // the match cannot rest on type identity alone.
  long long asLongLong = 0;
  EXPECT_TRUE(message.FindItem("i64", asLongLong));
  EXPECT_EQ(asLongLong, -7);

  int64_t wide = 99;
  // An int is not widened to 64 bits even though its value would fit, and the caller's 99 stays.
  EXPECT_FALSE(message.FindItem("i32", wide));
  EXPECT_EQ(wide, 99);
  int fromFloat = 99;
  EXPECT_FALSE(message.FindItem("f", fromFloat));
  // Equal size is not enough: int and float both take four bytes but differ in kind.
  float fromInt = 9.0f;
  EXPECT_FALSE(message.FindItem("i32", fromInt));
  // The same holds for unsigned char and bool, at one byte each.
  bool fromByte = false;
  EXPECT_FALSE(message.FindItem("u8", fromByte));
  ZString fromNumber("untouched");
  EXPECT_FALSE(message.FindItem("i32", fromNumber));
  EXPECT_EQ(fromNumber, "untouched");
}

TEST(ZMessage, ItemsAreVisitedInNameOrderAndCanBeRemoved) {
  ZMessage message(ZOK);
  message.AddItem("b", 2);
  message.AddItem("a", 1);
  message.AddItem("C", 3);
  std::string order;
  for (const auto& item : message.GetItems()) order += item.first;
  // Names sort by character code, so the capital C (67) comes before a (97) and b (98), whatever
  // the order of adding.
  EXPECT_EQ(order, "Cab");
  EXPECT_TRUE(message.RemoveItem("a"));
  // Removing a missing name returns false and leaves the other two items in place.
  EXPECT_FALSE(message.RemoveItem("a"));
  EXPECT_EQ(message.CountItems(), 2);
}

TEST(ZMessage, MessagesCannotBeWrittenToXML) {
  ZMessage message(ZOK);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* text;
  };
  // Extract fails with the header's text, which shows that it reaches ExtractHeader before
  // ExtractBody. The body case passes an empty element and still gets the not-implemented error.
  // The texts end in a newline that the comparison includes.
  const Case cases[] = {
      {"header", [&] { message.ExtractHeader(); }, "Implement ExtractHeader\n"},
      {"body", [&] { message.ExtractBody(boost::shared_ptr<ZXMLElement>()); }, "Implement ExtractBody\n"},
      {"extract", [&] { message.Extract(); }, "Implement ExtractHeader\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -2);
      EXPECT_EQ(e.GetMessage(), c.text);
    }
  }
}

TEST(ZDictionary, IsAMessageOfIdZeroHoldingNamedValues) {
  ZDictionary dictionary;
  // Zero is also the id of ZOK, so the id alone does not tell a dictionary from such a message.
  EXPECT_EQ(dictionary.what, 0);
  EXPECT_STREQ(dictionary.GetName(), "");
  dictionary.AddItem("Samplerate", 44100.0f);
  float rate = 0;
  EXPECT_TRUE(dictionary.FindItem("Samplerate", rate));
  // 44100 has an exact float representation and is stored without conversion, so an exact
  // comparison is right.
  EXPECT_EQ(rate, 44100.0f);
}

}  // namespace
