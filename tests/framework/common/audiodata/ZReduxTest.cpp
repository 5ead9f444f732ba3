#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MemoryAudioData.h"
#include "PluginLogs.h"
#include "ZAudioData.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZPath.h"
#include "ZRedux.h"
#include "ZSemaphore.h"
#include "log_registry.h"

using tarvo::ZAudioData;
using tarvo::ZBuffer;
using tarvo::ZException;
using tarvo::ZLockedVector;
using tarvo::ZPath;
using tarvo::ZRange;
using tarvo::ZRedux;
using tarvo::ZSemaphore;
using tarvo::test::MemoryAudioData;

namespace {

typedef boost::shared_ptr<ZRange> RangePtr;
typedef boost::shared_ptr<ZPath> PathPtr;
typedef std::vector<std::pair<int64_t, int64_t>> Pieces;

// Audio computed from the frame number, with a hook that runs at the start of every read (on the
// overview's thread), where a test holds the computation or makes the read fail.
class SyntheticAudioData : public ZAudioData {
 public:
  SyntheticAudioData(int32_t channels, int64_t frames) : length(frames), position(0), reads(0), inRead(0) {
    SetChannelCount(channels);
  }
  int64_t GetLength() override { return length; }
  int64_t GetPosition() override { return position; }
  void SetPosition(int64_t frame) override { position = std::max<int64_t>(0, std::min(frame, length)); }
  uint32_t ReadChannels(ZBuffer** buffers, int32_t channels, uint32_t frames, int64_t from) override {
    ++inRead;
    const int index = reads++;
    if (onRead) onRead(from, index);
    if (from >= 0) SetPosition(from);
    const int64_t n = std::min<int64_t>(frames, length - position);
    for (int32_t c = 0; c < channels; ++c) {
      buffers[c]->Clear();
      for (int64_t i = 0; i < n; ++i) buffers[c]->GetData()[i] = Value(c, position + i);
    }
    position += n;
    --inRead;
    return uint32_t(n);
  }
  static float Value(int32_t channel, int64_t frame) { return float((frame * 37 + channel * 11) % 101) / 101.0f; }

  std::function<void(int64_t position, int index)> onRead;
  int64_t length;
  int64_t position;
  std::atomic<int> reads;
  std::atomic<int> inRead;
};

Pieces PiecesOf(const ZLockedVector<RangePtr>& list) {
  Pieces out;
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.GetAt(i)->start, list.GetAt(i)->length);
  return out;
}

boost::shared_ptr<ZRedux> Complete(boost::shared_ptr<ZAudioData> source) {
  boost::shared_ptr<ZRedux> redux(new ZRedux(source, 256));
  redux->Start();
  redux->WaitUntilDone();
  return redux;
}

TEST(ZRedux, PointsHoldEachBucketsExtremesAndTheLastBucketItsZerosToo) {
  // Channel 0 stays above zero and channel 1 below, so the padding of the last bucket shows.
  auto source = MemoryAudioData::Make(2, 1000, [](int32_t c, int64_t i) {
    const float v = 0.5f + 0.4f * std::sin(0.01f * float(i));
    return c == 0 ? v : -v;
  });
  auto redux = Complete(source);
  EXPECT_EQ(redux->GetProgress(), 1.0f);
  EXPECT_EQ(redux->GetFramesPerPoint(), 256);
  EXPECT_EQ(redux->GetChannelCount(), 2);
  const std::vector<float>& left = source->Samples()[0];
  EXPECT_EQ(redux->GetUpper(0, 300), *std::max_element(left.begin() + 256, left.begin() + 512));
  EXPECT_EQ(redux->GetLower(0, 511), *std::min_element(left.begin() + 256, left.begin() + 512));
  EXPECT_EQ(redux->GetUpper(0, 1), *std::max_element(left.begin(), left.begin() + 256));
  EXPECT_EQ(redux->GetUpper(0, 0), 0.0f);  // frame 0 always answers the zero line
  EXPECT_EQ(redux->GetLower(0, 999), 0.0f);
  EXPECT_GT(redux->GetUpper(0, 999), 0.0f);
  EXPECT_EQ(redux->GetUpper(1, 999), 0.0f);
  EXPECT_LT(redux->GetLower(1, 999), 0.0f);
  for (int64_t frame : {int64_t(-5), int64_t(1000), int64_t(1) << 40}) EXPECT_EQ(redux->GetUpper(0, frame), 0.0f);
}

