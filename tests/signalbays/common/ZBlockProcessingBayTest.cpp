/*
 * Checks a bay that gathers its input into blocks, processes each full block and gives the result
 * back one block later. Bays are built from XML on the fixture's looper, then a known signal is
 * pushed straight through ProcessBuffer in buffers of chosen lengths, with no graph cycle run. The
 * output is compared with the same signal shifted by one block, and a subclass counts the blocks
 * or stamps their number into the samples to show how often and in which order they were
 * processed. The gathered samples and the fill position live in the bay between buffers, so what
 * one call feeds affects the next until Reset.
 */
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "LooperSupport.h"
#include "ZBlockProcessingBay.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZSignalPort.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef std::vector<float> Floats;

// A block bay whose blocks are numbered: ProcessBlock counts itself and, with `stamp`, writes the
// number of the block into every output sample instead of the copy.
class NumberingBay : public ZBlockProcessingBay {
 public:
  NumberingBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper) : ZBlockProcessingBay(element, looper) {}
  void ProcessBlock() override {
    // Counted before either path, so the first block stamps 1 and a zero in the output can only
    // come from before any block was processed.
    ++blocks;
    if (!stamp) {
      ZBlockProcessingBay::ProcessBlock();
      return;
    }
    for (uint32_t c = 0; c < GetChannelCount(); ++c) {
      ZBuffer* out = OutputBlock(int(c));
      for (uint32_t k = 0; k < out->GetLength(); ++k) out->GetData()[k] = float(blocks);
    }
  }
  using ZBlockProcessingBay::SetLatency;
  int blocks = 0;
  bool stamp = false;
};

// An empty `channels` leaves the attribute out altogether instead of writing an empty one.
std::string BayXML(const std::string& channels) {
  return "<bay name=\"blocks\" class=\"ZBlockProcessingBayClass\"" +
         (channels.empty() ? std::string() : " numchannels=\"" + channels + "\"") + ">\n</bay>\n";
}

class ZBlockProcessingBayTest : public ::testing::Test {
 protected:
  // The maximum buffer is set before the block size, and at 512 frames it is also the longest cut
  // the tests feed to a bay made here.
  std::unique_ptr<NumberingBay> Make(int channels, int32_t blockSize) {
    ParsedXML xml(BayXML(std::to_string(channels)));
    std::unique_ptr<NumberingBay> bay(new NumberingBay(xml.Root(), &app));
    bay->SetMaxBuffer(512);
    bay->SetBlockSize(blockSize);
    return bay;
  }

  // Feeds `signal` on channel 0 (and its negation on channel 1) in buffers of the given lengths,
  // cycling through them, straight into ProcessBuffer; answers channel 0's output.
  Floats Feed(NumberingBay& bay, const Floats& signal, const std::vector<uint32_t>& cuts, Floats* right = nullptr) {
    // Samples are copied in without a check against the import buffer's length, so no cut may
    // exceed the bay's maximum buffer. `cuts` must not be empty, and cuts that are all 0 would
    // never end the loop.
    Floats left;
    size_t position = 0;
    for (size_t i = 0; position < signal.size(); ++i) {
      // The last buffer is cut short at the end of the signal: 3000 frames in cuts of 512 are five
      // full buffers and one of 440.
      const uint32_t n = uint32_t(std::min<size_t>(cuts[i % cuts.size()], signal.size() - position));
      for (uint32_t c = 0; c < bay.GetChannelCount(); ++c) {
        float* in = bay.GetAudioImport(int(c))->GetBuffer()->GetData();
        // With opposite signs on the two channels, samples that land in the wrong channel show up
        // as a wrong sign.
        for (uint32_t k = 0; k < n; ++k) in[k] = c == 0 ? signal[position + k] : -signal[position + k];
      }
      bay.ProcessBuffer(0, n, 0, bay.CountExports());
      for (uint32_t c = 0; c < bay.GetChannelCount(); ++c) {
        EXPECT_EQ(bay.GetAudioExport(int(c))->GetAvailable(), n);
        const float* out = bay.GetAudioExport(int(c))->GetBuffer()->GetData();
        Floats& target = c == 0 ? left : *right;
        if (c == 1 && !right) continue;
        target.insert(target.end(), out, out + n);
      }
      position += n;
    }
    return left;
  }

  // Starts at 1, not 0, so that a zero in the output is always the delay and never a sample of the
  // signal.
  static Floats Ramp(size_t frames) {
    Floats ramp(frames);
    for (size_t k = 0; k < frames; ++k) ramp[k] = float(k + 1);
    return ramp;
  }

