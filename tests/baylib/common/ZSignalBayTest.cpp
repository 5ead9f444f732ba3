/*
 * Runs small graphs of signal bays and checks which bays process, in what order, with how many
 * frames and at which position. A consumer routes a supplier's export into one of its imports; a
 * sink at the end starts each cycle, requests travel up to the sources and blocks come back down.
 * The test bays write every pass into a shared log, which most cycle tests compare as a whole.
 * Other tests cover activation counts, which follow the routes that lead to a sink, and the buffer
 * size, sample rate, latency, presets and observed elements of a bay.
 */
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "LooperSupport.h"
#include "ZBuffer.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZSignalBay.h"
#include "ZSignalPort.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<TestBay> TestBayPtr;

// One name per pass in processing order, so a bay that ran twice in a cycle would appear twice.
std::vector<std::string> Bays(const BufferLog& log) {
  std::vector<std::string> names;
  for (const BufferCall& call : log) names.push_back(call.bay);
  return names;
}

// Has the same order as Bays, so entry i of both lists belongs to the same pass.
std::vector<uint32_t> Frames(const BufferLog& log) {
  std::vector<uint32_t> frames;
  for (const BufferCall& call : log) frames.push_back(call.frames);
  return frames;
}

boost::shared_ptr<ZMessage> Message(int32_t what) { return boost::shared_ptr<ZMessage>(new ZMessage(what)); }

// A network bay that notes the messages it gets and its sample-rate changes.
class ListeningBay : public ZSignalBay {
 public:
  explicit ListeningBay(const char* name) : ZSignalBay(name) {}
  // Notes the message before handing it on. The base call must stay: it applies the message and
  // sends it to the children.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    received.push_back(message->what);
    ZSignalBay::HandleZMessage(message);
  }
  void OnSampleRateChanged() override { ++rateChanges; }
  std::vector<int32_t> received;
  int rateChanges = 0;
};

// --- the cycle ---

TEST(ZSignalBayCycle, AChainProcessesFromSourceToSinkWithTheFramesTheSourceMakes) {
  // Declared before the bays, which keep its address and write to it whenever they process, so it
  // outlives them.
  BufferLog log;
  TestBay source("source", 0, 1, &log), a("a", 1, 1, &log);
  TestSink sink("sink", 1, &log);
  // Route is called on the consumer: its own import index, then the supplier, then the supplier's
  // export index.
  a.Route(0, &source, 0);
  sink.Route(0, &a, 0);

  RunCycle(sink, 256);
  EXPECT_EQ(Bays(log), (std::vector<std::string>{"source", "a", "sink"}));
  EXPECT_EQ(Frames(log), (std::vector<uint32_t>{256, 256, 256}));
  // The sink reads straight from a's export buffer; nothing is copied between the two ports.
  EXPECT_EQ(sink.GetAudioImport(0)->GetBuffer(), a.GetAudioExport(0)->GetBuffer());
  // Index 255 is the last frame of the 256, so the block was filled up to its end.
  EXPECT_EQ(sink.GetAudioImport(0)->GetBuffer()->GetData()[255], 0.5f);

  log.clear();
  source.offer = 100;  // the source is asked for 256 and makes 100
  RunCycle(sink, 256);
  // The source logs the 256 it was asked for, while the bays below it log the 100 that arrived.
  EXPECT_EQ(Frames(log), (std::vector<uint32_t>{256, 100, 100}));

  // A request beyond the maximum buffer is served up to it; nothing writes past a port buffer.
  log.clear();
  // An offer this large never limits the source, so the 512 below comes from the maximum buffer
  // alone: 4096 is cut to 512.
  source.offer = 0xFFFFFFFFu;
  RunCycle(sink, 4096);
  EXPECT_EQ(Frames(log), (std::vector<uint32_t>{512, 512, 512}));
}