TEST(ZRedux, AnEmptySourceCompletesWithoutPoints) {
  auto redux = Complete(MemoryAudioData::Make(1, 0, [](int32_t, int64_t) { return 1.0f; }));
  EXPECT_EQ(redux->GetProgress(), 1.0f);
  EXPECT_EQ(redux->GetUpper(0, 10), 0.0f);
}

TEST(ZRedux, ACountOfLessThanOneFramePerPointIsRefused) {
  try {
    ZRedux redux(MemoryAudioData::Make(1, 10, [](int32_t, int64_t) { return 1.0f; }), 0);
    ADD_FAILURE() << "nothing raised";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
  }
}

TEST(ZRedux, RequestsAreLaidOutInPiecesThatMeetAtBlockBoundaries) {
  auto redux = Complete(boost::shared_ptr<ZAudioData>(new SyntheticAudioData(1, 200000)));
  struct Row {
    int64_t start, length;
    Pieces pieces;
  } rows[] = {
      {0, 100000, {{0, 32768}, {32768, 32768}, {65536, 32768}, {98304, 1696}}},
      {40000, 30000, {{40000, 25536}, {65536, 4464}}},
      {0, 65536, {{0, 65536}}},
      {0, 65537, {{0, 32768}, {32768, 32768}, {65536, 1}}},
      {40000, 100, {{40000, 100}}},
      {32768, 100, {{32768, 100}}},
      {40000, 0, {}},
      {10000, 100000, {{10000, 22768}, {32768, 32768}, {65536, 32768}, {98304, 11696}}},
  };
  for (const Row& row : rows) {
    ZLockedVector<RangePtr> pieces;
    EXPECT_EQ(redux->GetPaths(RangePtr(new ZRange(row.start, row.length)), 0, pieces), 1);
    EXPECT_EQ(PiecesOf(pieces), row.pieces) << row.start << " " << row.length;
  }
}

