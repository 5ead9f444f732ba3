/*
 * Drives the component registry through a fake component whose entry procedure logs each selector
 * it gets. The fixture registers that component before each test and unregisters it afterwards;
 * opening an instance makes the entry allocate an int as storage, calls read it, and closing frees
 * it. The selector log and the open result are globals because the entry is a plain function, so
 * SetUp resets both before a test starts.
 */
#include <vector>

#include <gtest/gtest.h>

#include "audiounit/ComponentParameters.h"
#include "audiounit/Components.h"

namespace {

// A component that records the selectors it was sent and keeps an int as its storage.
std::vector<int16_t> gSelectors;
// What the entry answers to an open; a test that wants a refusal sets it before OpenAComponent.
ComponentResult gOpenResult = noErr;

ComponentResult RecordingEntry(ComponentParameters* p, Handle storage) {
  gSelectors.push_back(p->what);
  switch (p->what) {
    case kComponentOpenSelect:
      // Refusing before the allocation means a refused open leaves no int behind.
      if (gOpenResult) return gOpenResult;
      SetComponentInstanceStorage((ComponentInstance)p->params[0], (Handle) new int(42));
      return noErr;
    case kComponentCloseSelect:
      delete (int*)storage;
      return noErr;
    case kComponentCanDoSelect:
      return p->params[0] == 100 ? 1 : 0;
    case 100:
      // With the stored 42 and an argument of 8 this gives 50, so the sum shows that both the
      // storage and the parameter arrived.
      return *(int*)storage + (ComponentResult)p->params[0];
    default:
      return badComponentSelector;
  }
}

class ComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSelectors.clear();
    gOpenResult = noErr;
    component = RegisterComponent(&description, RecordingEntry, "recorder");
  }
  void TearDown() override { UnregisterComponent(component); }

  ComponentDescription description{'aufx', 'rcrd', 'Test', 0, 0};
  Component component = nullptr;
};

TEST_F(ComponentsTest, FindsRegisteredComponentsByDescription) {
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(RegisterComponent(&description, RecordingEntry, "again"), component);
  struct Case {
    ComponentDescription looking;
    bool found;
  } cases[] = {
      {{'aufx', 'rcrd', 'Test', 0, 0}, true},
      {{0, 0, 'Test', 0, 0}, true},
      {{'aufx', 'othr', 0, 0, 0}, false},
      {{'auvw', 0, 0, 0, 0}, false},
  };
  // Zero fields match anything: type and subtype 0 with 'Test' still finds the recorder, while
  // 'othr' fails on the subtype alone.
  for (const Case& c : cases) EXPECT_EQ(FindNextComponent(nullptr, &c.looking) == component, c.found);
  // The search goes on after the component itself and finds nothing, so the second registration
  // above added no duplicate.
  EXPECT_EQ(FindNextComponent(component, &description), nullptr);

  ComponentDescription info{};
  ASSERT_EQ(GetComponentInfo(component, &info), noErr);
  EXPECT_EQ(info.componentSubType, (OSType)'rcrd');
}

TEST_F(ComponentsTest, InstanceCallsReachTheEntryWithTheirStorage) {
  ComponentInstance instance = nullptr;
  ASSERT_EQ(OpenAComponent(component, &instance), noErr);
  ASSERT_NE(GetComponentInstanceStorage(instance), nullptr);
  EXPECT_EQ(GetComponentOfInstance(instance), component);

  ComponentParameters p = audiounit::MakeParameters(8);
  EXPECT_EQ(CallComponent(instance, 100, &p), 50);
  EXPECT_EQ(CallComponentCanDo(instance, 100), 1);
  EXPECT_EQ(CallComponentCanDo(instance, 101), 0);
  EXPECT_EQ(CallComponent(instance, 101, &p), badComponentSelector);

  EXPECT_EQ(CloseComponent(instance), noErr);
  // Selector 101 is in the log although it was answered with an error, because the entry logs
  // before it switches. Open, close and can do are -1, -2 and -3.
  EXPECT_EQ(gSelectors, (std::vector<int16_t>{-1, 100, -3, -3, 101, -2}));
  // A closed instance is unknown from then on.
  EXPECT_EQ(CallComponent(instance, 100, &p), badComponentInstance);
  // CloseComponent answers a 16 bit OSErr, so the wider constant is narrowed before comparing.
  EXPECT_EQ(CloseComponent(instance), (OSErr)badComponentInstance);
}

// Mended: an instance's reference was its record's address; once a later instance took that
// memory, calls with the closed instance's reference reached the later one, and closing it again
// closed that one. Now references are serials.
TEST_F(ComponentsTest, AClosedInstancesReferenceNeverReachesALaterInstance) {
  ComponentInstance gone = nullptr, later = nullptr;
  ASSERT_EQ(OpenAComponent(component, &gone), noErr);
  ASSERT_EQ(CloseComponent(gone), noErr);
  ASSERT_EQ(OpenAComponent(component, &later), noErr);
  EXPECT_NE(later, gone);
  ComponentParameters p = audiounit::MakeParameters(8);
  EXPECT_EQ(CallComponent(gone, 100, &p), badComponentInstance);
  EXPECT_EQ(CloseComponent(gone), (OSErr)badComponentInstance);
  EXPECT_EQ(GetComponentInstanceStorage(gone), nullptr);
  EXPECT_EQ(CallComponent(later, 100, &p), 50);
  EXPECT_EQ(CloseComponent(later), noErr);
}

TEST_F(ComponentsTest, RefusedOpensAndUnregisteredComponentsLeaveNoInstance) {
  gOpenResult = -108;
  // A non-null start value shows that the refused open itself clears the reference.
  ComponentInstance instance = (ComponentInstance)1;
  EXPECT_EQ(OpenAComponent(component, &instance), -108);
  EXPECT_EQ(instance, nullptr);

  gOpenResult = noErr;
  ASSERT_EQ(OpenAComponent(component, &instance), noErr);
  ASSERT_EQ(UnregisterComponent(component), noErr);
  EXPECT_EQ(FindNextComponent(nullptr, &description), nullptr);
  EXPECT_EQ(OpenAComponent(component, &instance), invalidComponentID);
  ComponentParameters p = audiounit::MakeParameters(1);
  EXPECT_EQ(CallComponent(instance, 100, &p), badComponentInstance);
  // The entry cannot be reached any more to free its storage.
  delete (int*)GetComponentInstanceStorage(instance);
  CloseComponent(instance);
  // TearDown unregisters whatever component holds, so give it a registered one again.
  component = RegisterComponent(&description, RecordingEntry, "recorder");
}

}  // namespace
