/*
 * Tests how ZBay keeps its graph: routes and their refusals, published ports, child lookup, walks
 * along routes, copies, element groups and teardown. Small graphs are built by hand with Route,
 * which is called on the receiving bay, and then read back through the ports' connection counts.
 * Where the order of events matters, LogBay writes its callbacks into a shared list of strings
 * that is compared whole, so a missing, extra or misplaced event fails the test. Bays hold only a
 * raw pointer to that list, so it must be declared before them and destroyed after them.
 */
#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "ZBay.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZPort.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef std::vector<std::string> Log;
typedef boost::shared_ptr<ZBay> BayPtr;

// A plain bay with typed ports that logs its routes, documents and destruction.
class LogBay : public ZBay {
 public:
  // All imports share one type and all exports another; a test that needs mixed types on one side
  // retypes a port afterwards. With a null log the bay behaves the same and records nothing.
  LogBay(const char* name, Log* log, int imports = 1, int exports = 1, int32_t importType = ZPort::kAudio,
         int32_t exportType = ZPort::kAudio)
      : ZBay(name), log(log) {
    for (int i = 0; i < imports; ++i) AddImport(MakePort("in", importType));
    for (int i = 0; i < exports; ++i) AddExport(MakePort("out", exportType));
  }
  // Runs before the ZBay destructor, so the "~" line comes ahead of whatever the base class does
  // while tearing down. Base destructor calls no longer reach the overrides below, so routes
  // dropped there leave no line.
  ~LogBay() override { Note(std::string("~") + GetName()); }
  // The receiver is written on the left: "route b.0 <- x.0" means export 0 of x feeds import 0 of
  // b. The expected logs contain such lines from the receiving bay only, so one route gives one
  // line.
  void OnRouted(int i, ZBay* bay, int j) override { Note(Describe("route", i, bay, j)); }
  void OnUnrouted(int i, ZBay* bay, int j) override { Note(Describe("unroute", i, bay, j)); }
  void OnDocumentSet() override { Note(std::string("document ") + GetName()); }

 private:
  // The new port is handed straight to AddImport or AddExport; from then on the bay owns it, until
  // RemoveImport gives it back to the caller.
  static ZPort* MakePort(const char* name, int32_t type) {
    ZPort* port = new ZPort(name);
    port->SetType(type);
    return port;
  }
  std::string Describe(const char* what, int i, ZBay* bay, int j) {
    return std::string(what) + " " + GetName() + "." + std::to_string(i) + " <- " + bay->GetName() + "." +
           std::to_string(j);
  }
  void Note(const std::string& line) {
    if (log) log->push_back(line);
  }
  Log* log;
};

// For bays that go into a network, since AddBay takes a shared pointer. The ports are audio on
// both sides.
BayPtr Make(const char* name, Log* log = nullptr, int imports = 1, int exports = 1) {
  return BayPtr(new LogBay(name, log, imports, exports));
}

int Connections(ZPort* port) { return port->GetConnectionCount(); }

// Routes are counted, not kept as a set: the same pair routed twice gives two records at each end,
// and each route reports its own callback.
TEST(ZBay, RoutingTwiceRecordsTwoConnectionsAndOneUnrouteLeavesOne) {
  Log log;
  LogBay source("source", &log), sink("sink", &log);
  sink.Route(0, &source, 0);
  sink.Route(0, &source, 0);
  EXPECT_EQ(Connections(sink.GetImport(0)), 2);
  EXPECT_EQ(Connections(source.GetExport(0)), 2);
  EXPECT_TRUE(sink.IsRouted(0, &source, 0));

  // Takes away one of the two equal records, so the counts fall from 2 to 1 and IsRouted still
  // answers true.
  sink.Unroute(0, &source, 0);
  EXPECT_EQ(Connections(sink.GetImport(0)), 1);
  EXPECT_EQ(Connections(source.GetExport(0)), 1);
  EXPECT_TRUE(sink.IsRouted(0, &source, 0));
  EXPECT_EQ(log, (Log{"route sink.0 <- source.0", "route sink.0 <- source.0", "unroute sink.0 <- source.0"}));
  EXPECT_EQ(sink.GetImport(0)->GetConnectedBay(0), &source);
  EXPECT_EQ(source.GetExport(0)->GetConnectedBay(0), &sink);
}

