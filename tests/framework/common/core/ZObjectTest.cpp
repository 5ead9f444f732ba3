/*
 * Checks how a ZObject takes its name, answers IsKindOf and writes itself as XML, and how a
 * ZHandler reaches its looper and application. The delivery test follows a message from
 * PostMessage into the queue of a RecordingLooper, through DispatchAll, and into the DeliveryLog
 * that the RecordingHandler was given. Loopers, the log and the application are declared before
 * the handlers that point to them, so they are destroyed after them.
 */
#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZException.h"
#include "ZHandler.h"
#include "ZObject.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

TEST(ZObject, NamesComeFromTheConstructorAndSetNameIgnoresNull) {
  EXPECT_STREQ(ZObject().GetName(), "");
  // A bare nullptr could also convert to the shared_ptr that the XML constructor takes, so the
  // cast picks the text constructor.
  EXPECT_STREQ(ZObject(static_cast<const char*>(nullptr)).GetName(), "");
  ZObject object("a");
  object.SetName(nullptr);
  EXPECT_STREQ(object.GetName(), "a");
  object.SetName("b");
  EXPECT_STREQ(object.GetName(), "b");
  EXPECT_STREQ(ZObject(object).GetName(), "b");
}

TEST(ZObject, TheXMLConstructorReadsOnlyTheFirstNameAttribute) {
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("anything"));
  EXPECT_STREQ(ZObject(element).GetName(), "");
  element->SetAttribute("name", "PsolaBay");
  // The first value wins: a later attribute of the same name must not rename the object.
  element->SetAttribute("name", "second");
  EXPECT_STREQ(ZObject(element).GetName(), "PsolaBay");
}

TEST(ZObject, IsKindOfComparesClassFamilyNamesExactly) {
  ZObject object;
  ZHandler handler(static_cast<ZLooper*>(nullptr));
  struct Case {
    const char* name;
    bool object;
    bool handler;
  };
  const Case cases[] = {
      {"ZObject", true, true},        {"ZHandlerClass", false, true}, {"zobject", false, false},
      {"ZObjectClass", false, false}, {"ZViewClass", false, false},   {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(object.IsKindOf(c.name), c.object);
    EXPECT_EQ(handler.IsKindOf(c.name), c.handler);
  }
  EXPECT_FALSE(object.IsKindOf(nullptr));
  EXPECT_STREQ(object.GetClassName(), "ZObject");
  // GetClassName does not tell a plain handler from an object, while IsKindOf does: for the
  // handler it accepts both ZHandlerClass and ZObject.
  EXPECT_STREQ(handler.GetClassName(), "ZObject");
}

TEST(ZObject, ExtractWritesTheHeaderWithNameAndClassAndNoChildren) {
  ZObject object("a");
  boost::shared_ptr<ZXMLElement> element = object.Extract();
  EXPECT_STREQ(element->GetName(), "ZObject");
  // Stops here on a wrong count, since the indexed reads below need both attributes.
  ASSERT_EQ(element->CountAttributes(), 2);
  EXPECT_STREQ(element->GetAttributeName(0), "name");
  EXPECT_STREQ(element->GetAttributeValue(0), "a");
  EXPECT_STREQ(element->GetAttributeName(1), "class");
  EXPECT_STREQ(element->GetAttributeValue(1), "ZObject");
  EXPECT_EQ(element->CountChildren(), 0);
}

TEST(ZHandler, ExtractOfAPlainHandlerRaisesImplementExtractHeader) {
  ZHandler handler(static_cast<ZLooper*>(nullptr));
  EXPECT_STREQ(handler.GetName(), "ZHandler");
  try {
    handler.Extract();
    // FAIL records the failure and returns; it throws nothing that the catch below could take.
    FAIL() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -2);
    EXPECT_EQ(e.GetMessage(), "Implement ExtractHeader\n");
  }
}

TEST(ZHandler, ADetachedHandlerPostsNothingAndReceivesOnceAttached) {
  DeliveryLog log;
  RecordingLooper looper("looper");
  RecordingHandler handler("h", nullptr, &log);
  EXPECT_EQ(handler.GetLooper(), nullptr);
  EXPECT_EQ(handler.GetApp(), nullptr);
  handler.PostMessage(ZBUTTON);
  EXPECT_EQ(looper.CountQueued(), 0);

  handler.SetLooper(&looper);
  EXPECT_EQ(handler.GetLooper(), &looper);
  handler.PostMessage(ZBUTTON);
  looper.DispatchAll();
  // One entry, not two: the message posted while detached was dropped and does not turn up after
  // SetLooper.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].what, ZBUTTON);
}

TEST(ZHandler, GetAppIsTheApplicationOfItsLooper) {
  TestApp app;
  EXPECT_EQ(app.GetApp(), &app);
  RecordingLooper looper("owned", nullptr, &app);
  ZHandler onLooper("a", &looper);
  ZHandler onApp("b", &app);
  EXPECT_EQ(looper.GetApp(), &app);
  EXPECT_EQ(onLooper.GetApp(), &app);
  EXPECT_EQ(onApp.GetApp(), &app);
  RecordingLooper orphan("orphan");
  EXPECT_EQ(orphan.GetApp(), nullptr);
}

}  // namespace
