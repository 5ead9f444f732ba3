/*
 * Checks ZAudioEDL, a list that places edits of source audio on a timeline and mixes them into one
 * stream, by reading it and comparing sample by sample. The sources hold values computed from the
 * frame number, so an output sample tells which source and frame it came from. Most cases start
 * from a list over the first source, add edits beneath it, call UpdateLength and then read at a
 * position or from the cursor. The helpers IntersectRanges and SplitRanges are tested on their
 * own, and the last case reads one list from two threads.
 */
#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include "AudioDataSupport.h"
#include "MemoryAudioData.h"
#include "ZAudioBlend.h"
#include "ZAudioEDL.h"
#include "ZAudioEdit.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZRedux.h"
#include "ZSemaphore.h"

using tarvo::IntersectRanges;
using tarvo::SplitRanges;
using tarvo::ZAudioBlend;
using tarvo::ZAudioEDL;
using tarvo::ZAudioEdit;
using tarvo::ZAudioMarker;
using tarvo::ZBuffer;
using tarvo::ZException;
using tarvo::ZRange;
using tarvo::ZRedux;
using tarvo::ZSemaphore;
using tarvo::test::MemoryAudioData;
using tarvo::test::Range;

namespace {

using tarvo::test::Raised;

typedef boost::shared_ptr<ZRange> RangePtr;
typedef boost::shared_ptr<ZAudioEdit> EditPtr;
typedef boost::shared_ptr<ZAudioEDL> ListPtr;

// Source A's frame i is 1 + i / 1024, source B's is -(1 + i / 1024): exact, and told apart.
float A(int64_t frame) { return 1.0f + float(frame) / 1024.0f; }
// For frames 0 to 999, A lies in [1, 2) and B in (-2, -1], so neither can be mistaken for silence
// or for the prefill of 9. Dividing by a power of two keeps the values exact in a float, which
// lets the tests compare with equality.
float B(int64_t frame) { return -A(frame); }

// One buffer per channel of `frames` samples, prefilled so that writes show.
struct Buffers {
  Buffers(int channels, uint32_t frames, float fill = 9.0f) {
    for (int c = 0; c < channels; ++c) {
      owned.emplace_back(new ZBuffer(frames, "buffer"));
      for (uint32_t i = 0; i < frames; ++i) owned.back()->GetData()[i] = fill;
      pointers.push_back(owned.back().get());
    }
  }
  float At(int channel, int64_t i) const { return owned[size_t(channel)]->GetData()[i]; }
  ZBuffer** Get() { return pointers.data(); }
  // Owns the buffers that the raw pointers below refer to, so both must live and die together.
  std::vector<std::unique_ptr<ZBuffer>> owned;
  // The array of channel pointers in the form ReadChannels takes it.
  std::vector<ZBuffer*> pointers;
};

class ZAudioEDLTest : public ::testing::Test {
 protected:
  boost::shared_ptr<MemoryAudioData> sourceA = MemoryAudioData::Make(1, 1000, [](int32_t, int64_t i) { return A(i); });
  boost::shared_ptr<MemoryAudioData> sourceB = MemoryAudioData::Make(1, 1000, [](int32_t, int64_t i) { return B(i); });

