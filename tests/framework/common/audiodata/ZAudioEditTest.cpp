/*
 * Checks ZAudioEdit, which places a range of source frames on a timeline, maps source channels to
 * output channels and crossfades at its edges. Read fetches mapped source frames by timeline
 * position, while Render writes the edit with its blends over what the buffers already hold. The
 * fixture makes edits on a shared two-channel source and fills fresh buffers before they are read
 * into, so both written and untouched samples can be recognised. Crossfades are compared with the
 * output of ZAudioBlend on the same material. Further cases cover ownership: what is copied, what
 * a clone shares and how a source is replaced.
 */
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudioDataSupport.h"
#include "MemoryAudioData.h"
#include "ZAudioBlend.h"
#include "ZAudioEDL.h"
#include "ZAudioEdit.h"
#include "ZBuffer.h"
#include "ZEnvelope.h"
#include "ZException.h"
#include "ZRedux.h"

using tarvo::ZAudioBlend;
using tarvo::ZAudioData;
using tarvo::ZAudioEDL;
using tarvo::ZAudioEdit;
using tarvo::ZBuffer;
using tarvo::ZException;
using tarvo::ZRange;
using tarvo::ZRedux;
using tarvo::test::MemoryAudioData;
using tarvo::test::Range;

namespace {

typedef boost::shared_ptr<ZRange> RangePtr;
typedef boost::shared_ptr<ZAudioEdit> EditPtr;

// Sample i of channel 0 is (i + 1) / 16384 and of channel 1 its negative: every frame tells where
// it came from, exactly.
float Source(int32_t channel, int64_t frame) {
  // The source has 10000 frames, so values stay below 1, and adding 1 to the frame keeps frame 0
  // from looking like silence.
  const float v = float(frame + 1) / 16384.0f;
  return channel == 0 ? v : -v;
}

class ZAudioEditTest : public ::testing::Test {
 protected:
  // An edit of two channels placing source frames {sourceStart, length} at {start, length}.
  EditPtr Edit(int64_t start, int64_t sourceStart, int64_t length, std::vector<int> map = {0, 1}) {
    // Entry i names the source channel that feeds output channel i.
    ZAudioEdit::ChannelMap channels("vector");
    for (int entry : map) channels.PushBack(entry);
    // Both ranges get the same length, so a timeline position p plays source frame p - start +
    // sourceStart.
    return EditPtr(new ZAudioEdit(source, boost::shared_ptr<ZRedux>(), Range(start, length), Range(sourceStart, length),
                                  channels));
  }

  // Two buffers of `frames` samples, all `fill`.
  void Prepare(uint32_t frames, float fill) {
    // This frees the earlier buffers, so the pointers handed out before are dead until the list is
    // filled again below.
    owned.clear();
    for (int c = 0; c < 2; ++c) {
      owned.emplace_back(new ZBuffer(frames, "buffer"));
      for (uint32_t i = 0; i < frames; ++i) owned.back()->GetData()[i] = fill;
    }
    buffers = {owned[0].get(), owned[1].get()};
  }
  float At(int channel, int i) { return buffers[size_t(channel)]->GetData()[i]; }

