// ZAudioEDL: an edit decision list: audio data that holds no samples of its own but a list of
// edits (ZAudioEdit), each placing a stretch of some source audio on the list's timeline. Reading
// mixes the edits under the requested frames down into one buffer per channel, as the mixdown
// mode says:
//   SILENT   every frame silent;
//   SUM      the edits' frames added up, blends playing no part;
//   BYLAYER  (every list starts with it) the edits laid over one another, the first added on
//            top, each crossfading across its blends with what lies beneath;
//   BYONSET  not offered: reads raise.
// Frames no edit covers read as silence, also past the list's length.
//
// The list keeps its edits twice: in the order added (the layers, index 0 on top) and sorted by
// ZAudioEdit::StartsBefore. A list and the copies made of it share one identity (ZUniqueId).
//
// Ranges are {start, length} in frames, end exclusive; two ranges overlap when the start of one
// lies at or after the start of the other and before the other's end (a range of no frames
// overlaps a range that holds its start).
//
// Thread rule: edits are added by one thread while nothing reads or searches the list. One lock
// covers the cursor together with each read, so an overview may read the list on its own thread
// beside its owner.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "ZAudioData.h"
#include "ZAudioEdit.h"
#include "ZLockedVector.h"
#include "ZRange.h"
#include "ZSemaphore.h"

namespace tarvo {

class ZUniqueId;

// The overlap of the two ranges, from the later start to the earlier end; null when b is null or
// the ranges do not overlap.
boost::shared_ptr<ZRange> IntersectRanges(const ZRange& a, boost::shared_ptr<ZRange> b);
// The parts of two ranges outside their overlap: `before` the part of the earlier-starting range
// ahead of the overlap, `after` the part beyond the overlap, up to the later of the two ends (so a
// range that holds the other keeps both its outer parts). Ranges that do not overlap come back as
// plain copies, the earlier-starting one in `before`. Equal ranges, or a null b, write nothing.
void SplitRanges(const ZRange& a, boost::shared_ptr<ZRange> b, boost::shared_ptr<ZRange>* before,
                 boost::shared_ptr<ZRange>* after);

class ZAudioEDL : public ZAudioData {
 public:
  enum MixdownMode : int32_t { SILENT = 0, SUM = 1, BYLAYER = 2, BYONSET = 3 };
  typedef ZLockedVector<boost::shared_ptr<ZAudioEdit>> EditList;

  // A list of one edit that plays the frames `sourceRange` of the source at the frames
  // `placement`, with the source's format and a new waveform overview of the source (256 frames
  // per point). Its length is the placement's length. Raises ZException -1 without a source or
  // either range.
  ZAudioEDL(boost::shared_ptr<ZAudioData> source, boost::shared_ptr<ZRange> placement,
            boost::shared_ptr<ZRange> sourceRange);
  // A clone of every edit of the other list, in its layer order; its format, cursor, length and
  // identity; mode BYLAYER; no markers, loops or regions. The option is handed to each edit.
  ZAudioEDL(ZAudioEDL& other, int32_t option);
  ZAudioEDL(const ZAudioEDL&) = delete;
  ZAudioEDL& operator=(const ZAudioEDL&) = delete;
  ~ZAudioEDL() override;

  ZAudioData* Copy(int32_t option) override;  // a new list made by the copy constructor
  int64_t GetLength() override;
  int64_t GetPosition() override;
  // Below 0 gives 0; then at or past the length gives length - 1 (so -1 for an empty list).
  void SetPosition(int64_t position) override;
  void SetChannelCount(int32_t channels) override;
  // Clears every buffer whole, then mixes `frames` frames from `position` (negative: the cursor)
  // by the mode and moves the cursor on by `frames`, past the length if need be; answers `frames`.
  // Reading 0 frames clears and positions only. BYONSET raises ZException -2, any other unknown mode -2 too, both with
  // the buffers cleared and the cursor not moved on.
  uint32_t ReadChannels(ZBuffer** buffers, int32_t channels, uint32_t frames, int64_t position) override;
  // The length becomes the greatest end of the edits' ranges, at least 0.
  virtual void UpdateLength();

  // Appends to both lists; the sorted list is not sorted again.
  void AddEdit(boost::shared_ptr<ZAudioEdit> edit);
  // Appends to `found`, top layer first, each edit whose range (or, with blends, whose blended
  // range) overlaps the range; true when it appended one.
  bool FindEditsInRange(boost::shared_ptr<ZRange> range, EditList* found, bool withBlends);
  // The topmost edit that holds the frame, and the stretch of its range around the frame that no
  // edit above it covers; in a gap, no edit and the stretch of the gap around the frame. True when
  // an edit holds it. At or past the length: false, with both left as they were.
  bool FindEditAt(int64_t position, boost::shared_ptr<ZAudioEdit>* edit, boost::shared_ptr<ZRange>* stretch);

  MixdownMode GetMixdownMode() { return mMode; }
  void SetMixdownMode(MixdownMode mode) { mMode = mode; }
  EditList GetEdits() { return mLayers; }             // a copy, top layer first
  EditList GetSortedEdits() { return mSortedEdits; }  // a copy, by StartsBefore
  boost::shared_ptr<ZUniqueId> GetIdentity() { return mIdentity; }
  bool IsCopy() { return mCopy; }

 private:
  void MoveTo(int64_t position);  // with the lock held
  void SortEdits();
  void MixSum(ZBuffer** buffers, int32_t channels, const ZRange& request);

  EditList mSortedEdits;  // "AudioEdit"
  EditList mLayers;       // index 0 on top
  int64_t mPosition;      // frames
  int64_t mLength;        // frames
  MixdownMode mMode;
  bool mCopy;             // made by the copy constructor
  boost::shared_ptr<ZUniqueId> mIdentity;
  std::unique_ptr<ZSemaphore> mLock;  // "edit list": the cursor and each read
};

}  // namespace tarvo