struct ViewPoint {
  float x, y;
  bool operator==(const ViewPoint& o) const { return x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& out, const ViewPoint& p) { return out << "(" << p.x << ", " << p.y << ")"; }

// The points of a path in view coordinates (Quartz y negated back); a close is left out.
std::vector<ViewPoint> PointsOf(const ZPath& path, bool* closed = nullptr) {
  struct Walk {
    std::vector<ViewPoint> points;
    bool closed = false;
  } walk;
  CGPathApply(path.GetCGPath(), &walk, [](void* info, const CGPathElement* e) {
    auto* w = static_cast<Walk*>(info);
    if (e->type == kCGPathElementCloseSubpath) w->closed = true;
    else w->points.push_back(ViewPoint{e->points[0].x, -e->points[0].y});
  });
  if (closed) *closed = walk.closed;
  return walk.points;
}

// One full cycle every 40000 frames, both signs, so that buckets differ and cross the zero line.
float Wave(int32_t, int64_t i) { return 0.8f * std::sin(float(i) * 2.0f * float(M_PI) / 40000.0f); }

// The largest or smallest sample of the bucket of 256 frames that holds the frame.
float Bucket(int64_t frame, bool largest) {
  const int64_t first = frame / 256 * 256;
  float extreme = Wave(0, first);
  for (int64_t i = first; i < first + 256; ++i) extreme = largest ? std::max(extreme, Wave(0, i)) : std::min(extreme, Wave(0, i));
  return extreme;
}

TEST(ZRedux, APiecesPathsFollowItsBucketsAndItsOutlineClosesThroughTheZeroLine) {
  auto redux = Complete(MemoryAudioData::Make(1, 200000, Wave));
  ZLockedVector<RangePtr> pieces;
  ZLockedVector<PathPtr> upper, lower, outline;
  ASSERT_EQ(redux->GetPaths(RangePtr(new ZRange(10000, 100000)), 0, pieces, upper, lower, outline), 1);
  EXPECT_EQ(PiecesOf(pieces), (Pieces{{10000, 22768}, {32768, 32768}, {65536, 32768}, {98304, 11696}}));
  ASSERT_EQ(upper.Count(), 4);
  ASSERT_EQ(lower.Count(), 4);
  ASSERT_EQ(outline.Count(), 4);

  // Every piece: the upper contour left to right from the piece's first frame, the lower one right
  // to left from its last, one point every 256 frames (the first point twice: move, then line).
  for (int i = 0; i < 4; ++i) {
    const int64_t start = pieces.GetAt(i)->start, last = start + pieces.GetAt(i)->length - 1;
    std::vector<ViewPoint> up{{0, -Bucket(start, true)}}, down{{float(last - start), -Bucket(last, false)}};
    for (int64_t offset = 0; start + offset < last; offset += 256) {
      up.push_back(ViewPoint{float(offset), -Bucket(start + offset, true)});
      down.push_back(ViewPoint{float(last - start - offset), -Bucket(last - offset, false)});
    }
    EXPECT_EQ(PointsOf(*upper.GetAt(i)), up) << "piece " << i;
    EXPECT_EQ(PointsOf(*lower.GetAt(i)), down) << "piece " << i;

    bool closed = false;
    const std::vector<ViewPoint> around = PointsOf(*outline.GetAt(i), &closed);
    EXPECT_TRUE(closed) << "piece " << i;
    const ViewPoint rightZero{up.back().x + 256, 0}, leftZero{down.back().x - 256, 0};
    const auto right = std::find(around.begin(), around.end(), rightZero);
    const auto left = std::find(around.begin(), around.end(), leftZero);
    ASSERT_NE(right, around.end()) << "piece " << i;
    ASSERT_NE(left, around.end()) << "piece " << i;
    EXPECT_EQ(*(right - 1), up.back());   // from the upper contour's end down to the zero line
    EXPECT_EQ(*(right + 1), down.front());  // then to the lower contour's start
    EXPECT_EQ(*(left - 1), down.back());
    EXPECT_EQ(*(left + 1), up.front());    // back to where the outline began
    EXPECT_EQ(around.back(), up.front());
  }

  // Whole blocks come from the lists made once; the ends are built for each request.
  ZLockedVector<RangePtr> again;
  ZLockedVector<PathPtr> upper2, lower2, outline2;
  redux->GetPaths(RangePtr(new ZRange(10000, 100000)), 0, again, upper2, lower2, outline2);
  EXPECT_EQ(upper2.GetAt(1), upper.GetAt(1));
  EXPECT_EQ(outline2.GetAt(2), outline.GetAt(2));
  EXPECT_NE(upper2.GetAt(0), upper.GetAt(0));
  EXPECT_NE(lower2.GetAt(3), lower.GetAt(3));
}

TEST(ZRedux, APieceOfOneFrameHasEmptyContoursAndAnOutlineOnTheZeroLine) {
  auto redux = Complete(MemoryAudioData::Make(1, 1000, Wave));
  PathPtr up, down, around;
  redux->MakePaths(RangePtr(new ZRange(500, 1)), 0, up, down, around);
  EXPECT_EQ(up->GetCount(), 0);
  EXPECT_EQ(down->GetCount(), 0);
  bool closed = false;
  const std::vector<ViewPoint> points = PointsOf(*around, &closed);
  EXPECT_TRUE(closed);
  EXPECT_NE(std::find(points.begin(), points.end(), ViewPoint{256, 0}), points.end());
  EXPECT_NE(std::find(points.begin(), points.end(), ViewPoint{-256, 0}), points.end());
}

// The overview's thread waits inside a read of the source until the test lets it go on.
class HeldReduxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source.reset(new SyntheticAudioData(1, 4096));
    source->onRead = [this](int64_t position, int index) {
      if (index != holdAt) return;
      arrived.Signal();
      proceed.Wait();
    };
  }
  void TearDown() override {
    if (redux) {
      proceed.Signal();
      redux->WaitUntilDone();
    }
  }

  boost::shared_ptr<SyntheticAudioData> source;
  boost::shared_ptr<ZRedux> redux;
  int holdAt = 0;
  ZSemaphore arrived{"arrived", 0};
  ZSemaphore proceed{"proceed", 0};
};

TEST_F(HeldReduxTest, PiecesWaitForTheFirstBucketAndOneThreadDoesTheWork) {
  redux.reset(new ZRedux(source, 256));
  ZLockedVector<RangePtr> pieces;
  pieces.PushBack(RangePtr(new ZRange(1, 1)));
  EXPECT_EQ(redux->GetPaths(RangePtr(new ZRange(0, 100)), 0, pieces), 0);
  EXPECT_EQ(pieces.Count(), 0);
  arrived.Wait();  // the first read has begun
  EXPECT_EQ(redux->GetPaths(RangePtr(new ZRange(0, 100)), 0, pieces), 0);
  EXPECT_EQ(redux->GetProgress(), 0.0f);
  EXPECT_EQ(redux->GetUpper(0, 10), 0.0f);
  proceed.Signal();
  redux->WaitUntilDone();
  EXPECT_EQ(source->reads.load(), 16);  // one bucket after another, by one thread
  EXPECT_EQ(redux->GetPaths(RangePtr(new ZRange(0, 100)), 0, pieces), 1);
  EXPECT_EQ(PiecesOf(pieces), (Pieces{{0, 100}}));
}