// Positions were not checked, so a wrong number in graph XML wrote through a null port; a loop
// made the pull cycle recurse without end. Both are refused now and nothing is recorded.
TEST(ZBay, RouteRefusesWhatItCannotRecordAndChangesNothing) {
  // The chain is a to b to c, with import 1 of b left free for the refused routes. Feeding a from
  // c would close a loop through all three bays, while feeding a from itself is the shortest loop.
  LogBay a("a", nullptr, 1, 1), b("b", nullptr, 2, 1), c("c", nullptr, 1, 1);
  b.Route(0, &a, 0);
  c.Route(0, &b, 0);
  struct Case {
    ZBay* receiver;
    int import;
    ZBay* sender;
    int exportPosition;
    const char* message;
  } cases[] = {
      {&b, -1, &a, 0, "Cannot route into import -1 of bay 'b', which has 2 imports."},
      {&b, 2, &a, 0, "Cannot route into import 2 of bay 'b', which has 2 imports."},
      {&b, 1, &a, 1, "Cannot route from export 1 of bay 'a', which has 1 exports."},
      {&b, 1, nullptr, 0, "Cannot route into bay 'b' from no bay."},
      {&a, 0, &a, 0, "Cannot route export 0 of bay 'a' into import 0 of bay 'a': the route would close a loop."},
      {&a, 0, &c, 0, "Cannot route export 0 of bay 'c' into import 0 of bay 'a': the route would close a loop."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    try {
      k.receiver->Route(k.import, k.sender, k.exportPosition);
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), k.message);
    }
  }
  // The only connections left are those of the two valid routes: export 0 of a still feeds import
  // 0 of b, and nothing was half recorded on either side of a refused route.
  EXPECT_EQ(Connections(a.GetImport(0)), 0);
  EXPECT_EQ(Connections(a.GetExport(0)), 1);
  EXPECT_EQ(Connections(b.GetImport(1)), 0);
  EXPECT_EQ(Connections(c.GetExport(0)), 0);
  // A query about a position that does not exist is answered with false, whereas removing a route
  // at one raises.
  EXPECT_FALSE(b.IsRouted(5, &a, 0));
  EXPECT_THROW(b.Unroute(0, &a, 7), ZException);
}

// The range travels against the signal, from import to export, so that the producer learns what
// its consumer accepts. It depends on the export being a control port.
TEST(ZBay, AControlRouteGivesTheExportTheRangeOfTheImport) {
  LogBay producer("producer", nullptr, 0, 2, ZPort::kControl, ZPort::kControl);
  LogBay consumer("consumer", nullptr, 1, 0, ZPort::kControl);
  LogBay audio("audio", nullptr, 1, 0, ZPort::kAudio);
  producer.GetExport(1)->SetType(ZPort::kAudio);
  consumer.GetImport(0)->SetRange(-2.0f, 2.0f);
  // Despite the bay's name its import is now a control port with a range of its own. Only the
  // sending side differs from the first route: export 1 is audio, so it keeps -1 to 1 rather than
  // taking -5 to 5.
  audio.GetImport(0)->SetType(ZPort::kControl);
  audio.GetImport(0)->SetRange(-5.0f, 5.0f);

  consumer.Route(0, &producer, 0);
  audio.Route(0, &producer, 1);
  EXPECT_EQ(producer.GetExport(0)->GetMinimum(), -2.0f);
  EXPECT_EQ(producer.GetExport(0)->GetMaximum(), 2.0f);
  EXPECT_EQ(producer.GetExport(1)->GetMinimum(), -1.0f);
  EXPECT_EQ(producer.GetExport(1)->GetMaximum(), 1.0f);
}