  // The two-edit list: A over [0, 100) on top, B over [50, 150) beneath, no blends.
  ListPtr TwoEdits() {
    // The edit made by the constructor has index 0 and lies on top; the one added later goes
    // beneath it.
    ListPtr list(new ZAudioEDL(sourceA, Range(0, 100), Range(0, 100)));
    ZAudioEdit::ChannelMap map("vector");
    map.PushBack(0);
    EditPtr b(new ZAudioEdit(sourceB, boost::shared_ptr<ZRedux>(), Range(50, 100), Range(0, 100), map));
    list->AddEdit(b);
    // Until here the length is the 100 frames of the first placement; counting again gives the
    // larger of 0 + 100 and 50 + 100, so 150.
    list->UpdateLength();
    // A new edit has blends of 512 frames switched on, far longer than these edits, and they would
    // mix the layers where the tests expect plain samples.
    for (int i = 0; i < 2; ++i) {
      list->GetEdits().GetAt(i)->SetInBlendEnabled(false);
      list->GetEdits().GetAt(i)->SetOutBlendEnabled(false);
    }
    return list;
  }
};

TEST_F(ZAudioEDLTest, AListOfOneEditTakesThePlacementsLengthAndTheSourcesFormat) {
  sourceA->SetSampleRate(48000.0f);
  sourceA->SetBitDepth(3);
  ZAudioEDL list(sourceA, Range(0, 400), Range(100, 400));
  // The length comes from the placement's 400 frames; the start of 100 belongs to the source range
  // and adds nothing.
  EXPECT_EQ(list.GetLength(), 400);
  EXPECT_EQ(list.GetPosition(), 0);
  EXPECT_EQ(list.GetEdits().Count(), 1);
  EXPECT_EQ(list.GetSortedEdits().Count(), 1);
  // The sorted list holds the same edit objects in another order, not copies, so a change to an
  // edit is seen through both.
  EXPECT_EQ(list.GetEdits().GetAt(0), list.GetSortedEdits().GetAt(0));
  EXPECT_EQ(list.GetMixdownMode(), ZAudioEDL::BYLAYER);
  EXPECT_EQ(list.GetSampleRate(), 48000.0f);
  EXPECT_EQ(list.GetChannelCount(), 1);
  EXPECT_EQ(list.GetBitDepth(), 3);
  EXPECT_TRUE(list.GetIdentity());
  EXPECT_FALSE(list.IsCopy());
  EditPtr edit = list.GetEdits().GetAt(0);
  EXPECT_EQ(edit->GetSource(), sourceA);
  EXPECT_EQ(edit->GetRedux()->GetFramesPerPoint(), 256);
  EXPECT_EQ(edit->GetChannelMap().Count(), 1);
  EXPECT_EQ(*edit->GetSourceRange(), ZRange(100, 400));
}

TEST_F(ZAudioEDLTest, TheCursorIsClampedIntoTheList) {
  ZAudioEDL list(sourceA, Range(0, 100), Range(0, 100));
  // The last valid cursor is the length minus one, so asking for 100 in a list of 100 frames gives
  // 99.
  struct Row {
    int64_t asked, cursor;
  } rows[] = {{-7, 0}, {0, 0}, {99, 99}, {100, 99}, {5000, 99}};
  for (const Row& row : rows) {
    list.SetPosition(row.asked);
    EXPECT_EQ(list.GetPosition(), row.cursor) << row.asked;
  }
  // In a list without frames the last frame is 0 - 1, so the cursor lands on -1 and is not lifted
  // back to 0.
  ZAudioEDL empty(sourceA, Range(0, 0), Range(0, 0));
  empty.SetPosition(3);
  EXPECT_EQ(empty.GetPosition(), -1);
}

TEST_F(ZAudioEDLTest, ReadsRunFromTheCursorAndOnPastTheEndInSilence) {
  ZAudioEDL list(sourceA, Range(0, 100), Range(0, 100));
  // The source goes on after frame 100, and an out-blend would let that material sound past the
  // end, where silence is expected.
  list.GetEdits().GetAt(0)->SetOutBlendEnabled(false);
  Buffers out(1, 20);
  EXPECT_EQ(list.ReadChannels(out.Get(), 1, 10, 40), 10u);
  // A position of -1 reads on from the cursor, which the read at 40 left at 40 + 10 = 50.
  EXPECT_EQ(list.ReadChannels(out.Get(), 1, 10, -1), 10u);
  EXPECT_EQ(out.At(0, 0), A(50));
  EXPECT_EQ(out.At(0, 10), 0.0f);  // cleared whole, beyond the frames read
  // The start of 100 is clamped to 99, so one real frame comes first and four silent ones follow;
  // the count is still 5.
  EXPECT_EQ(list.ReadChannels(out.Get(), 1, 5, 100), 5u);
  EXPECT_EQ(out.At(0, 0), A(99));
  EXPECT_EQ(out.At(0, 1), 0.0f);
  // Only the starting position is clamped: the read itself moves the cursor to 99 + 5 = 104, past
  // the end.
  EXPECT_EQ(list.GetPosition(), 104);
  list.ReadChannels(out.Get(), 1, 5, -1);
  EXPECT_EQ(list.GetPosition(), 109);
  EXPECT_EQ(out.At(0, 0), 0.0f);
}

TEST_F(ZAudioEDLTest, AReadOfNoFramesOnlyClearsAndPositions) {
  ListPtr list = TwoEdits();
  // No such mode exists and a read of frames would raise on it; with no frames to read, the mode
  // is not acted on.
  list->SetMixdownMode(ZAudioEDL::MixdownMode(9));
  Buffers out(1, 4);
  // The buffers are cleared and the cursor is placed even so, and with nothing read it stays at
  // 30.
  EXPECT_EQ(list->ReadChannels(out.Get(), 1, 0, 30), 0u);
  EXPECT_EQ(out.At(0, 0), 0.0f);
  EXPECT_EQ(list->GetPosition(), 30);
}

TEST_F(ZAudioEDLTest, LayersPlayTheTopEditAndSumsAddThemUp) {
  ListPtr list = TwoEdits();
  EXPECT_EQ(list->GetLength(), 150);
  Buffers layered(1, 150);
  list->ReadChannels(layered.Get(), 1, 150, 0);
  list->SetMixdownMode(ZAudioEDL::SUM);
  Buffers summed(1, 150);
  list->ReadChannels(summed.Get(), 1, 150, 0);
  // Over frames 50 to 99 both edits have material. Layers give A(i) alone, while the sum is A(i) +
  // B(i - 50) = 50 / 1024, which a float also holds exactly.
  for (int64_t i = 0; i < 150; ++i) {
    const float a = i < 100 ? A(i) : 0.0f;
    const float b = i >= 50 ? B(i - 50) : 0.0f;
    ASSERT_EQ(layered.At(0, i), i < 100 ? a : b) << i;
    ASSERT_EQ(summed.At(0, i), a + b) << i;
  }
}

TEST_F(ZAudioEDLTest, FindEditAtAnswersTheEditHeardAndItsUncoveredStretch) {
  ListPtr list = TwoEdits();
  EditPtr top = list->GetEdits().GetAt(0), beneath = list->GetEdits().GetAt(1);
  // Frame 60 lies in both edits and belongs to the top one. Frame 120 belongs to the lower edit,
  // whose range starts at 50, but the stretch starts at 100 because the top edit hides what comes
  // before.
  struct Row {
    int64_t frame;
    EditPtr edit;
    ZRange stretch;
  } rows[] = {{60, top, ZRange(0, 100)}, {120, beneath, ZRange(100, 50)}, {149, beneath, ZRange(100, 50)},
              {0, top, ZRange(0, 100)}};
  for (const Row& row : rows) {
    EditPtr edit;
    RangePtr stretch;
    EXPECT_TRUE(list->FindEditAt(row.frame, &edit, &stretch)) << row.frame;
    EXPECT_EQ(edit, row.edit) << row.frame;
    EXPECT_EQ(*stretch, row.stretch) << row.frame;
  }
  EditPtr untouched = top;
  RangePtr kept = Range(1, 2);
  // Ranges exclude their end, so frame 150 is already outside the list; the call then leaves both
  // outputs as they were.
  EXPECT_FALSE(list->FindEditAt(150, &untouched, &kept));
  EXPECT_EQ(untouched, top);
  EXPECT_EQ(*kept, ZRange(1, 2));
}

// The part of a stretch beyond an edit that lies inside it was once lost, so a frame in a gap came
// back with a stretch that reached over an edit.
TEST_F(ZAudioEDLTest, AFrameInAGapComesWithTheGapAroundIt) {
  ListPtr list(new ZAudioEDL(sourceA, Range(0, 100), Range(0, 100)));
  ZAudioEdit::ChannelMap map("vector");
  map.PushBack(0);
  list->AddEdit(EditPtr(new ZAudioEdit(sourceB, boost::shared_ptr<ZRedux>(), Range(300, 100), Range(0, 100), map)));
  list->UpdateLength();
  EditPtr edit;
  RangePtr stretch;
  // The edits cover [0, 100) and [300, 400), so the gap is {100, 200}. Their blends are still
  // enabled and would reach into it, which shows that the stretch is measured on the plain ranges.
  // Unlike past the end, a false answer here does fill in the stretch.
  EXPECT_FALSE(list->FindEditAt(200, &edit, &stretch));
  EXPECT_FALSE(edit);
  EXPECT_EQ(*stretch, ZRange(100, 200));
}

TEST_F(ZAudioEDLTest, RangesIntersectAndSplitAroundTheirOverlap) {
  // Each row gives two ranges, their overlap and what is left on either side. The first two rows
  // swap the arguments and expect the same result. For {0, 300} and {100, 50}, the overlap ends at
  // 150, so the rest after it is {150, 150}.
  struct Row {
    ZRange a, b;
    bool overlap;
    ZRange intersection, before, after;
  } rows[] = {
      {{0, 100}, {50, 100}, true, {50, 50}, {0, 50}, {100, 50}},
      {{50, 100}, {0, 100}, true, {50, 50}, {0, 50}, {100, 50}},
      {{0, 100}, {200, 10}, false, {}, {0, 100}, {200, 10}},
      {{0, 100}, {100, 10}, false, {}, {0, 100}, {100, 10}},   // touching is no overlap
      {{0, 300}, {100, 50}, true, {100, 50}, {0, 100}, {150, 150}},  // both outer parts kept
      {{0, 300}, {0, 100}, true, {0, 100}, {0, 0}, {100, 200}},
      {{0, 100}, {0, 300}, true, {0, 100}, {0, 0}, {100, 200}},
      {{10, 0}, {0, 100}, true, {10, 0}, {0, 10}, {10, 90}},   // no frames, inside the other
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.a.start) + "+" + std::to_string(row.a.length) + " " + std::to_string(row.b.start) +
                 "+" + std::to_string(row.b.length));
    RangePtr b(new ZRange(row.b));
    RangePtr overlap = IntersectRanges(row.a, b);
    ASSERT_EQ(bool(overlap), row.overlap);
    if (overlap) {
      EXPECT_EQ(*overlap, row.intersection);
    }
    RangePtr before, after;
    SplitRanges(row.a, b, &before, &after);
    // A side with nothing left still comes back as a range of length 0 as long as the two ranges
    // differ.
    ASSERT_TRUE(before && after);
    EXPECT_EQ(*before, row.before);
    EXPECT_EQ(*after, row.after);
  }
  RangePtr before, after;
  // Equal ranges are the exception: no remainder exists, and both outputs are empty pointers, so
  // callers must test them before use.
  SplitRanges(ZRange(5, 5), Range(5, 5), &before, &after);
  EXPECT_FALSE(before || after);
  // An empty pointer as the second range counts as no overlap.
  EXPECT_FALSE(IntersectRanges(ZRange(0, 1), RangePtr()));
}

