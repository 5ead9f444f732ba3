// ZAudioEdit: one piece of an edit decision list (ZAudioEDL). It places the stretch `source range`
// of its source audio at `range` of the list's timeline, maps source channels onto the list's
// channels, and joins its material to what lies under it with two crossfade blends: the in-blend
// over the Fi frames just before the placed start S, the out-blend over the Fo frames just after
// the placed end E. Both blends play source material from outside the source range, since list
// frame p plays source frame p + (source range start - S).
//
// Regions of the timeline (each blend's only while it is enabled):
//   in-blend {S - Fi, Fi}, body {S, E - S}, out-blend {E, Fo},
//   blended range from S - Fi (or S) to E + Fo (or E).
// Body frames are copied unchanged; only the blends weight material.
//
// Channel map: entry i is the source channel that feeds list channel i; an entry below 0, not
// below the source's channel count, or missing (a map shorter than the list's channels) gives that
// channel nothing from this edit.
//
// Every constructor and setter keeps its own copy of a range, and every getter hands out a new
// copy. A new edit starts with clones of the default blend, both enabled (no preferences choose
// others). The waveform overview of the source is made on the first GetRedux.
//
// Thread rule: one thread at a time per edit; the source guards its own position, so edits that
// share a source may be read from different threads.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZLockedVector.h"
#include "ZRange.h"

namespace tarvo {

class ZAudioBlend;
class ZAudioData;
class ZBuffer;
class ZRedux;

class ZAudioEdit {
 public:
  typedef ZLockedVector<int> ChannelMap;

  // Shares the source and the overview (which may be empty); keeps copies of the ranges and the
  // map's entries. Raises ZException -1 without a source or either range.
  ZAudioEdit(const boost::shared_ptr<ZAudioData>& source, const boost::shared_ptr<ZRedux>& overview,
             const boost::shared_ptr<ZRange>& range, const boost::shared_ptr<ZRange>& sourceRange,
             ChannelMap& channelMap);
  // Shares the other's source and overview (making the overview first when it has none); owns
  // copies of its ranges, blends and map. The option has no effect.
  ZAudioEdit(ZAudioEdit& other, int option);
  virtual ~ZAudioEdit();
  ZAudioEdit(const ZAudioEdit&) = delete;
  ZAudioEdit& operator=(const ZAudioEdit&) = delete;

  virtual ZAudioEdit* Clone(int option);  // the caller owns the copy

  // Reads `frames` frames of the source for the list frames from `position` on into sample 0 on
  // of `channelCount` buffers through the channel map, without blends; a channel that takes
  // nothing is cleared. List frames whose source frame lies before the source's first frame read
  // as silence, and the frames after them stay in place. Answers the frames delivered: that
  // silence and what the source read. Reading 0 frames does nothing.
  virtual uint32_t Read(ZBuffer** buffers, int channelCount, uint32_t frames, int64_t position);
  // Draws the edit with its blends into buffers that hold what lies under it, buffer frame 0 being
  // list frame range.start: over the part of the range that the blended range (or the limit, when
  // given) covers, the body overwrites, the in-blend fades the buffer out and the edit in, the
  // out-blend fades the edit out and the buffer in. Channels that take nothing, frames outside
  // the work, and bypassed blends leave the buffers as they were. Answers the frames worked on;
  // 0, doing nothing, when the range does not meet them.
  virtual uint32_t Render(ZBuffer** buffers, int channelCount, const boost::shared_ptr<ZRange>& range,
                          const boost::shared_ptr<ZRange>& limit);

  virtual boost::shared_ptr<ZRange> GetSourceRange();
  virtual boost::shared_ptr<ZRange> GetRange();
  virtual boost::shared_ptr<ZRange> GetBlendedRange();
  virtual boost::shared_ptr<ZAudioData> GetSource();
  virtual boost::shared_ptr<ZRedux> GetRedux();  // made with 256 frames per point when missing
  virtual bool IsInBlendEnabled();
  virtual bool IsOutBlendEnabled();
  virtual ChannelMap GetChannelMap();  // a copy, its lock named "vector"
  // A stretch of the timeline in source frames, and back; null for null.
  virtual boost::shared_ptr<ZRange> ToSourceRange(const boost::shared_ptr<ZRange>& range);
  virtual boost::shared_ptr<ZRange> FromSourceRange(const boost::shared_ptr<ZRange>& range);
  // Null changes nothing.
  virtual void SetSourceRange(const boost::shared_ptr<ZRange>& range);
  virtual void SetRange(const boost::shared_ptr<ZRange>& range);
  // The edit plays the copy that the data makes of itself (Copy with option 3), or the data
  // itself when it cannot copy itself; the overview is dropped. Null changes nothing.
  virtual void SetSource(const boost::shared_ptr<ZAudioData>& data);
  virtual void SetInBlendEnabled(bool enabled);
  virtual void SetOutBlendEnabled(bool enabled);
  virtual void OffsetChannelMap(int delta);
  virtual void SetChannelMapEntry(int index, int value);  // out of range: nothing

  // The edit's own blends, for an editor of their length and curves.
  boost::shared_ptr<ZAudioBlend> GetInBlend() { return mInBlend; }
  boost::shared_ptr<ZAudioBlend> GetOutBlend() { return mOutBlend; }

  // The order of an edit list: by the start of the blended range; equal starts are unordered.
  static bool StartsBefore(const boost::shared_ptr<ZAudioEdit>& a, const boost::shared_ptr<ZAudioEdit>& b);
  static bool GetDefaultBlendsEnabled();  // true

 private:
  int SourceChannelFor(int channel, int sourceChannels);  // -1 when the channel takes nothing
  int64_t Shift();                                        // source frame minus list frame

  boost::shared_ptr<ZAudioData> mSource;
  boost::shared_ptr<ZRedux> mRedux;
  boost::shared_ptr<ZRange> mSourceRange;  // source frames
  boost::shared_ptr<ZRange> mRange;        // list frames
  ChannelMap mChannelMap;
  boost::shared_ptr<ZAudioBlend> mInBlend;
  boost::shared_ptr<ZAudioBlend> mOutBlend;
  bool mInBlendEnabled;
  bool mOutBlendEnabled;
};

}  // namespace tarvo
