#include <boost/shared_ptr.hpp>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZElement.h"
#include "ZElementBinding.h"
#include "ZLooper.h"
#include "ZMessage.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;

// A view as the editor has them by the dozen: a handler bound to the elements it shows.
class BoundView : public ZHandler {
 public:
  BoundView(ZLooper* looper, int* notices) : ZHandler("view", looper), notices(notices) {}
  void Bind(const ElementPtr& element) { bindings.emplace_back(element, this); }
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    if (message->what == ZELEMENTCHANGED) ++*notices;
  }

 private:
  int* notices;
  std::vector<ZElementBinding> bindings;
};

class ZElementBindingTest : public ::testing::Test {
 protected:
  RecordingLooper looper{"looper"};
  int notices = 0;
};

// Either side may go first. A view that goes leaves the element without it: a change then posts
// nothing. An element that goes first leaves the view's binding empty, and the view goes later
// without touching it (ASan reports any use of the freed element).
TEST_F(ZElementBindingTest, WhicheverSideGoesFirstNoObserverIsLeftBehind) {
  const struct {
    const char* what;
    bool viewFirst;
  } rows[] = {{"the view goes first", true}, {"the element goes first", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ElementPtr knob(new ZElement("knob", ZFLOAT, &looper, 0));
    ElementPtr meter(new ZElement("meter", ZFLOAT, &looper, 0));
    std::unique_ptr<BoundView> view(new BoundView(&looper, &notices));
    view->Bind(knob);
    view->Bind(meter);
    EXPECT_EQ(knob->CountObservers(), 1);
    EXPECT_EQ(knob->GetObserver(0), view.get());
    looper.DispatchAll();

    if (row.viewFirst) {
      view.reset();
      EXPECT_EQ(knob->CountObservers(), 0);
      EXPECT_EQ(meter->CountObservers(), 0);
      knob->SetZFloat(1.0f, false);
      knob->FlushDeferredChanges();
      EXPECT_EQ(looper.CountQueued(), 0);
    } else {
      knob.reset();
      meter.reset();
      view.reset();
    }
  }
}

TEST_F(ZElementBindingTest, ABindingMovesReleasesOnceAndAnEmptyOneRemovesNothing) {
  ElementPtr knob(new ZElement("knob", ZFLOAT, &looper, 0));
  BoundView view(&looper, &notices);
  ZElementBinding first(knob, &view);
  ZElementBinding second(knob, &view);
  EXPECT_EQ(knob->CountObservers(), 2) << "bound twice, observed twice";

  ZElementBinding moved(std::move(first));
  EXPECT_EQ(first.GetElement(), ElementPtr());
  EXPECT_EQ(moved.GetElement(), knob);
  first.Release();
  EXPECT_EQ(knob->CountObservers(), 2) << "the moved-from binding removes nothing";
  moved.Release();
  moved.Release();
  EXPECT_EQ(knob->CountObservers(), 1) << "each binding removes one entry, once";
  second = ZElementBinding();
  EXPECT_EQ(knob->CountObservers(), 0) << "assigning over a binding releases it";

  ZElementBinding none(ElementPtr(), &view), nobody(knob, nullptr);
  EXPECT_EQ(none.GetElement(), ElementPtr());
  EXPECT_EQ(nobody.GetElement(), ElementPtr());
  EXPECT_EQ(knob->CountObservers(), 0);
}

}  // namespace