TEST_F(ZAudioEDLTest, TheLengthIsTheLastEndOfAnyEdit) {
  ListPtr list(new ZAudioEDL(sourceA, Range(0, 1), Range(0, 1)));
  list->UpdateLength();
  EXPECT_EQ(list->GetLength(), 1);
  ZAudioEdit::ChannelMap map("vector");
  // The ends are 100 and 101 beside the first edit's 1, so the length becomes 101. The enabled
  // out-blends reach further but do not count. An empty channel map will do, as nothing is read.
  for (int64_t start : {0, 1}) {
    list->AddEdit(EditPtr(new ZAudioEdit(sourceB, boost::shared_ptr<ZRedux>(), Range(start, 100), Range(0, 100), map)));
  }
  list->UpdateLength();
  EXPECT_EQ(list->GetLength(), 101);
}

TEST_F(ZAudioEDLTest, ASumAddsOnlyTheFramesAnEditDelivers) {
  // The source has 50 frames for a placement of 100, so the edit delivers only half of what is
  // asked; the other half must add nothing to the sum.
  auto shortSource = MemoryAudioData::Make(1, 50, [](int32_t, int64_t i) { return A(i); });
  ZAudioEDL list(shortSource, Range(0, 100), Range(0, 100));
  list.SetMixdownMode(ZAudioEDL::SUM);
  Buffers out(1, 100);
  list.ReadChannels(out.Get(), 1, 100, 0);
  EXPECT_EQ(out.At(0, 49), A(49));
  EXPECT_EQ(out.At(0, 50), 0.0f);
}