TEST(ZSignalBayCycle, ASupplierOfTwoConsumersRunsOnceAndBothReadItsBuffer) {
  BufferLog log;
  TestBay s("s", 0, 1, &log), a("a", 1, 1, &log), b("b", 1, 1, &log);
  TestSink sink("sink", 2, &log);
  a.Route(0, &s, 0);
  b.Route(0, &s, 0);
  sink.Route(0, &a, 0);
  sink.Route(1, &b, 0);
  // Counts consuming imports, one in a and one in b, although s has a single export.
  EXPECT_EQ(s.GetActivationCount(), 2);

  RunCycle(sink, 256);
  EXPECT_EQ(Bays(log), (std::vector<std::string>{"s", "a", "b", "sink"}));
  // Both consumers ask and both requests are accepted, but s processes once for the two.
  EXPECT_EQ(s.requestRuns, 1);
  EXPECT_EQ(s.requestsAccepted, 2);
  ZBuffer* supplied = s.GetAudioExport(0)->GetBuffer();
  EXPECT_EQ(a.GetAudioImport(0)->GetBuffer(), supplied);
  EXPECT_EQ(b.GetAudioImport(0)->GetBuffer(), supplied);
}

TEST(ZSignalBayCycle, AnUnroutedAudioImportGivesNoFramesWhileAControlImportLimitsNothing) {
  BufferLog log;
  TestBay source("source", 0, 1, &log);
  // The last argument gives the second bay one control import, which stays unrouted on purpose.
  TestBay halfRouted("half routed", 2, 1, &log), withControl("with control", 1, 1, &log, 1);
  TestSink sink("sink", 2, &log);
  halfRouted.Route(0, &source, 0);
  withControl.Route(0, &source, 0);
  sink.Route(0, &halfRouted, 0);
  sink.Route(1, &withControl, 0);

  RunCycle(sink, 256);
  EXPECT_EQ(Bays(log), (std::vector<std::string>{"source", "half routed", "with control", "sink"}));
  // A bay gets the smallest count among its audio imports. The half routed bay has 256 and
  // nothing, so 0; the bay with the control import keeps 256; the sink then takes the smaller of 0
  // and 256.
  EXPECT_EQ(Frames(log), (std::vector<uint32_t>{256, 0, 256, 0}));
}

TEST(ZSignalBayCycle, APositionSetOnASupplierMapsTheNextRequestAndKeepsThatOffset) {
  BufferLog log;
  TestBay s("s", 0, 1, &log);
  TestSink sink("sink", 1, &log);
  sink.Route(0, &s, 0);
  // The supplier starts 4000 behind the sink, at 1000 against 5000. The first request fixes that
  // distance, so when the sink moves on to 5256 the supplier follows to 1256 without being set
  // again.
  s.SetPosition(1000, false);
  sink.SetPosition(5000, false);
  RunCycle(sink, 256);
  sink.SetPosition(5256, false);
  RunCycle(sink, 256);
  // Two bays in two cycles make four entries, the supplier before the sink each time. The
  // assertion also guards the indexing below.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].position, 1000u);
  EXPECT_EQ(log[1].position, 5000u);
  EXPECT_EQ(log[2].position, 1256u);
  EXPECT_EQ(s.GetBlockPosition(), 1256u);
}

// --- offline pull ---

std::vector<uint64_t> Positions(const BufferLog& log, const std::string& bay) {
  // Picks out one bay, as the bays of a chain write into the same log.
  std::vector<uint64_t> positions;
  for (const BufferCall& call : log)
    if (call.bay == bay) positions.push_back(call.position);
  return positions;
}