// Publishing lends a child's port to the container without moving it: owner, index and direction
// stay those of the child.
TEST(ZBay, APublishedPortStaysTheChildsAndOutlivesTheContainer) {
  BayPtr child = Make("child", nullptr, 2, 1);
  ZPort* port = child->GetImport(1);
  {
    ZBay network("network");
    network.AddBay(child);
    // The port becomes import 0 of the network while its recorded index stays 1, its place in the
    // child.
    network.AddImport(port);
    EXPECT_EQ(network.GetImport(0), port);
    EXPECT_EQ(port->GetOwner(), child.get());
    EXPECT_EQ(port->GetIndex(), 1);
    EXPECT_EQ(port->GetDirection(), ZPort::kImport);
    EXPECT_EQ(child->GetParent(), &network);
  }
  // The network is gone but the local pointer keeps the child alive, so the port must still be
  // valid and the child's parent must be cleared, or it would dangle.
  EXPECT_EQ(child->GetImport(1), port);
  EXPECT_EQ(port->GetOwner(), child.get());
  EXPECT_EQ(child->GetParent(), nullptr);
}

TEST(ZBay, RemovingAPortKeepsTheIndicesTheOthersRecord) {
  LogBay bay("bay", nullptr, 2, 0);
  ZPort* first = bay.GetImport(0);
  ZPort* second = bay.GetImport(1);
  // Position 2 is one past the end: the answer is null and the count stays 2.
  EXPECT_EQ(bay.RemoveImport(2), nullptr);
  EXPECT_EQ(bay.CountImports(), 2);

  // Removal passes ownership to the caller, so the port must be deleted here. The other port moves
  // to position 0 but still reports index 1; a port's index must not be taken for its current
  // position.
  std::unique_ptr<ZPort> removed(bay.RemoveImport(0));
  EXPECT_EQ(removed.get(), first);
  EXPECT_EQ(removed->GetOwner(), nullptr);
  EXPECT_EQ(bay.GetImport(0), second);
  EXPECT_EQ(second->GetIndex(), 1);
}

// Comparing shared pointers checks which twin was found, not merely its name. Case differences,
// grandchildren, a null name and a position past the end all give an empty pointer instead of an
// error.
TEST(ZBay, FindBayAnswersTheFirstDirectChildOfThatExactName) {
  ZBay network("network");
  BayPtr first = Make("Twin"), second = Make("Twin");
  BayPtr inner(new ZBay("inner"));
  inner->AddBay(Make("deep"));
  network.AddBay(first);
  network.AddBay(inner);
  network.AddBay(second);
  EXPECT_EQ(network.FindBay("Twin"), first);
  EXPECT_EQ(network.FindBay("twin"), BayPtr());
  EXPECT_EQ(network.FindBay("deep"), BayPtr());
  EXPECT_EQ(network.FindBay(nullptr), BayPtr());
  EXPECT_EQ(network.CountBays(), 3);
  EXPECT_EQ(network.GetBay(3), BayPtr());
}

// src feeds the network's published import (a's), the network's published export (b's) feeds
// dst, and other feeds from b directly; a feeds b inside.
TEST(ZBay, DisconnectAllOfANetworkRemovesEveryRouteOfItsPublishedPorts) {
  LogBay src("src", nullptr), dst("dst", nullptr), other("other", nullptr);
  BayPtr a = Make("a"), b = Make("b");
  ZBay network("network");
  network.AddBay(a);
  network.AddBay(b);
  network.AddImport(a->GetImport(0));
  network.AddExport(b->GetExport(0));
  network.Route(0, &src, 0);
  b->Route(0, a.get(), 0);
  dst.Route(0, &network, 0);
  // Routed from b itself, yet b's export 0 is the very port the network publishes, so
  // DisconnectAll must remove this route along with the one to dst.
  other.Route(0, b.get(), 0);

  network.DisconnectAll();
  for (ZPort* port : {src.GetExport(0), dst.GetImport(0), other.GetImport(0), a->GetImport(0), b->GetExport(0)})
    EXPECT_EQ(Connections(port), 0) << port->GetName();
  EXPECT_TRUE(b->IsRouted(0, a.get(), 0));  // not a route of the network's ports
}

