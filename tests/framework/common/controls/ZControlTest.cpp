/*
 * Checks how a control reads and moves the element bound to it: by fixed steps, by percent of the
 * range and by mapping fractions to values. Most tests make a bare control from XML without a
 * window, bind a float or discrete element and compare the element's value afterwards. The rest
 * cover enabling, writing to XML and back, posting the control's message, and a scroll bar that
 * answers the same calls from a value of its own.
 */
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZControl.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZScrollBar.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ZControlTest : public ::testing::Test {
 protected:
  boost::shared_ptr<ZControl> Make(const std::string& attributes = "") {
    return boost::shared_ptr<ZControl>(
        new ZControl(ParseXML(ControlXML("ZControlClass", "c", 0, 0, 40, 20, "", attributes)), &app));
  }

  ViewApp app;
};

// An amount in the XML wins over the range. Without one, the first float binding chooses it: a
// range of 0 to 100 gives 1.0, while 0 to 99.9 gives 0.1. A discrete element chooses nothing and
// leaves the amount at 0, so in the last row the second binding, a float of 0 to 1, still gets to
// set 0.1.
TEST_F(ZControlTest, TheNudgeAmountComesFromTheXMLOrTheFirstFloatBinding) {
  struct Row {
    const char* attributes;
    ZElementType type;
    float min, max;
    float nudge;
  } rows[] = {
      {" nudgeamount=\"0.25\"", ZFLOAT, 0, 100, 0.25f},
      {" nudgeamount=\"0.25\"", ZFLOAT, 0, 1, 0.25f},
      {"", ZFLOAT, 0, 100, 1.0f},
      {"", ZFLOAT, 0, 99.9f, 0.1f},
      {"", ZDISCRETE, 0, 0, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.attributes) + " " + std::to_string(row.max));
    boost::shared_ptr<ZControl> control = Make(row.attributes);
    boost::shared_ptr<ZElement> element =
        row.type == ZFLOAT ? Float(&app, row.min, row.max, 0) : Discrete(&app, {"a", "b"});
    control->SetElement(element);
    EXPECT_EQ(control->GetNudgeAmount(), row.nudge);
    // A later binding keeps what the first chose.
    control->SetElement(Float(&app, 0, 1, 0));
    EXPECT_EQ(control->GetNudgeAmount(), row.type == ZFLOAT ? row.nudge : 0.1f);
  }
}

// A nudge adds steps times the amount of 0.5 and is dropped whole if the result leaves the range;
// it is not cut to the bound. From 9.5 one step lands exactly on 10 and counts, while from 10 the
// result would be 10.5 and nothing is written or queued.
TEST_F(ZControlTest, NudgeStepsFloatElementsWithinTheirRangeAndLeavesEverythingElseAlone) {
  struct Row {
    const char* what;
    bool bind;
    ZElementType type;
    float value;
    int steps;
    float after;
    bool notified;
  } rows[] = {
      {"one step to the bound", true, ZFLOAT, 9.5f, 1, 10.0f, true},
      {"past the bound: dropped whole", true, ZFLOAT, 10.0f, 1, 10.0f, false},
      {"two steps down", true, ZFLOAT, 9.5f, -2, 8.5f, true},
      {"below the bottom: dropped", true, ZFLOAT, 0.25f, -1, 0.25f, false},
      {"discrete", true, ZDISCRETE, 1, 1, 1, false},
      {"unbound", false, ZFLOAT, 0, 1, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    boost::shared_ptr<ZControl> control = Make(" nudgeamount=\"0.5\"");
    boost::shared_ptr<ZElement> element =
        row.type == ZFLOAT ? Float(&app, 0, 10, row.value) : Discrete(&app, {"a", "b", "c"}, int(row.value));
    if (row.bind) control->SetElement(element);
    // Delivers what is already queued, so that a pending change found below can only come from the
    // nudge.
    app.DispatchAll();
    control->Nudge(row.steps);
    EXPECT_EQ(element->HasDeferredChange(), row.notified);
    if (row.type == ZFLOAT)
      EXPECT_EQ(element->GetZFloat(), row.after);
    else
      EXPECT_EQ(element->GetDiscrete(), int(row.after));
    // A discrete element is left out because GetValue raises an exception on one.
    if (row.type == ZFLOAT) {
      EXPECT_EQ(control->GetValue(), row.bind ? row.after : 0.0f);
    }
  }
}

TEST_F(ZControlTest, TheWheelMovesByPercentOfTheRangeAndStopsAtTheBound) {
  struct Row {
    float value;
    uint16_t axis;
    int32_t delta;
    float after;
  } rows[] = {
      {0.0f, 0, 2, -0.4f},   // horizontal: the other way
      {0.0f, 1, 2, 0.4f},    // vertical
      {9.9f, 1, 50, 10.0f},  // limited to the top
      {10.0f, 1, 3, 10.0f},  // already there
      {-9.0f, 0, 50, -10.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.value) + " axis " + std::to_string(row.axis));
    boost::shared_ptr<ZControl> control = Make();
    boost::shared_ptr<ZElement> element = Float(&app, -10, 10, row.value);
    control->SetElement(element);
    control->NudgePercentDirection(ZPoint(1, 1), 1, row.axis, row.delta);
    EXPECT_NEAR(element->GetZFloat(), row.after, 1e-5);
  }
  boost::shared_ptr<ZControl> unbound = Make();
  unbound->NudgePercentDirection(ZPoint(1, 1), 1, 1, 5);  // nothing to move
  EXPECT_EQ(unbound->GetValue(), 0.0f);
}