  boost::shared_ptr<MemoryAudioData> source = MemoryAudioData::Make(2, 10000, Source);
  std::vector<std::unique_ptr<ZBuffer>> owned;
  std::vector<ZBuffer*> buffers;
};

TEST_F(ZAudioEditTest, ANewEditHasItsOwnDefaultBlendsBothEnabled) {
  EditPtr edit = Edit(5000, 2000, 1000);
  EditPtr other = Edit(5000, 2000, 1000);
  EXPECT_TRUE(edit->IsInBlendEnabled());
  EXPECT_TRUE(edit->IsOutBlendEnabled());
  EXPECT_EQ(edit->GetInBlend()->GetFrameCount(), 512u);
  EXPECT_NE(edit->GetInBlend(), edit->GetOutBlend());
  EXPECT_NE(edit->GetInBlend(), ZAudioBlend::GetDefaultBlend());
  // The blends lie outside the range: the start moves back by 512 to 4488, and the length grows by
  // 512 on each side to 2024.
  EXPECT_EQ(*edit->GetBlendedRange(), ZRange(5000 - 512, 1000 + 1024));
  edit->GetInBlend()->SetFrameCount(100);
  // Moving a point of the curve, not just the length, shows that the edit's blend has its own
  // envelope too; the default blend's point stays at 1.
  edit->GetInBlend()->GetFadeIn()->MovePoint(1, 1.0f, 0.5f);
  EXPECT_EQ(other->GetInBlend()->GetFrameCount(), 512u);
  EXPECT_EQ(ZAudioBlend::GetDefaultBlend()->GetFrameCount(), 512u);
  EXPECT_EQ(ZAudioBlend::GetDefaultBlend()->GetFadeIn()->GetPoint(1)->y, 1.0f);
  // Only the in-blend changed, so the length is now 1000 + 100 + 512.
  EXPECT_EQ(*edit->GetBlendedRange(), ZRange(5000 - 100, 1000 + 612));
}

TEST_F(ZAudioEditTest, ReadsFollowTheShiftAndTheChannelMap) {
  // Output 0 takes source channel 1. The source has no channel 5, so output 1 is filled with
  // silence.
  EditPtr edit = Edit(5000, 2000, 1000, {1, 5});
  Prepare(16, 9.0f);
  // Position 5010 is 10 frames into the edit, and so source frame 2010; after 16 frames the source
  // stands at 2026.
  EXPECT_EQ(edit->Read(buffers.data(), 2, 16, 5010), 16u);
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(At(0, i), Source(1, 2010 + i)) << i;
    ASSERT_EQ(At(1, i), 0.0f) << i;
  }
  EXPECT_EQ(source->GetPosition(), 2026);  // reads move the source's position
}

TEST_F(ZAudioEditTest, ShiftingTheMapDropsAChannelAndMovesTheOther) {
  EditPtr edit = Edit(0, 0, 1000);
  // The offset is added to the entries, {0, 1} becoming {-1, 0}; a negative entry feeds its output
  // nothing.
  edit->OffsetChannelMap(-1);
  ZAudioEdit::ChannelMap map = edit->GetChannelMap();
  EXPECT_EQ(map.GetLockName(), "vector");
  ASSERT_EQ(map.Count(), 2);
  EXPECT_EQ(map.GetAt(0), -1);
  EXPECT_EQ(map.GetAt(1), 0);
  Prepare(8, 9.0f);
  edit->Read(buffers.data(), 2, 8, 100);
  EXPECT_EQ(At(0, 0), 0.0f);
  EXPECT_EQ(At(1, 0), Source(0, 100));
  Prepare(8, 9.0f);
  edit->Render(buffers.data(), 2, Range(100, 8), RangePtr());
  EXPECT_EQ(At(0, 0), 9.0f);  // Render leaves a channel that takes nothing alone
  EXPECT_EQ(At(1, 0), Source(0, 100));
  // Indexes outside the map are ignored, and the map does not grow to fit them.
  for (int index : {-1, 2}) edit->SetChannelMapEntry(index, 7);
  edit->SetChannelMapEntry(0, 1);
  EXPECT_EQ(edit->GetChannelMap().GetAt(0), 1);
  EXPECT_EQ(edit->GetChannelMap().Count(), 2);
}

// A map shorter than the channels read once indexed past its end; the missing entries now give
// their channels nothing.
TEST_F(ZAudioEditTest, AShortChannelMapGivesTheMissingChannelsNothing) {
  EditPtr edit = Edit(0, 0, 1000, {1});
  Prepare(8, 9.0f);
  // Read clears the output without an entry, whereas Render below leaves it alone, because it
  // writes over material that may belong to other edits.
  edit->Read(buffers.data(), 2, 8, 0);
  EXPECT_EQ(At(0, 3), Source(1, 3));
  EXPECT_EQ(At(1, 3), 0.0f);
  Prepare(8, 9.0f);
  edit->Render(buffers.data(), 2, Range(0, 8), RangePtr());
  EXPECT_EQ(At(1, 3), 9.0f);
}

