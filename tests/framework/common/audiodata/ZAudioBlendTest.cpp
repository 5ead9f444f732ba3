#include <boost/shared_ptr.hpp>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudioDataSupport.h"
#include "LooperSupport.h"
#include "TestSupport.h"
#include "ZAudioBlend.h"
#include "ZClassRegistry.h"
#include "ZBuffer.h"
#include "ZEnvelope.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using tarvo::ZAudioBlend;
using tarvo::ZBuffer;
using tarvo::ZEnvelope;
using tarvo::ZXMLDocument;
using tarvo::ZXMLElement;
using tarvo::test::kAccumulated;
using tarvo::test::ParseXML;

namespace {

std::unique_ptr<ZAudioBlend> FromXML(const std::string& text) {
  return std::unique_ptr<ZAudioBlend>(new ZAudioBlend(ParseXML(text), nullptr));
}

void Fill(ZBuffer& b, float value) {
  for (uint32_t i = 0; i < b.GetLength(); ++i) b.GetData()[i] = value;
}

// The gains the blend applies from `position` on: the incoming one with silence going out, then
// the outgoing one with silence coming in.
std::pair<std::vector<float>, std::vector<float>> Gains(ZAudioBlend& blend, uint32_t position, uint32_t count) {
  ZBuffer one(count, "one"), zero(count, "zero"), out(count, "out");
  Fill(one, 1.0f);
  blend.Blend(&out, &zero, &one, 0, 0, 0, position, count);
  std::vector<float> in(out.GetData(), out.GetData() + count);
  blend.Blend(&out, &one, &zero, 0, 0, 0, position, count);
  return {in, std::vector<float>(out.GetData(), out.GetData() + count)};
}

TEST(ZAudioBlend, TheDefaultBlendIsAnEqualPowerCrossfadeOf512Frames) {
  std::unique_ptr<ZAudioBlend> blend = FromXML("<blend></blend>");
  EXPECT_EQ(blend->GetFrameCount(), 512u);
  EXPECT_FALSE(blend->IsBypassed());
  auto gains = Gains(*blend, 0, 512);
  for (int k = 0; k < 512; ++k) {
    const double x = 8.0 * k / 4096.0;
    ASSERT_NEAR(gains.first[size_t(k)], std::sqrt(x), kAccumulated) << k;
    ASSERT_NEAR(gains.second[size_t(k)], std::sqrt(1.0 - x), kAccumulated) << k;
    ASSERT_NEAR(gains.first[size_t(k)] * gains.first[size_t(k)] + gains.second[size_t(k)] * gains.second[size_t(k)], 1.0,
                kAccumulated)
        << k;
  }
}

TEST(ZAudioBlend, APartOfTheCrossfadeStartsAtItsOwnTableEntry) {
  ZAudioBlend blend;
  auto gains = Gains(blend, 256, 256);
  EXPECT_NEAR(gains.first[0], std::sqrt(0.5), kAccumulated);
  EXPECT_NEAR(gains.second[0], std::sqrt(0.5), kAccumulated);
  EXPECT_NEAR(gains.first[255], std::sqrt(4088.0 / 4096.0), kAccumulated);
}

TEST(ZAudioBlend, TheOutputMayBeOneOfTheInputsAndOnlyItsStretchChanges) {
  ZAudioBlend blend;
  ZBuffer incoming(64, "in"), outgoing(64, "out"), separate(64, "separate"), copy(64, "copy");
  for (int i = 0; i < 64; ++i) {
    incoming.GetData()[i] = std::sin(0.3f * float(i));
    outgoing.GetData()[i] = std::cos(0.2f * float(i));
  }
  copy.Copy(&outgoing);
  Fill(separate, 7.0f);
  blend.Blend(&separate, &copy, &incoming, 10, 10, 20, 100, 32);
  blend.Blend(&outgoing, &outgoing, &incoming, 10, 10, 20, 100, 32);
  for (int i = 10; i < 42; ++i) ASSERT_EQ(outgoing.GetData()[i], separate.GetData()[i]) << i;
  for (int i : {0, 9, 42, 63}) {
    EXPECT_EQ(separate.GetData()[i], 7.0f) << i;
    EXPECT_EQ(outgoing.GetData()[i], copy.GetData()[i]) << i;
  }
}

TEST(ZAudioBlend, XMLSetsTheLengthAndEitherEnvelope) {
  std::unique_ptr<ZAudioBlend> blend =
      FromXML("<blend framecount=\"1024\"><fadeoutenv><point x=\"0\" y=\"0.25\"></point>"
              "<point x=\"1\" y=\"0.25\"></point></fadeoutenv></blend>");
  EXPECT_EQ(blend->GetFrameCount(), 1024u);
  EXPECT_EQ(blend->GetFadeIn()->CountPoints(), 2);
  EXPECT_EQ(blend->GetFadeIn()->GetPoint(1)->y, 1.0f);
  auto gains = Gains(*blend, 512, 4);
  EXPECT_NEAR(gains.first[0], std::sqrt(0.5), kAccumulated);
  EXPECT_EQ(gains.second[0], 0.5f);
  EXPECT_NE(blend->GetFadeIn(), ZEnvelope::GetDefaultFadeIn());
}

TEST(ZAudioBlend, ACloneOwnsItsEnvelopes) {
  ZAudioBlend blend;
  blend.SetFrameCount(100);
  std::unique_ptr<ZAudioBlend> clone(blend.Clone());
  EXPECT_EQ(clone->GetFrameCount(), 100u);
  clone->GetFadeIn()->MovePoint(1, 1.0f, 0.5f);
  EXPECT_EQ(blend.GetFadeIn()->GetPoint(1)->y, 1.0f);
  EXPECT_EQ(ZAudioBlend::GetDefaultBlend()->GetFadeIn()->GetPoint(1)->y, 1.0f);
  EXPECT_NE(clone->GetFadeOut(), blend.GetFadeOut());
}

TEST(ZAudioBlend, TheApplicationMakesItFromXMLByItsBareName) {
  tarvo::test::TestApp app;
  tarvo::ZClassRegistry* registry = app.GetClassRegistry();
  boost::shared_ptr<tarvo::ZObject> made =
      registry->Create("ZAudioBlend", ParseXML("<blend framecount=\"1024\"></blend>"));
  auto* blend = dynamic_cast<ZAudioBlend*>(made.get());
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(blend->GetFrameCount(), 1024u);
  EXPECT_STREQ(blend->GetClassName(), "ZObject");
  EXPECT_FALSE(registry->IsRegistered("ZAudioBlendClass"));
}

// A frame count of 0 put every table position at infinity or NaN; such a blend now has nothing to
// fade over: it is bypassed and Blend leaves the output alone. XML that asks for 0 frames or less
// (or for something that is not a number) gets the default length.
TEST(ZAudioBlend, ABlendOfNoFramesIsBypassed) {
  for (const char* value : {"0", "-5", "many"})
    EXPECT_EQ(FromXML(std::string("<blend framecount=\"") + value + "\"></blend>")->GetFrameCount(), 512u) << value;
  ZAudioBlend blend;
  blend.SetFrameCount(0);
  EXPECT_TRUE(blend.IsBypassed());
  ZBuffer out(8, "out"), a(8, "a"), b(8, "b");
  Fill(out, 3.0f);
  Fill(a, 1.0f);
  blend.Blend(&out, &a, &b, 0, 0, 0, 0, 8);
  ZAudioBlend normal;
  normal.Blend(&out, &a, &b, 0, 0, 0, 0, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out.GetData()[i], 3.0f);
}

}  // namespace
