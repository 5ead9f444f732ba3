// The framework's view and control classes made by name through the class registry.
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "DecorationSupport.h"
#include "DrawImage.h"
#include "HorizTicks.h"
#include "LeftRightSpanScale.h"
#include "VertScale.h"
#include "ZArcKnob.h"
#include "ZBevelView.h"
#include "ZBitmapButton.h"
#include "ZBox.h"
#include "ZClassRegistry.h"
#include "ZFloatEdit.h"
#include "ZGraphAreaBackground.h"
#include "ZLabelButton.h"
#include "ZMetalDividerView.h"
#include "ZMeter.h"
#include "ZPluginBackground.h"
#include "ZPluginLogoView.h"
#include "ZRadioButtonGroup.h"
#include "ZSimpleTab.h"
#include "ZSimpleTabMgr.h"
#include "ZStringView.h"
#include "ZWorkAreaBackground.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Each instantiation has the same signature, bool(ZObject*), so one table can hold a check per
// class. The cast looks at the run-time type: it also accepts an object of a class derived from T,
// and it gives false for null.
template <typename T>
bool Is(ZObject* object) {
  return dynamic_cast<T*>(object) != nullptr;
}

class ZViewCreatorsTest : public DecorationTest {};

// A row pairs a registry name with the C++ class that has to come out of it. A view class
// registered under a new name needs a row of its own here, as the loop checks only the names
// listed.
TEST_F(ZViewCreatorsTest, EveryRegisteredViewClassIsMadeFromItsViewElement) {
  struct Row {
    const char* name;
    bool (*made)(ZObject*);
  } rows[] = {
      {"ZPluginLogoViewClass", Is<ZPluginLogoView>},
      {"ZPluginBackgroundClass", Is<ZPluginBackground>},
      {"ZViewClass", Is<ZView>},
      {"DrawImageClass", Is<DrawImage>},
      {"ZBevelViewClass", Is<ZBevelView>},
      {"ZBoxClass", Is<ZBox>},
      {"ZStringViewClass", Is<ZStringView>},
      {"ZWorkAreaBackgroundClass", Is<ZWorkAreaBackground>},
      {"ZGraphAreaBackgroundClass", Is<ZGraphAreaBackground>},
      {"ZArcKnobClass", Is<ZArcKnob>},
      {"ZBitmapButtonClass", Is<ZBitmapButton>},
      {"ZLabelButtonClass", Is<ZLabelButton>},
      {"ZRadioButtonGroupClass", Is<ZRadioButtonGroup>},
      {"ZFloatEditClass", Is<ZFloatEdit>},
      {"ZMetalDividerViewClass", Is<ZMetalDividerView>},
      {"ZMeterClass", Is<ZMeter>},
      {"ZSimpleTabClass", Is<ZSimpleTab>},
      {"ZSimpleTabMgrClass", Is<ZSimpleTabMgr>},
      {"LeftRightSpanScaleClass", Is<LeftRightSpanScale>},
      {"VertScaleClass", Is<VertScale>},
      {"HorizTicksClass", Is<HorizTicks>},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The numbers are left, top, width and height, while the frame is read back as left, top,
    // right, bottom: 1, 2, 1 + 30 = 31 and 2 + 20 = 22.
    boost::shared_ptr<ZObject> made =
        app.GetClassRegistry()->Create(row.name, ParseXML(ControlXML(row.name, "made", 1, 2, 30, 20)));
    // A name that makes nothing ends the whole test here, before the pointer is used, so the rows
    // after it go unchecked. A wrong type only fails its own row.
    ASSERT_TRUE(made);
    EXPECT_TRUE(row.made(made.get()));
    boost::shared_ptr<ZView> view = boost::dynamic_pointer_cast<ZView>(made);
    ASSERT_TRUE(view);
    EXPECT_EQ(RectText(view->GetFrame()), "1,2,31,22");  // the common view XML was read
  }
  // The check box is the product's to register.
  EXPECT_FALSE(app.GetClassRegistry()->IsRegistered("ZCheckBoxClass"));
}

// Both objects come from the same element, so a Create must leave the element fit for another one.
TEST_F(ZViewCreatorsTest, EachCreateMakesAnObjectOfItsOwnThatLivesAsLongAsItsPointers) {
  boost::shared_ptr<ZXMLElement> element = ParseXML(ControlXML("ZBevelViewClass", "made", 0, 0, 30, 20));
  boost::shared_ptr<ZObject> first = app.GetClassRegistry()->Create("ZBevelViewClass", element);
  boost::shared_ptr<ZObject> second = app.GetClassRegistry()->Create("ZBevelViewClass", element);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  // Weak pointers watch without owning. If the registry kept a shared pointer to what it made, the
  // objects would outlive the resets below and expired() would stay false.
  boost::weak_ptr<ZObject> watchFirst = first, watchSecond = second;
  first.reset();
  EXPECT_TRUE(watchFirst.expired());
  EXPECT_FALSE(watchSecond.expired());
  second.reset();
  EXPECT_TRUE(watchSecond.expired());
}

}  // namespace
