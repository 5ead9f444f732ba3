#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZElement.h"
#include "ZLooper.h"
#include "ZNamedElement.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;

boost::shared_ptr<ZXMLElement> Tag(const std::string& text) {
  ZXMLDocument document(text.data(), int(text.size()));
  return document.GetChild(0);
}

// Two documents as element trees, each with a "gain" below a group, and a handler that names it.
class ZNamedElementTest : public ::testing::Test {
 protected:
  ElementPtr Document(const char* name, bool withGain) {
    ElementPtr root(new ZElement(name, ZGROUP, &looper, 0));
    ElementPtr group(new ZElement("mix", ZGROUP, &looper, 0));
    root->AddChildElement(group);
    if (withGain) group->AddChildElement(ElementPtr(new ZElement("gain", ZFLOAT, &looper, 0)));
    return root;
  }
  static ElementPtr Gain(const ElementPtr& root) {
    ElementPtr found;
    root->FindElement(ZString("gain"), found);
    return found;
  }

  RecordingLooper looper{"looper"};
  ZHandler view{"view", &looper};
};

TEST_F(ZNamedElementTest, TheNameComesFromTheXMLAndALookupFindsItAtAnyDepth) {
  ZNamedElement link;
  link.ReadName(Tag("<element level=\"gain\" />\n"), "other");
  EXPECT_TRUE(link.GetName().IsNull()) << "an attribute that is not there names nothing";
  link.ReadName(Tag("<element level=\"gain\" />\n"), "level");
  ASSERT_EQ(link.GetName().ToStdString(), "gain");
  ElementPtr document = Document("song", true);
  EXPECT_EQ(link.Find(document.get()), Gain(document));
  EXPECT_FALSE(link.Find(nullptr));
  EXPECT_FALSE(ZNamedElement().Find(document.get())) << "no name, no element";
}

// The link follows its document: the next document's element replaces the last one, observed in
// its place, and a document without the name leaves the link empty. (The meter's links used to
// keep the last document's element alive when the next one lacked it.)
TEST_F(ZNamedElementTest, BindingFollowsTheDocumentAndANameItLacksLeavesTheLinkEmpty) {
  ZNamedElement link;
  link.SetName(ZString("gain"));
  ElementPtr first = Document("first", true), second = Document("second", true), bare = Document("bare", false);
  link.Bind(first.get(), &view);
  EXPECT_EQ(link.GetShared(), Gain(first));
  EXPECT_EQ(Gain(first)->CountObservers(), 1);
  EXPECT_TRUE(link.Is(ToElementId(Gain(first).get())));

  link.Bind(second.get(), &view);
  EXPECT_EQ(link.GetShared(), Gain(second));
  EXPECT_EQ(Gain(first)->CountObservers(), 0);
  EXPECT_EQ(Gain(second)->CountObservers(), 1);

  const ElementPtr held = Gain(second);
  link.Bind(bare.get(), &view);
  EXPECT_FALSE(link);
  EXPECT_EQ(held->CountObservers(), 0);
  EXPECT_EQ(held.use_count(), 2) << "the document and this test hold it; the link does not";
}

// A polling link, or one given no observer, only holds; StopObserving keeps the element, Release
// lets it go; an element that goes first leaves nothing behind.
TEST_F(ZNamedElementTest, OnlyAnObservingLinkWithAnObserverObservesAndEitherSideMayGoFirst) {
  ElementPtr document = Document("song", true);
  ElementPtr gain = Gain(document);
  ZNamedElement polled(ZNamedElement::kPoll);
  polled.SetName(ZString("gain"));
  polled.Bind(document.get(), &view);
  EXPECT_EQ(polled.Get(), gain.get());
  EXPECT_EQ(gain->CountObservers(), 0);

  ZNamedElement observed;
  observed.Set(gain, nullptr);
  EXPECT_EQ(gain->CountObservers(), 0);
  observed.Observe(&view);
  observed.Observe(&view);
  EXPECT_EQ(gain->CountObservers(), 1) << "observing again replaces the observation";
  observed.StopObserving();
  EXPECT_EQ(gain->CountObservers(), 0);
  EXPECT_EQ(observed.Get(), gain.get());
  observed.Observe(&view);
  observed.Release();
  EXPECT_FALSE(observed);
  EXPECT_EQ(gain->CountObservers(), 0);

  {
    ZNamedElement outlived;
    outlived.Set(gain, &view);
    polled.Release();
    document.reset();
    EXPECT_EQ(gain->CountObservers(), 1);
    outlived.Release();
    EXPECT_EQ(gain->CountObservers(), 0);
  }
}

}  // namespace