TEST(ZSignalBayOfflinePull, RunUntilPullsBlocksOfTheMaximumBufferUpToTheEndAndStopsWhenNothingComes) {
  struct Case {
    const char* what;
    uint32_t offer;  // frames the source makes per pass
    bool routed;     // the chain reaches the source
    uint64_t start, end;
    std::vector<uint64_t> positions;  // of the sink's passes
    std::vector<uint32_t> frames;
    uint64_t stopped;  // the sink's block position afterwards
  };
  // Each pass asks for what is left, up to 512, and moves on by what came. From 1000 to 2300 are
  // 1300 frames: 512, 512 and 276. A source that makes 100 covers 250 in 100, 100 and 50. With no
  // frames coming, one empty pass is made and the pull ends there instead of looping towards 5000.
  const Case cases[] = {
      {"whole buffers, then the rest", 0xFFFFFFFFu, true, 1000, 2300, {1000, 1512, 2024}, {512, 512, 276}, 2300},
      {"a source that makes less", 100, true, 0, 250, {0, 100, 200}, {100, 100, 50}, 250},
      {"a start at the end", 0xFFFFFFFFu, true, 700, 700, {}, {}, 0},
      {"an unrouted import", 0xFFFFFFFFu, false, 0, 5000, {0}, {0}, 0},
      {"a source run dry", 0, true, 64, 5000, {64}, {0}, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BufferLog log;
    TestBay source("source", 0, 1, &log), a("a", 1, 1, &log);
    TestSink sink("sink", 1, &log);
    source.offer = c.offer;
    sink.Route(0, &a, 0);
    if (c.routed) a.Route(0, &source, 0);
    sink.RunUntil(c.start, c.end);
    // Frames has no filter by bay, so the sink's passes are copied into a log of their own first.
    BufferLog passes;
    for (const BufferCall& call : log)
      if (call.bay == "sink") passes.push_back(call);
    EXPECT_EQ(Positions(passes, "sink"), c.positions);
    EXPECT_EQ(Frames(passes), c.frames);
    // Without the route the source is never asked and logs nothing, so there is nothing to
    // compare. For a start at the end both lists are empty.
    if (c.routed) {
      EXPECT_EQ(Positions(log, "source"), c.positions) << "the source ran once a pass, in step";
    }
    // An empty pass leaves the position at the start, as with 64 for the dry source. When start
    // equals end no pass is made at all, so the position stays 0 and does not become 700.
    EXPECT_EQ(sink.GetBlockPosition(), c.stopped);
  }
}

// --- presets ---

TEST(ZSignalBayPresets, APresetElementIsNamedAndTheListHoldsItsPresetsUntilTheBayGoes) {
  // Declared outside the block so that the elements outlive the bay and their counts can be read
  // after it has gone.
  boost::shared_ptr<ZXMLElement> warm, unnamed;
  {
    ZSignalBay bay("bay");
    warm = bay.MakePresetElement("Warm");
    unnamed = bay.MakePresetElement(nullptr);
    EXPECT_EQ(WrittenXML(warm), "<preset name=\"Warm\">\n</preset>\n");
    EXPECT_EQ(WrittenXML(unnamed), "<preset name=\"\">\n</preset>\n");
    EXPECT_EQ(bay.CountPresets(), 0) << "making one does not add it";
    bay.AddPreset(warm);
    EXPECT_EQ(bay.CountPresets(), 1);
    EXPECT_EQ(bay.GetPreset(0), warm);
    // An index past the end or below zero gives an empty pointer and does not throw.
    EXPECT_FALSE(bay.GetPreset(1));
    EXPECT_FALSE(bay.GetPreset(-1));
    // The two holders are this test and the bay's list; MakePresetElement kept no reference of its
    // own.
    EXPECT_EQ(warm.use_count(), 2);
    EXPECT_EQ(boost::dynamic_pointer_cast<ZSignalBay>(bay.Clone())->CountPresets(), 0) << "a copy starts empty";
  }
  EXPECT_EQ(warm.use_count(), 1);
}

// --- activation ---

TEST(ZSignalBayActivation, RoutesIntoTheSinksGraphActivateAndRemovingThemDeactivates) {
  TestBay s("s", 0, 1), c("c", 1, 1);
  TestSink sink("sink", 1);
  // The two bays are joined, but no path leads to a sink yet, so the route alone counts for
  // nothing.
  c.Route(0, &s, 0);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(s.GetActivationCount(), 0);

  // One route is enough for both: c becomes active and passes this on to its supplier s.
  sink.Route(0, &c, 0);
  EXPECT_TRUE(c.IsActive());
  EXPECT_TRUE(s.IsActive());
  EXPECT_EQ(c.GetActivationCount(), 1);
  EXPECT_EQ(s.GetActivationCount(), 1);
  // The search follows the routes downstream, from s through c to the sink, and gives null once
  // that path is cut.
  EXPECT_EQ(s.FindSink(), &sink);

  sink.Unroute(0, &c, 0);
  EXPECT_FALSE(c.IsActive());
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(s.GetActivationCount(), 0);
  EXPECT_EQ(s.FindSink(), nullptr);
}

TEST(ZSignalBayActivation, EachImportThatDrawsOnASupplierCountsAndAsksOnce) {
  TestBay s("s", 0, 2), c("c", 2, 1);
  TestSink sink("sink", 1);
  c.Route(0, &s, 0);
  c.Route(1, &s, 1);
  sink.Route(0, &c, 0);
  // Counted by import, not by bay: c is the sole consumer but draws on s through two imports.
  EXPECT_EQ(s.GetActivationCount(), 2);
  RunCycle(sink, 64);
  EXPECT_EQ(s.requestsAccepted, 2);
  EXPECT_EQ(s.requestRuns, 1);
}

// A second route into an import used to count for its supplier although the cycle never asks a
// supplier through it: a bay fed that way and feeding another consumer waited for a request that
// never came, so the bays above it stopped running. Only an import's first connection counts now.
TEST(ZSignalBayActivation, ASecondRouteIntoAnImportFeedsNothingUntilTheFirstGoes) {
  BufferLog log;
  TestBay u("u", 0, 1, &log), s("s", 0, 1, &log), t("t", 1, 1, &log), c("c", 1, 1, &log), d("d", 1, 1, &log);
  TestSink sink("sink", 2, &log);
  // Two branches meet in the sink: s feeds c, and u feeds t, which feeds d. The last route also
  // puts t behind s on c's only import, as its second connection.
  t.Route(0, &u, 0);
  sink.Route(0, &c, 0);
  sink.Route(1, &d, 0);
  d.Route(0, &t, 0);
  c.Route(0, &s, 0);
  c.Route(0, &t, 0);
  // One and not two, although t is routed into both d and c: just d's import has t as its first
  // connection.
  EXPECT_EQ(t.GetActivationCount(), 1);
  EXPECT_EQ(s.GetActivationCount(), 1);

  // The second cycle must give the same order, which it would not if a request were still awaited
  // from the first.
  for (int cycle = 0; cycle < 2; ++cycle) {
    log.clear();
    RunCycle(sink, 128);
    // The sink asks its imports in index order, so the branch through c runs completely before the
    // one through d.
    EXPECT_EQ(Bays(log), (std::vector<std::string>{"s", "c", "u", "t", "d", "sink"}));
  }

  c.Unroute(0, &s, 0);
  EXPECT_FALSE(s.IsActive());
  // With s gone, t moves up to first place on c's import and now counts for c as well as d.
  EXPECT_EQ(t.GetActivationCount(), 2);
  log.clear();
  RunCycle(sink, 128);
  // Now c is served by t, so u and t run before it, and t runs once for both consumers.
  EXPECT_EQ(Bays(log), (std::vector<std::string>{"u", "t", "c", "d", "sink"}));
}

// A bay has 64 request slots per cycle; a 65th consuming import used to be written past them.
TEST(ZSignalBayActivation, ASixtyFifthImportDrawingOnOneBayIsRefused) {
  TestBay s("s", 0, 1);
  std::vector<TestBayPtr> consumers;
  // The bound is inclusive and makes 65 consumers, c0 to c64. The first 64 take every slot and c64
  // is left over to be refused.
  for (int i = 0; i <= ZSignalBay::kMaxRequests; ++i)
    consumers.push_back(TestBayPtr(new TestBay(("c" + std::to_string(i)).c_str(), 1, 0)));
  for (int i = 0; i < ZSignalBay::kMaxRequests; ++i) consumers[size_t(i)]->Route(0, &s, 0);
  try {
    consumers.back()->Route(0, &s, 0);
    ADD_FAILURE() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_EQ(e.GetMessage().ToStdString(), "Cannot route bay 's' into bay 'c64': it already feeds 64 imports.");
  }
  // The refusal comes before anything is recorded: neither the import nor the supplier's export
  // holds half a connection.
  EXPECT_EQ(consumers.back()->GetImport(0)->GetConnectionCount(), 0);
  EXPECT_EQ(s.GetExport(0)->GetConnectionCount(), 64);
  // An import that is fed already takes no further slot.
  consumers.front()->Route(0, &s, 0);
  // The limit of 64 is on consuming imports, not on connections, so the export may list c0 twice
  // and reach 65.
  EXPECT_EQ(s.GetExport(0)->GetConnectionCount(), 65);
}

TEST(ZSignalBayActivation, ABayDestroyedInALiveGraphReleasesItsSuppliersAndTheSinkRunsOn) {
  BufferLog log;
  TestBay s("s", 0, 1, &log);
  TestSink sink("sink", 1, &log);
  // Held by a pointer so that it can be destroyed in the middle of the test, while routed on both
  // sides.
  std::unique_ptr<TestBay> middle(new TestBay("middle", 1, 1, &log));
  middle->Route(0, &s, 0);
  sink.Route(0, middle.get(), 0);
  EXPECT_TRUE(s.IsActive());

  middle.reset();
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(s.GetActivationCount(), 0);
  // The supplier's export must drop its entry too, or it would keep pointing at a bay that no
  // longer exists.
  EXPECT_EQ(s.GetExport(0)->GetConnectionCount(), 0);
  log.clear();
  RunCycle(sink, 64);
  // The sink is the one bay that still runs; its import is unrouted again and brings no frames.
  EXPECT_EQ(Frames(log), std::vector<uint32_t>{0});
}

TEST(ZSignalBayActivation, ANetworkDestroyedInALiveGraphLeavesNoCountBehind) {
  TestBay s("s", 0, 1);
  TestSink sink("sink", 1);
  // Shared with the network, so both children outlive it and can be checked after the reset.
  TestBayPtr a(new TestBay("a", 1, 1)), b(new TestBay("b", 1, 1));
  std::unique_ptr<ZSignalBay> network(new ZSignalBay("network"));
  network->AddBay(a);
  network->AddBay(b);
  // The network shows its children's ports as its own, so the two routes made on it join up as s,
  // a, b, sink.
  network->AddImport(a->GetImport(0));
  network->AddExport(b->GetExport(0));
  b->Route(0, a.get(), 0);
  network->Route(0, &s, 0);
  sink.Route(0, network.get(), 0);
  EXPECT_TRUE(s.IsActive());
  // Activation lies with the bays that process: the network just passes its routes on to a and b
  // and is not active itself.
  EXPECT_FALSE(network->IsActive());

  network.reset();
  for (TestBay* bay : {&s, a.get(), b.get()}) {
    EXPECT_FALSE(bay->IsActive()) << bay->GetName();
    EXPECT_EQ(bay->GetActivationCount(), 0) << bay->GetName();
  }
  EXPECT_EQ(sink.GetImport(0)->GetConnectionCount(), 0);
  // The surviving child must not keep a pointer to the destroyed network.
  EXPECT_EQ(a->GetParent(), nullptr);
}

// --- format, latency, messages ---

TEST(ZSignalBay, TotalLatencySumsTheLeavesInSeriesInParallelAndNested) {
  auto leaf = [](const char* name, int32_t latency) {
    TestBayPtr bay(new TestBay(name, 1, 1));
    bay->SetOwnLatency(latency);
    return bay;
  };
  ZSignalBay series("series"), parallel("parallel"), outer("outer");
  TestBayPtr first = leaf("first", 512), second = leaf("second", 128);
  series.AddBay(first);
  series.AddBay(second);
  second->Route(0, first.get(), 0);
  parallel.AddBay(leaf("left", 512));
  parallel.AddBay(leaf("right", 128));
  boost::shared_ptr<ZSignalBay> inner(new ZSignalBay("inner"));
  inner->AddBay(leaf("deep", 512));
  // The value of 1000 set here and on outer must not show up in any total, since a network adds up
  // its leaves and leaves out its own figure.
  inner->SetLatency(1000);
  outer.AddBay(inner);
  outer.AddBay(leaf("beside", 128));
  outer.SetLatency(1000);

  EXPECT_EQ(series.GetTotalLatency(), 640);
  // Parallel leaves are summed as well, 512 + 128 = 640, and not reduced to the longer of the two.
  EXPECT_EQ(parallel.GetTotalLatency(), 640);
  EXPECT_EQ(outer.GetTotalLatency(), 640);
  EXPECT_EQ(first->GetTotalLatency(), 512);
}

TEST(ZSignalBay, AMaximumBufferMessageRemakesEveryPortBufferBelowTheNetwork) {
  ZSignalBay network("network");
  boost::shared_ptr<ZSignalBay> inner(new ZSignalBay("inner"));
  TestBayPtr a(new TestBay("a", 1, 1)), b(new TestBay("b", 2, 1));
  network.AddBay(a);
  network.AddBay(inner);
  inner->AddBay(b);
  // Covers imports and exports on both levels, a directly in the network and b one network deeper.
  std::vector<ZSignalPort*> ports{a->GetAudioImport(0), a->GetAudioExport(0), b->GetAudioImport(0),
                                  b->GetAudioImport(1), b->GetAudioExport(0)};

  // A message without a maxbuf item changes no maximum, so the length stays 512.
  network.HandleZMessage(Message(ZMAXBUFFERCHANGED));
  for (ZSignalPort* port : ports) EXPECT_EQ(port->GetBuffer()->GetLength(), 512u);

  boost::shared_ptr<ZMessage> message = Message(ZMAXBUFFERCHANGED);
  message->AddItem("maxbuf", uint32_t(1024));
  network.HandleZMessage(message);
  EXPECT_EQ(network.GetMaxBuffer(), 1024);
  EXPECT_EQ(b->GetMaxBuffer(), 1024);
  for (ZSignalPort* port : ports) {
    EXPECT_EQ(port->GetBuffer()->GetLength(), 1024u);
    EXPECT_EQ(port->GetBuffer(), port->GetOwnBuffer());
  }

  // Zero is refused before anything changes, so the maximum and the buffers stay at 1024.
  EXPECT_THROW(network.SetMaxBuffer(0), ZException);
  EXPECT_EQ(network.GetMaxBuffer(), 1024);
  EXPECT_EQ(ports[0]->GetBuffer()->GetLength(), 1024u);
}

TEST(ZSignalBay, ASampleRateMessageReachesTheChildrenAlsoWithoutARate) {
  ListeningBay network("network");
  boost::shared_ptr<ListeningBay> child(new ListeningBay("child"));
  network.AddBay(child);

  // Without a rate item the old 44100 stays and no change is reported, yet the message is still
  // passed down.
  network.HandleZMessage(Message(ZSAMPLERATECHANGED));
  EXPECT_EQ(network.GetSampleRate(), 44100.0f);
  EXPECT_EQ(child->received, std::vector<int32_t>{ZSAMPLERATECHANGED});
  EXPECT_EQ(child->rateChanges, 0);

  boost::shared_ptr<ZMessage> message = Message(ZSAMPLERATECHANGED);
  message->AddItem("rate", 48000.0f);
  network.HandleZMessage(message);
  EXPECT_EQ(network.GetSampleRate(), 48000.0f);
  EXPECT_EQ(child->GetSampleRate(), 48000.0f);
  // One change each after two messages: just the one that carried a rate called the hook.
  EXPECT_EQ(network.rateChanges, 1);
  EXPECT_EQ(child->rateChanges, 1);
}

TEST(ZSignalBay, ChannelCountsCannotBeSetOnAPlainSignalBay) {
  ZSignalBay bay("bay");
  // Both setters go through the same check, called through a pointer to member; each message names
  // its own setter.
  struct Case {
    void (ZSignalBay::*set)(int32_t);
    const char* message;
  } cases[] = {
      {&ZSignalBay::SetInputChannelCount, "SetInputChannelCount not implemented in ZSignalBay, should be overridden!"},
      {&ZSignalBay::SetOutputChannelCount, "SetOutputChannelCount not implemented in ZSignalBay, should be overridden!"},
  };
  for (const Case& c : cases) {
    try {
      (bay.*c.set)(2);
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
    }
  }
}

// A bay that observes elements it is given, as a processing bay observes its own.
class ObservingBay : public ZSignalBay {
 public:
  // The using declaration below lets a test call ObserveElement from outside the class.
  explicit ObservingBay(const char* name) : ZSignalBay(name) {}
  using ZSignalBay::ObserveElement;
};

TEST(ZSignalBay, ReleaseElementStopsObservingAndEmptiesThePointer) {
  // Declared first because the elements are given its address, so it has to outlive them.
  TestApp app;
  boost::shared_ptr<ZElement> gain(new ZElement("gain", ZFLOAT, &app, 0));
  boost::shared_ptr<ZElement> mute(new ZElement("mute", ZDISCRETE, &app, 0));
  auto bay = std::make_unique<ObservingBay>("bay");
  bay->ObserveElement(gain);
  bay->ObserveElement(mute);
  ASSERT_EQ(gain->CountObservers(), 1);

  // A second pointer to the same element, because ReleaseElement empties the one it is given and
  // gain is still needed to read the observer count.
  boost::shared_ptr<ZElement> held = gain;
  bay->ReleaseElement(held);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(gain->CountObservers(), 0);
  EXPECT_EQ(mute->CountObservers(), 1) << "only the element named is let go";

  boost::shared_ptr<ZElement> empty;
  bay->ReleaseElement(empty);  // left alone
  EXPECT_EQ(empty, nullptr);
  boost::shared_ptr<ZElement> unobserved(new ZElement("other", ZFLOAT, &app, 0));
  bay->ReleaseElement(unobserved);  // not observed: only the pointer is emptied
  EXPECT_EQ(unobserved, nullptr);

  bay.reset();
  EXPECT_EQ(mute->CountObservers(), 0) << "the bay lets go of what it still observes when it goes";
}

}  // namespace