// A bay routed on both sides goes; the bays it was routed with keep no connection to it.
TEST(ZBay, ABayDestroyedWhileRoutedLeavesNoConnectionBehind) {
  LogBay before("before", nullptr), after("after", nullptr);
  BayPtr middle = Make("middle");
  middle->Route(0, &before, 0);
  after.Route(0, middle.get(), 0);
  // This is the only owner, so the bay is destroyed here while both neighbours still live.
  middle.reset();
  EXPECT_EQ(Connections(before.GetExport(0)), 0);
  EXPECT_EQ(Connections(after.GetImport(0)), 0);
}

// The children are added as x, a, b but the signal runs a to x to b, so the first child released
// sits in the middle. With matching types its neighbours are joined before it goes, and that new
// route is undone when a is released. If x turns audio into control, there is nothing to join and
// b is left unfed.
TEST(ZBay, ANetworkSplicesEachChildOutOfTheChainBeforeReleasingIt) {
  struct Case {
    const char* name;
    int32_t exportType;  // of x, whose import is audio
    Log expected;
  } cases[] = {
      {"same types",
       ZPort::kAudio,
       {"unroute b.0 <- x.0", "unroute x.0 <- a.0", "route b.0 <- a.0", "~x", "unroute b.0 <- a.0", "~a", "~b"}},
      {"different types",
       ZPort::kControl,
       {"unroute b.0 <- x.0", "unroute x.0 <- a.0", "~x", "~a", "~b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    {
      // Declared before the child pointers, so it is destroyed after them; the network then holds
      // the last references and its own release order decides the log.
      std::unique_ptr<ZBay> network(new ZBay("network"));
      BayPtr x(new LogBay("x", &log, 1, 1, ZPort::kAudio, c.exportType));
      BayPtr a = Make("a", &log), b = Make("b", &log);
      network->AddBay(x);
      network->AddBay(a);
      network->AddBay(b);
      x->Route(0, a.get(), 0);
      b->Route(0, x.get(), 0);
      // Drops the lines of the two routes just made, leaving only the teardown to compare.
      log.clear();
    }
    EXPECT_EQ(log, c.expected);
  }
}

TEST(ZBay, SetLooperAttachesTheDeepestBaysFirstAndSetDocumentRecordsTheNetworkFirst) {
  Log log;
  RecordingLooper looper("looper");
  BayPtr network(new LogBay("network", &log, 0, 0));
  BayPtr inner(new LogBay("inner", &log, 0, 0));
  inner->AddBay(Make("leaf", &log));
  network->AddBay(inner);
  network->AddBay(Make("last", &log));

  network->SetLooper(&looper);
  // The looper is its own first handler. The bays follow children first, so "leaf" precedes
  // "inner" and "network" comes last; SetDocument goes the other way, parent before children.
  std::vector<std::string> attached;
  for (int i = 0; i < looper.CountHandlers(); ++i) attached.push_back(looper.GetHandler(i)->GetName());
  EXPECT_EQ(attached, (std::vector<std::string>{"looper", "leaf", "inner", "last", "network"}));

  network->SetDocument(nullptr);
  EXPECT_EQ(log, (Log{"document network", "document inner", "document leaf", "document last"}));
  network->SetLooper(nullptr);
}

TEST(ZBay, CollectUpstreamNamesEveryBayAboveOnce) {
  BayPtr a = Make("a", nullptr, 0, 1), b = Make("b", nullptr, 2, 1), c = Make("c");
  b->Route(0, a.get(), 0);
  b->Route(1, a.get(), 0);
  c->Route(0, b.get(), 0);
  // Two routes lead from a to b, but a is listed once. The result comes in address order, which is
  // why the expected pointers are sorted first.
  std::unique_ptr<ZLockedList<ZBay*>> above = c->CollectUpstream(true, true);
  ASSERT_EQ(above->Count(), 2);
  std::vector<ZBay*> expected{a.get(), b.get()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(above->GetAt(0), expected[0]);
  EXPECT_EQ(above->GetAt(1), expected[1]);

  // With both flags false the two routes from a give two entries, so the duplicate is kept.
  std::unique_ptr<ZLockedList<ZBay*>> twice = b->CollectUpstream(false, false);
  EXPECT_EQ(twice->Count(), 2);
  std::unique_ptr<ZLockedList<ZBay*>> below = a->CollectDownstream(true, true);
  EXPECT_EQ(below->Count(), 2);
}

TEST(ZBay, TheCopyOfALeafHasFreshPortsOfItsOwn) {
  LogBay source("leaf", nullptr, 2, 1), feeder("feeder", nullptr);
  source.Route(1, &feeder, 0);
  BayPtr copy = source.Clone();
  ASSERT_EQ(copy->CountImports(), 2);
  ASSERT_EQ(copy->CountExports(), 1);
  // Indices count separately for each direction, hence 0, 1 for the imports and 0 again for the
  // export.
  std::vector<ZPort*> ports{copy->GetImport(0), copy->GetImport(1), copy->GetExport(0)};
  std::vector<int> indices;
  for (ZPort* port : ports) {
    EXPECT_EQ(port->GetOwner(), copy.get());
    EXPECT_EQ(Connections(port), 0);
    indices.push_back(port->GetIndex());
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 0}));
  EXPECT_NE(copy->GetImport(0), source.GetImport(0));
  EXPECT_STREQ(copy->GetName(), "leaf");
  EXPECT_EQ(copy->GetLooper(), nullptr);
}