// With the range 20 to 100, a fraction of 0.25 gives 20 + 0.25 x 80 = 40, or 100 - 20 = 80 when
// reversed. A fraction of 1.5 gives 140, so a caller that needs a value inside the range must
// limit it first.
TEST_F(ZControlTest, TheMappingIsLinearEitherWayAndGivesItsArgumentBackWithoutElement) {
  boost::shared_ptr<ZControl> control = Make();
  struct Row {
    float in;
    bool reversed;
    float unboundOut, boundFraction, boundValue;
  } rows[] = {
      {0.25f, true, 0.25f, 0.25f, 80.0f},
      {0.25f, false, 0.25f, 0.25f, 40.0f},
      {1.5f, false, 1.5f, 1.5f, 140.0f},  // not limited
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.in) + (row.reversed ? " reversed" : ""));
    control->SetElement(boost::shared_ptr<ZElement>());
    EXPECT_EQ(control->FractionToValue(row.in, row.reversed), row.unboundOut);
    EXPECT_EQ(control->ValueToFraction(row.in, row.reversed), row.unboundOut);
  }
  control->SetElement(Float(&app, 20, 100, 50));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.in) + (row.reversed ? " reversed" : ""));
    EXPECT_FLOAT_EQ(control->FractionToValue(row.in, row.reversed), row.boundValue);
    EXPECT_FLOAT_EQ(control->ValueToFraction(row.boundValue, row.reversed), row.boundFraction);
  }
}

TEST_F(ZControlTest, FloatOperationsOnADiscreteElementRaiseTheElementsError) {
  boost::shared_ptr<ZControl> control = Make();
  control->SetElement(Discrete(&app, {"a", "b"}));
  // Caught by hand because EXPECT_THROW would not let the code and the text be compared.
  try {
    control->GetValue();
    FAIL() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_EQ(e.GetMessage().ToStdString(), "GetZFloat() called on a non float element.");
  }
  // Percent steps need a float range and raise the error too, whereas Nudge passes over a discrete
  // element in silence.
  EXPECT_THROW(control->NudgePercent(10), ZException);
}

TEST_F(ZControlTest, EnableAndDisableStopAtTheControl) {
  boost::shared_ptr<ZControl> control = Make();
  boost::shared_ptr<ZControl> inner(new ZControl("inner", boost::shared_ptr<ZMessage>(), &app));
  control->AddSubview(inner, false);
  control->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDISABLE)));
  EXPECT_FALSE(control->IsEnabled());
  EXPECT_TRUE(inner->IsEnabled());
  // Disabled directly, so that an enable message passed down by the outer control would show.
  inner->SetEnabled(false);
  control->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZENABLE)));
  EXPECT_TRUE(control->IsEnabled());
  EXPECT_FALSE(inner->IsEnabled());
}

TEST_F(ZControlTest, TheWriterAddsTheNudgeAmountToTheViewsHeader) {
  boost::shared_ptr<ZControl> control = Make();
  // The XML gives no amount, so this binding supplies the 0.1 that is written out below.
  control->SetElement(Float(&app, 0, 1, 0));
  boost::shared_ptr<ZXMLElement> written = control->Extract();
  EXPECT_STREQ(written->GetAttribute("class"), "ZControlClass");
  EXPECT_STREQ(written->GetAttribute("nudgeamount"), "0.1");
  boost::shared_ptr<ZControl> read(new ZControl(written, &app));
  EXPECT_EQ(read->GetNudgeAmount(), 0.1f);
  // The class attribute in the XML and GetClassName are separate answers: this one stays
  // ZViewClass although the header says ZControlClass.
  EXPECT_STREQ(read->GetClassName(), "ZViewClass");
}

TEST_F(ZControlTest, TheMessageGoesToTheElementOrElseToTheControl) {
  boost::shared_ptr<ZMessage> message(new ZMessage(ZSLIDER));
  boost::shared_ptr<ZControl> control(new ZControl("c", ZRect(0, 0, 5, 5), message, &app));
  EXPECT_EQ(control->GetMessage(), message);
  control->SendMessage();
  EXPECT_EQ(app.CountQueued(), 1);
  // Empties the queue, so that the count of 0 below speaks for the second control alone.
  app.FlushQueue();
  boost::shared_ptr<ZControl> fromXML = Make();
  fromXML->SendMessage();  // no message: nothing to post
  EXPECT_EQ(app.CountQueued(), 0);
}

TEST_F(ZControlTest, TheScrollBarKeepsItsOwnValueAndRangeBehindTheControlsOperations) {
  boost::shared_ptr<ZScrollBar> bar(
      new ZScrollBar("bar", ZRect(0, 0, 100, 16), ZScrollBar::kHorizontal, boost::shared_ptr<ZMessage>(), &app));
  boost::shared_ptr<ZView> target(new ZView("target", ZRect(0, 0, 400, 50), &app, 0));
  // Calls go through the base type to show that the scroll bar's own versions are reached; no
  // element is bound here.
  ZControl& control = *bar;
  control.SetTargetView(target.get());
  control.SetRange(7, 300);
  int32_t minimum = -1, maximum = -1;
  control.GetRange(&minimum, &maximum);
  // The bar does not keep the lower bound of 7 it was given: its range starts at 0.
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 300);
  control.SetValue(42.0f);
  EXPECT_EQ(control.GetValue(), 42.0f);
  // The bar is horizontal, so its value moves the target's x origin and leaves y at 0.
  EXPECT_EQ(target->GetBoundsOrigin(), ZPoint(42, 0));
  control.HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDISABLE)));
  EXPECT_FALSE(control.IsEnabled());
}

}  // namespace
