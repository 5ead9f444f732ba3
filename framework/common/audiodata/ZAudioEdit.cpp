/*
 * Places a stretch of source audio on an edit list's timeline and draws it there, joined by
 * crossfades to what the buffers already hold. The two ranges tie the timelines together: the
 * difference of their starts, taken by Shift, turns a list frame into a source frame. Render
 * intersects the request with the blended range, has Read fetch that material through the channel
 * map, then fades the edges and copies the body. Ranges and blends belong to the edit, while the
 * source and its overview may be shared with other edits.
 */
#include "ZAudioEdit.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ZAudioBlend.h"
#include "ZAudioData.h"
#include "ZAudioEDL.h"
#include "ZBuffer.h"
#include "ZDebug.h"
#include "ZException.h"
#include "ZRedux.h"

namespace tarvo {

namespace {

const int32_t kFramesPerPoint = 256;

// The preferences "BlendObject" (a ZAudioBlend) and "BlendsEnabled" (a bool) choose what new edits
// start with. The application keeps no preferences document, so neither is ever found and every
// edit starts with the default blend, enabled.
bool FindBlendPreference(boost::shared_ptr<ZAudioBlend>&) { return false; }
bool FindBlendsEnabledPreference(bool&) { return false; }

// Dereferences its argument, so callers must rule out null first, as the constructor and the
// setters do.
boost::shared_ptr<ZRange> CopyOf(const boost::shared_ptr<ZRange>& range) {
  return boost::shared_ptr<ZRange>(new ZRange(*range));
}

// Buffers of `frames` samples, owned, and the array of their pointers that reads take.
struct Temporaries {
  // Growing the vectors moves the owning pointers but not the buffers they point to, so the raw
  // pointers stay valid for as long as the struct lives.
  Temporaries(int count, uint32_t frames) {
    for (int i = 0; i < count; ++i) {
      owned.emplace_back(new ZBuffer(frames, "ZBuffer"));
      pointers.push_back(owned.back().get());
    }
  }
  std::vector<std::unique_ptr<ZBuffer>> owned;
  std::vector<ZBuffer*> pointers;
};

// A null range counts as no frames, so a blend region left null because its blend is disabled
// needs no separate test.
bool HasFrames(const boost::shared_ptr<ZRange>& range) { return range && range->length > 0; }

}  // namespace

ZAudioEdit::ZAudioEdit(const boost::shared_ptr<ZAudioData>& source, const boost::shared_ptr<ZRedux>& overview,
                       const boost::shared_ptr<ZRange>& range, const boost::shared_ptr<ZRange>& sourceRange,
                       ChannelMap& channelMap)
    : mSource(source), mRedux(overview), mChannelMap(""), mInBlendEnabled(true), mOutBlendEnabled(true) {
  // Must come before the CopyOf calls, which dereference both ranges.
  if (!source || !range || !sourceRange) ZTHROW(-1, "An audio edit needs a source, a range and a source range");
  mRange = CopyOf(range);
  mSourceRange = CopyOf(sourceRange);
  boost::shared_ptr<ZAudioBlend> blend;
  if (!FindBlendPreference(blend) || !blend) blend = ZAudioBlend::GetDefaultBlend();
  // Each edge gets its own clone; with one shared object, editing the in-blend's length or curve
  // would also change the out-blend and the default.
  mInBlend.reset(blend->Clone());
  mOutBlend.reset(blend->Clone());
  // The default is stored first because a search that finds no preference leaves the flag
  // untouched.
  bool enabled = GetDefaultBlendsEnabled();
  FindBlendsEnabledPreference(enabled);
  mInBlendEnabled = mOutBlendEnabled = enabled;
  mChannelMap.Clear();
  for (int i = 0; i < channelMap.Count(); ++i) mChannelMap.PushBack(channelMap.GetAt(i));
}

// The other edit is taken as non-const because its GetRedux may have to create the overview, which
// both edits then share.
ZAudioEdit::ZAudioEdit(ZAudioEdit& other, int)
    : mSource(other.GetSource()),
      mRedux(other.GetRedux()),
      mSourceRange(CopyOf(other.mSourceRange)),
      mRange(CopyOf(other.mRange)),
      mChannelMap(""),
      mInBlend(other.mInBlend->Clone()),
      mOutBlend(other.mOutBlend->Clone()),
      mInBlendEnabled(other.IsInBlendEnabled()),
      mOutBlendEnabled(other.IsOutBlendEnabled()) {
  mChannelMap.Clear();
  for (int i = 0; i < other.mChannelMap.Count(); ++i) mChannelMap.PushBack(other.mChannelMap.GetAt(i));
}

ZAudioEdit::~ZAudioEdit() {}

ZAudioEdit* ZAudioEdit::Clone(int option) { return new ZAudioEdit(*this, option); }

// With a source range starting at 5000 and a list range starting at 1000 the shift is 4000, so
// list frame 1200 plays source frame 5200. Moving only one of the starts makes other source audio
// sound at a given list frame; moving both by the same amount keeps the audio in place.
int64_t ZAudioEdit::Shift() { return mSourceRange->start - mRange->start; }

// For a map of {1, -1, 5} and a source of two channels, list channel 0 takes source channel 1.
// Channels 1, 2 and 3 get -1: a negative entry, an entry past the source's channels, and no entry
// at all.
int ZAudioEdit::SourceChannelFor(int channel, int sourceChannels) {
  const int entry = channel < mChannelMap.Count() ? mChannelMap.GetAt(channel) : -1;
  return entry >= 0 && entry < sourceChannels ? entry : -1;
}

// With a shift of -100, reading 100 frames at list position 40 starts at source frame -60. So 60
// frames are silent, and the other 40 come from source frame 0 on and land at sample 60 of each
// mapped buffer.
uint32_t ZAudioEdit::Read(ZBuffer** buffers, int channelCount, uint32_t frames, int64_t position) {
  if (frames == 0) return 0;
  const int sourceChannels = mSource->GetChannelCount();
  int64_t from = position + Shift();
  // Frames before the source's first frame are silent; the rest keep their places after them.
  const uint32_t silent = from < 0 ? uint32_t(std::min<int64_t>(-from, frames)) : 0;
  // Only after the silent frames are counted, since that count needs the negative start.
  if (from < 0) from = 0;
  const uint32_t wanted = frames - silent;
  uint32_t got = 0;
  std::unique_ptr<Temporaries> read;
  if (wanted > 0 && sourceChannels > 0) {
    // One buffer for each source channel, mapped or not, because the read covers them all. A
    // source channel that feeds several list channels is thus read once and copied several times.
    read.reset(new Temporaries(sourceChannels, wanted));
    // One call, so that the position and the transfer stay together under the source's lock.
    got = mSource->ReadChannels(read->pointers.data(), sourceChannels, wanted, from);
  }
  for (int c = 0; c < channelCount; ++c) {
    const int m = SourceChannelFor(c, sourceChannels);
    ZAssert(buffers[c]->GetLength() >= frames);
    // Without temporaries, either the whole request lies before the source's first frame or the
    // source has no channels; both give silence.
    if (m < 0 || !read) {
      buffers[c]->Clear();
      continue;
    }
    if (silent > 0) buffers[c]->ClearRange(ZRange(0, silent));
    buffers[c]->CopyRange(read->pointers[size_t(m)], ZRange(0, wanted), silent);
  }
  return read ? silent + got : frames;
}

// Three frame origins meet here: buffers count from range->start, the fetched material from
// work->start, and each blend from the first frame of its own fade. Every offset below is a list
// frame minus one of these.
uint32_t ZAudioEdit::Render(ZBuffer** buffers, int channelCount, const boost::shared_ptr<ZRange>& range,
                            const boost::shared_ptr<ZRange>& limit) {
  if (!range) return 0;
  ZAssert(channelCount < 1 || range->length <= int64_t(buffers[0]->GetLength()));
  // A given limit replaces the blended range instead of narrowing it. Frames it adds beyond the
  // blends and the body are read and counted in the answer, but not drawn.
  const boost::shared_ptr<ZRange> work = IntersectRanges(*range, limit ? limit : GetBlendedRange());
  if (!HasFrames(work)) return 0;

  const int64_t start = mRange->start;
  const int64_t end = mRange->start + mRange->length;
  const int64_t fadeIn = int64_t(mInBlend->GetFrameCount());
  const int64_t fadeOut = int64_t(mOutBlend->GetFrameCount());
  boost::shared_ptr<ZRange> in, out;
  // For an edit at {1000, 500} with an in-blend of 100 frames, rendering {950, 100} gives an in
  // part of {950, 50} and a body of {1000, 50}. The fade is entered at its frame 50, since it
  // began at 900.
  if (IsInBlendEnabled()) in = IntersectRanges(ZRange(start - fadeIn, fadeIn), work);
  if (IsOutBlendEnabled()) out = IntersectRanges(ZRange(end, fadeOut), work);
  const boost::shared_ptr<ZRange> body = IntersectRanges(*GetRange(), work);

  Temporaries material(channelCount, uint32_t(work->length));
  // One read serves both blends and the body; the frames outside the placed range come from source
  // material beyond the source range.
  Read(material.pointers.data(), channelCount, uint32_t(work->length), work->start);

  const int sourceChannels = mSource->GetChannelCount();
  for (int c = 0; c < channelCount; ++c) {
    // Read has cleared the material of such a channel, so copying its body would overwrite what
    // lies under the edit with silence.
    if (SourceChannelFor(c, sourceChannels) < 0) continue;
    ZBuffer* buffer = buffers[c];
    ZBuffer* edit = material.pointers[size_t(c)];
    // A blend of no frames, or a stretch of none, has nothing to fade.
    if (HasFrames(in) && !mInBlend->IsBypassed())
      mInBlend->Blend(buffer, buffer, edit, uint32_t(in->start - range->start), uint32_t(in->start - range->start),
                      uint32_t(in->start - work->start), uint32_t(in->start - (start - fadeIn)), uint32_t(in->length));
    // The inputs are swapped against the in-blend: here the edit is the outgoing side and the
    // buffer the incoming one.
    if (HasFrames(out) && !mOutBlend->IsBypassed())
      mOutBlend->Blend(buffer, edit, buffer, uint32_t(out->start - range->start), uint32_t(out->start - work->start),
                       uint32_t(out->start - range->start), uint32_t(out->start - end), uint32_t(out->length));
    if (HasFrames(body))
      buffer->CopyRange(edit, ZRange(body->start - work->start, body->length), uint32_t(body->start - range->start));
  }
  return uint32_t(work->length);
}

boost::shared_ptr<ZRange> ZAudioEdit::GetSourceRange() { return CopyOf(mSourceRange); }

boost::shared_ptr<ZRange> ZAudioEdit::GetRange() { return CopyOf(mRange); }

// A range {1000, 500} with fades of 100 and 50 frames becomes {900, 600} after the in-blend and
// {900, 650} after the out-blend. A disabled blend adds nothing on its side.
boost::shared_ptr<ZRange> ZAudioEdit::GetBlendedRange() {
  boost::shared_ptr<ZRange> blended = CopyOf(mRange);
  const int64_t end = mRange->start + mRange->length;
  if (IsInBlendEnabled()) {
    blended->start = mRange->start - int64_t(mInBlend->GetFrameCount());
    blended->length = std::max<int64_t>(0, end - blended->start);
  }
  if (IsOutBlendEnabled()) {
    const int64_t blendedEnd = blended->start + blended->length + int64_t(mOutBlend->GetFrameCount());
    blended->length = std::max<int64_t>(0, blendedEnd - blended->start);
  }
  return blended;
}

boost::shared_ptr<ZAudioData> ZAudioEdit::GetSource() { return mSource; }

// The overview is kept after the first call, until SetSource drops it.
boost::shared_ptr<ZRedux> ZAudioEdit::GetRedux() {
  if (!mRedux) mRedux.reset(new ZRedux(mSource, kFramesPerPoint));
  return mRedux;
}

bool ZAudioEdit::IsInBlendEnabled() { return mInBlendEnabled; }

bool ZAudioEdit::IsOutBlendEnabled() { return mOutBlendEnabled; }

ZAudioEdit::ChannelMap ZAudioEdit::GetChannelMap() { return mChannelMap; }

// Only the start moves; the result is not clipped to the source range or to the length of the
// source.
boost::shared_ptr<ZRange> ZAudioEdit::ToSourceRange(const boost::shared_ptr<ZRange>& range) {
  if (!range) return boost::shared_ptr<ZRange>();
  return boost::shared_ptr<ZRange>(new ZRange(range->start + Shift(), range->length));
}

boost::shared_ptr<ZRange> ZAudioEdit::FromSourceRange(const boost::shared_ptr<ZRange>& range) {
  if (!range) return boost::shared_ptr<ZRange>();
  return boost::shared_ptr<ZRange>(new ZRange(range->start - Shift(), range->length));
}

void ZAudioEdit::SetSourceRange(const boost::shared_ptr<ZRange>& range) {
  if (range) mSourceRange = CopyOf(range);
}

void ZAudioEdit::SetRange(const boost::shared_ptr<ZRange>& range) {
  if (range) mRange = CopyOf(range);
}

// Both ranges stay as they are and from now on refer to frames of the new data.
void ZAudioEdit::SetSource(const boost::shared_ptr<ZAudioData>& data) {
  if (!data) return;
  ZAudioData* copy = data->Copy(3);
  // Data that cannot copy itself is played as it is, shared, rather than leaving no source.
  mSource = copy ? boost::shared_ptr<ZAudioData>(copy) : data;
  // GetRedux would otherwise go on handing out the overview of the previous source.
  mRedux.reset();
}

void ZAudioEdit::SetInBlendEnabled(bool enabled) { mInBlendEnabled = enabled; }

void ZAudioEdit::SetOutBlendEnabled(bool enabled) { mOutBlendEnabled = enabled; }

// Entries are not clamped, because SourceChannelFor checks them on use. With a delta of 1, {0, 1}
// becomes {1, 2}, and on a source of two channels list channel 1 then gets nothing.
void ZAudioEdit::OffsetChannelMap(int delta) {
  for (int i = 0; i < mChannelMap.Count(); ++i) mChannelMap.SetAt(i, mChannelMap.GetAt(i) + delta);
}

void ZAudioEdit::SetChannelMapEntry(int index, int value) {
  if (index >= 0 && index < mChannelMap.Count()) mChannelMap.SetAt(index, value);
}

// Blends count in the order: an edit placed at 1000 with an in-blend of 100 frames starts at 900
// and so sorts before an unblended one at 950. The comparison is strict, as standard sorting
// requires, and both pointers must be set.
bool ZAudioEdit::StartsBefore(const boost::shared_ptr<ZAudioEdit>& a, const boost::shared_ptr<ZAudioEdit>& b) {
  return a->GetBlendedRange()->start < b->GetBlendedRange()->start;
}

bool ZAudioEdit::GetDefaultBlendsEnabled() { return true; }

}  // namespace tarvo