  // Keeps the length of the signal, so its last `frames` samples fall off: 1 to 6 delayed by 4
  // gives 0, 0, 0, 0, 1, 2.
  static Floats Delayed(const Floats& signal, size_t frames) {
    Floats out(signal.size(), 0.0f);
    for (size_t k = frames; k < signal.size(); ++k) out[k] = signal[k - frames];
    return out;
  }

  // A fixture member, so that it outlives the bays, which are locals of the tests and are given
  // its address.
  TestApp app;
};

TEST_F(ZBlockProcessingBayTest, ABlockOfFourDelaysSixFramesByFourAndProcessesOnce) {
  std::unique_ptr<NumberingBay> bay = Make(1, 4);
  // Frames 1 to 4 fill the only complete block; 5 and 6 wait in the next one, and the two output
  // frames after the delay are 1 and 2.
  const Floats out = Feed(*bay, {1, 2, 3, 4, 5, 6}, {6});
  EXPECT_EQ(out, (Floats{0, 0, 0, 0, 1, 2}));
  EXPECT_EQ(bay->blocks, 1);
}

TEST_F(ZBlockProcessingBayTest, TheOutputIsTheInputDelayedByOneBlockHoweverTheStreamIsCut) {
  // The cuts include a whole block at a time, single frames, and 511 then 2, where the second
  // buffer crosses the block's edge.
  const std::vector<std::vector<uint32_t>> cuts = {{512}, {1, 3, 7, 512}, {100}, {511, 2}, {1}};
  const Floats signal = Ramp(3000);
  for (const std::vector<uint32_t>& cut : cuts) {
    SCOPED_TRACE(cut.size() == 1 ? std::to_string(cut[0]) : "1, 3, 7, 512");
    std::unique_ptr<NumberingBay> bay = Make(2, 512);
    Floats right;
    EXPECT_EQ(Feed(*bay, signal, cut, &right), Delayed(signal, 512));
    Floats negated(signal.size());
    for (size_t k = 0; k < signal.size(); ++k) negated[k] = -signal[k];
    EXPECT_EQ(right, Delayed(negated, 512)) << "each channel keeps its own samples";
    // 3000 frames hold five whole blocks of 512, which is 2560; the other 440 are still waiting.
    EXPECT_EQ(bay->blocks, 5);
  }
}

TEST_F(ZBlockProcessingBayTest, ABufferSpanningTwoBlocksProcessesBothInOrder) {
  std::unique_ptr<NumberingBay> bay = Make(1, 4);
  bay->stamp = true;
  // One call completes blocks at frames 4 and 8 and leaves three frames gathered, so the loop
  // inside ProcessBuffer has to go round more than once.
  const Floats out = Feed(*bay, Ramp(11), {11});
  EXPECT_EQ(bay->blocks, 2);
  // Frames 4 to 7 come from the first block processed, 8 to 10 from the second.
  EXPECT_EQ(out, (Floats{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2}));
}

TEST_F(ZBlockProcessingBayTest, ABufferOfNoFramesChangesNothing) {
  std::unique_ptr<NumberingBay> bay = Make(1, 4);
  // A value the bay would not set itself, so that the 0 below proves the call wrote the count.
  bay->GetAudioExport(0)->SetAvailable(99);
  bay->ProcessBuffer(0, 0, 0, 1);
  EXPECT_EQ(bay->blocks, 0);
  EXPECT_EQ(bay->GetAudioExport(0)->GetAvailable(), 0u);
  EXPECT_EQ(Feed(*bay, {1, 2, 3, 4, 5}, {5}), (Floats{0, 0, 0, 0, 1})) << "the fill position did not move";
}

// Without blocks the gathering loop could never complete a block; it used to spin for ever.
TEST_F(ZBlockProcessingBayTest, WithoutABlockSizeTheOutputIsSilenceAndNothingIsProcessed) {
  // The bay is built by hand here because Make always sets a block size.
  for (bool sizeSet : {false, true}) {
    SCOPED_TRACE(sizeSet ? "set to 0" : "never set");
    ParsedXML xml(BayXML("1"));
    NumberingBay bay(xml.Root(), &app);
    bay.SetMaxBuffer(8);
    if (sizeSet) bay.SetBlockSize(0);
    float* export0 = bay.GetAudioExport(0)->GetBuffer()->GetData();
    // Leftovers that must be overwritten: the silence has to be written by ProcessBuffer, not
    // merely found in a fresh buffer.
    for (int k = 0; k < 8; ++k) export0[k] = 7.0f;
    EXPECT_EQ(Feed(bay, Ramp(8), {8}), Floats(8, 0.0f));
    EXPECT_EQ(bay.blocks, 0);
  }
}