// In layers, the top edit's out-blend fades its material beyond its range out into the layer
// beneath, as the blend would mix the two.
TEST_F(ZAudioEDLTest, TheTopEditsOutBlendFadesIntoTheLayerBeneath) {
  ListPtr list(new ZAudioEDL(sourceA, Range(0, 300), Range(0, 300)));
  ZAudioEdit::ChannelMap map("vector");
  map.PushBack(0);
  EditPtr beneath(new ZAudioEdit(sourceB, boost::shared_ptr<ZRedux>(), Range(0, 1000), Range(0, 1000), map));
  // With its own blends off, the lower edit is plain material and only the top edit's out-blend
  // shapes the result.
  beneath->SetInBlendEnabled(false);
  beneath->SetOutBlendEnabled(false);
  list->AddEdit(beneath);
  list->UpdateLength();
  Buffers out(1, 1000);
  list->ReadChannels(out.Get(), 1, 1000, 0);
  ZBuffer fading(512, "a"), rising(512, "b"), expected(512, "mix");
  for (int k = 0; k < 512; ++k) {
    fading.GetData()[k] = A(300 + k);
    rising.GetData()[k] = B(300 + k);
  }
  // The second argument fades out and the third fades in. The top edit ends at 300 and the default
  // blend has 512 frames, so the lower layer is heard alone from 812.
  ZAudioBlend().Blend(&expected, &fading, &rising, 0, 0, 0, 0, 512);
  for (int64_t i = 0; i < 300; ++i) ASSERT_EQ(out.At(0, i), A(i)) << i;
  for (int k = 0; k < 512; ++k) ASSERT_EQ(out.At(0, 300 + k), expected.GetData()[k]) << k;
  for (int64_t i = 812; i < 1000; ++i) ASSERT_EQ(out.At(0, i), B(i)) << i;
}