// Frames before the source's first frame once made the read start at frame 0, shifting all that
// followed; they are now silent and the rest stays in place.
TEST_F(ZAudioEditTest, FramesBeforeTheSourceReadAsSilenceAndTheRestStaysAligned) {
  EditPtr edit = Edit(1000, 100, 1000);
  Prepare(300, 9.0f);
  // Position 700 maps to source frame 100 - 300 = -200, so 200 silent frames come before source
  // frame 0. The silent ones count towards the result.
  EXPECT_EQ(edit->Read(buffers.data(), 2, 300, 700), 300u);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(At(0, i), 0.0f) << i;
  for (int i = 200; i < 300; ++i) ASSERT_EQ(At(0, i), Source(0, i - 200)) << i;
  Prepare(50, 9.0f);
  // Here the whole request lies before the source, from frame -900 on, and the full count still
  // comes back.
  EXPECT_EQ(edit->Read(buffers.data(), 2, 50, 0), 50u);
  EXPECT_EQ(At(1, 49), 0.0f);

  // The in-blend reaches 412 frames before the source's start; the body still plays in place.
  Prepare(1512, 0.0f);
  // The blended range starts at 1000 - 512 = 488, which is source frame -412. The buffers are
  // prefilled with 0 so that fading silence into silence stays 0.
  edit->Render(buffers.data(), 2, Range(488, 1512), RangePtr());
  for (int i = 0; i < 412; ++i) ASSERT_EQ(At(0, i), 0.0f) << i;
  for (int64_t p = 1000; p < 2000; ++p) ASSERT_EQ(At(0, int(p - 488)), Source(0, p - 900)) << p;
}

TEST_F(ZAudioEditTest, ReadingNoFramesDoesNothing) {
  EditPtr edit = Edit(0, 0, 1000);
  Prepare(4, 9.0f);
  // A read of no frames returns before it clears, so the buffers keep their contents.
  EXPECT_EQ(edit->Read(buffers.data(), 2, 0, 10), 0u);
  EXPECT_EQ(At(0, 0), 9.0f);
}

TEST_F(ZAudioEditTest, ARequestInsideTheBodyOnlyCopies) {
  EditPtr edit = Edit(5000, 2000, 1000);
  Prepare(100, 9.0f);
  // The buffer starts at the start of the requested range, so sample 0 is timeline frame 5100 and
  // source frame 2100. The empty second range sets no limit.
  EXPECT_EQ(edit->Render(buffers.data(), 2, Range(5100, 100), RangePtr()), 100u);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(At(0, i), Source(0, 2100 + i));
    ASSERT_EQ(At(1, i), Source(1, 2100 + i));
  }
}

// Over the in-blend region the buffer's material fades out and the edit's (the source frames
// before the source range) fades in, as the blend itself would mix them.
TEST_F(ZAudioEditTest, TheInBlendCrossfadesWhatLiesBeneathWithTheEdit) {
  EditPtr edit = Edit(5000, 2000, 1000);
  Prepare(1000, 0.25f);
  // The limit stops the render at 5000, where the body starts. The result is the 600 frames of the
  // limit, although the first 88 lie before the blend's start at 4488 and stay as they were.
  EXPECT_EQ(edit->Render(buffers.data(), 2, Range(4400, 1000), Range(4400, 600)), 600u);

  ZBuffer beneath(512, "beneath"), material(512, "material"), expected(512, "expected");
  for (int k = 0; k < 512; ++k) {
    beneath.GetData()[k] = 0.25f;
    // The fade uses the 512 source frames just ahead of the source range, 1488 to 1999.
    material.GetData()[k] = Source(0, 2000 - 512 + k);
  }
  ZAudioBlend().Blend(&expected, &beneath, &material, 0, 0, 0, 0, 512);
  for (int i = 0; i < 88; ++i) ASSERT_EQ(At(0, i), 0.25f) << i;
  for (int k = 0; k < 512; ++k) ASSERT_EQ(At(0, 88 + k), expected.GetData()[k]) << k;
  for (int i = 600; i < 1000; ++i) ASSERT_EQ(At(0, i), 0.25f) << i;  // body and beyond: outside the limit
}

