#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMeter.h"
#include "ZStandardCreator.h"
#include "ZXMLElement.h"
#include "carbon/CarbonEvents.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Colours whose ramps tell the zones apart: the upper zone (stage2 to stage3) has red, the lower
// (stage1 to stage2) none.
const std::string kColours =
    "<color name=\"unlit\" red=\"40\" green=\"40\" blue=\"40\" />\n"
    "<color name=\"stage1\" red=\"0\" green=\"255\" blue=\"0\" />\n"
    "<color name=\"stage2\" red=\"0\" green=\"0\" blue=\"255\" />\n"
    "<color name=\"stage3\" red=\"255\" green=\"0\" blue=\"0\" />\n";

std::string Channels(int count) {
  std::string attributes;
  for (int c = 0; c < count; ++c)
    attributes += " MeterChanTarg" + std::to_string(c) + "=\"level" + std::to_string(c) + "\" ClipCountChanTarg" +
                  std::to_string(c) + "=\"clip" + std::to_string(c) + "\"";
  return "<element" + attributes + " HeartbeatTarget=\"beat\" />\n";
}

class ZMeterTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    app.GetClassRegistry()->Register("ZMeterClass", new ZStandardCreator<ZMeter>(&app));
    document.reset(new ZDocument(ParseXML("<doctype name=\"d\">\n</doctype>\n"), &app));
    for (int c = 0; c < ZMeter::kMaxChannels; ++c) {
      levels.push_back(Float(&app, 0.0f, 1.0f, 0.0f, ("level" + std::to_string(c)).c_str()));
      clips.push_back(Float(&app, 0.0f, 100.0f, 0.0f, ("clip" + std::to_string(c)).c_str()));
      document->AddChildElement(levels.back());
      document->AddChildElement(clips.back());
    }
  }
  void TearDown() override {
    meter.reset();
    window.reset();
    document.reset();
    ControlTest::TearDown();
    kept.clear();
  }
  // A meter of `width` x `height` at (0, 0) in a window that runs its animation timer.
  void Show(int width, int height, const std::string& inner, const std::string& attributes = "") {
    window = MakeWindow(app, ControlXML("ZMeterClass", "m", 0, 0, width, height, inner, attributes), width, height);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "m"));
    meter = boost::dynamic_pointer_cast<ZMeter>(view);
    ASSERT_TRUE(meter);
    boost::shared_ptr<ZMessage> bind(new ZMessage(ZDOCUMENTNEW));
    bind->AddItem("Document", boost::shared_ptr<ZDocument>(document));
    meter->HandleZMessage(bind);
  }
  // One tick of the window's animation timer at its default 15 per second.
  void Tick() { RunCurrentEventLoop(1.0 / 15.0); }
  boost::shared_ptr<ZBitmap> Paint(const std::string& tag) {
    boost::shared_ptr<ZBitmap> canvas = MakeCanvas(window->GetRootView()->GetWidth(), window->GetRootView()->GetHeight());
    Watch(canvas->GetCGContext(), tag);
    kept.push_back(canvas);
    window->InvalidateAll();
    PaintInto(*window, canvas, window->GetRootView()->GetBoundsRect());
    return canvas;
  }

  ViewApp app;
  boost::shared_ptr<ZDocument> document;
  std::vector<boost::shared_ptr<ZElement>> levels, clips;
  boost::shared_ptr<ZElement> beat = Float(&app, 0.0f, 1000.0f, 0.0f, "beat");
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZMeter> meter;
  std::vector<boost::shared_ptr<ZBitmap>> kept;  // watched pictures outlive the views that made them
};

TEST_F(ZMeterTest, ALevelRisesAtOnceAndFallsByTheFallOffFactorUntilItStartsBelowAThousandth) {
  Show(40, 125, Channels(1));
  levels[0]->SetZFloat(1.0f, true);
  Tick();
  EXPECT_EQ(meter->GetDisplayedLevel(0), 1.0f);
  levels[0]->SetZFloat(0.0f, true);
  struct Row {
    int tick;
    float shown;
  } rows[] = {{1, 0.78163338f}, {2, 0.61095071f}, {3, 0.47753948f}, {29, 0.00078902f}, {30, 0.0f}};
  int tick = 0;
  for (const Row& row : rows) {
    while (tick < row.tick) {
      Tick();
      ++tick;
    }
    EXPECT_NEAR(meter->GetDisplayedLevel(0), row.shown, 5e-9f) << "tick " << row.tick;
  }
  // A fall stops at its target, never below.
  levels[0]->SetZFloat(0.6f, true);
  Tick();
  levels[0]->SetZFloat(0.5f, true);
  Tick();
  EXPECT_FLOAT_EQ(meter->GetDisplayedLevel(0), 0.5f);
}