TEST_F(HeldReduxTest, PathsWaitForTheFirstBucketWithAllFourListsEmptied) {
  redux.reset(new ZRedux(source, 256));
  ZLockedVector<RangePtr> pieces;
  ZLockedVector<PathPtr> upper, lower, outline;
  pieces.PushBack(RangePtr(new ZRange(1, 1)));
  upper.PushBack(PathPtr(new ZPath));
  outline.PushBack(PathPtr(new ZPath));
  EXPECT_EQ(redux->GetPaths(RangePtr(new ZRange(0, 5000)), 0, pieces, upper, lower, outline), 0);
  EXPECT_EQ(pieces.Count() + upper.Count() + lower.Count() + outline.Count(), 0);
  arrived.Wait();  // the call started the computation
  proceed.Signal();
  redux->WaitUntilDone();
  EXPECT_EQ(redux->GetPaths(RangePtr(new ZRange(0, 5000)), 0, pieces, upper, lower, outline), 1);
  EXPECT_EQ(PiecesOf(pieces), (Pieces{{0, 5000}}));
  EXPECT_EQ(outline.Count(), 1);
}

TEST_F(HeldReduxTest, PointsReducedSoFarAreFinalAndTheRestReadZero) {
  holdAt = 2;
  redux.reset(new ZRedux(source, 256));
  redux->Start();
  arrived.Wait();
  EXPECT_EQ(redux->GetProgress(), 0.5f * 512.0f / 4096.0f);
  float expected = 0.0f;
  for (int64_t i = 256; i < 512; ++i) expected = std::max(expected, SyntheticAudioData::Value(0, i));
  EXPECT_EQ(redux->GetUpper(0, 300), expected);
  EXPECT_EQ(redux->GetUpper(0, 600), 0.0f);
  proceed.Signal();
  redux->WaitUntilDone();
  EXPECT_EQ(redux->GetProgress(), 1.0f);
  EXPECT_GT(redux->GetUpper(0, 600), 0.0f);
}

// The thread once ran on over an overview that had been destroyed; the destructor now stops the
// computation and waits for its thread, so nothing reads the source after it returns.
TEST(ZRedux, DestroyingAnOverviewMidComputationStopsItsThreadFirst) {
  boost::shared_ptr<SyntheticAudioData> source(new SyntheticAudioData(2, int64_t(1) << 22));
  ZSemaphore started("started", 0);
  source->onRead = [&started](int64_t, int index) {
    if (index == 0) started.Signal();
  };
  boost::shared_ptr<ZRedux> redux(new ZRedux(source, 256));
  redux->Start();
  started.Wait();
  redux.reset();
  EXPECT_EQ(source->inRead.load(), 0);
  const int reads = source->reads.load();
  EXPECT_GE(reads, 1);
  EXPECT_LE(reads, 16384);
  EXPECT_EQ(source.use_count(), 1);
}

// A read that raised once escaped the thread's entry and ended the process; it is now logged to
// "plugin.err" and the overview stays incomplete.
TEST(ZRedux, AFailingSourceIsLoggedAndTheOverviewStaysIncomplete) {
  auto lines = std::make_shared<std::vector<std::string>>();
  tarvo::named_log& err = tarvo::PluginErrorLog();
  err.impl()->add_appender([lines](const std::string&, const std::string& text) { lines->push_back(text); }, 0);
  err.impl()->set_enabled(true);
  tarvo::log_registry::instance().set_caching(false, 0);

  boost::shared_ptr<SyntheticAudioData> source(new SyntheticAudioData(1, 4096));
  source->onRead = [](int64_t, int index) {
    if (index == 1) throw ZException(-1, "disk gone", "ZReduxTest.cpp", __LINE__);
  };
  ZRedux redux(source, 256);
  redux.Start();
  redux.WaitUntilDone();
  EXPECT_EQ(redux.GetProgress(), 0.5f * 256.0f / 4096.0f);

  err.impl()->set_enabled(false);
  tarvo::log_registry::instance().set_caching(true, 256);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ(lines->front(), "Audio Redux Thread stopped: disk gone (code -1)");
}

}  // namespace