TEST(ZBay, TheCopyOfANetworkKeepsItsChildrenRoutesAndPublishedPortsInOrder) {
  LogBay outside("outside", nullptr);
  ZBay network("network");
  BayPtr a = Make("a"), b = Make("b", nullptr, 2, 1);
  network.AddBay(a);
  network.AddBay(b);
  b->Route(1, a.get(), 0);
  network.AddExport(b->GetExport(0));
  // Published in the reverse of child order, so a copy that rebuilt the list by walking its
  // children would fail here.
  network.AddImport(b->GetImport(0));
  network.AddImport(a->GetImport(0));
  a->Route(0, &outside, 0);

  BayPtr copy = network.Clone();
  ASSERT_EQ(copy->CountBays(), 2);
  BayPtr ca = copy->GetBay(0), cb = copy->GetBay(1);
  EXPECT_STREQ(ca->GetName(), "a");
  EXPECT_STREQ(cb->GetName(), "b");
  EXPECT_EQ(cb->GetParent(), copy.get());
  EXPECT_TRUE(cb->IsRouted(1, ca.get(), 0));
  EXPECT_EQ(Connections(ca->GetImport(0)), 0);  // the route from outside is left out
  EXPECT_EQ(copy->GetImport(0), cb->GetImport(0));
  EXPECT_EQ(copy->GetImport(1), ca->GetImport(0));
  EXPECT_EQ(copy->GetExport(0), cb->GetExport(0));
}

TEST(ZBay, ANetworksElementGroupHoldsTheGroupsOfItsChildren) {
  RecordingLooper looper("looper");
  ZBay network("network");
  BayPtr leaf = Make("leaf");
  boost::shared_ptr<ZElement> gain(new ZElement("gain", ZFLOAT, &looper, 0));
  leaf->AddElement(gain);
  network.AddBay(leaf);
  network.AddBay(Make("bare"));

  boost::shared_ptr<ZElement> group = network.GetElement();
  ASSERT_TRUE(group);
  EXPECT_STREQ(group->GetName(), "ContainerBay");
  // The bay "bare" has no element and adds no group, so the container holds only that of "leaf".
  EXPECT_EQ(group->CountChildElements(), 1);
  EXPECT_STREQ(leaf->GetElement()->GetName(), "ZBay");
  boost::shared_ptr<ZElement> found;
  EXPECT_TRUE(group->FindElement(ZString("gain"), found));
  EXPECT_EQ(found, gain);
  EXPECT_EQ(gain->GetLookupRoot(), group.get());

  LogBay empty("empty", nullptr);
  // Even a null element makes the bay create its group, which then stays empty.
  empty.AddElement(boost::shared_ptr<ZElement>());
  ASSERT_TRUE(empty.GetElement());
  EXPECT_EQ(empty.GetElement()->CountChildElements(), 0);
}

}  // namespace
