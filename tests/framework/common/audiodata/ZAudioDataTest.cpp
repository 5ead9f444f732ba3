/*
 * Checks the annotation side of ZAudioData: what fresh data answers, how markers are looked up,
 * and what list copies and CopyMetadata share with their origin. Small builders fill marker and
 * loop records with fixed values, and the tests hang these on channel-less MemoryAudioData, since
 * annotations need no samples. The last test turns to samples and follows mono and stereo writes
 * into the per-channel store of MemoryAudioData. Each test builds its own data, so their order
 * does not matter.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include "MemoryAudioData.h"
#include "ZAudioData.h"
#include "ZBuffer.h"
#include "ZException.h"

using tarvo::ZAudioData;
using tarvo::ZAudioLoop;
using tarvo::ZAudioMarker;
using tarvo::ZAudioRegion;
using tarvo::ZBuffer;
using tarvo::ZException;
using tarvo::ZRange;
using tarvo::test::MemoryAudioData;

namespace {

using tarvo::test::Raised;

typedef boost::shared_ptr<MemoryAudioData> DataPtr;

DataPtr Empty() { return DataPtr(new MemoryAudioData(0, 0.0f)); }

// Audio data that sets nothing of its own, to show what the base starts with.
class BareAudioData : public ZAudioData {
 public:
  int64_t GetLength() override { return 0; }
  int64_t GetPosition() override { return 0; }
  void SetPosition(int64_t) override {}
  uint32_t ReadChannels(ZBuffer**, int32_t, uint32_t, int64_t) override { return 0; }
};

// Flags and extra have the top bit of their 8 and 16 bits set, so a copy that went through a
// signed type of that width would come back negative and fail the comparison.
boost::shared_ptr<ZAudioMarker> Marker(int16_t id, int64_t position, const char* name = "m") {
  boost::shared_ptr<ZAudioMarker> m(new ZAudioMarker);
  m->id = id;
  m->position = position;
  m->name = name;
  m->type = 3;
  m->flags = 0x81;
  m->extra = 0xBEEF;
  return m;
}

// The count of 65535 is the largest unsigned 16-bit value; read as signed 16 bits it would turn
// into -1.
boost::shared_ptr<ZAudioLoop> Loop(int16_t id, int64_t start, int64_t end) {
  boost::shared_ptr<ZAudioLoop> l(new ZAudioLoop);
  l->id = id;
  l->name = "loop";
  l->mode = 1;
  l->count = 65535;
  l->start = start;
  l->end = end;
  return l;
}

TEST(ZAudioData, NewDataHasNoFormatNoAnnotationsAndFindsNothing) {
  ZAudioData* base = new BareAudioData;
  EXPECT_EQ(base->GetSampleRate(), 0.0f);
  EXPECT_EQ(base->GetChannelCount(), 0);
  EXPECT_EQ(base->GetBitDepth(), 0);
  EXPECT_EQ(base->GetMarkerCount(), 0);
  EXPECT_EQ(base->GetLoopCount(), 0);
  EXPECT_EQ(base->GetRegionCount(), 0);
  // With no marker to find, both lookups answer 0, which a caller cannot tell from a marker that
  // really has id 0 or position 0.
  EXPECT_EQ(base->GetMarkerIdAt(0), 0);
  EXPECT_EQ(base->GetMarkerPosition(0), 0);
  EXPECT_EQ(base->Copy(0), nullptr);
  // Deleting through the base pointer relies on ZAudioData having a virtual destructor.
  delete base;
}

TEST(ZAudioData, ReadOnlyCopyIsRefusedEveryTime) {
  DataPtr data = Empty();
  // The second pass shows that the first refusal leaves nothing behind that would let a later call
  // through.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Raised([&] { data->ReadOnlyCopy(); }), "-1 Calling unimplemented ZAudioData::ReadOnlyCopy ");
}

// Ids 5 and 7 share position 1000 and the lookup answers 5, added first; id 5 stands at 1000 and
// 3000 and its position is 1000. Positions must match exactly, so 999 finds nothing, and -1 is an
// id like others, not a sign of failure.
TEST(ZAudioData, MarkerLookupsAnswerTheFirstMatchInListOrder) {
  DataPtr data = Empty();
  data->AddMarker(Marker(5, 1000));
  data->AddMarker(Marker(7, 1000));
  data->AddMarker(Marker(-1, 2000));
  data->AddMarker(Marker(5, 3000));
  struct Row {
    int64_t position;
    int32_t id;
  } rows[] = {{1000, 5}, {999, 0}, {2000, -1}, {3000, 5}, {-1, 0}};
  for (const Row& row : rows) EXPECT_EQ(data->GetMarkerIdAt(row.position), row.id) << row.position;
  EXPECT_EQ(data->GetMarkerPosition(5), 1000);
  EXPECT_EQ(data->GetMarkerPosition(-1), 2000);
  EXPECT_EQ(data->GetMarkerPosition(6), 0);
}

TEST(ZAudioData, ListCopiesShareTheRecordsButNotTheList) {
  DataPtr data = Empty();
  data->AddMarker(Marker(1, 10));
  ZAudioData::MarkerList copy = data->GetMarkers();
  EXPECT_EQ(copy.GetLockName(), "vector");
  // The new record goes into the copied list alone, so the data still counts one marker.
  copy.PushBack(Marker(2, 20));
  EXPECT_EQ(data->GetMarkerCount(), 1);
  // Both lists point at the same record, so a change made through the copy shows in the data.
  copy.GetAt(0)->position = 99;
  EXPECT_EQ(data->GetMarker(0)->position, 99);
  // An index past the end gives an empty pointer instead of raising.
  EXPECT_FALSE(data->GetMarker(1));
}

TEST(ZAudioData, CopyMetadataAppendsOwnRecordsWithTheSourcesValues) {
  DataPtr source = Empty();
  source->AddLoop(Loop(1, 0, 100));
  source->AddLoop(Loop(2, 50, 60));
  source->AddMarker(Marker(9, 400, "cue"));
  DataPtr target = Empty();
  target->AddMarker(Marker(4, 4));

  // The range does not filter: the marker at 400 and the loop from 50 to 60 lie outside {0, 1} and
  // still arrive.
  target->CopyMetadata(source, boost::shared_ptr<ZRange>(new ZRange(0, 1)));

  ASSERT_EQ(target->GetLoopCount(), 2);
  ASSERT_EQ(target->GetMarkerCount(), 2);
  EXPECT_EQ(target->GetRegionCount(), 0);
  EXPECT_EQ(target->GetMarker(0)->id, 4);
  boost::shared_ptr<ZAudioMarker> copied = target->GetMarker(1);
  // A different pointer with equal fields means that the target got a record of its own.
  EXPECT_NE(copied, source->GetMarker(0));
  EXPECT_EQ(copied->id, 9);
  EXPECT_EQ(copied->position, 400);
  EXPECT_TRUE(copied->name == "cue");
  EXPECT_EQ(copied->type, 3);
  EXPECT_EQ(copied->flags, 0x81);
  EXPECT_EQ(copied->extra, 0xBEEF);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(target->GetLoop(i), source->GetLoop(i));
    EXPECT_EQ(target->GetLoop(i)->start, source->GetLoop(i)->start);
    EXPECT_EQ(target->GetLoop(i)->end, source->GetLoop(i)->end);
    EXPECT_EQ(target->GetLoop(i)->count, 65535);
  }
  // Later changes to the source's records stay there.
  source->GetMarker(0)->position = 1;
  source->GetMarker(0)->name = "moved";
  EXPECT_EQ(copied->position, 400);
  EXPECT_TRUE(copied->name == "cue");
}

// Source and target are one list here, so the copying must stop after the records present at the
// start; a walk that followed the growing count would never end. The range may be an empty
// pointer.
TEST(ZAudioData, CopyMetadataFromItselfDoublesEachList) {
  DataPtr data = Empty();
  data->AddLoop(Loop(1, 0, 10));
  data->AddMarker(Marker(2, 20));
  boost::shared_ptr<ZAudioRegion> region(new ZAudioRegion);
  region->start = 5;
  region->length = 6;
  region->offset = 7;
  data->AddRegion(region);
  data->CopyMetadata(data, boost::shared_ptr<ZRange>());
  EXPECT_EQ(data->GetLoopCount(), 2);
  EXPECT_EQ(data->GetMarkerCount(), 2);
  ASSERT_EQ(data->GetRegionCount(), 2);
  // The copy is appended, so index 1 is the new record and index 0 the original.
  EXPECT_EQ(data->GetRegion(1)->offset, 7);
  EXPECT_NE(data->GetRegion(1), region);
}

TEST(ZRWAudioData, MonoAndStereoWritesHandTheirBuffersOnAsChannels) {
  ZBuffer left(4, "left"), right(4, "right");
  for (int i = 0; i < 4; ++i) {
    left.GetData()[i] = 0.1f * float(i);
    right.GetData()[i] = -0.1f * float(i);
  }
  MemoryAudioData stereo(2);
  // Only 3 of the 4 samples are written, so the frame count decides and not the buffer size; the
  // position moves on by the same 3.
  EXPECT_EQ(stereo.WriteStereo(&left, &right, 3), 3u);
  EXPECT_EQ(stereo.Samples()[0], (std::vector<float>{0.0f, 0.1f, 0.2f}));
  // The first sample is negative zero, which compares equal to zero either way.
  EXPECT_EQ(stereo.Samples()[1], (std::vector<float>{-0.0f, -0.1f, -0.2f}));
  EXPECT_EQ(stereo.GetPosition(), 3);

  MemoryAudioData mono(1);
  EXPECT_EQ(mono.WriteMono(&right, 4), 4u);
  EXPECT_EQ(mono.GetLength(), 4);
  // One channel cannot take two buffers: the write is refused, not cut down to the left one.
  EXPECT_EQ(Raised([&] { mono.WriteStereo(&left, &right, 4); }), "0 please pass a buffer per channel");
}

}  // namespace