TEST_F(ZMeterTest, AFallTakesALevelToAThirdEvery300msWhateverTheWindowsRate) {
  struct Row {
    int rate;   // ticks per second
    int ticks;  // in 0.6 s
  } rows[] = {{15, 9}, {30, 18}, {60, 36}};
  for (const Row& row : rows) {
    Show(40, 125, Channels(1));
    window->SetAnimationRate(row.rate);
    Tick();  // the rate applies at the next tick
    levels[0]->SetZFloat(1.0f, true);
    meter->Animate();
    levels[0]->SetZFloat(0.0f, true);
    for (int tick = 0; tick < row.ticks; ++tick) meter->Animate();
    EXPECT_NEAR(meter->GetDisplayedLevel(0), 0.33f * 0.33f, 1e-5f) << row.rate;
  }
}

TEST_F(ZMeterTest, TheLevelIsTheValueOverTheElementsRange) {
  Show(40, 125, Channels(1));
  boost::shared_ptr<ZElement> wide = Float(&app, -60.0f, 0.0f, 0.0f, "wide");
  struct Row {
    float value;
    float level;
  } rows[] = {{-60.0f, 0.0f}, {-80.0f, 0.0f}, {-30.0f, 0.5f}, {0.0f, 1.0f}, {12.0f, 1.0f}};
  for (const Row& row : rows) EXPECT_FLOAT_EQ(meter->GetChannelLevel(wide, row.value), row.level) << row.value;
  EXPECT_EQ(meter->GetChannelLevel(boost::shared_ptr<ZElement>(), 0.5f), 0.0f);
}

// The meter holds only the elements of its current document. It used to keep the elements it
// had found until another document had the same names: those of a closed document, and of the
// last document when the next one lacked them.
TEST_F(ZMeterTest, TheMeterLetsGoOfItsElementsWhenTheDocumentClosesOrLacksTheirNames) {
  document->AddChildElement(beat);
  const long unheld = levels[0].use_count();
  Show(40, 125, Channels(1));
  const struct {
    const char* what;
    int id;                             // the message
    boost::shared_ptr<ZDocument> next;  // for "ZDOCUMENTNEW"
    bool held;
  } rows[] = {
      {"the document closes", ZDOCUMENTCLOSED, nullptr, false},
      {"the document comes back", ZDOCUMENTNEW, document, true},
      {"a document without the names", ZDOCUMENTNEW,
       boost::shared_ptr<ZDocument>(new ZDocument(ParseXML("<doctype name=\"e\">\n</doctype>\n"), &app)), false},
  };
  EXPECT_EQ(levels[0].use_count(), unheld + 1);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    boost::shared_ptr<ZMessage> message(new ZMessage(row.id));
    if (row.id == ZDOCUMENTNEW) message->AddItem("Document", row.next);
    meter->HandleZMessage(message);
    const long expected = row.held ? unheld + 1 : unheld;
    EXPECT_EQ(levels[0].use_count(), expected);
    EXPECT_EQ(clips[0].use_count(), expected);
    EXPECT_EQ(beat.use_count(), expected);
  }
}

TEST_F(ZMeterTest, AStalledHeartbeatIsSilenceFromItsThirdUnchangedTickUntilItMovesAgain) {
  document->AddChildElement(beat);
  Show(40, 125, Channels(1));
  levels[0]->SetZFloat(1.0f, true);
  beat->SetZFloat(1.0f, true);
  // Tick 0 is the tick at which the heartbeat last changed.
  struct Row {
    float beat;
    uint32_t stall;
    bool read;  // the level shows the element
  } rows[] = {{1.0f, 0, true},  {1.0f, 1, true},  {1.0f, 2, true},  {1.0f, 3, false},
              {1.0f, 4, false}, {2.0f, 0, true},  {2.0f, 1, true}};
  for (size_t tick = 0; tick < sizeof rows / sizeof rows[0]; ++tick) {
    beat->SetZFloat(rows[tick].beat, true);
    Tick();
    EXPECT_EQ(meter->GetStallCount(), rows[tick].stall) << "tick " << tick;
    EXPECT_EQ(meter->GetDisplayedLevel(0) == 1.0f, rows[tick].read) << "tick " << tick;
  }
}

