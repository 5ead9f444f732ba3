/*
 * Holds the sample format and the three annotation lists that concrete kinds of audio data share.
 * The lists keep shared pointers in the order of the appends, and the marker lookups walk that
 * order through GetMarkerCount and GetMarker, so an override of those two changes the lookups as
 * well. CopyMetadata is built from the list copies and the Add methods.
 */
#include "ZAudioData.h"

#include "ZException.h"

namespace tarvo {

ZAudioData::ZAudioData()
    : mSampleRate(0.0f),
      mChannelCount(0),
      mBitDepth(0),
      mMarkers("Markers list"),
      mLoops("Loops list"),
      mRegions("Regions list") {}

ZAudioData::~ZAudioData() {}

void ZAudioData::AddMarker(boost::shared_ptr<ZAudioMarker> marker) { mMarkers.PushBack(marker); }

int32_t ZAudioData::GetMarkerCount() { return mMarkers.Count(); }

int32_t ZAudioData::GetMarkerIdAt(int64_t position) {
  const int32_t count = GetMarkerCount();
  for (int32_t i = 0; i < count; ++i) {
    boost::shared_ptr<ZAudioMarker> marker = GetMarker(i);
    // With two markers at frame 100, id 3 added before id 7, the answer is 3. Null entries are
    // passed over.
    if (marker && marker->position == position) return marker->id;
  }
  return 0;
}

int64_t ZAudioData::GetMarkerPosition(int16_t id) {
  const int32_t count = GetMarkerCount();
  for (int32_t i = 0; i < count; ++i) {
    boost::shared_ptr<ZAudioMarker> marker = GetMarker(i);
    // A marker that really lies at frame 0 gives the same answer as an id that is not found, so
    // the result alone does not prove that the marker exists.
    if (marker && marker->id == id) return marker->position;
  }
  return 0;
}

boost::shared_ptr<ZAudioMarker> ZAudioData::GetMarker(int32_t index) { return mMarkers.GetAt(index); }

ZAudioData::MarkerList ZAudioData::GetMarkers() { return mMarkers; }

void ZAudioData::AddRegion(boost::shared_ptr<ZAudioRegion> region) { mRegions.PushBack(region); }

int32_t ZAudioData::GetRegionCount() { return mRegions.Count(); }

boost::shared_ptr<ZAudioRegion> ZAudioData::GetRegion(int32_t index) { return mRegions.GetAt(index); }

ZAudioData::RegionList ZAudioData::GetRegions() { return mRegions; }

void ZAudioData::AddLoop(boost::shared_ptr<ZAudioLoop> loop) { mLoops.PushBack(loop); }

int32_t ZAudioData::GetLoopCount() { return mLoops.Count(); }

boost::shared_ptr<ZAudioLoop> ZAudioData::GetLoop(int32_t index) { return mLoops.GetAt(index); }

ZAudioData::LoopList ZAudioData::GetLoops() { return mLoops; }

ZAudioData* ZAudioData::Copy(int32_t) { return nullptr; }

// This raises instead of answering null, so a caller gets no pointer to test.
boost::shared_ptr<ZAudioData> ZAudioData::ReadOnlyCopy() {
  ZTHROW(-1, "Calling unimplemented ZAudioData::ReadOnlyCopy ");
}

float ZAudioData::GetSampleRate() { return mSampleRate; }

int32_t ZAudioData::GetBitDepth() { return mBitDepth; }

int32_t ZAudioData::GetChannelCount() { return mChannelCount; }

void ZAudioData::SetSampleRate(float hertz) { mSampleRate = hertz; }

void ZAudioData::SetChannelCount(int32_t channels) { mChannelCount = channels; }

void ZAudioData::SetBitDepth(int32_t width) { mBitDepth = width; }

void ZAudioData::CopyMetadata(boost::shared_ptr<ZAudioData> source, boost::shared_ptr<ZRange>) {
  // Snapshots first, so that a source that is this object itself is copied once, not endlessly.
  const LoopList loops = source->GetLoops();
  const MarkerList markers = source->GetMarkers();
  const RegionList regions = source->GetRegions();
  // The source must not be null. Its null entries are dropped, so the counts added here can be
  // smaller than the source's. Each record is copy-constructed, so changing a field afterwards
  // does not touch the source's record.
  for (int i = 0; i < loops.Count(); ++i)
    if (loops.GetAt(i)) AddLoop(boost::shared_ptr<ZAudioLoop>(new ZAudioLoop(*loops.GetAt(i))));
  for (int i = 0; i < markers.Count(); ++i)
    if (markers.GetAt(i)) AddMarker(boost::shared_ptr<ZAudioMarker>(new ZAudioMarker(*markers.GetAt(i))));
  for (int i = 0; i < regions.Count(); ++i)
    if (regions.GetAt(i)) AddRegion(boost::shared_ptr<ZAudioRegion>(new ZAudioRegion(*regions.GetAt(i))));
}

}  // namespace tarvo
