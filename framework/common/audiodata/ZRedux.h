// ZRedux: the waveform overview of one audio data source. For every channel it keeps an upper and
// a lower envelope: point i holds the largest and the smallest sample of the i-th bucket of
// GetFramesPerPoint() frames. The points are computed once, in the background, on the thread
// "Audio Redux Thread", which the first read or Start begins; until a point is reduced it reads
// 0.0, afterwards its final value.
//
// Progress: 0 until the first bucket is reduced, then half the fraction of the source reduced
// (at most 0.5), and 1.0 once the whole overview is done. A computation that fails (the source or
// the gain object raises) is logged to "plugin.err" and ends with the progress below 1.0.
//
// A display draws the overview in pieces that GetPaths lays out: whole blocks of 32768 frames
// where a request spans them, built pieces at its ends. Each piece has three paths (MakePaths):
// the upper contour left to right, the lower contour right to left, and the closed outline
// between them, which passes through the zero line one bucket beyond each contour's end. Contours
// take one point every 256 frames of the piece; x counts frames from the piece's start and y is
// the negated sample, so positive samples lie above the zero line. After the points, the
// computation builds the paths of every whole block of every channel once; requests share them.
//
// Thread rule: construct, Start, WaitUntilDone and destroy on the owner's thread; the readers
// (GetProgress, GetUpper, GetLower, GetPaths) on one thread at a time, which starts the
// computation when it has not begun. The computation reads the source with explicit positions;
// the source guards its own position. The destructor stops the computation and waits for it.
#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZLockedList.h"
#include "ZLockedVector.h"
#include "ZPath.h"
#include "ZRange.h"

namespace tarvo {

class ZAudioData;
class ZBuffer;
class ZThread;

class ZRedux {
 public:
  static constexpr int64_t kBlockFrames = 32768;  // frames of one precomputed piece
  static constexpr int64_t kContourStep = 256;    // frames between two points of a contour

  // ceil(length / framesPerPoint) zeroed points per channel, from the source's length and channel
  // count now; nothing is computed yet. Raises ZException -1 without a source or for fewer than 1
  // frame per point.
  ZRedux(boost::shared_ptr<ZAudioData> source, int32_t framesPerPoint);
  virtual ~ZRedux();
  ZRedux(const ZRedux&) = delete;
  ZRedux& operator=(const ZRedux&) = delete;

  virtual float GetProgress();
  virtual int32_t GetFramesPerPoint();
  virtual int32_t GetChannelCount();  // the source's, now
  // The smallest (largest) sample of the bucket that holds the frame; 0.0 for frame 0 and below,
  // at or past the source's length, past the last point, or for a channel the overview has not.
  virtual float GetLower(int channel, int64_t frame);
  virtual float GetUpper(int channel, int64_t frame);
  // Empties `pieces` and fills it with the pieces that cover the request from its start to its
  // end, one after another: a head up to the next multiple of 32768, whole blocks of 32768 where
  // the request ends more than two blocks after the start of its first block (never the block of
  // its last frame), and a tail. Empty pieces are left out. Answers 0, with no pieces, while the
  // progress is 0 (and starts the computation), else 1.
  virtual int GetPaths(boost::shared_ptr<ZRange> request, int channel, ZLockedVector<boost::shared_ptr<ZRange>>& pieces);
  // The same pieces, and with the i-th piece the i-th upper, lower and outline path of the
  // channel: whole blocks from the precomputed paths once the overview is complete, the others
  // built by MakePaths. All four lists are emptied first.
  virtual int GetPaths(boost::shared_ptr<ZRange> request, int channel, ZLockedVector<boost::shared_ptr<ZRange>>& pieces,
                       ZLockedVector<boost::shared_ptr<ZPath>>& upper, ZLockedVector<boost::shared_ptr<ZPath>>& lower,
                       ZLockedVector<boost::shared_ptr<ZPath>>& outline);
  // New upper, lower and outline paths of one piece of the channel.
  virtual void MakePaths(boost::shared_ptr<ZRange> piece, int channel, boost::shared_ptr<ZPath>& upper,
                         boost::shared_ptr<ZPath>& lower, boost::shared_ptr<ZPath>& outline);
  virtual void Start();  // starts the computation when the progress is 0

  void StartThread();  // once; nothing when the thread exists
  // Waits until the computation has ended; nothing when it never started.
  void WaitUntilDone();
  static void* ReduxThread(void* overview);  // the thread's entry; answers null

 private:
  typedef ZLockedVector<boost::shared_ptr<ZPath>> PathList;
  typedef ZLockedVector<boost::shared_ptr<PathList>> ChannelPaths;
  struct Piece {
    int64_t start, length;
    bool wholeBlock;  // a block of kBlockFrames starting at a multiple of it
  };

  std::vector<Piece> LayOut(const ZRange& request) const;
  void Reduce();
  void BuildBlockPaths(int32_t channels, int64_t length);
  boost::shared_ptr<ZPath> BlockPath(ChannelPaths& paths, int channel, int64_t block) const;
  void FreePoints();
  ZBuffer* PointsOf(ZLockedList<ZBuffer*>& list, int channel);
  float ReadPoint(ZLockedList<ZBuffer*>& list, int channel, int64_t frame);

  std::atomic<float> mProgress;
  boost::shared_ptr<ZAudioData> mSource;
  std::unique_ptr<ZThread> mThread;  // made once, by StartThread
  int32_t mFramesPerPoint;
  int64_t mPointCount;               // points per channel
  ZLockedList<ZBuffer*> mUpper;      // owned, one per channel: the largest sample of each bucket
  ZLockedList<ZBuffer*> mLower;      // owned, one per channel: the smallest sample of each bucket
  // Per channel, per block of kBlockFrames: the precomputed paths. Filled by the computation
  // before the progress becomes 1.0 and read only after it has.
  ChannelPaths mUpperPaths;
  ChannelPaths mLowerPaths;
  ChannelPaths mOutlinePaths;
  std::atomic<bool> mCancelled;      // set by the destructor; the computation stops at the next bucket
};

}  // namespace tarvo
