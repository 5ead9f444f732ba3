// Instances of the product's effect types as a DAW drives them through the host side: made,
// initialised and given the first ticks of their applications' timers; their controls by name;
// their settings chunk as text.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "carbon/AlertRecorder.h"
#include "corefoundation/Clock.h"
#include "protools/SFicPlugInChunk.h"
#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace test {

constexpr uint32_t kSettingsChunk = 'xmlC';

// Runs the main run loop for 0.1 s of the virtual clock the whole program runs on
// (VirtualClockEnvironment): the applications' 1/24-second timers fire twice or three times
// (deferred element changes are sent and the queues drained), and so does the MIDI hand-on.
inline void Tick() {
  EXPECT_TRUE(corefoundation::Clock::IsVirtual()) << "the program's ticks run on the virtual clock";
  protools::PlugInBundle::RunMainLoop(0.1);
}

// An initialised instance of the type `id` ("pmAS", ...), its first ticks done and the control
// changes they reported taken. Fails the test (and answers null) when it cannot be made.
inline std::unique_ptr<protools::PlugInInstance> NewCantorel(protools::PlugInBundle& bundle, const char* id,
                                                             const protools::InstanceSetup& setup = {}) {
  std::unique_ptr<protools::PlugInInstance> instance;
  EXPECT_EQ(bundle.NewInstance(bundle.FindType(protools::FourCC(id)), setup, &instance), kDAENoErr) << id;
  if (!instance) return instance;
  EXPECT_EQ(instance->Initialize(), kDAENoErr) << id;
  Tick();
  instance->TakeControlEvents();
  return instance;
}

// The number of the control with that name (any of its forms); 0 when there is none.
inline int32_t ControlNamed(protools::PlugInInstance& instance, const std::string& name) {
  int32_t control = 0;
  return instance.FindControl(name, &control) == kDAENoErr ? control : 0;
}

// The 32-bit value of a control's own value (a continuous value or an index).
inline int32_t ControlValueOf(protools::PlugInInstance& instance, int32_t control, double native) {
  int32_t value = 0;
  EXPECT_EQ(instance.NativeToControlValue(control, native, &value), kDAENoErr) << control;
  return value;
}

// The host sets the named control to its own value `native`.
inline void SetControl(protools::PlugInInstance& instance, const std::string& name, double native) {
  const int32_t control = ControlNamed(instance, name);
  ASSERT_NE(control, 0) << name;
  ASSERT_EQ(instance.SetControlValue(control, ControlValueOf(instance, control, native)), kDAENoErr) << name;
}

// The named control's own value as the host reads it.
inline double ControlNative(protools::PlugInInstance& instance, const std::string& name) {
  const int32_t control = ControlNamed(instance, name);
  int32_t value = 0;
  double native = -1.0;
  EXPECT_EQ(instance.GetControlValue(control, &value), kDAENoErr) << name;
  EXPECT_EQ(instance.ControlValueToNative(control, value, &native), kDAENoErr) << name;
  return native;
}

// The settings chunk as the host stores it, and its text (from byte 56).
inline std::vector<uint8_t> SettingsChunk(protools::PlugInInstance& instance) {
  std::vector<uint8_t> chunk;
  EXPECT_EQ(instance.GetChunk(kSettingsChunk, &chunk), kDAENoErr);
  return chunk;
}
inline std::string SettingsText(protools::PlugInInstance& instance) {
  std::vector<uint8_t> chunk = SettingsChunk(instance);
  return chunk.size() > size_t(kChunkHeaderSize) ? std::string(chunk.begin() + kChunkHeaderSize, chunk.end())
                                                 : std::string();
}

// The value the settings chunk saves for an element of the processing document: "floatvalue" of
// a float, "int32value" (the index) of a discrete one; NaN when the chunk saves no such value.
inline double StoredValue(protools::PlugInInstance& instance, const std::string& element) {
  const std::string text = SettingsText(instance);
  const size_t at = text.find("name=\"" + element + "\" class=\"ZElementClass\"");
  if (at == std::string::npos) return std::nan("");
  const size_t end = text.find('>', at);
  for (const std::string attribute : {"floatvalue=\"", "int32value=\""}) {
    const size_t value = text.find(attribute, at);
    if (value != std::string::npos && value < end) return std::stod(text.substr(value + attribute.size()));
  }
  return std::nan("");
}

// A fixture with the Cantorel bundle loaded and one real-time instance of it made; the alerts are
// cleared before and after each case.
class CantorelInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    carbon::AlertRecorder::Clear();
    ASSERT_TRUE(instance);
  }
  void TearDown() override { carbon::AlertRecorder::Clear(); }

  std::shared_ptr<protools::PlugInBundle> bundle = LoadCantorel();
  std::unique_ptr<protools::PlugInInstance> instance = NewCantorel(*bundle, "psRT");
};

// A settings chunk holding `text`: `header`'s 56 bytes with the size word of the new length.
inline std::vector<uint8_t> SettingsChunkOf(const std::vector<uint8_t>& header, const std::string& text) {
  std::vector<uint8_t> chunk(kChunkHeaderSize + text.size());
  std::copy(header.begin(), header.begin() + kChunkHeaderSize, chunk.begin());
  std::copy(text.begin(), text.end(), chunk.begin() + kChunkHeaderSize);
  const int32_t size = int32_t(chunk.size());
  std::memcpy(chunk.data(), &size, sizeof size);
  return chunk;
}

// `text` with every occurrence of `from` replaced by `to`; fails the test when there is none.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t count = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()), ++count)
    text.replace(at, from.size(), to);
  EXPECT_GT(count, 0u) << from;
  return text;
}

}  // namespace test
}  // namespace tarvo
