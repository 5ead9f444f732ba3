/*
 * Checks how an object keeps its name and how the processor type, a number from 1 to 4, is chosen.
 * The choice is tested through Probe, which hands ProbeProcessorType a reader backed by a map of
 * invented settings, and then against the real system.
 */
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ZDSPObject.h"

using tarvo::ZDSPObject;

namespace {

TEST(ZDSPObject, NameIsACopyAndNullStaysNull) {
  ZDSPObject object;
  EXPECT_EQ(object.GetName(), nullptr);
  char name[] = "first";
  object.SetName(name);
  // Both words have five letters, so the copy fits the array; the object must still say "first",
  // because it holds its own characters.
  std::strcpy(name, "xxxxx");
  EXPECT_STREQ(object.GetName(), "first");
  object.SetName(nullptr);
  EXPECT_EQ(object.GetName(), nullptr);
}

// Settings absent from the map cannot be read.
int Probe(const std::map<std::string, int32_t>& settings) {
  return ZDSPObject::ProbeProcessorType([&](const char* name, int32_t* value) {
    auto it = settings.find(name);
    if (it == settings.end()) return false;
    *value = it->second;
    return true;
  });
}

TEST(ZDSPObjectProbe, EachReadableSettingOverwritesTheAnswer) {
  struct Case {
    const char* name;
    std::map<std::string, int32_t> settings;
    int type;
  };
  // A later setting replaces an earlier answer: sse = 1 alone gives 3, adding sse2 = 1 gives 4,
  // but sse2 = 0 drops it to 1, and proc_native = 0 turns the 4 into 2.
  const Case cases[] = {
      {"nothing readable", {}, 1},
      {"native SSE2 processor",
       {{"hw.optional.sse", 1}, {"hw.optional.sse2", 1}, {"sysctl.proc_native", 1}},
       4},
      {"translated process", {{"hw.optional.sse", 1}, {"hw.optional.sse2", 1}, {"sysctl.proc_native", 0}}, 2},
      {"AltiVec processor", {{"hw.optional.altivec", 1}, {"sysctl.proc_native", 1}}, 2},
      {"SSE without the SSE2 setting", {{"hw.optional.sse", 1}}, 3},
      {"SSE but SSE2 reported absent: the later no wipes the yes", {{"hw.optional.sse", 1}, {"hw.optional.sse2", 0}}, 1},
      {"AltiVec reported 0 on SSE2", {{"hw.optional.altivec", 0}, {"hw.optional.sse", 1}, {"hw.optional.sse2", 1}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Probe(c.settings), c.type);
  }
}

TEST(ZDSPObjectProbe, TheSystemProbeAnswersOnceAndTheSameEveryTime) {
  const int first = ZDSPObject::GetProcessorType();
#if defined(__x86_64__)
  EXPECT_EQ(first, ZDSPObject::kProcessorSSE2);
#endif
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ZDSPObject::GetProcessorType(), first);
}

}  // namespace