TEST_F(ZAudioEDLTest, ACopyClonesTheEditsAndSharesTheIdentity) {
  ListPtr list = TwoEdits();
  list->SetPosition(42);
  list->SetMixdownMode(ZAudioEDL::SUM);
  list->AddMarker(boost::shared_ptr<ZAudioMarker>(new ZAudioMarker));
  // Copy hands over a raw pointer that the caller has to delete.
  std::unique_ptr<tarvo::ZAudioData> made(list->Copy(7));
  auto* copy = dynamic_cast<ZAudioEDL*>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsCopy());
  EXPECT_EQ(copy->GetIdentity(), list->GetIdentity());
  EXPECT_EQ(copy->GetLength(), 150);
  EXPECT_EQ(copy->GetPosition(), 42);
  // The mode and the markers do not travel with the copy, which starts in BYLAYER without markers,
  // while length and cursor do.
  EXPECT_EQ(copy->GetMixdownMode(), ZAudioEDL::BYLAYER);
  EXPECT_EQ(copy->GetMarkerCount(), 0);
  ASSERT_EQ(copy->GetEdits().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    // The edits are separate objects with equal ranges, so editing the copy leaves the original
    // list alone.
    EXPECT_NE(copy->GetEdits().GetAt(i), list->GetEdits().GetAt(i));
    EXPECT_EQ(*copy->GetEdits().GetAt(i)->GetRange(), *list->GetEdits().GetAt(i)->GetRange());
  }
  EXPECT_EQ(*copy->GetSortedEdits().GetAt(0)->GetRange(), ZRange(0, 100));
  Buffers out(1, 150);
  copy->ReadChannels(out.Get(), 1, 150, 0);
  // Frame 120 is frame 70 of the lower edit. Hearing it unmixed also shows that the disabled
  // blends were carried over, since the top edit's out-blend would reach this frame.
  EXPECT_EQ(out.At(0, 120), B(70));
}