TEST_F(ZBlockProcessingBayTest, AFixedSizeStaysAndAnAutomaticSizeFollowsTheMaximumBuffer) {
  std::unique_ptr<NumberingBay> bay = Make(1, 512);
  EXPECT_FALSE(bay->IsAutomaticSize());
  bay->SetMaxBuffer(256);
  EXPECT_EQ(bay->GetBlockSize(), 512);
  EXPECT_EQ(bay->GetLatency(), 512);

  // -1 asks for the automatic size, which takes the current maximum of 256 at once.
  bay->SetBlockSize(-1);
  EXPECT_TRUE(bay->IsAutomaticSize());
  EXPECT_EQ(bay->GetBlockSize(), 256);
  bay->SetMaxBuffer(64);
  EXPECT_EQ(bay->GetBlockSize(), 64);
  EXPECT_EQ(bay->GetLatency(), 64);
  EXPECT_EQ(Feed(*bay, Ramp(200), {50}), Delayed(Ramp(200), 64)) << "the blocks were made again at 64";

  bay->SetBlockSize(32);
  ASSERT_TRUE(bay->Prepare());
  EXPECT_TRUE(bay->IsAutomaticSize()) << "preparing hands the size back to the maximum buffer";
  EXPECT_EQ(bay->GetBlockSize(), 32) << "until the next change of it";
  bay->SetMaxBuffer(16);
  EXPECT_EQ(bay->GetBlockSize(), 16);
}

TEST_F(ZBlockProcessingBayTest, ASubclassLatencyIsReportedOnTopOfTheBlock) {
  std::unique_ptr<NumberingBay> bay = Make(2, 512);
  EXPECT_EQ(bay->GetLatency(), 512);
  bay->SetLatency(18359);
  EXPECT_EQ(bay->GetLatency(), 18871);
}

TEST_F(ZBlockProcessingBayTest, ResetStartsAgainFromZeroedBlocks) {
  std::unique_ptr<NumberingBay> bay = Make(1, 4);
  // Leaves 5 and 6 gathered and 3 and 4 still to be given out; without the reset, the next output
  // would begin with 3 and 4.
  Feed(*bay, Ramp(6), {6});
  bay->Reset();
  EXPECT_EQ(Feed(*bay, {9, 9, 9, 9, 9}, {5}), (Floats{0, 0, 0, 0, 9}));
}

TEST_F(ZBlockProcessingBayTest, ItWritesItsHeaderAndClonesItsPortsButNotItsBlocks) {
  std::unique_ptr<NumberingBay> bay = Make(2, 4);
  boost::shared_ptr<ZXMLElement> header = bay->ExtractHeader();
  EXPECT_STREQ(header->GetName(), "bay");
  EXPECT_STREQ(header->GetAttribute("name"), "blocks");
  EXPECT_STREQ(header->GetAttribute("class"), "ZBlockProcessingBayClass");
  EXPECT_STREQ(header->GetAttribute("numchannels"), "2");
  boost::shared_ptr<ZBay> copy = bay->Clone();
  ASSERT_EQ(copy->CountImports(), 2);
  ASSERT_EQ(copy->CountExports(), 2);
  for (int c = 0; c < 2; ++c) {
    EXPECT_STREQ(copy->GetImport(c)->GetName(), "input");
    EXPECT_STREQ(copy->GetExport(c)->GetName(), "output");
  }
  // Cast to the base class only: NumberingBay does not override Clone, so nothing promises a copy
  // of its own type.
  ZBlockProcessingBay* blocks = static_cast<ZBlockProcessingBay*>(copy->AsSignalBay());
  EXPECT_EQ(blocks->GetBlockSize(), 4);
  EXPECT_EQ(blocks->GetChannelCount(), 2u);
}

TEST_F(ZBlockProcessingBayTest, AChannelCountOutsideOneToTwoIsRefused) {
  for (const char* channels : {"", "0", "3", "-1"}) {
    SCOPED_TRACE(channels);
    ParsedXML xml(BayXML(channels));
    try {
      NumberingBay bay(xml.Root(), &app);
      // Reached only when the constructor accepts the count.
      ADD_FAILURE() << "made a bay";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
    }
  }
}

}  // namespace
