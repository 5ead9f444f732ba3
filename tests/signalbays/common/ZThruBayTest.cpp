/*
 * Runs a thru bay between source bays and a sink with two imports, and checks which input reaches
 * which output, which port counts are accepted and what happens to a route when its input goes.
 * The bay is built from XML text, routed by hand and then driven from the sink's end by RunCycle.
 * Each test declares its application first and its sink last, so the sink is destroyed before the
 * bays that feed it and the application outlives them all.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "LooperSupport.h"
#include "ZException.h"
#include "ZThruBay.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The channel count is passed as text and goes into the attribute unchanged, so a test can also
// try counts that the bay must refuse; the constructor's ZException then reaches the caller.
std::unique_ptr<ZThruBay> MakeThru(TestApp& app, const char* channels) {
  ParsedXML xml(std::string("<bay name=\"thru\" class=\"ZThruBayClass\" numchannels=\"") + channels +
                "\">\n</bay>\n");
  std::unique_ptr<ZThruBay> thru(new ZThruBay(xml.Root(), &app));
  thru->SetMaxBuffer(512);
  return thru;
}

TEST(ZThruBay, OneInputFeedsBothOutputsAndTwoInputsFeedTheirOwn) {
  struct Case {
    int inputs;
    float right;  // what the sink's second import reads
  } cases[] = {{1, 0.5f}, {2, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    TestApp app;
    BufferLog log;
    TestBay left("left", 0, 1, &log), right("right", 0, 1, &log);
    right.value = 0.25f;
    std::unique_ptr<ZThruBay> thru = MakeThru(app, "2");
    TestSink sink("sink", 2, &log);
    // The count is set before routing: import 1 is routed only in the two-input case. With one
    // input, output 1 repeats input 0 and the sink reads 0.5 twice; with two, it carries the 0.25
    // of `right`.
    thru->SetInputChannelCount(c.inputs);
    EXPECT_EQ(thru->GetInputChannelCount(), c.inputs);
    thru->Route(0, &left, 0);
    if (c.inputs == 2) thru->Route(1, &right, 0);
    sink.Route(0, thru.get(), 0);
    sink.Route(1, thru.get(), 1);

    RunCycle(sink, 256);
    EXPECT_EQ(log.back().frames, 256u);
    // Index 255 is the last frame of the 256-frame cycle, so a block filled only in part would
    // show here.
    EXPECT_EQ(sink.GetAudioImport(0)->GetBuffer()->GetData()[255], 0.5f);
    EXPECT_EQ(sink.GetAudioImport(1)->GetBuffer()->GetData()[255], c.right);
    EXPECT_EQ(sink.GetAudioImport(1)->GetAvailable(), 256u);
  }
}

TEST(ZThruBay, InputCountsOutsideOneToTheOutputCountAreRefused) {
  TestApp app;
  std::unique_ptr<ZThruBay> thru = MakeThru(app, "2");
  struct Case {
    int32_t count;
    const char* message;
  } cases[] = {{3, "Cannot have more input channels than outputs"}, {0, "A thru bay needs at least one input channel."}};
  for (const Case& c : cases) {
    try {
      thru->SetInputChannelCount(c.count);
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
    }
    // A refused count must leave the bay as it was, with both imports in place.
    EXPECT_EQ(thru->GetInputChannelCount(), 2);
    EXPECT_EQ(thru->CountImports(), 2);
  }
  EXPECT_THROW(MakeThru(app, "0"), ZException);
  // 256 is the largest count accepted; together with 257 below it pins the limit from both sides.
  EXPECT_NO_THROW(MakeThru(app, "256"));
  // Mended: any count was taken, so a few bytes of XML could make billions of ports.
  EXPECT_THROW(MakeThru(app, "257"), ZException);
  EXPECT_THROW(MakeThru(app, "2147483647"), ZException);
}

// An input taken away while routed kept its supplier's connection to a port that was then gone;
// it is unrouted first now, and its supplier leaves the graph.
TEST(ZThruBay, AnInputTakenAwayLeavesNoRouteBehind) {
  TestApp app;
  TestBay left("left", 0, 1), right("right", 0, 1);
  std::unique_ptr<ZThruBay> thru = MakeThru(app, "2");
  TestSink sink("sink", 2);
  thru->Route(0, &left, 0);
  thru->Route(1, &right, 0);
  sink.Route(0, thru.get(), 0);
  sink.Route(1, thru.get(), 1);
  // Without this, finding `right` inactive later would not show that removing the input caused it.
  ASSERT_TRUE(right.IsActive());

  thru->SetInputChannelCount(1);
  EXPECT_EQ(thru->CountImports(), 1);
  EXPECT_EQ(right.GetExport(0)->GetConnectionCount(), 0);
  EXPECT_FALSE(right.IsActive());
  EXPECT_TRUE(left.IsActive());
  RunCycle(sink, 16);
  EXPECT_EQ(sink.GetAudioImport(1)->GetBuffer()->GetData()[15], 0.5f);
}

}  // namespace