TEST_F(ZAudioEDLTest, UnofferedModesRaiseAfterClearing) {
  ListPtr list = TwoEdits();
  struct Row {
    int mode;
    const char* raised;
  } rows[] = {{3, "-2 Implement ZAudioEDL BYONSET mixdown\n"},
              {4, "-2 Undefined ZAudioEDL mixdown mode\n"},
              {-1, "-2 Undefined ZAudioEDL mixdown mode\n"}};
  for (const Row& row : rows) {
    list->SetMixdownMode(ZAudioEDL::MixdownMode(row.mode));
    Buffers out(1, 8);
    // The read clears the buffers and sets the cursor before it looks at the mode, so after the
    // raise the cursor is at 20 and has not moved on by the 8 frames.
    EXPECT_EQ(Raised([&] { list->ReadChannels(out.Get(), 1, 8, 20); }), row.raised);
    EXPECT_EQ(out.At(0, 0), 0.0f);
    EXPECT_EQ(list->GetPosition(), 20);
  }
  list->SetMixdownMode(ZAudioEDL::SILENT);
  Buffers out(1, 8);
  // Silence is an offered mode: it reports the full count and delivers zeros.
  EXPECT_EQ(list->ReadChannels(out.Get(), 1, 8, 0), 8u);
  EXPECT_EQ(out.At(0, 0), 0.0f);
}

// Lengths and positions past 32 bits were once cut to their low 32 bits.
TEST_F(ZAudioEDLTest, PlacementsBeyond32BitsKeepTheirPlace) {
  // The low 32 bits of this start are just 10, so a position cut to 32 bits would land near the
  // beginning of the list.
  const int64_t far = (int64_t(1) << 32) + 10;
  ZAudioEDL list(sourceA, Range(far, 100), Range(0, 100));
  EXPECT_EQ(list.GetLength(), 100);  // the placement's length
  list.GetEdits().GetAt(0)->SetInBlendEnabled(false);
  list.GetEdits().GetAt(0)->SetOutBlendEnabled(false);
  list.UpdateLength();
  // Counting again turns the length from that of the placement into the end of the edit on the
  // timeline.
  EXPECT_EQ(list.GetLength(), far + 100);
  for (ZAudioEDL::MixdownMode mode : {ZAudioEDL::BYLAYER, ZAudioEDL::SUM}) {
    list.SetMixdownMode(mode);
    Buffers out(1, 20);
    // Starting ten frames early puts the edge inside the buffer: index 9 is silent and index 10
    // holds the first source frame.
    list.ReadChannels(out.Get(), 1, 20, far - 10);
    EXPECT_EQ(out.At(0, 9), 0.0f) << mode;
    EXPECT_EQ(out.At(0, 10), A(0)) << mode;
    EXPECT_EQ(out.At(0, 19), A(9)) << mode;
  }
}

TEST_F(ZAudioEDLTest, AListNeedsASourceAndBothRanges) {
  // Only the leading code is compared, so the wording of the message is free to change.
  EXPECT_EQ(Raised([&] { ZAudioEDL(sourceA, RangePtr(), Range(0, 1)); }).substr(0, 2), "-1");
  EXPECT_EQ(Raised([&] { ZAudioEDL(boost::shared_ptr<tarvo::ZAudioData>(), Range(0, 1), Range(0, 1)); }).substr(0, 2),
            "-1");
}

// Two threads read one list, each at positions of its own; the cursor moves with each read.
TEST_F(ZAudioEDLTest, TwoThreadsReadingOneListEachGetTheirOwnFrames) {
  ZAudioEDL list(sourceA, Range(0, 1000), Range(0, 1000));
  // Starts at zero, so both readers wait until the two signals below and then run at about the
  // same time.
  ZSemaphore gate("gate", 0);
  // Each thread counts in its own element and the totals are read after the joins, so the counters
  // need no lock.
  int wrong[2] = {0, 0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t)
    readers.emplace_back([&, t] {
      Buffers out(1, 32);
      gate.Wait();
      for (int r = 0; r < 200; ++r) {
        // Starts stay below 900, and with 32 frames a read ends at 931 at most, inside the 1000
        // frames of the list.
        const int64_t start = (r * 31 + t * 400) % 900;
        // Placing the cursor and reading must act as one step in the list; otherwise the other
        // thread could move the cursor in between and this buffer would get its frames.
        list.ReadChannels(out.Get(), 1, 32, start);
        for (int i = 0; i < 32; ++i)
          if (out.At(0, i) != A(start + i)) ++wrong[t];
      }
    });
  gate.Signal();
  gate.Signal();
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}

}  // namespace
