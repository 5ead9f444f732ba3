// ZAudioData: a block of audio that lives outside the signal graph: its sample format (rate,
// channels, sample width), a read position and a length in frames, three lists of annotations
// (markers, loops, regions) and the block read of frames into one ZBuffer per channel.
//
// Writing is added by ZRWAudioData (the write driver and offline rendering fill audio data through
// it) and closing the backing file by ZAudioDataFile. The concrete kinds are the raw sample file
// ZRawData and the edit decision list ZAudioEDL. Audio data is held by boost::shared_ptr.
//
// Frames: positions and lengths are signed 64-bit frame counts; the frame count of one read is
// unsigned 32-bit; every buffer handed to a read holds at least that many samples.
//
// Thread rule: appending to a list takes that list's lock, so appends may come from any thread.
// Counting, reading by index, the marker lookups and the list copies take no lock and must not
// run beside an append to the same list. Format fields take no lock: set them before sharing the
// object. The subclasses say how their position and reads are shared.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZAudioLoop.h"
#include "ZAudioMarker.h"
#include "ZAudioRegion.h"
#include "ZLockedVector.h"
#include "ZRange.h"

namespace tarvo {

class ZBuffer;

class ZAudioData {
 public:
  typedef ZLockedVector<boost::shared_ptr<ZAudioMarker>> MarkerList;
  typedef ZLockedVector<boost::shared_ptr<ZAudioLoop>> LoopList;
  typedef ZLockedVector<boost::shared_ptr<ZAudioRegion>> RegionList;

  // No format (rate 0.0, no channels, width 0) and empty lists; subclasses set the format.
  ZAudioData();
  virtual ~ZAudioData();
  ZAudioData(const ZAudioData&) = delete;
  ZAudioData& operator=(const ZAudioData&) = delete;

  virtual void AddMarker(boost::shared_ptr<ZAudioMarker> marker);  // any thread
  virtual int32_t GetMarkerCount();
  // The id of the first marker (in list order) at exactly that position; 0 when there is none,
  // which cannot be told from a marker whose id is 0.
  virtual int32_t GetMarkerIdAt(int64_t position);
  // The position of the first marker with that id; 0 when there is none.
  virtual int64_t GetMarkerPosition(int16_t id);
  // 0 <= index < GetMarkerCount() is the caller's obligation; out of range gives null.
  virtual boost::shared_ptr<ZAudioMarker> GetMarker(int32_t index);
  // A new list (its lock named "vector") sharing the records: appending to it leaves this object's
  // list alone, a field changed through one of its records is seen here.
  virtual MarkerList GetMarkers();

  virtual void AddRegion(boost::shared_ptr<ZAudioRegion> region);  // any thread
  virtual int32_t GetRegionCount();
  virtual boost::shared_ptr<ZAudioRegion> GetRegion(int32_t index);
  virtual RegionList GetRegions();

  virtual void AddLoop(boost::shared_ptr<ZAudioLoop> loop);  // any thread
  virtual int32_t GetLoopCount();
  virtual boost::shared_ptr<ZAudioLoop> GetLoop(int32_t index);
  virtual LoopList GetLoops();

  // A new object of the same kind that the caller owns, or null when the kind cannot copy itself
  // (as here). The option is the kind's own.
  virtual ZAudioData* Copy(int32_t option);
  // Not offered by any kind: raises ZException -1.
  virtual boost::shared_ptr<ZAudioData> ReadOnlyCopy();

  virtual int64_t GetLength() = 0;    // frames
  virtual int64_t GetPosition() = 0;  // the frame the next read without a position starts at
  // Each kind clamps the frame into its own bounds.
  virtual void SetPosition(int64_t frame) = 0;

  virtual float GetSampleRate();    // Hz
  virtual int32_t GetBitDepth();    // the sample width; bytes per sample in a raw sample file
  virtual int32_t GetChannelCount();
  virtual void SetSampleRate(float hertz);
  virtual void SetChannelCount(int32_t channels);
  virtual void SetBitDepth(int32_t width);

  // Reads up to `frames` frames from `position` (negative: the current position) into sample 0 on
  // of one buffer per channel; answers the frames read and leaves the position after them.
  virtual uint32_t ReadChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames, int64_t position) = 0;

  // Appends copies of every loop, marker and region of the source (in that order of lists) after
  // what this object holds. The copies are this object's own records. The range is not consulted:
  // a copy of part of the source keeps all of its annotations.
  virtual void CopyMetadata(boost::shared_ptr<ZAudioData> source, boost::shared_ptr<ZRange> range);

 private:
  float mSampleRate;
  int32_t mChannelCount;
  int32_t mBitDepth;
  MarkerList mMarkers;  // "Markers list"
  LoopList mLoops;      // "Loops list"
  RegionList mRegions;  // "Regions list"
};

}  // namespace tarvo
