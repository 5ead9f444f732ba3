/*
 * Reduces an audio source to one minimum and one maximum per bucket of frames on a background
 * thread, then turns these points into contour paths for drawing. StartThread launches Reduce,
 * which fills the points in order and then has BuildBlockPaths prepare the shared paths. mProgress
 * links both sides: readers that find it at 0 start the thread, GetPaths answers once it is above
 * 0, and the precomputed paths may be used only at 1.0. A path request is split by LayOut, and
 * pieces without a precomputed path go through MakePaths, which reads the points with GetUpper and
 * GetLower.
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
      mUpperPaths(""),
      mLowerPaths(""),
      mOutlinePaths(""),
      mCancelled(false) {
  if (!mSource) ZTHROW(-1, "A waveform overview needs a source");
  if (framesPerPoint < 1) ZTHROW(-1, "A waveform overview needs at least one frame per point");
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
    // A constructor that raises gets no destructor call, so the buffers made so far are freed
    // here. mLower may then hold one more than mUpper, which is why FreePoints walks each list by
    // its own count.
    FreePoints();
    throw;
  }
}

void ZRedux::FreePoints() {
  for (int i = 0; i < mUpper.Count(); ++i) delete mUpper.GetAt(i);
  mUpper.Clear();
  for (int i = 0; i < mLower.Count(); ++i) delete mLower.GetAt(i);
  mLower.Clear();
}

// The flag goes first, or the wait would last for the whole computation. The points are freed only
// after the thread has ended, because Reduce writes to them through plain pointers.
ZRedux::~ZRedux() {
  mCancelled.store(true);
  WaitUntilDone();
  mThread.reset();
  FreePoints();
}

// Answers the value loaded before any start, so the call that begins the computation still returns
// 0.
float ZRedux::GetProgress() {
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
  // With 256 frames per point, frame 1000 falls in bucket 3, which covers frames 768 to 1023.
  const int64_t index = frame / mFramesPerPoint;
  // A source that grew after construction has frames beyond the last point.
  if (!points || index >= int64_t(points->GetLength())) return 0.0f;
  return LoadPoint(points->GetData() + index);
}

float ZRedux::GetLower(int channel, int64_t frame) { return ReadPoint(mLower, channel, frame); }

float ZRedux::GetUpper(int channel, int64_t frame) { return ReadPoint(mUpper, channel, frame); }

// Splits a request at block boundaries. For start 1000 and length 100000 the head is 1000 to
// 32768, whole blocks start at 32768 and 65536, and the tail is the 2696 frames from 98304 to
// 101000.
std::vector<ZRedux::Piece> ZRedux::LayOut(const ZRange& request) const {
  std::vector<Piece> pieces;
  const int64_t start = request.start;
  const int64_t end = start + request.length;
  int64_t block = start < 0 ? 0 : start / kBlockFrames;
  const int64_t inBlock = start % kBlockFrames;  // with the sign of the start
  int64_t next = start;
  // next moves only when a piece is added, so each piece begins where the one before it ended.
  auto add = [&pieces, &next](int64_t from, int64_t length, bool whole) {
    if (length <= 0) return;
    pieces.push_back(Piece{from, length, whole});
    next = from + length;
  };
  if (inBlock != 0) {
    // The head is cut at the request's end: start 1000 with length 500 yields this single piece
    // and no tail. A start of -100 has the remainder -100, so its head can be 32868 frames long
    // and still ends at 32768.
    add(start, std::min(kBlockFrames - inBlock, end - start), false);
    ++block;
  }
  const int64_t lastBlock = (end - 1) / kBlockFrames;
  // Shorter requests get no whole blocks: 0 to 65536 is exactly two blocks, not more, and comes
  // out as one tail piece of 65536 frames.
  if (end - (start - inBlock) > 2 * kBlockFrames)
    for (; block < lastBlock; ++block) add(next, kBlockFrames, true);
  if (next < end) add(next, end - next, false);
  return pieces;
}

// The channel is unused because the layout depends on the range alone. A null request answers 1
// with no pieces.
int ZRedux::GetPaths(boost::shared_ptr<ZRange> request, int, ZLockedVector<boost::shared_ptr<ZRange>>& pieces) {
  pieces.Clear();
  if (!(mProgress.load(std::memory_order_acquire) > 0.0f)) {
    StartThread();
    return 0;
  }
  if (!request) return 1;
  for (const Piece& piece : LayOut(*request))
    pieces.PushBack(boost::shared_ptr<ZRange>(new ZRange(piece.start, piece.length)));
  return 1;
}

int ZRedux::GetPaths(boost::shared_ptr<ZRange> request, int channel, ZLockedVector<boost::shared_ptr<ZRange>>& pieces,
                     PathList& upper, PathList& lower, PathList& outline) {
  pieces.Clear();
  upper.Clear();
  lower.Clear();
  outline.Clear();
  if (!(mProgress.load(std::memory_order_acquire) > 0.0f)) {
    StartThread();
    return 0;
  }
  if (!request) return 1;
  // Below 1.0 the computation may still be adding to the block lists, so they must not be read.
  // This acquire pairs with the release store at the end of Reduce, which makes the finished lists
  // visible here.
  const bool complete = mProgress.load(std::memory_order_acquire) >= 1.0f;
  for (const Piece& piece : LayOut(*request)) {
    boost::shared_ptr<ZRange> range(new ZRange(piece.start, piece.length));
    boost::shared_ptr<ZPath> up, down, around;
    if (piece.wholeBlock && complete) {
      const int64_t block = piece.start / kBlockFrames;
      // These paths are the stored objects, not copies, so a caller that altered one would alter
      // it for later requests too.
      up = BlockPath(mUpperPaths, channel, block);
      down = BlockPath(mLowerPaths, channel, block);
      around = BlockPath(mOutlinePaths, channel, block);
    }
    // Blocks not precomputed yet (or of a channel the overview has not) are built like the ends.
    if (!up || !down || !around) MakePaths(range, channel, up, down, around);
    pieces.PushBack(range);
    upper.PushBack(up);
    lower.PushBack(down);
    outline.PushBack(around);
  }
  return 1;
}

// Null tells GetPaths to build the piece itself. That covers blocks past the end of the source and
// blocks below 0, which LayOut yields for a request starting at a negative multiple of 32768.
boost::shared_ptr<ZPath> ZRedux::BlockPath(ChannelPaths& paths, int channel, int64_t block) const {
  if (channel < 0 || channel >= paths.Count()) return boost::shared_ptr<ZPath>();
  boost::shared_ptr<PathList> blocks = paths.GetAt(channel);
  if (!blocks || block < 0 || block >= blocks->Count()) return boost::shared_ptr<ZPath>();
  return blocks->GetAt(int(block));
}

void ZRedux::MakePaths(boost::shared_ptr<ZRange> piece, int channel, boost::shared_ptr<ZPath>& upper,
                       boost::shared_ptr<ZPath>& lower, boost::shared_ptr<ZPath>& outline) {
  upper.reset(new ZPath);
  lower.reset(new ZPath);
  outline.reset(new ZPath);
  if (!piece) return;
  const int64_t start = piece->start;
  // The last frame is inclusive. A piece of 1024 frames from 0 has last = 1023 and takes offsets
  // 0, 256, 512 and 768, so the upper x values are those and the lower ones 1023, 767, 511 and
  // 255.
  const int64_t last = start + piece->length - 1;
  // The upper contour runs left to right, the lower one right to left from the piece's last frame.
  for (int64_t offset = 0; start + offset < last; offset += kContourStep) {
    upper->LineTo(float(offset), -GetUpper(channel, start + offset));
    lower->LineTo(float((last - start) - offset), -GetLower(channel, last - offset));
  }
  // Joins the contours into one loop. In the 1024-frame example with buckets of 256, it leaves the
  // upper contour at 768, meets the zero line at 1024, follows the lower contour from 1023 to 255,
  // meets the zero line at -1 and returns to the upper start.
  const float bucket = float(mFramesPerPoint);
  outline->AddPath(*upper);
  outline->LineTo(upper->GetLastX() + bucket, 0.0f);
  outline->LineTo(lower->GetFirstX(), lower->GetFirstY());
  outline->AddPath(*lower);
  outline->LineTo(lower->GetLastX() - bucket, 0.0f);
  outline->LineTo(upper->GetFirstX(), upper->GetFirstY());
  outline->Close();
}

// Progress stays 0 until the first bucket is done, so a repeated call may find the thread already
// made; StartThread then does nothing.
void ZRedux::Start() {
  if (mProgress.load(std::memory_order_acquire) == 0.0f) StartThread();
}

// mThread stays set after the thread has ended, so a computation that failed is not tried again.
// The test takes no lock and relies on the class's thread rule.
void ZRedux::StartThread() {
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

// Runs on the background thread: first the points, which bring the progress to 0.5, then the block
// paths. A source without frames skips the points and goes straight to 1.0.
void ZRedux::Reduce() {
  const int32_t channels = mSource->GetChannelCount();
  const int64_t length = mSource->GetLength();
  if (channels >= 1 && length > 0 && mPointCount > 0) {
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
    while (!mCancelled.load(std::memory_order_relaxed)) {
      // The position is passed each time because other readers may move the source's own. With
      // ZRawData as the source, a last bucket running past the end has its buffers cleared first,
      // so samples of the previous bucket do not linger in it.
      mSource->ReadChannels(buffers.data(), channels, uint32_t(mFramesPerPoint), position);
      for (int c = 0; c < kept; ++c) {
        float smallest, largest;
        gain->ScaleMinMax(*buffers[size_t(c)], 1.0f, &smallest, &largest);
        StorePoint(upper[size_t(c)]->GetData() + point, largest);
        StorePoint(lower[size_t(c)]->GetData() + point, smallest);
      }
      ++point;
      position += mFramesPerPoint;
      // Stored after the bucket's points, with release order, so a reader that loads this value
      // also sees those points. For 1000 frames in buckets of 256 it goes 0.128, 0.256, 0.384 and
      // 0.5.
      mProgress.store(0.5f * (float(std::min(position, length)) / float(length)), std::memory_order_release);
      // The second test protects the point buffers: a source that has grown since construction has
      // more buckets than there are points.
      if (position >= length || point >= mPointCount) break;
    }
    if (mCancelled.load(std::memory_order_relaxed)) return;
  }
  BuildBlockPaths(channels, length);
  if (mCancelled.load(std::memory_order_relaxed)) return;
  // Has to follow the last list change, since this value opens the block lists to readers. A
  // cancelled run returns before it.
  mProgress.store(1.0f, std::memory_order_release);
}

void ZRedux::BuildBlockPaths(int32_t channels, int64_t length) {
  // Rounds up, so 70000 frames make 3 blocks, the last one 4464 frames long.
  const int64_t blocks = length > 0 ? (length + kBlockFrames - 1) / kBlockFrames : 0;
  for (int32_t c = 0; c < channels; ++c) {
    boost::shared_ptr<PathList> upper(new PathList("")), lower(new PathList("")), outline(new PathList(""));
    for (int64_t k = 0; k < blocks; ++k) {
      if (mCancelled.load(std::memory_order_relaxed)) return;
      const int64_t start = k * kBlockFrames;
      boost::shared_ptr<ZRange> piece(new ZRange(start, std::max<int64_t>(0, std::min(kBlockFrames, length - start))));
      boost::shared_ptr<ZPath> up, down, around;
      MakePaths(piece, c, up, down, around);
      upper->PushBack(up);
      lower->PushBack(down);
      outline->PushBack(around);
    }
    // A channel is added only when all its blocks are built, and in channel order, so BlockPath
    // can index by channel and then by block.
    mUpperPaths.PushBack(upper);
    mLowerPaths.PushBack(lower);
    mOutlinePaths.PushBack(outline);
  }
}

}  // namespace tarvo