TEST_F(ZMeterTest, AClipCountLightsItsFlagAtTheNextTickAndTheLampResetsChannelsZeroAndOne) {
  Show(40, 125, Channels(4), " numchannels=\"4\"");
  clips[3]->SetZFloat(2.0f, true);
  clips[0]->SetZFloat(1.0f, true);
  EXPECT_FALSE(meter->GetClipFlag(3));
  Tick();
  EXPECT_TRUE(meter->GetClipFlag(3));
  EXPECT_TRUE(meter->GetClipFlag(0));
  struct Row {
    int y;
    bool counts;
  } rows[] = {{14, false}, {13, true}};
  for (const Row& row : rows) {
    meter->MouseDown(ZPoint(20, row.y), 0);
    EXPECT_EQ(clips[0]->GetZFloat(), row.counts ? 0.0f : 1.0f) << row.y;
  }
  EXPECT_EQ(clips[3]->GetZFloat(), 2.0f);  // kept as the lamp has always done
  EXPECT_TRUE(meter->GetClipFlag(0));      // flags follow the counts at the next tick
  Tick();
  EXPECT_FALSE(meter->GetClipFlag(0));
  EXPECT_TRUE(meter->GetClipFlag(3));
}

TEST_F(ZMeterTest, TheLampTogglesTheMetersOwnElementOnlyWithinItsValues) {
  Show(40, 125, Channels(1));
  // Before, the second click wrote index 1 into an element of one value.
  boost::shared_ptr<ZElement> single = Discrete(&app, {"only"});
  meter->SetElement(single);
  for (int click = 0; click < 3; ++click) {
    EXPECT_NO_THROW(meter->MouseDown(ZPoint(0, 0), 0));
    EXPECT_EQ(single->GetDiscrete(), 0);
  }
  boost::shared_ptr<ZElement> pair = Discrete(&app, {"a", "b"}, 1);
  meter->SetElement(pair);
  const int written[] = {1, 0, 1};  // the toggle carries on from the third click above
  for (int expected : written) {
    meter->MouseDown(ZPoint(40, 13), 0);
    EXPECT_EQ(pair->GetDiscrete(), expected);
  }
}

TEST_F(ZMeterTest, TheChannelCountIsRefusedAboveEightAndBelowZero) {
  struct Row {
    const char* count;
    bool refused;
    int channels;
  } rows[] = {{nullptr, false, 1}, {"0", false, 0}, {"8", false, 8}, {"9", true, 0}, {"-1", true, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count ? row.count : "absent");
    const std::string attributes = row.count ? std::string(" numchannels=\"") + row.count + "\"" : "";
    boost::shared_ptr<ZXMLElement> xml = ParseXML(ControlXML("ZMeterClass", "m", 0, 0, 40, 125, "", attributes));
    if (row.refused) {
      // Before, a negative count was taken and the column gap divided by zero at -1.
      try {
        ZMeter meter(xml, &app);
        ADD_FAILURE() << "made";
      } catch (const ZException& e) {
        EXPECT_EQ(e.GetCode(), -1);
      }
    } else {
      ZMeter meter(xml, &app);
      EXPECT_EQ(meter.CountChannels(), row.channels);
    }
  }
  try {
    ZMeter meter(ParseXML(ControlXML("ZMeterClass", "m", 0, 0, 40, 125, "", " numchannels=\"9\"")), &app);
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetMessage().ToStdString(), "Maximum Number of channels per meter exceeded");
  }
}

