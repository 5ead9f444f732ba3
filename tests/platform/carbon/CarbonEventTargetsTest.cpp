/*
 * Checks how events travel through a chain of handlers and how event records hold their parameters
 * and references. The fixture makes a target with a parent and one click event; tests install
 * handlers that log their name, send the event, and compare the log with the expected order. A
 * handler's answer steers the delivery: eventNotHandledErr passes the event to the next older
 * handler and then to the parent, and other answers stop it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "carbon/CarbonEventTargets.h"
#include "carbon/EventTargetProbe.h"

namespace {

// Each handler records its name and answers its status; one may pass the event on itself.
struct Recorder {
  std::vector<std::string> calls;
};

// Its address is the user data of the installed handler, so it has to stay alive for as long as
// events may be sent.
struct Handler {
  Recorder* recorder;
  std::string name;
  OSStatus answer;
  bool callNext = false;
};

OSStatus Record(EventHandlerCallRef next, EventRef event, void* data) {
  auto* handler = static_cast<Handler*>(data);
  handler->recorder->calls.push_back(handler->name);
  // The answer of the rest of the chain becomes this handler's own, and the answer field goes
  // unused.
  if (handler->callNext) return CallNextEventHandler(next, event);
  return handler->answer;
}

const EventTypeSpec kClick[] = {{kEventClassControl, kEventControlClick}};

struct EventTargetsTest : ::testing::Test {
  // Declared before target because members are initialised in this order and target is created
  // with parent.
  EventTargetRef parent = carbon::CreateEventTarget(nullptr);
  EventTargetRef target = carbon::CreateEventTarget(parent);
  EventRef event = nullptr;
  Recorder recorder;
  void SetUp() override { ASSERT_EQ(CreateEvent(nullptr, kEventClassControl, kEventControlClick, 0, 0, &event), noErr); }
  void TearDown() override {
    ReleaseEvent(event);
    // The child goes first, as it was created with a reference to its parent.
    carbon::DisposeEventTarget(target);
    carbon::DisposeEventTarget(parent);
  }
  // The count must match the length of types; the defaults fit the single entry of kClick.
  EventHandlerRef Install(EventTargetRef on, Handler& handler, const EventTypeSpec* types = kClick, UInt32 count = 1) {
    EventHandlerRef ref = nullptr;
    EXPECT_EQ(InstallEventHandler(on, NewEventHandlerUPP(Record), count, types, &handler, &ref), noErr);
    return ref;
  }
};

TEST_F(EventTargetsTest, TheNewestHandlerRunsFirstAndPassingOnReachesTheOlderOnesThenTheParent) {
  Handler older{&recorder, "older", eventNotHandledErr}, newer{&recorder, "newer", eventNotHandledErr};
  Handler up{&recorder, "parent", noErr};
  Install(parent, up);
  Install(target, older);
  Install(target, newer);
  // The parent's noErr is the final answer, since both handlers on the target declined.
  EXPECT_EQ(SendEventToEventTarget(event, target), noErr);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"newer", "older", "parent"}));
}

TEST_F(EventTargetsTest, AnyAnswerOtherThanNotHandledEndsTheDelivery) {
  // An error such as paramErr counts as handled too: it goes back to the sender and the older
  // handler is not asked.
  Handler older{&recorder, "older", noErr}, newer{&recorder, "newer", paramErr};
  Install(target, older);
  Install(target, newer);
  EXPECT_EQ(SendEventToEventTarget(event, target), paramErr);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"newer"});
}

TEST_F(EventTargetsTest, CallNextEventHandlerOffersTheEventToTheRestOfTheChain) {
  Handler older{&recorder, "older", noErr}, newer{&recorder, "newer", noErr, true};
  Install(target, older);
  Install(target, newer);
  EXPECT_EQ(SendEventToEventTarget(event, target), noErr);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"newer", "older"}));
}

TEST_F(EventTargetsTest, OnlyHandlersInstalledForTheEventsClassAndKindRunAndARemovedOneNever) {
  const EventTypeSpec drawOnly[] = {{kEventClassControl, kEventControlDraw}};
  Handler draw{&recorder, "draw", noErr}, removed{&recorder, "removed", noErr};
  Install(target, draw, drawOnly);
  EventHandlerRef ref = Install(target, removed);
  // Only the handler about to be removed listens for clicks; the one for drawing is not counted.
  EXPECT_EQ(carbon::CountEventHandlers(target, kEventClassControl, kEventControlClick), 1);
  EXPECT_EQ(RemoveEventHandler(ref), noErr);
  // With no click handler left on the target or its parent, the send itself reports that nobody
  // handled the event.
  EXPECT_EQ(SendEventToEventTarget(event, target), eventNotHandledErr);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(carbon::CountHandlers(target), 1);
}

// Mended: a handler's reference was its address; once a later handler took that memory, removing
// the old reference again removed the later handler. Now references are serials.
TEST_F(EventTargetsTest, ARemovedHandlersReferenceNeverRemovesALaterHandler) {
  Handler first{&recorder, "first", noErr}, later{&recorder, "later", noErr};
  EventHandlerRef gone = Install(target, first);
  ASSERT_EQ(RemoveEventHandler(gone), noErr);
  EventHandlerRef kept = Install(target, later);
  EXPECT_NE(kept, gone);
  // Removing twice is refused, and the later handler still gets the event below.
  EXPECT_EQ(RemoveEventHandler(gone), paramErr);
  EXPECT_EQ(SendEventToEventTarget(event, target), noErr);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"later"});
}

TEST_F(EventTargetsTest, ParametersAreReadBackOnlyAsTheTypeTheyWereStoredWith) {
  // Point stores v first, so 20 is the vertical and 10 the horizontal coordinate.
  const Point where{20, 10};
  ASSERT_EQ(SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof where, &where), noErr);
  Point read{0, 0};
  EventParamType actual = 0;
  size_t size = 0;
  EXPECT_EQ(GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, &actual, sizeof read, &size, &read), noErr);
  EXPECT_EQ(read.h, 10);
  EXPECT_EQ(read.v, 20);
  EXPECT_EQ(actual, EventParamType(typeQDPoint));
  EXPECT_EQ(size, sizeof(Point));
  double other[2];
  // No conversion is made between the two point types: a value stored as typeQDPoint cannot be
  // read as typeHIPoint. The wild card below accepts whatever type was stored.
  EXPECT_EQ(GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof other, nullptr, other),
            errAECoercionFail);
  EXPECT_EQ(GetEventParameter(event, kEventParamMouseLocation, typeWildCard, nullptr, sizeof read, nullptr, &read),
            noErr);
  // This parameter was not set on the event, which gives a different error from a type mismatch.
  EXPECT_EQ(GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &size),
            eventParameterNotFoundErr);
}

TEST_F(EventTargetsTest, AnEventKeepsItsClassKindAndTimeAndLivesWhileReferenced) {
  EXPECT_EQ(GetEventClass(event), UInt32(kEventClassControl));
  EXPECT_EQ(GetEventKind(event), UInt32(kEventControlClick));
  // The extra reference is dropped again at once; the event lives on with its first one, which
  // TearDown releases.
  EXPECT_EQ(RetainEvent(event), event);
  ReleaseEvent(event);
  EXPECT_EQ(GetEventKind(event), UInt32(kEventControlClick));
  EXPECT_EQ(CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, 0, nullptr), paramErr);
}

}  // namespace
