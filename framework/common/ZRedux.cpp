/*
 * Reduces each channel of an audio source to one smallest and one largest sample per bucket of
 * frames, on a background thread. The constructor only allocates the point buffers; Start, or a
 * query made while progress is still zero, starts the thread. The thread stores a bucket's points
 * first and then publishes progress with release order, and readers load progress with acquire
 * order before they look at points. The destructor must stop and join the thread before the
 * buffers go.
 */
#include "ZRedux.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "PluginLogs.h"
#include "ZAudioData.h"
#include "ZBuffer.h"
#include "ZException.h"
#include "ZGain.h"
#include "ZThread.h"

namespace tarvo {

namespace {

// Points are written by the computation while readers may read them: each is one aligned float,
// stored and loaded whole.
void StorePoint(float* at, float value) { __atomic_store(at, &value, __ATOMIC_RELAXED); }

float LoadPoint(const float* at) {
  float value;
  __atomic_load(at, &value, __ATOMIC_RELAXED);
  return value;
}

}  // namespace

ZRedux::ZRedux(boost::shared_ptr<ZAudioData> source, int32_t framesPerPoint)
    : mProgress(0.0f),
      mSource(source),
      mFramesPerPoint(framesPerPoint),
      mPointCount(0),
      mUpper("upper redux"),
      mLower("lower redux"),
      mCancelled(false) {
  if (!mSource) ZTHROW(-1, "A waveform overview needs a source");
  if (framesPerPoint < 1) ZTHROW(-1, "A waveform overview needs at least one frame per point");
  // The division below rounds up so that a partial last bucket gets its own point: 1000 frames at
  // 256 per point give 1255 / 256 = 4 points, the last one for the remaining 232 frames.
  const int64_t length = mSource->GetLength();
  // Whole buckets in 64 bits; a buffer holds at most its 32-bit length of points.
  mPointCount = length > 0 ? std::min<int64_t>((length + framesPerPoint - 1) / framesPerPoint, 0xFFFFFFF0) : 0;
  if (mPointCount <= 0) return;
  try {
    for (int32_t c = 0; c < mSource->GetChannelCount(); ++c) {
      mLower.PushBack(new ZBuffer(uint32_t(mPointCount), "lower redux"));
      mUpper.PushBack(new ZBuffer(uint32_t(mPointCount), "upper redux"));
    }
  } catch (...) {
    // A destructor does not run for an object whose constructor throws, so the buffers already in
    // the lists are deleted here.
    FreePoints();
    throw;
  }
}

// The lists hold plain pointers that this object owns. Clearing them after the deletes leaves no
// dangling entries.
void ZRedux::FreePoints() {
  for (int i = 0; i < mUpper.Count(); ++i) delete mUpper.GetAt(i);
  mUpper.Clear();
  for (int i = 0; i < mLower.Count(); ++i) delete mLower.GetAt(i);
  mLower.Clear();
}

ZRedux::~ZRedux() {
  // The flag comes before the join, so that the loop in Reduce ends early instead of running
  // through the whole source. The points are freed last because the thread writes to them through
  // plain pointers.
  mCancelled.store(true);
  WaitUntilDone();
  mThread.reset();
  FreePoints();
}

float ZRedux::GetProgress() {
  // The value returned is the one read before the thread is started, so the call that starts it
  // still answers 0.
  const float progress = mProgress.load(std::memory_order_acquire);
  if (!(progress > 0.0f)) StartThread();
  return progress;
}

int32_t ZRedux::GetFramesPerPoint() { return mFramesPerPoint; }

int32_t ZRedux::GetChannelCount() { return mSource->GetChannelCount(); }

ZBuffer* ZRedux::PointsOf(ZLockedList<ZBuffer*>& list, int channel) {
  return channel >= 0 && channel < list.Count() ? list.GetAt(channel) : nullptr;
}

float ZRedux::ReadPoint(ZLockedList<ZBuffer*>& list, int channel, int64_t frame) {
  if (mProgress.load(std::memory_order_acquire) == 0.0f) StartThread();
  if (frame <= 0 || frame >= mSource->GetLength()) return 0.0f;
  ZBuffer* points = PointsOf(list, channel);
  // Integer division maps all frames of a bucket to one point: at 256 frames per point, frame 1000
  // reads point 3.
  const int64_t index = frame / mFramesPerPoint;
  // A source that grew after construction has frames beyond the last point.
  if (!points || index >= int64_t(points->GetLength())) return 0.0f;
  return LoadPoint(points->GetData() + index);
}

float ZRedux::GetLower(int channel, int64_t frame) { return ReadPoint(mLower, channel, frame); }

float ZRedux::GetUpper(int channel, int64_t frame) { return ReadPoint(mUpper, channel, frame); }

// Cuts the request at multiples of kBlockFrames. With B for that size, a request from 0.5B of
// length 3B gives pieces of 0.5B, B, B and 0.5B. It answers 0 with no pieces until the first
// bucket is done, and 1 afterwards, also for a null request, which yields no pieces.
int ZRedux::GetPaths(boost::shared_ptr<ZRange> request, int, ZLockedVector<boost::shared_ptr<ZRange>>& pieces) {
  pieces.Clear();
  if (!(mProgress.load(std::memory_order_acquire) > 0.0f)) {
    StartThread();
    return 0;
  }
  if (!request) return 1;
  const int64_t start = request->start;
  const int64_t end = start + request->length;
  int64_t block = start < 0 ? 0 : start / kBlockFrames;
  const int64_t inBlock = start % kBlockFrames;  // with the sign of the start
  int64_t next = start;
  // `next` is the end of the last piece added; an empty or negative length adds nothing and leaves
  // it alone.
  auto add = [&pieces, &next](int64_t from, int64_t length) {
    if (length <= 0) return;
    pieces.PushBack(boost::shared_ptr<ZRange>(new ZRange(from, length)));
    next = from + length;
  };
  if (inBlock != 0) {
    add(start, std::min(kBlockFrames - inBlock, end - start));
    ++block;
  }
  // Using the last frame, not the end, leaves a final whole block to the closing add: from 0 to 3B
  // this is block 2, so the loop adds blocks 0 and 1. When the span, counted from the start of its
  // first block, is at most 2B, the loop is skipped and the rest becomes one piece.
  const int64_t lastBlock = (end - 1) / kBlockFrames;
  if (end - (start - inBlock) > 2 * kBlockFrames)
    for (; block < lastBlock; ++block) add(next, kBlockFrames);
  if (next < end) add(next, end - next);
  return 1;
}

void ZRedux::Start() {
  if (mProgress.load(std::memory_order_acquire) == 0.0f) StartThread();
}

void ZRedux::StartThread() {
  // The thread object stays after the thread has ended, so the computation runs at most once; one
  // that failed is not started again by later queries.
  if (mThread) return;
  mThread.reset(new ZThread("Audio Redux Thread", &ZRedux::ReduxThread, this));
  mThread->SetPriority(2);
  mThread->Start();
}

void ZRedux::WaitUntilDone() {
  if (mThread) mThread->Join();
}

void* ZRedux::ReduxThread(void* overview) {
  ZRedux* self = static_cast<ZRedux*>(overview);
  // Nothing may leave a thread's entry; a failed computation keeps its progress below 1.0.
  try {
    self->Reduce();
  } catch (const ZException& e) {
    TARVO_LOG(PluginErrorLog(), "Audio Redux Thread stopped: " << e.GetMessage().ToStdString() << " (code "
                                                               << e.GetCode() << ")");
  } catch (const std::exception& e) {
    TARVO_LOG(PluginErrorLog(), "Audio Redux Thread stopped: " << e.what());
  } catch (...) {
    TARVO_LOG(PluginErrorLog(), "Audio Redux Thread stopped by an unknown exception");
  }
  return nullptr;
}

void ZRedux::Reduce() {
  const int32_t channels = mSource->GetChannelCount();
  const int64_t length = mSource->GetLength();
  if (channels >= 1 && length > 0 && mPointCount > 0) {
    // One bucket of scratch samples per channel, owned here so that cancelling or an exception
    // releases them.
    std::vector<std::unique_ptr<ZBuffer>> work;
    std::vector<ZBuffer*> buffers;
    for (int32_t c = 0; c < channels; ++c) {
      work.emplace_back(new ZBuffer(uint32_t(mFramesPerPoint), "ZBuffer"));
      buffers.push_back(work.back().get());
    }
    std::unique_ptr<ZGain> gain(ZGain::Create(false));
    // The channels the overview was built with; a source that gained channels since has no points
    // for the new ones.
    const int kept = std::min<int>(channels, mUpper.Count());
    std::vector<ZBuffer*> upper, lower;
    for (int c = 0; c < kept; ++c) {
      upper.push_back(mUpper.GetAt(c));
      lower.push_back(mLower.GetAt(c));
    }
    int64_t point = 0;
    int64_t position = 0;
    // Cancelling is checked once per bucket, so the destructor waits for the bucket in hand at
    // most.
    while (!mCancelled.load(std::memory_order_relaxed)) {
      mSource->ReadChannels(buffers.data(), channels, uint32_t(mFramesPerPoint), position);
      for (int c = 0; c < kept; ++c) {
        float smallest, largest;
        gain->ScaleMinMax(*buffers[size_t(c)], 1.0f, &smallest, &largest);
        StorePoint(upper[size_t(c)]->GetData() + point, largest);
        StorePoint(lower[size_t(c)]->GetData() + point, smallest);
      }
      ++point;
      position += mFramesPerPoint;
      // The loop covers only the first half of the progress scale. With 1000 frames at 256 per
      // point the first bucket gives 0.128, and the fourth, clamped from 1024 to 1000, gives 0.5.
      // The store must follow the points it announces.
      mProgress.store(0.5f * (float(std::min(position, length)) / float(length)), std::memory_order_release);
      // The length was read again for this run and may exceed the one the buffers were sized for;
      // the point count keeps the writes inside them.
      if (position >= length || point >= mPointCount) break;
    }
    if (mCancelled.load(std::memory_order_relaxed)) return;
  }
  // Reached also when there is nothing to reduce, so an empty source counts as finished.
  mProgress.store(1.0f, std::memory_order_release);
}

}  // namespace tarvo