TEST_F(ZMeterTest, XMLNamesRectanglesAndColoursAreReadAsWritten) {
  // Before, names went through a 128-byte buffer and were cut at 127 characters.
  const std::string longName(200, 'x');
  levels[0]->SetName(longName.c_str());
  Show(40, 125,
       "<element MeterChanTarg0=\"" + longName + "\" ClipCountChanTarg1=\"clip1\" />\n"
       "<rect name=\"meter\" left=\"2\" top=\"3\" width=\"30\" />\n"
       "<color name=\"stage2\" red=\"256\" green=\"7\" blue=\"8\" />\n",
       " numchannels=\"2\" segmentheight=\"-1\"");
  EXPECT_EQ(meter->GetLevelName(0).ToStdString(), longName);
  EXPECT_EQ(meter->GetClipName(1).ToStdString(), "clip1");
  EXPECT_EQ(meter->GetClipName(0).ToStdString(), "empty");
  EXPECT_EQ(meter->GetMeterRect(), ZRect(2, 3, 32, 2));  // a missing height counts as -1
  EXPECT_EQ(meter->GetStageColor(2), (ZColor{0, 7, 8, 255}));
  EXPECT_EQ(meter->GetStageColor(1), (ZColor{0, 255, 0, 255}));
  EXPECT_EQ(meter->GetSegmentHeight(), 2);  // below 1 counts as 2
  levels[0]->SetZFloat(1.0f, true);
  Tick();
  EXPECT_EQ(meter->GetDisplayedLevel(0), 1.0f);

  boost::shared_ptr<ZMeter> later(new ZMeter(
      ParseXML(ControlXML("ZMeterClass", "n", 0, 0, 40, 125, "<rect name=\"meter\" left=\"1\" top=\"1\" width=\"5\" height=\"5\" />\n<rect name=\"other\" />\n")),
      &app));
  EXPECT_EQ(later->GetMeterRect(), ZRect(0, 0, 40, 125));
}

TEST_F(ZMeterTest, NothingIsInvalidatedWhileNothingShownChanges) {
  Show(40, 125, Channels(1));
  Paint("first");
  struct Row {
    float level;
    bool redraw;
  } rows[] = {{0.0f, false}, {0.5f, true}, {0.5f, false}};
  for (const Row& row : rows) {
    levels[0]->SetZFloat(row.level, true);
    Tick();
    EXPECT_EQ(meter->NeedsRedraw(), row.redraw) << row.level;
    Paint("after");
  }
}

TEST_F(ZMeterTest, ASliderMessageSetsTheMetersValue) {
  Show(40, 125, Channels(1));
  boost::shared_ptr<ZElement> own = Float(&app, 0.0f, 10.0f, 0.0f, "own");
  meter->SetElement(own);
  boost::shared_ptr<ZMessage> message(new ZMessage(ZSLIDER));
  message->AddItem("SliderValue", 4.0f);
  meter->HandleZMessage(message);
  EXPECT_EQ(own->GetZFloat(), 4.0f);
  EXPECT_THROW(meter->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZSLIDER))), ZException);
}

// --- Pictures

// Black, the unlit colour, or the ramp colour of segment k of the column, row by row.
Pixel ColumnPixel(int row, bool unlitPart) {
  if (row < 3 || row % 3 == 2) return Pixel{0, 0, 0, 255};
  if (unlitPart) return Pixel{40, 40, 40, 255};
  return Pixel{1, 1, 1, 1};  // a lit segment: checked by its zone below
}

TEST_F(ZMeterTest, AVerticalMeterCutsItsColumnByPixelRowAtTheLevel) {
  Show(40, 125, Channels(1) + kColours);
  ASSERT_EQ(meter->GetColumnLength(), 100);
  levels[0]->SetZFloat(0.5f, true);
  Tick();
  boost::shared_ptr<ZBitmap> canvas = Paint("half");
  const int x = 17 + 2;  // gap (40 - 5) / 2, then the middle of the column
  for (int y = 22; y < 122; ++y) {
    const int row = y - 22;
    const Pixel seen = PixelAt(*canvas, x, y);
    const Pixel expected = ColumnPixel(row, y <= 71);
    if (expected.a == 1)
      EXPECT_TRUE(seen.a == 255 && !(seen == (Pixel{40, 40, 40, 255})) && !(seen == (Pixel{0, 0, 0, 255}))) << "row " << y;
    else
      EXPECT_EQ(seen, expected) << "row " << y;
  }
  EXPECT_EQ(PixelAt(*canvas, 20, 11), (Pixel{0, 0, 0, 255}));  // no clip flag: no red cap
}

