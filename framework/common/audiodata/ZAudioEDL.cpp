/*
 * Places stretches of source audio on a timeline and mixes them down on request. Every edit sits
 * in two lists: the layer order decides what covers what, the sorted order follows the start. A
 * read takes the lock, clamps the cursor, clears the buffers, mixes by mode and then advances the
 * cursor. The range helpers at the top serve the mixing as well as the search for the visible part
 * of an edit.
 */
#include "ZAudioEDL.h"

#include <algorithm>
#include <vector>

#include "ZBuffer.h"
#include "ZException.h"
#include "ZGain.h"
#include "ZRedux.h"
#include "ZUniqueId.h"

namespace tarvo {

namespace {

const int32_t kFramesPerPoint = 256;

// The end is exclusive: {10, 5} holds 10 to 14. A null range holds nothing, which FindEditAt
// relies on when a split writes no part.
bool Holds(const boost::shared_ptr<ZRange>& range, int64_t frame) {
  return range && range->start <= frame && frame < range->start + range->length;
}

}  // namespace

boost::shared_ptr<ZRange> IntersectRanges(const ZRange& a, boost::shared_ptr<ZRange> b) {
  if (!b) return boost::shared_ptr<ZRange>();
  const int64_t aEnd = a.start + a.length, bEnd = b->start + b->length;
  // Touching ranges do not overlap: {0, 100} and {100, 50} give null. A range of no frames inside
  // the other gives a non-null overlap of length 0, so callers that need frames must test the
  // length too.
  const bool overlap = (a.start <= b->start && b->start < aEnd) || (b->start <= a.start && a.start < bEnd);
  if (!overlap) return boost::shared_ptr<ZRange>();
  const int64_t start = std::max(a.start, b->start);
  const int64_t end = std::min(aEnd, bEnd);
  return boost::shared_ptr<ZRange>(new ZRange(start, std::max<int64_t>(0, end - start)));
}

void SplitRanges(const ZRange& a, boost::shared_ptr<ZRange> b, boost::shared_ptr<ZRange>* before,
                 boost::shared_ptr<ZRange>* after) {
  if (!b || (a.start == b->start && a.length == b->length)) return;
  const ZRange& earlier = a.start <= b->start ? a : *b;
  const ZRange& later = a.start <= b->start ? *b : a;
  boost::shared_ptr<ZRange> first(new ZRange(earlier));
  boost::shared_ptr<ZRange> second(new ZRange(later));
  const boost::shared_ptr<ZRange> overlap = IntersectRanges(a, b);
  // For {0, 100} and {60, 100} the overlap is {60, 40}, leaving {0, 60} before and {100, 60}
  // after. For {0, 100} and {40, 20} the parts are {0, 40} and {60, 40}, both from the longer
  // range.
  if (overlap) {
    const int64_t overlapEnd = overlap->start + overlap->length;
    first->length = std::max<int64_t>(0, overlap->start - earlier.start);
    // Beyond the overlap lies the rest of whichever range ends last: the later-starting one, or
    // the earlier one when it holds the other.
    const int64_t end = std::max(earlier.start + earlier.length, later.start + later.length);
    second->start = overlapEnd;
    second->length = std::max<int64_t>(0, end - overlapEnd);
  }
  if (before) *before = first;
  if (after) *after = second;
}

ZAudioEDL::ZAudioEDL(boost::shared_ptr<ZAudioData> source, boost::shared_ptr<ZRange> placement,
                     boost::shared_ptr<ZRange> sourceRange)
    : mSortedEdits("AudioEdit"),
      mLayers(""),
      mPosition(0),
      mLength(0),
      mMode(BYLAYER),
      mCopy(false),
      mLock(new ZSemaphore("edit list", 1)) {
  if (!source || !placement || !sourceRange) ZTHROW(-1, "An edit list needs a source, a placement and a source range");
  mSortedEdits.Clear();
  mLayers.Clear();
  mIdentity.reset(new ZUniqueId);
  boost::shared_ptr<ZRedux> overview(new ZRedux(source, kFramesPerPoint));
  ZAudioEdit::ChannelMap channels("");
  // The map starts as the identity: a stereo source gets 0, 1.
  for (int32_t c = 0; c < source->GetChannelCount(); ++c) channels.PushBack(c);
  ZAudioEdit::ChannelMap map(channels);
  AddEdit(boost::shared_ptr<ZAudioEdit>(new ZAudioEdit(source, overview, placement, sourceRange, map)));
  SortEdits();
  mLength = std::max<int64_t>(0, placement->length);
  ZAudioData::SetSampleRate(source->GetSampleRate());
  ZAudioData::SetChannelCount(source->GetChannelCount());
  ZAudioData::SetBitDepth(source->GetBitDepth());
}

ZAudioEDL::ZAudioEDL(ZAudioEDL& other, int32_t option)
    : mSortedEdits(""),
      mLayers(""),
      mPosition(other.mPosition),
      mLength(other.mLength),
      mMode(BYLAYER),
      mCopy(true),
      mIdentity(other.mIdentity),
      mLock(new ZSemaphore("edit list", 1)) {
  // Walking the layers rather than the sorted list keeps each clone at its original's layer index;
  // sorting once afterwards rebuilds the other order.
  for (int i = 0; i < other.mLayers.Count(); ++i) {
    boost::shared_ptr<ZAudioEdit> clone(other.mLayers.GetAt(i)->Clone(option));
    AddEdit(clone);
  }
  SortEdits();
  ZAudioData::SetSampleRate(other.GetSampleRate());
  ZAudioData::SetChannelCount(other.GetChannelCount());
  ZAudioData::SetBitDepth(other.GetBitDepth());
}

ZAudioEDL::~ZAudioEDL() {
  mIdentity.reset();
  mLayers.Clear();
  mSortedEdits.Clear();
}

ZAudioData* ZAudioEDL::Copy(int32_t option) { return new ZAudioEDL(*this, option); }

int64_t ZAudioEDL::GetLength() { return mLength; }

int64_t ZAudioEDL::GetPosition() {
  ZSemaphoreLocker guard(*mLock);
  return mPosition;
}

void ZAudioEDL::SetPosition(int64_t position) {
  ZSemaphoreLocker guard(*mLock);
  MoveTo(position);
}

void ZAudioEDL::MoveTo(int64_t position) {
  // With a length of 1000, -5 becomes 0 and 1000 becomes 999. ReadChannels calls this directly
  // because SetPosition would take the lock it already holds.
  mPosition = position < 0 ? 0 : position;
  if (mPosition >= mLength) mPosition = mLength - 1;
}

void ZAudioEDL::SetChannelCount(int32_t channels) { ZAudioData::SetChannelCount(channels); }

void ZAudioEDL::SortEdits() { mSortedEdits.Sort(&ZAudioEdit::StartsBefore); }

void ZAudioEDL::AddEdit(boost::shared_ptr<ZAudioEdit> edit) {
  mSortedEdits.PushBack(edit);
  mLayers.PushBack(edit);
}

void ZAudioEDL::UpdateLength() {
  int64_t length = 0;
  // The edit that starts last need not end last: {0, 1000} and {100, 50} give 1000, so every edit
  // is looked at.
  for (int i = 0; i < mSortedEdits.Count(); ++i) {
    const boost::shared_ptr<ZRange> range = mSortedEdits.GetAt(i)->GetRange();
    length = std::max(length, range->start + range->length);
  }
  mLength = length;
}

uint32_t ZAudioEDL::ReadChannels(ZBuffer** buffers, int32_t channels, uint32_t frames, int64_t position) {
  ZSemaphoreLocker guard(*mLock);
  if (position >= 0) MoveTo(position);
  for (int32_t c = 0; c < channels; ++c) buffers[c]->Clear();
  if (frames == 0) return 0;
  const ZRange request(mPosition, frames);
  switch (mMode) {
    case SILENT:
      break;
    case SUM:
      MixSum(buffers, channels, request);
      break;
    case BYLAYER: {
      EditList hits("");
      // Blended ranges count here, so an edit of which only a fade reaches into the request is
      // rendered too.
      if (FindEditsInRange(boost::shared_ptr<ZRange>(new ZRange(request)), &hits, true)) {
        // Bottom layer first, so that each edit crossfades with what the ones beneath it left.
        const boost::shared_ptr<ZRange> range(new ZRange(request));
        for (int i = hits.Count() - 1; i >= 0; --i) hits.GetAt(i)->Render(buffers, channels, range, boost::shared_ptr<ZRange>());
      }
      break;
    }
    case BYONSET:
      ZTHROW(-2, "Implement ZAudioEDL BYONSET mixdown\n");
    default:
      ZTHROW(-2, "Undefined ZAudioEDL mixdown mode\n");
  }
  // The cursor is not clamped here: 256 frames read at 900 of 1000 leave it at 1156, and a read
  // with a negative position goes on from there.
  mPosition += frames;
  return frames;
}

void ZAudioEDL::MixSum(ZBuffer** buffers, int32_t channels, const ZRange& request) {
  std::unique_ptr<ZGain> gain(ZGain::Create(false));
  std::vector<std::unique_ptr<ZBuffer>> scratch;
  for (int32_t c = 0; c < channels; ++c) scratch.emplace_back(new ZBuffer(uint32_t(request.length), "ZBuffer"));
  for (int i = 0; i < mLayers.Count(); ++i) {
    boost::shared_ptr<ZAudioEdit> edit = mLayers.GetAt(i);
    const boost::shared_ptr<ZRange> overlap = IntersectRanges(request, edit->GetRange());
    if (!overlap || overlap->length <= 0) continue;
    std::vector<std::unique_ptr<ZBuffer>> read;
    std::vector<ZBuffer*> pointers;
    for (int32_t c = 0; c < channels; ++c) {
      read.emplace_back(new ZBuffer(uint32_t(overlap->length), "ZBuffer"));
      pointers.push_back(read.back().get());
    }
    const uint32_t delivered = edit->Read(pointers.data(), channels, uint32_t(overlap->length), overlap->start);
    for (int32_t c = 0; c < channels; ++c) {
      ZBuffer& placed = *scratch[size_t(c)];
      placed.Clear();
      // For a request {1000, 512} and an edit at {1200, 1000} the overlap is {1200, 312}, so its
      // frames land at offset 200. Clearing first removes the previous layer's samples and leaves
      // silence where the edit delivered fewer frames than asked.
      placed.CopyRange(pointers[size_t(c)], ZRange(0, delivered), uint32_t(overlap->start - request.start));
      gain->ScaleAdd(placed, 1.0f, *buffers[c]);
    }
  }
}

bool ZAudioEDL::FindEditsInRange(boost::shared_ptr<ZRange> range, EditList* found, bool withBlends) {
  if (!range || !found) return false;
  bool appended = false;
  for (int i = 0; i < mLayers.Count(); ++i) {
    boost::shared_ptr<ZAudioEdit> edit = mLayers.GetAt(i);
    const bool hit = (withBlends && IntersectRanges(*range, edit->GetBlendedRange())) ||
                     IntersectRanges(*range, edit->GetRange());
    if (hit) {
      found->PushBack(edit);
      appended = true;
    }
  }
  return appended;
}

bool ZAudioEDL::FindEditAt(int64_t position, boost::shared_ptr<ZAudioEdit>* edit,
                           boost::shared_ptr<ZRange>* stretch) {
  if (position >= GetLength() || !edit || !stretch) return false;
  EditList hits("");
  FindEditsInRange(boost::shared_ptr<ZRange>(new ZRange(position, 1)), &hits, false);
  edit->reset();
  if (hits.Count() > 0) *edit = hits.GetAt(0);
  const bool found = bool(*edit);
  *stretch = found ? (*edit)->GetRange() : boost::shared_ptr<ZRange>(new ZRange(0, std::max<int64_t>(0, GetLength())));
  // In a gap the index stays at the layer count, so the loop below lets every edit cut the
  // stretch.
  int foundIndex = mLayers.Count();
  for (int i = 0; found && i < mLayers.Count(); ++i)
    if (mLayers.GetAt(i) == *edit) foundIndex = i;
  // Only the edits above the found one (all of them in a gap) can cut the stretch down.
  for (int i = mLayers.Count() - 1; i >= 0; --i) {
    if (i >= foundIndex) continue;
    boost::shared_ptr<ZRange> before, after;
    // A found edit {0, 100} under one at {40, 20} splits into {0, 40} and {60, 40}; position 70
    // keeps {60, 40}. Further edits above then narrow that remainder.
    SplitRanges(**stretch, mLayers.GetAt(i)->GetRange(), &before, &after);
    if (Holds(before, position))
      *stretch = before;
    else if (Holds(after, position))
      *stretch = after;
  }
  return found;
}

}  // namespace tarvo
