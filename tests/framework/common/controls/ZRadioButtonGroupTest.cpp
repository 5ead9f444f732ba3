/*
 * Checks a radio button group bound to a discrete element: how it lays out its buttons, follows
 * the element, answers presses and reads and writes its XML. Show builds a window from XML, finds
 * the group by name, binds it to the fixture's element and pumps once so that the buttons match
 * the value. Mouse messages are given to the window in window coordinates, so a button is reached
 * by its position. A change of the element appears in the buttons only after a Pump, and some
 * tests look before that on purpose. States then sums up the buttons as text, such as "-o-".
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZBox.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZRadioButton.h"
#include "ZRadioButtonGroup.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZRadioButtonGroup> GroupPtr;

const std::string kBounds = "<rect name=\"buttonbounds\" left=\"0\" top=\"0\" width=\"60\" height=\"40\" />\n";
const std::string kRadioBitmaps = BitmapXML("off", "off.png") + BitmapXML("on", "on.png");

// A horizontal group 300 x 50 at (0, 0) of a window, bound to a discrete element of "a", "b", "c".
class ZRadioButtonGroupTest : public ControlTest {
 protected:
  // The group is bound to whatever `element` holds at the time of the call, so a test that wants
  // another element has to replace it first. A second call replaces the window and the group of
  // the first.
  void Show(const std::string& inner = kRadioBitmaps + kBounds,
            const std::string& attributes = " orient=\"horizontal\"") {
    window = MakeWindow(app, ControlXML("ZRadioButtonGroupClass", "g", 0, 0, 300, 50, inner, attributes), 300, 50);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "g"));
    group = boost::dynamic_pointer_cast<ZRadioButtonGroup>(view);
    ASSERT_TRUE(group);
    group->SetElement(element);
    Pump();
  }
  void TearDown() override {
    window.reset();
    ControlTest::TearDown();
  }
  void Pump() { test::Pump(app, {element}); }
  // Gives -1 when the group has no box, to tell that from a box without buttons, which gives 0.
  int Count() { return group->GetRadioBox() ? group->GetRadioBox()->CountSubviews() : -1; }
  // Needs the box to exist, so check Count first. The result is null if the subview is not a radio
  // button.
  boost::shared_ptr<ZRadioButton> Button(int i) {
    boost::shared_ptr<ZView> view;
    group->GetRadioBox()->GetSubview(view, i);
    return boost::dynamic_pointer_cast<ZRadioButton>(view);
  }
  // "o" for a button that is on, "-" for one that is off.
  std::string States() {
    std::string states;
    for (int i = 0; i < Count(); ++i) states += Button(i)->IsOn() ? "o" : "-";
    return states;
  }

  // Declared before the element because the element's initialiser takes its address. Members are
  // destroyed in reverse order, so the app also outlives the group, the window and the element.
  ViewApp app;
  boost::shared_ptr<ZElement> element = Discrete(&app, {"a", "b", "c"}, 1);
  boost::shared_ptr<ZWindow> window;
  GroupPtr group;
};

TEST_F(ZRadioButtonGroupTest, OneButtonPerValueCentredInTheBoxWithTheChoiceOn) {
  Show();
  ASSERT_EQ(Count(), 3);
  EXPECT_STREQ(group->GetRadioBox()->GetName(), "radiobox");
  // Three buttons of 60 fill 180 of the 300 pixels, and half of the remaining 120 lies on each
  // side, so the first starts at 60. Down the box, (50 - 40) / 2 gives the top of 5.
  const int lefts[] = {60, 120, 180};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Button(i)->GetFrame(), ZRect(lefts[i], 5, lefts[i] + 60, 45));
    EXPECT_EQ(Button(i)->GetLabel().ToStdString(), std::string(1, char('a' + i)));
  }
  EXPECT_EQ(States(), "-o-");
  EXPECT_EQ(Button(1)->GetCurrentBitmap(), group->GetBitmap(ZRadioButtonGroup::kOn));
}

TEST_F(ZRadioButtonGroupTest, AValueOutsideTheListTurnsEveryButtonOff) {
  Show();
  // The indices next to either end of the valid 0..2.
  for (int value : {-1, 3}) {
    SCOPED_TRACE(value);
    element->SetDiscrete(value, false);
    Pump();
    EXPECT_EQ(States(), "---");
  }
  // A valid index after the bad ones shows that the group still follows its element.
  element->SetDiscrete(2, false);
  Pump();
  EXPECT_EQ(States(), "--o");
}

TEST_F(ZRadioButtonGroupTest, NoValuesGiveAnEmptyBoxAndNoButtonBoundsGiveEmptyButtons) {
  element = Discrete(&app, {});
  Show();
  EXPECT_EQ(Count(), 0);

  element = Discrete(&app, {"a", "b"});
  // The inner XML leaves out the buttonbounds rectangle: the buttons are still made, one per
  // value, but with no size.
  Show(kRadioBitmaps);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Button(0)->GetWidth(), 0);
  EXPECT_EQ(Button(0)->GetHeight(), 0);
}

TEST_F(ZRadioButtonGroupTest, APressSetsTheElementWhenTheQueueIsDrainedAndShowsItAfterTheChange) {
  Show();
  window->HandleZMessage(MouseMessage(ZMOUSEDOWN, ZPoint(185, 30)));  // on button 2's label area
  EXPECT_TRUE(Button(2)->IsPressed());
  EXPECT_EQ(element->GetDiscrete(), 1);
  // The press has only queued a message so far. Draining the queue changes the element from 1 to
  // 2, yet the buttons keep showing 1 until the Pump below.
  app.DispatchAll();
  EXPECT_EQ(element->GetDiscrete(), 2);
  EXPECT_EQ(States(), "-o-");
  window->HandleZMessage(MouseMessage(ZMOUSEUP, ZPoint(185, 30)));
  Pump();
  EXPECT_EQ(States(), "--o");
  EXPECT_FALSE(Button(2)->IsPressed());
  EXPECT_FALSE(Button(2)->IsTrackingMouse());

  // The point is inside button 0, which covers 60..120. A double click neither presses it nor
  // queues anything.
  window->HandleZMessage(MouseMessage(ZMOUSEDOUBLECLICK, ZPoint(65, 30)));  // the second click of a pair
  EXPECT_FALSE(Button(0)->IsPressed());
  EXPECT_EQ(app.CountQueued(), 0);
}

TEST_F(ZRadioButtonGroupTest, DisableReachesEveryButtonUntilTheNextChange) {
  Show();
  // Sent to the group itself, which passes it on to its buttons and keeps its own enabled state.
  group->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDISABLE)));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Button(i)->IsEnabled()) << i;
  EXPECT_TRUE(group->IsEnabled());
  window->HandleZMessage(MouseMessage(ZMOUSEDOWN, ZPoint(65, 30)));
  EXPECT_FALSE(Button(0)->IsPressed());
  EXPECT_EQ(app.CountQueued(), 0);
  // Any refresh from the element enables the buttons again, here the change from 1 to 0.
  element->SetDiscrete(0, false);
  Pump();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Button(i)->IsEnabled()) << i;
}

TEST_F(ZRadioButtonGroupTest, APressForAValueTheShrunkListNoLongerHoldsChangesNothing) {
  // The buttons outlive a shrinking of the list; a press on a button past its end used to write
  // an index the element does not hold. Now such a press is ignored.
  Show();
  // There is no Pump between the shrinking and the press, so three buttons still stand over a list
  // of one value. The press lands on button 2, whose index is now past the end.
  element->RemoveDiscreteValues(true);
  element->AddDiscreteValue("a");
  element->SetDiscrete(0, true);
  ASSERT_EQ(Count(), 3);
  window->HandleZMessage(MouseMessage(ZMOUSEDOWN, ZPoint(185, 30)));
  window->HandleZMessage(MouseMessage(ZMOUSEUP, ZPoint(185, 30)));
  Pump();
  EXPECT_EQ(element->GetDiscrete(), 0);
  EXPECT_FALSE(element->HasDeferredChange());
}

TEST_F(ZRadioButtonGroupTest, APressWithoutTheButtonItemRaises) {
  Show();
  try {
    // The message carries no item that says which button was pressed.
    group->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZRADIOBUTTONPRESSED)));
    FAIL() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_EQ(e.GetMessage().ToStdString(), "Button not found");
  }
  EXPECT_THROW(Button(0)->Extract(), ZException);
}

TEST_F(ZRadioButtonGroupTest, OrientationAndLabelPlaceReadAndReadBack) {
  // The attribute is matched with its case: "Horizontal" is not recognised and gives a vertical
  // group. Without a labellocation the place depends on the orientation, below for a horizontal
  // group and right for a vertical one.
  struct Row {
    const char* attributes;
    int32_t orientation, location;
  } rows[] = {
      {" orient=\"horizontal\"", ZRadioButton::kHorizontal, ZRadioButton::kLabelBelow},
      {" orient=\"horizontal\" labellocation=\"right\"", ZRadioButton::kHorizontal, ZRadioButton::kLabelRight},
      {" orient=\"Horizontal\"", ZRadioButton::kVertical, ZRadioButton::kLabelRight},
      {" labellocation=\"below\"", ZRadioButton::kVertical, ZRadioButton::kLabelBelow},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    const std::string inner = kRadioBitmaps + BitmapXML("pressed", "press.png") + BitmapXML("over", "absent.png") +
                              "<rect name=\"buttonbounds\" left=\"1\" top=\"2\" width=\"30\" height=\"12\" />\n";
    GroupPtr g(new ZRadioButtonGroup(ParseXML(ControlXML("ZRadioButtonGroupClass", "g", 0, 0, 100, 50, inner, row.attributes)), &app));
    EXPECT_EQ(g->GetOrientation(), row.orientation);
    EXPECT_EQ(g->GetLabelLocation(), row.location);
    // A second group is built from the written XML, so a value has to survive both the writing and
    // the reading. The bounds come back as edges: left 1 and width 30 give right 31, top 2 and
    // height 12 give bottom 14.
    boost::shared_ptr<ZXMLElement> written = g->Extract();
    EXPECT_STREQ(written->GetAttribute("class"), "ZRadioButtonGroupClass");
    GroupPtr read(new ZRadioButtonGroup(written, &app));
    EXPECT_EQ(read->GetOrientation(), row.orientation);
    EXPECT_EQ(read->GetLabelLocation(), row.location);
    EXPECT_EQ(read->GetButtonBounds(), ZRect(1, 2, 31, 14));
    const char* const types[] = {"off", "on", "pressed", "over"};
    // The bitmaps are written in the order off, on, pressed, over, each with its type.
    ASSERT_EQ(written->CountNamedChildren("bitmap"), 4);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(written->GetNamedChild("bitmap", i)->GetAttribute("type"), types[i]);
    EXPECT_EQ(read->GetBitmap(ZRadioButtonGroup::kOver)->GetName().ToStdString(), "absent.png");
  }
}

TEST_F(ZRadioButtonGroupTest, AGroupWithoutAnOffBitmapSizesFromItsButtonBoundsAndDrawsItsLabels) {
  // Without an off bitmap the buttons used to read the size of a bitmap that is not there. Now they
  // take the button bounds, and an off button draws its label only.
  Show(kBounds + BitmapXML("on", "on.png"));
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Button(0)->GetWidth(), 60);
  boost::shared_ptr<ZBitmap> canvas = MakeCanvas(300, 50);
  Watch(canvas->GetCGContext(), "window");
  PaintInto(*window, canvas, ZRect(0, 0, 300, 50));
  // Button 1 (at x = 120) is on: its on picture, centred as for an off bitmap of 0 by 0.
  EXPECT_EQ(PixelAt(*canvas, 155, 8), (Pixel{0, 0, 255, 255}));
  // This point is 35 pixels into button 0 (95 - 60), the same place as the one tested in button 1
  // (155 - 120), so only the state of the button differs.
  EXPECT_EQ(PixelAt(*canvas, 95, 8), (Pixel{0, 0, 0, 0})) << "an off button has no picture";
}

}  // namespace