TEST_F(ZAudioEditTest, TheOutBlendFadesTheEditOutIntoWhatLiesBeneath) {
  EditPtr edit = Edit(5000, 2000, 1000);
  Prepare(600, -0.5f);
  // The request holds the last 100 frames of the body and then 500 of the 512 blend frames.
  edit->Render(buffers.data(), 2, Range(5900, 600), RangePtr());
  ZBuffer beneath(512, "beneath"), material(512, "material"), expected(512, "expected");
  for (int k = 0; k < 512; ++k) {
    beneath.GetData()[k] = -0.5f;
    material.GetData()[k] = Source(0, 3000 + k);
  }
  // The roles are swapped against the in-blend: the edit fades out and the buffer's material fades
  // in.
  ZAudioBlend().Blend(&expected, &material, &beneath, 0, 0, 0, 0, 512);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(At(0, i), Source(0, 2900 + i)) << i;
  // The curve keeps its full 512 frames when the request cuts it short, so the first 500 samples
  // match the uncut blend.
  for (int k = 0; k < 500; ++k) ASSERT_EQ(At(0, 100 + k), expected.GetData()[k]) << k;
}

// A range that met neither the edit nor its blends once read 0 frames and raised; it is no error.
TEST_F(ZAudioEditTest, WithoutAnInBlendNothingBeforeTheStartIsTouched) {
  EditPtr edit = Edit(5000, 2000, 1000);
  edit->SetInBlendEnabled(false);
  EXPECT_EQ(edit->GetBlendedRange()->start, 5000);
  Prepare(100, 9.0f);
  // The request ends exactly where the edit starts, and as the end is excluded they do not meet.
  EXPECT_EQ(edit->Render(buffers.data(), 2, Range(4900, 100), RangePtr()), 0u);
  EXPECT_EQ(At(0, 99), 9.0f);
  Prepare(200, 9.0f);
  // Of the 200 frames asked for, the edit covers 100, and those land in the second half of the
  // buffer, in step with the timeline.
  EXPECT_EQ(edit->Render(buffers.data(), 2, Range(4900, 200), RangePtr()), 100u);
  EXPECT_EQ(At(0, 99), 9.0f);
  EXPECT_EQ(At(0, 100), Source(0, 2000));
}

// An enabled blend of no frames once failed every render that held its edge; it acts bypassed.
TEST_F(ZAudioEditTest, ABlendOfNoFramesActsBypassed) {
  EditPtr edit = Edit(5000, 2000, 1000);
  edit->GetInBlend()->SetFrameCount(0);
  edit->GetOutBlend()->SetFrameCount(0);
  Prepare(200, 9.0f);
  EXPECT_EQ(edit->Render(buffers.data(), 2, Range(4900, 200), RangePtr()), 100u);
  EXPECT_EQ(At(0, 99), 9.0f);
  EXPECT_EQ(At(0, 100), Source(0, 2000));
  Prepare(200, 9.0f);
  // With a limit given, the result is its 200 frames, though the edit ends at 6000 and the second
  // hundred is not written.
  EXPECT_EQ(edit->Render(buffers.data(), 2, Range(5900, 200), Range(5900, 200)), 200u);
  EXPECT_EQ(At(0, 99), Source(0, 2999));
  EXPECT_EQ(At(0, 100), 9.0f);
}

TEST_F(ZAudioEditTest, RangesAreCopiedInAndOut) {
  EditPtr edit = Edit(5000, 2000, 1000);
  RangePtr range = edit->GetRange();
  // The getter gave out a copy, so this does not move the edit.
  range->start = 1;
  EXPECT_EQ(edit->GetRange()->start, 5000);
  // Empty pointers are ignored and the ranges in place are kept.
  edit->SetRange(RangePtr());
  edit->SetSourceRange(RangePtr());
  EXPECT_EQ(*edit->GetSourceRange(), ZRange(2000, 1000));
  RangePtr stretch = Range(5100, 10);
  // The shift from timeline to source is 2000 - 5000, so 5100 becomes 2100, and the length is
  // unchanged.
  EXPECT_EQ(*edit->ToSourceRange(stretch), ZRange(2100, 10));
  EXPECT_EQ(*edit->FromSourceRange(edit->ToSourceRange(stretch)), *stretch);
  edit->SetRange(stretch);
  // The setter copied the values, so changing the caller's range afterwards has no effect.
  stretch->start = 0;
  EXPECT_EQ(*edit->GetRange(), ZRange(5100, 10));
}

