/*
 * Checks ports on their own and inside bays, from plain connection lists to the buffers that
 * signal ports read and write. A port records pairs of bay and port, calls its hooks with the
 * index of each pair added or removed, and reports a new range to the bay that owns it. A signal
 * port adds a buffer sized by its owner, which an import can swap for its supplier's buffer and
 * must get back when the route goes. Small subclasses log the hooks and range reports, so the
 * tests compare whole sequences and not just end states.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "ZBay.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZPort.h"
#include "ZSignalPort.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A port that logs its hooks as "connected 0", "disconnected 1", ...
class HookPort : public ZPort {
 public:
  // The hooks run inside AddConnection and RemoveConnection, so this list gives the order of
  // events as well as the index each one had at that moment.
  explicit HookPort(const char* name) : ZPort(name) {}
  void OnConnected(ZBay*, ZPort*, int index) override { hooks.push_back("connected " + std::to_string(index)); }
  void OnDisconnected(ZBay*, ZPort*, int index) override { hooks.push_back("disconnected " + std::to_string(index)); }
  std::vector<std::string> hooks;
};

// A bay that counts the range changes of its control exports.
class RangeBay : public ZBay {
 public:
  explicit RangeBay(const char* name) : ZBay(name) {}
  // Keeps the port itself, so a test can tell which export reported and how often.
  void OnControlRangeChanged(ZPort* port) override { changed.push_back(port); }
  std::vector<ZPort*> changed;
};

TEST(ZPort, ANewPortIsAnUnownedImportWithoutTypeRouteOrBuffer) {
  ZPort port("p");
  EXPECT_STREQ(port.GetName(), "p");
  EXPECT_EQ(port.GetDirection(), ZPort::kImport);
  EXPECT_EQ(port.GetType(), ZPort::kNoType);
  EXPECT_EQ(port.GetIndex(), -1);
  EXPECT_EQ(port.GetOwner(), nullptr);
  EXPECT_EQ(port.GetMinimum(), -1.0f);
  EXPECT_EQ(port.GetMaximum(), 1.0f);
  EXPECT_EQ(port.GetConnectionCount(), 0);
  EXPECT_EQ(port.GetConnectedBay(0), nullptr);
  EXPECT_EQ(port.GetConnectedPort(0), nullptr);
  // A null name is stored as an empty string, so GetName can be compared as a C string either way.
  EXPECT_STREQ(ZPort(nullptr).GetName(), "");

  ZSignalPort signal("s", ZPort::kAudio);
  EXPECT_EQ(signal.GetBuffer(), nullptr);
  EXPECT_TRUE(signal.IsReady());
  EXPECT_EQ(signal.GetAvailable(), 0u);
}

TEST(ZPort, ACopyKeepsNameDirectionAndTypeButNoOwnerRouteOrRange) {
  // Locals are destroyed in reverse order, so owner goes before other and in, the pair that its
  // port has recorded as connections.
  ZPort in("in");
  RangeBay other("other"), owner("owner");
  // After AddExport the test leaves this port to the bay and deletes nothing itself; the clone
  // belongs to no bay and needs the unique_ptr.
  ZPort* original = new ZPort("control");
  original->SetType(ZPort::kControl);
  owner.AddExport(original);
  original->SetIndex(3);
  // This takes effect because the type was set to control first. Otherwise the range would still
  // be -1 to 1, and the copy's range below would prove nothing.
  original->SetRange(0.0f, 10.0f);
  original->AddConnection(&other, &in);
  original->AddConnection(&other, &in);

  std::unique_ptr<ZPort> copy(original->Clone());
  EXPECT_STREQ(copy->GetName(), "control");
  EXPECT_EQ(copy->GetDirection(), ZPort::kExport);
  EXPECT_EQ(copy->GetType(), ZPort::kControl);
  EXPECT_EQ(copy->GetIndex(), -1);
  EXPECT_EQ(copy->GetOwner(), nullptr);
  EXPECT_EQ(copy->GetConnectionCount(), 0);
  // The copy is back at the starting range of -1 to 1, not at the original's 0 to 10.
  EXPECT_EQ(copy->GetMinimum(), -1.0f);
  EXPECT_EQ(copy->GetMaximum(), 1.0f);
}

TEST(ZPort, ConnectionsStayInOrderAndRemovalTakesTheFirstEqualPair) {
  ZBay a("a"), b("b");
  ZPort x("x"), y("y");
  HookPort port("p");
  port.AddConnection(&a, &x);
  port.AddConnection(&b, &y);
  port.AddConnection(&a, &x);
  ASSERT_EQ(port.GetConnectionCount(), 3);
  EXPECT_EQ(port.GetConnectedBay(1), &b);
  EXPECT_EQ(port.GetConnectedPort(1), &y);

  port.RemoveConnection(&a, &x);
  port.RemoveConnection(&b, &x);  // not recorded: nothing happens
  // Each index is the position at the time of the call: the third add gets 2, and removing a/x
  // hits the first of two equal pairs at 0. Bay b is connected, but through y, so b with x matches
  // nothing and logs nothing.
  EXPECT_EQ(port.hooks, (std::vector<std::string>{"connected 0", "connected 1", "connected 2", "disconnected 0"}));
  ASSERT_EQ(port.GetConnectionCount(), 2);
  // The list went from a, b, a to b, a: later pairs move down one place, and an index past the end
  // gives null.
  EXPECT_EQ(port.GetConnectedBay(0), &b);
  EXPECT_EQ(port.GetConnectedBay(1), &a);
  EXPECT_EQ(port.GetConnectedBay(2), nullptr);
}

TEST(ZPort, OnlyAControlPortTakesARangeAndItTellsItsOwner) {
  RangeBay owner("owner");
  ZPort* audio = new ZPort("audio");
  audio->SetType(ZPort::kAudio);
  ZPort* control = new ZPort("control");
  control->SetType(ZPort::kControl);
  owner.AddExport(audio);
  owner.AddExport(control);

  audio->SetRange(-2.0f, 2.0f);
  EXPECT_EQ(audio->GetMinimum(), -1.0f);
  EXPECT_EQ(audio->GetMaximum(), 1.0f);
  EXPECT_TRUE(owner.changed.empty());

  control->SetRange(-2.0f, 2.0f);
  EXPECT_EQ(control->GetMinimum(), -2.0f);
  EXPECT_EQ(control->GetMaximum(), 2.0f);
  // Just one report: the refused call on the audio port told the owner nothing.
  EXPECT_EQ(owner.changed, std::vector<ZPort*>{control});

  // Without an owner there is nobody to tell, and the range is still taken.
  ZPort loose("loose");
  loose.SetType(ZPort::kControl);
  loose.SetRange(0.0f, 5.0f);
  EXPECT_EQ(loose.GetMaximum(), 5.0f);
}

// A port used to keep its connections in an array of 512 and did not look before writing the
// next one; the 513th is now refused, and the port keeps its 512.
TEST(ZPort, A513thConnectionIsRefusedAndThePortKeepsItsConnections) {
  ZBay a("a");
  ZPort other("other");
  HookPort port("p");
  // Equal pairs are not merged, so one bay and one port are enough to fill all 512 places.
  for (int i = 0; i < ZPort::kMaxConnections; ++i) port.AddConnection(&a, &other);
  EXPECT_TRUE(port.IsFull());
  try {
    port.AddConnection(&a, &other);
    ADD_FAILURE() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_EQ(e.GetMessage().ToStdString(), "Port 'p' already holds 512 connections and cannot take another.");
  }
  // The refused call left no trace: neither the count nor the hook log grew to 513.
  EXPECT_EQ(port.GetConnectionCount(), 512);
  EXPECT_EQ(port.hooks.size(), 512u);
  for (int i = 0; i < ZPort::kMaxConnections; ++i) port.RemoveConnection(&a, &other);
}

// --- signal ports ---

TEST(ZSignalPort, AllocateBufferGivesAZeroedBufferOfTheOwnersMaximumAndReplacesItOnChange) {
  TestBay supplier("supplier", 0, 1), consumer("consumer", 1, 0);
  ZSignalPort* in = consumer.GetAudioImport(0);
  ASSERT_NE(in->GetBuffer(), nullptr);
  EXPECT_EQ(in->GetBuffer()->GetLength(), 512u);
  EXPECT_STREQ(in->GetBuffer()->GetName(), "ZBuffer");
  EXPECT_EQ(in->GetBuffer()->GetPeak(), 0.0f);

  // Points the import at a foreign buffer first, so the change of maximum has to bring back its
  // own buffer as well as resize it.
  in->SetBuffer(supplier.GetAudioExport(0)->GetBuffer());
  consumer.SetMaxBuffer(1024);
  EXPECT_EQ(in->GetBuffer(), in->GetOwnBuffer());
  EXPECT_EQ(in->GetBuffer()->GetLength(), 1024u);
  EXPECT_EQ(in->GetBuffer()->GetPeak(), 0.0f);

  // With no owner there is no maximum to size a buffer by, so allocation reports false and the
  // buffer stays null.
  ZSignalPort loose("loose", ZPort::kAudio);
  EXPECT_FALSE(loose.AllocateBuffer());
  EXPECT_EQ(loose.GetBuffer(), nullptr);
}

TEST(ZSignalPort, AnImportThatLosesItsRouteReadsSilenceFromItsOwnBuffer) {
  TestBay supplier("supplier", 0, 1), consumer("consumer", 1, 0);
  consumer.Route(0, &supplier, 0);
  ZSignalPort* in = consumer.GetAudioImport(0);
  ZSignalPort* out = supplier.GetAudioExport(0);
  // Two different marks at sample 7 tell the buffers apart. After the route goes, a peak of 0
  // shows that the 0.75 was wiped, and the 0.25 still in place shows that the supplier's buffer
  // was not touched.
  in->GetOwnBuffer()->GetData()[7] = 0.75f;
  out->GetBuffer()->GetData()[7] = 0.25f;
  in->SetBuffer(out->GetBuffer());

  consumer.Unroute(0, &supplier, 0);
  EXPECT_EQ(in->GetBuffer(), in->GetOwnBuffer());
  EXPECT_EQ(in->GetBuffer()->GetPeak(), 0.0f);
  EXPECT_EQ(out->GetBuffer()->GetData()[7], 0.25f);
}

TEST(ZSignalPort, ACloneIsAFreshSignalPortOfTheSameKind) {
  TestBay supplier("supplier", 0, 1), consumer("consumer", 1, 0);
  consumer.Route(0, &supplier, 0);
  ZSignalPort* in = consumer.GetAudioImport(0);
  // Moves the flag away from its starting value, so a ready copy cannot have taken it from the
  // original.
  in->SetReady(false);
  std::unique_ptr<ZPort> copy(in->Clone());
  ZSignalPort* signal = copy->AsSignalPort();
  ASSERT_NE(signal, nullptr);
  EXPECT_STREQ(signal->GetName(), "in");
  EXPECT_EQ(signal->GetDirection(), ZPort::kImport);
  EXPECT_EQ(signal->GetType(), ZPort::kAudio);
  EXPECT_EQ(signal->GetConnectionCount(), 0);
  EXPECT_EQ(signal->GetBuffer(), nullptr);
  EXPECT_TRUE(signal->IsReady());
}

}  // namespace
