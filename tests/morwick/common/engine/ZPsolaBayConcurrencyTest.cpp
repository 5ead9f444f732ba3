// Element changes, preparation, rate changes and resets on the message thread while another thread
// renders: nothing the audio thread uses may be touched beside a block in progress. Run under
// ThreadSanitizer this shows the hand-over is clean; in every build the rendered audio must stay
// finite and the bay must end in a consistent state.
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PsolaBaySupport.h"
#include "TestSignals.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef std::vector<float> Floats;

TEST_F(PsolaBayTest, ChangesFromTheMessageThreadWhileBlocksRenderLeaveTheAudioSound) {
  const uint32_t frames = PsolaGraph::kHostFrames;
  ToneSpec spec;
  spec.frequencyHz = 450.0;
  spec.frames = 64 * frames;
  const Floats tone = HarmonicTone(spec);

  std::atomic<bool> started(false), stop(false);
  std::atomic<int> buffers(0), unsound(0), shortBuffers(0);
  std::thread audio([&] {
    Floats left(frames), right(frames);
    float* outputs[2] = {left.data(), right.data()};
    for (size_t b = 0; !stop.load(); ++b) {
      const float* in = tone.data() + (b % 64) * frames;
      const float* inputs[2] = {in, in};
      if (!graph->looper.ProcessHostBuffer(inputs, outputs, 2, frames)) ++shortBuffers;
      for (uint32_t k = 0; k < frames; ++k)
        if (!std::isfinite(left[k]) || !std::isfinite(right[k])) ++unsound;
      ++buffers;
      started.store(true);
    }
  });
  while (!started.load()) {
  }

  // Every kind of change the message side makes, over and over.
  for (int round = 0; round < 40; ++round) {
    Set("pitchCorrectionOnOff", float(round % 2));
    Set("transposeOnOff", float((round / 2) % 2));
    Set("key", float(round % 12));
    Set("detune", float(round % 50));
    Set("scale", float(round % 4));
    Set("intonation", float(round % 10));
    Set("sourceType", float(round % 5));
    Set("pitchCorrectionTime", float(round * 10));
    Set("PitchShift", float(round * 30 - 600));
    Set("FormantShift", float(600 - round * 30));
    Set("pitchReference", float(round % 3));
    Element("ignoredNotes")->GetZBuffer()->GetData()[round % 12] = float(round % 2);
    Element("ignoredNotes")->SetZBuffer(nullptr, false);
    Deliver();
    if (round % 5 == 0) graph->network->Reset();
    if (round % 7 == 0) graph->network->Prepare();
    if (round % 9 == 0) graph->SendRate(round % 2 ? 48000.0f : 44100.0f);
    if (round % 11 == 0) bay->AddCustomScale(ZString("Round " + std::to_string(round)), {0, 3, 7});
    Deliver();
  }
  const int during = buffers.load();
  while (buffers.load() < during + 4) {
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(unsound.load(), 0);
  EXPECT_EQ(shortBuffers.load(), 0);

  // Afterwards the bay settles as it was told: bypassed, the input passes delayed by the latency.
  Set("pitchCorrectionOnOff", 0);
  Set("transposeOnOff", 0);
  graph->SendRate(44100.0f);
  graph->network->Prepare();
  const int32_t latency = graph->network->GetTotalLatency();
  ASSERT_EQ(latency, 18871);
  const Floats noise = WhiteNoise(size_t(latency) + 2048, 0.5, 4);
  const std::vector<Floats> output = graph->Render({noise, noise});
  for (size_t k = size_t(latency); k < noise.size(); ++k) ASSERT_EQ(output[0][k], noise[k - size_t(latency)]) << k;
}

}  // namespace