TEST_F(ZAudioEditTest, ACloneSharesTheSourceAndOverviewAndOwnsTheRest) {
  EditPtr edit = Edit(5000, 2000, 1000, {1, 0});
  edit->SetOutBlendEnabled(false);
  edit->GetInBlend()->SetFrameCount(300);
  // Clone returns a raw pointer, which the shared pointer takes over.
  EditPtr clone(edit->Clone(42));
  EXPECT_EQ(clone->GetSource(), edit->GetSource());
  EXPECT_TRUE(clone->GetRedux());
  EXPECT_EQ(clone->GetRedux(), edit->GetRedux());
  EXPECT_EQ(*clone->GetRange(), *edit->GetRange());
  EXPECT_EQ(*clone->GetSourceRange(), *edit->GetSourceRange());
  EXPECT_TRUE(clone->IsInBlendEnabled());
  EXPECT_FALSE(clone->IsOutBlendEnabled());
  EXPECT_EQ(clone->GetInBlend()->GetFrameCount(), 300u);
  EXPECT_EQ(clone->GetChannelMap().GetAt(0), 1);
  // Blend and channel map belong to the clone, so changing them must not reach the edit it came
  // from.
  clone->GetInBlend()->SetFrameCount(10);
  clone->SetChannelMapEntry(0, 0);
  EXPECT_EQ(edit->GetInBlend()->GetFrameCount(), 300u);
  EXPECT_EQ(edit->GetChannelMap().GetAt(0), 1);
}

TEST_F(ZAudioEditTest, EditsSortByTheStartOfTheirBlendedRange) {
  EditPtr a = Edit(1000, 0, 100);
  EditPtr b = Edit(488, 0, 100);
  // Without its in-blend this edit starts at 488, the same as 1000 - 512 for the other. On a tie
  // neither comes before the other, as a strict ordering requires.
  b->SetInBlendEnabled(false);
  EXPECT_FALSE(ZAudioEdit::StartsBefore(a, b));
  EXPECT_FALSE(ZAudioEdit::StartsBefore(b, a));
  a->SetOutBlendEnabled(false);
  // Its start is now 488 - 512 = -24, ahead of 488. The other edit's out-blend only affects its
  // end and so plays no part in the order.
  b->SetInBlendEnabled(true);
  EXPECT_TRUE(ZAudioEdit::StartsBefore(b, a));
  EXPECT_FALSE(ZAudioEdit::StartsBefore(a, b));
}

// Data that cannot copy itself once left the edit with no source at all; it is now shared.
TEST_F(ZAudioEditTest, SetSourcePlaysACopyWhereThereIsOneAndTheDataItselfOtherwise) {
  EditPtr edit = Edit(0, 0, 1000);
  boost::shared_ptr<ZRedux> first = edit->GetRedux();
  auto other = MemoryAudioData::Make(2, 100, [](int32_t, int64_t) { return 0.5f; });
  edit->SetSource(other);
  EXPECT_EQ(edit->GetSource(), other);
  // The overview was built for the earlier source, so a new source brings a new one.
  EXPECT_NE(edit->GetRedux(), first);
  Prepare(4, 9.0f);
  edit->Read(buffers.data(), 2, 4, 0);
  EXPECT_EQ(At(1, 0), 0.5f);

  // A ZAudioEDL can copy itself, so the edit gets a separate list of the same type and not the one
  // passed in.
  boost::shared_ptr<ZAudioData> list(new ZAudioEDL(source, Range(0, 100), Range(10, 100)));
  edit->SetSource(list);
  ASSERT_TRUE(edit->GetSource());
  EXPECT_NE(edit->GetSource(), list);
  EXPECT_TRUE(dynamic_cast<ZAudioEDL*>(edit->GetSource().get()));
  // An empty source is ignored and the edit keeps the one it has.
  edit->SetSource(boost::shared_ptr<ZAudioData>());
  EXPECT_TRUE(edit->GetSource());
}

TEST_F(ZAudioEditTest, AnEditNeedsASourceAndBothRanges) {
  ZAudioEdit::ChannelMap map("vector");
  try {
    ZAudioEdit edit(boost::shared_ptr<ZAudioData>(), boost::shared_ptr<ZRedux>(), Range(0, 1), Range(0, 1), map);
    // Reached only if the constructor did not raise; without it the test would pass silently in
    // that case.
    ADD_FAILURE() << "nothing raised";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
  }
}

}  // namespace