TEST_F(ZMeterTest, TheLitColumnHasThirtyThreeSegmentsInTwoRampZones) {
  Show(40, 125, Channels(1) + kColours);
  boost::shared_ptr<ZBitmap> lit = meter->GetLitImage();
  ASSERT_TRUE(lit);
  Watch(lit->GetCGContext(), "lit");
  kept.push_back(lit);
  struct Row {
    int segment;  // from the top
    Pixel colour;
  } rows[] = {{0, {255, 0, 0, 255}}, {9, {23, 0, 232, 255}}, {10, {0, 2, 253, 255}}, {32, {0, 244, 11, 255}}};
  for (const Row& row : rows) EXPECT_EQ(PixelAt(*lit, 2, 3 * (row.segment + 1)), row.colour) << row.segment;
  for (int k = 0; k < 33; ++k) {
    const Pixel top = PixelAt(*lit, 0, 3 * (k + 1));
    EXPECT_EQ(top, PixelAt(*lit, 4, 3 * (k + 1))) << k;
    EXPECT_EQ(top.r > 0, k < 10) << k;
    if (k < 32) {
      EXPECT_EQ(PixelAt(*lit, 2, 3 * (k + 1) + 2), (Pixel{0, 0, 0, 255})) << k;  // the gap below
    }
  }
  EXPECT_EQ(PixelAt(*lit, 2, 1), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(PixelAt(*lit, 2, 100 - 1), PixelAt(*lit, 2, 3 * 33));  // the lowest segment is cut by the edge
}

TEST_F(ZMeterTest, ALitClipFlagShowsTheRedCap) {
  Show(40, 125, Channels(1));
  clips[0]->SetZFloat(1.0f, true);
  Tick();
  boost::shared_ptr<ZBitmap> canvas = Paint("clip");
  EXPECT_EQ(PixelAt(*canvas, 20, 11), (Pixel{255, 0, 0, 255}));
}

TEST_F(ZMeterTest, ScaleMarksLieEvenlyAndASingleMarkSitsAtTheTop) {
  struct Row {
    const char* marks;
    std::vector<int> ys;
  } rows[] = {{"10", {26, 36, 46, 56, 66, 76, 86, 96, 106, 116}}, {"1", {26}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.marks);
    // Before, one mark divided by zero in the spacing.
    Show(60, 125, Channels(1) + "<rect name=\"meter\" left=\"0\" top=\"0\" width=\"40\" height=\"125\" />\n",
         std::string(" numberscalemarks=\"") + row.marks + "\" scalelocation=\"right\"");
    Paint(std::string("marks") + row.marks);
    boost::shared_ptr<ZBitmap> scale = meter->GetScaleImage();
    ASSERT_TRUE(scale);
    // An aliased one-pixel line at y covers row y: the dark line of a mark at y shows in row y and
    // its light line (at y + 1) in row y + 1.
    auto has = [&row](int y) { return std::find(row.ys.begin(), row.ys.end(), y) != row.ys.end(); };
    for (int y = 20; y < 125; ++y) EXPECT_EQ(PixelAt(*scale, 50, y).a, has(y) ? 117 : has(y - 1) ? 28 : 0) << y;
  }
}

TEST_F(ZMeterTest, AHorizontalMeterWithoutMarksDrawsWithoutRaisingAndLightsFromTheLeft) {
  // Before, the first draw of any horizontal meter raised from its scale, marks or not.
  Show(125, 40, Channels(1) + kColours);
  EXPECT_FALSE(meter->IsVertical());
  levels[0]->SetZFloat(0.5f, true);
  Tick();
  boost::shared_ptr<ZBitmap> canvas;
  ASSERT_NO_THROW(canvas = Paint("horizontal"));
  const int y = 17 + 2;  // gap (40 - 5) / 2
  const Pixel first = PixelAt(*canvas, 3, y);  // the lowest segment, in the stage1-to-stage2 ramp
  EXPECT_TRUE(first.r == 0 && first.g > first.b && first.a == 255);
  EXPECT_EQ(PixelAt(*canvas, 120, y), (Pixel{40, 40, 40, 255}));  // unlit past the cut
  EXPECT_FALSE(meter->GetScaleImage());
}

TEST_F(ZMeterTest, ABitmapMeterDrawsOnlyTheImagesItLoaded) {
  // Only a lit image: before, the missing body, cap and frame images were drawn as well.
  Show(40, 125, Channels(1) + BitmapXML("lit", "tall.png"));
  EXPECT_FALSE(meter->IsSegmentMeter());
  levels[0]->SetZFloat(1.0f, true);
  Tick();
  boost::shared_ptr<ZBitmap> canvas;
  ASSERT_NO_THROW(canvas = Paint("bitmap"));
  const int x = (40 - 12) / 2;
  EXPECT_EQ(PixelAt(*canvas, x + 1, 30), (Pixel{0, 128, 0, 255}));
  EXPECT_EQ(PixelAt(*canvas, x + 1, 10).a, 0);
  EXPECT_EQ(PixelAt(*canvas, 1, 30).a, 0);
}

}  // namespace
