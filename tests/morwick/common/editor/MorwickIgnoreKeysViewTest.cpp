#include <boost/shared_ptr.hpp>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MorwickIgnoreKeysView.h"
#include "ProductViewSupport.h"
#include "ZElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const Pixel kOff{100, 100, 100, 255};
const Pixel kOn{255, 204, 0, 255};

// Indicators over a keyboard of 20-pixel white and 12-pixel black keys, 8 x 8 each, bound to the
// shipped document's "key" and "ignoredNotes" unless `element` says otherwise.
std::string IgnoreXML(const std::string& element = "<element startingnote=\"key\" ignorekeystate=\"ignoredNotes\" />\n") {
  return ControlXML("MorwickIgnoreKeysViewClass", "ignore", 0, 0, 160, 30,
                    KeyBitmapsXML() + BitmapXML("off", "ind_off.png") + BitmapXML("on", "ind_on.png") + element);
}

class MorwickIgnoreKeysViewTest : public ProductViewTest {
 protected:
  boost::shared_ptr<MorwickIgnoreKeysView> ShowIgnore(const std::string& xml = IgnoreXML()) {
    Show(xml, 160, 30);
    Element("key")->SetDiscrete(3, false);  // C
    Flush();
    return View<MorwickIgnoreKeysView>("ignore");
  }
  std::vector<int> Ignored(const MorwickIgnoreKeysView& view) {
    std::vector<int> set;
    for (int degree = 0; degree < 12; ++degree)
      if (view.IsIgnored(degree)) set.push_back(degree);
    return set;
  }
};

TEST_F(MorwickIgnoreKeysViewTest, EachIndicatorIsCentredOnTheFreePartOfItsKey) {
  boost::shared_ptr<MorwickIgnoreKeysView> view = ShowIgnore();
  const int expected[12] = {3, 16, 26, 36, 49, 63, 76, 86, 96, 106, 116, 129};
  for (int degree = 0; degree < 12; ++degree) EXPECT_EQ(view->IndicatorX(degree), expected[degree]) << degree;
  SetValues("ignoredNotes", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  Flush();
  boost::shared_ptr<ZBitmap> picture = Paint("indicators");
  EXPECT_EQ(PixelAt(*picture, 3, 0), kOff);
  EXPECT_EQ(PixelAt(*picture, 10, 7), kOff);
  EXPECT_EQ(PixelAt(*picture, 2, 3).a, 0);
  EXPECT_EQ(PixelAt(*picture, 26, 3), kOff);
  EXPECT_EQ(PixelAt(*picture, 49, 3), kOn);
  EXPECT_EQ(PixelAt(*picture, 63, 3), kOff);
  // The groove under an indicator: dark left of its centre, light on it, down to the bottom.
  EXPECT_GT(PixelAt(*picture, 6, 20).a, 0);
  EXPECT_GT(PixelAt(*picture, 7, 29).a, 0);
  EXPECT_EQ(PixelAt(*picture, 9, 20).a, 0);
  // The light half of the last groove is drawn last; its pen stays on the view.
  EXPECT_EQ(view->GetPenColor(), (ZColor{255, 255, 255, 120}));
}

TEST_F(MorwickIgnoreKeysViewTest, AnyValueOtherThanZeroSetsItsFlag) {
  boost::shared_ptr<MorwickIgnoreKeysView> view = ShowIgnore();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SetValues("ignoredNotes", {0, 0, -0.0f, nan, 1.0f, 0, 0, 0.5f, 0, -1.0f, 0, 0});
  Flush();
  EXPECT_EQ(Ignored(*view), (std::vector<int>{3, 4, 7, 9}));
  SetValues("ignoredNotes", std::vector<float>(12, 0.0f));
  Flush();
  EXPECT_EQ(Ignored(*view), std::vector<int>{});
}

TEST_F(MorwickIgnoreKeysViewTest, AClickOnAnIndicatorTogglesItsFlagAndWritesIt) {
  boost::shared_ptr<MorwickIgnoreKeysView> view = ShowIgnore();
  struct Row {
    const char* what;
    ZPoint at;
    float value4;
    std::vector<int> ignored;
  } rows[] = {
      {"on indicator 4", {53, 4}, 1.0f, {4}},
      {"again", {49, 8}, 0.0f, {}},
      {"between two indicators", {13, 4}, 0.0f, {}},
      {"below the indicators", {53, 9}, 0.0f, {}},
      {"on indicator 1 (a black key)", {20, 4}, 0.0f, {1}},
  };
  for (const Row& row : rows) {
    Click(row.at);
    EXPECT_EQ(Ignored(*view), row.ignored) << row.what;
    EXPECT_EQ(Values("ignoredNotes")[4], row.value4) << row.what;
    Flush();
    EXPECT_EQ(Ignored(*view), row.ignored) << row.what;
  }
  // Releasing and dragging change nothing.
  window->HandleZMessage(MouseMessage(ZMOUSEMOVED, ZPoint(53, 4)));
  window->HandleZMessage(MouseMessage(ZMOUSEUP, ZPoint(53, 4)));
  EXPECT_EQ(Ignored(*view), (std::vector<int>{1}));
}

TEST_F(MorwickIgnoreKeysViewTest, WithoutTheElementAClickStillTogglesAndRedraws) {
  boost::shared_ptr<MorwickIgnoreKeysView> view = ShowIgnore(IgnoreXML("<element startingnote=\"key\" />\n"));
  window->redraws.clear();
  Click(ZPoint(53, 4));
  EXPECT_EQ(Ignored(*view), (std::vector<int>{4}));
  EXPECT_FALSE(window->redraws.empty());
  EXPECT_EQ(Values("ignoredNotes")[4], 0.0f);
}

TEST_F(MorwickIgnoreKeysViewTest, TheIndicatorsFollowTheKey) {
  boost::shared_ptr<MorwickIgnoreKeysView> view = ShowIgnore();
  Element("key")->SetDiscrete(0, false);  // A: the keys 45 to 57
  Flush();
  EXPECT_EQ(view->GetStartNote(), 45);
  EXPECT_EQ(view->IndicatorX(0), 6);  // A's offset on its key at 0
  // Over the thirteenth key (57, the sixth white key after A's) nothing is hit.
  Click(ZPoint(7 * 20 + 10, 4));
  EXPECT_EQ(Ignored(*view), std::vector<int>{});
  Click(ZPoint(10, 4));
  EXPECT_EQ(Ignored(*view), (std::vector<int>{0}));
}

// As the scale keyboard: one observation per element however often the document is given, none
// after closing or destruction.
TEST_F(MorwickIgnoreKeysViewTest, TheViewObservesTheFlagsOnceAndNothingAfterClosingOrDestruction) {
  boost::shared_ptr<MorwickIgnoreKeysView> view = ShowIgnore();
  auto observing = [&]() {
    int count = 0;
    boost::shared_ptr<ZElement> element = Element("ignoredNotes");
    for (int i = 0; i < element->CountObservers(); ++i) count += element->GetObserver(i) == view.get() ? 1 : 0;
    return count;
  };
  GiveDocument();
  EXPECT_EQ(observing(), 1);
  CloseDocument();
  EXPECT_EQ(observing(), 0);
  GiveDocument();
  ZHandler* gone = view.get();
  view.reset();
  window.reset();
  boost::shared_ptr<ZElement> element = Element("ignoredNotes");
  for (int i = 0; i < element->CountObservers(); ++i) EXPECT_NE(element->GetObserver(i), gone);
}

}  // namespace
