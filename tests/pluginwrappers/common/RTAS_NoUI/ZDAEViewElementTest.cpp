#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZDAEViewElement.h"
#include "ZException.h"
#include "TestSupport.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A proxy refuses each typed operation of the other type with the framework's text for it, and
// SetRange always, before it asks its owner or the wrapped element anything (here there is no
// owner at all).
TEST(ZDAEViewElement, EachTypedOperationOfTheOtherTypeRaisesItsOwnText) {
  TestApp app;
  boost::shared_ptr<ZElement> level(new ZElement("level", ZFLOAT, &app, 0));
  boost::shared_ptr<ZElement> mode(new ZElement("mode", ZDISCRETE, &app, 0));
  mode->AddDiscreteValue("A");
  ZDAEViewElement floatProxy(level, nullptr), discreteProxy(mode, nullptr);
  struct Row {
    std::function<void()> call;
    const char* raised;
  };
  const Row rows[] = {
      {[&] { floatProxy.CountDiscreteValues(); }, "-1 CountDiscreteValues() called on a non discrete element."},
      {[&] { floatProxy.GetDiscreteString(0); }, "-1 GetDiscreteString() called on a non discrete element."},
      {[&] { floatProxy.SetDiscrete(0, false); }, "-1 SetDiscrete() called on a non discrete element."},
      {[&] { floatProxy.GetDiscrete(); }, "-1 GetDiscrete() called on a non discrete element."},
      {[&] { floatProxy.GetDiscreteDefault(); }, "-1 GetDiscreteDefault() called on a non discrete element."},
      {[&] { discreteProxy.SetZFloat(1, false); }, "-1 SetZFloat() called on a non float element."},
      {[&] { discreteProxy.GetZFloat(); }, "-1 GetZFloat() called on a non float element."},
      {[&] { discreteProxy.GetZFloatDefault(); }, "-1 GetZFloatDefault() called on a non float element."},
      {[&] { discreteProxy.Range(); }, "-1 Range() called on a non float element."},
      {[&] { discreteProxy.Min(); }, "-1 Min() called on a non float element."},
      {[&] { discreteProxy.Max(); }, "-1 Max() called on a non float element."},
      {[&] { floatProxy.SetRange(0, 1, false); }, "-1 SetRange() called on a ZDAEViewElement."},
      {[&] { discreteProxy.SetRange(0, 1, false); }, "-1 SetRange() called on a ZDAEViewElement."},
      // Without an owner the right type reads 0 and a write does nothing.
      {[&] { discreteProxy.SetDiscrete(0, false); }, "no exception"},
      {[&] { floatProxy.SetZFloat(0.5f, false); }, "no exception"},
  };
  for (const Row& row : rows) EXPECT_EQ(Raised(row.call), row.raised);
  EXPECT_EQ(floatProxy.GetZFloat(), 0.0f);
  EXPECT_EQ(discreteProxy.GetDiscrete(), 0);
  EXPECT_EQ(discreteProxy.CountDiscreteValues(), 1);
}

}  // namespace
