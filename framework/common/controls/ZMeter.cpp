/*
 * Polls document elements for channel levels and clip counts and shows them by painting an unlit
 * image over part of a lit one. The constructor reads the XML and settles the kind of meter, with
 * a segmentWidth of 0 standing for resource pictures. DocumentChanged has to bind the links before
 * Animate has anything to read. Animate moves displayed toward the elements and invalidates while
 * it differs from drawn; the column painters copy displayed into drawn, which ends the cycle.
 * Segment images depend on meterRect and are built on attachment, while the scale is rendered at
 * the first draw and reused.
 */
#include "ZMeter.h"

#include <cmath>
#include <string>

#include "ZBitmap.h"
#include "ZDocument.h"
#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZLinearGradientShader.h"
#include "ZMessage.h"
#include "ZShader.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const ZColor kDefaultColour = {0, 255, 0, 255};
const ZColor kBlack = {0, 0, 0, 255};
const ZColor kRed = {255, 0, 0, 255};

// The frame's bevel: per line pair, white at this alpha, starting S pixels in and ending E short.
struct Bevel {
  uint8_t alpha;
  int32_t start;
  int32_t endInset;
};
// An entry's index sets its distance from the edge: BuildFrameImage puts entry 0 at 2 pixels in
// and entry 7 at 9, so the order matters. The loop there runs to a literal 8, and the table length
// has to agree with it.
const Bevel kBevels[] = {{28, 9, 10}, {66, 7, 9}, {74, 6, 8}, {71, 5, 6},
                         {66, 4, 7},  {54, 4, 8}, {36, 5, 9}, {13, 6, 10}};

bool HasPixels(const boost::shared_ptr<ZBitmap>& bitmap) {
  return bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

// Channels count from 0 in the XML, so channel 0 reads its level name under "MeterChanTarg0".
std::string Numbered(const char* stem, int32_t channel) { return stem + std::to_string(channel); }

}  // namespace

// The orientation comes from the control's size at this point, and a square control counts as
// horizontal. segmentWidth starts at 0, the mark of a bitmap meter, and fallOff assumes 15 ticks
// per second until SetUpdateRate gives another rate.
ZMeter::ZMeter(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZControl(xml, looper),
      channelCount(1),
      vertical(GetWidth() < GetHeight()),
      segmentHeight(0),
      segmentWidth(0),
      columnLength(0),
      transition(0.7f),
      meterRect(0, 0, 0, 0),
      scaleMarks(-1),
      scaleText(false),
      scaleLocation(kScaleNone),
      scaleTop(0.0f),
      scaleFloor(-90.0f),
      labelBoxSize(0),
      clickToggle(0),
      fallOff(FallOffFactor(15.0f)),
      lastHeartbeat(0.0f),
      stallCount(0) {
  // All eight slots are set up, not just the used ones: the count has not been read yet, and
  // DocumentClosed walks the whole array.
  for (int32_t c = 0; c < kMaxChannels; ++c) {
    levels[c].SetName(ZString("empty"));
    clips[c].SetName(ZString("empty"));
    clipFlags[c] = false;
    displayed[c] = 0.0f;
    drawn[c] = 0.0f;
  }
  heartbeat.SetName(ZString("empty"));
  for (ZColor& colour : colours) colour = kDefaultColour;
  if (xml) {
    if (xml->HasAttribute("numberscalemarks")) scaleMarks = xml->GetIntAttribute("numberscalemarks");
    scaleText = xml->GetBoolAttribute("drawscaletext");
    if (xml->AttributeEquals("scalelocation", "left")) scaleLocation = kScaleLeft;
    else if (xml->AttributeEquals("scalelocation", "right")) scaleLocation = kScaleRight;
    else if (xml->AttributeEquals("scalelocation", "below")) scaleLocation = kScaleBelow;
    else if (xml->AttributeEquals("scalelocation", "above")) scaleLocation = kScaleAbove;
    // Has to be read before the element children, whose loop stops at this count. Zero is
    // accepted: the slot loops then do nothing and Animate returns before its channel work.
    if (xml->HasAttribute("numchannels")) {
      channelCount = xml->GetIntAttribute("numchannels");
      if (channelCount > kMaxChannels) ZTHROW(-1, "Maximum Number of channels per meter exceeded");
      // The column gap divides by the count + 1, and every slot loop counts up to it.
      if (channelCount < 0) ZTHROW(-1, "Negative number of channels per meter");
    }
    // With two channels a child is tried under five names: a level and a clip name for channel 0,
    // the same for channel 1, and the heartbeat.
    for (int i = 0; i < xml->CountNamedChildren("element"); ++i) {
      boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("element", i);
      for (int32_t c = 0; c < channelCount; ++c) {
        levels[c].ReadName(child, Numbered("MeterChanTarg", c).c_str());
        clips[c].ReadName(child, Numbered("ClipCountChanTarg", c).c_str());
      }
      heartbeat.ReadName(child, "HeartbeatTarget");
    }
    // The last rect child decides. One named "meter" gives a corner and a size, turned into edges:
    // left 10 and width 40 make right 50. Any other name selects the whole bounds. With no rect
    // child the rectangle stays empty and BuildSegmentImages makes nothing.
    for (int i = 0; i < xml->CountNamedChildren("rect"); ++i) {
      boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("rect", i);
      if (child->AttributeEquals("name", "meter")) {
        const int32_t left = child->GetIntAttribute("left"), top = child->GetIntAttribute("top");
        meterRect = ZRect(left, top, left + child->GetIntAttribute("width"), top + child->GetIntAttribute("height"));
      } else {
        meterRect = GetBoundsRect();
      }
    }
    // A single bitmap child is enough to choose the bitmap kind. ReadSegmentOptions is then
    // skipped, so segmentWidth keeps its 0 and IsSegmentMeter answers false.
    if (xml->CountNamedChildren("bitmap") == 0)
      ReadSegmentOptions(xml);
    else
      ReadBitmaps(xml);
  }
  SetAnimated(true);
}

ZMeter::~ZMeter() {}

void ZMeter::ReadSegmentOptions(const boost::shared_ptr<ZXMLElement>& xml) {
  segmentWidth = xml->HasAttribute("segmentwidth") ? xml->GetIntAttribute("segmentwidth") : 5;
  segmentHeight = xml->HasAttribute("segmentheight") ? xml->GetIntAttribute("segmentheight") : 2;
  // Segments repeat every sh + 1 pixels; a height below 1 would divide by 0 or run backwards.
  if (segmentHeight < 1) segmentHeight = 2;
  // Zero would turn this into a bitmap meter, since IsSegmentMeter tests for it. A negative width
  // is kept here and refused later, when BuildSegmentImages makes no columns for it.
  if (segmentWidth == 0) segmentWidth = 5;
  if (xml->HasAttribute("metertransition")) transition = xml->GetFloatAttribute("metertransition");
  // The order must match the indices of colours: 0 is the unlit colour and SegmentColour reads 1
  // to 3 as the stages. A stage the XML does not name keeps the default opaque green.
  static const char* const kNames[] = {"unlit", "stage1", "stage2", "stage3"};
  for (int i = 0; i < xml->CountNamedChildren("color"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("color", i);
    for (int k = 0; k < 4; ++k)
      if (child->AttributeEquals("name", kNames[k])) colours[k] = ZColorFromXML(*child);
  }
}

void ZMeter::ReadBitmaps(const boost::shared_ptr<ZXMLElement>& xml) {
  for (int i = 0; i < xml->CountNamedChildren("bitmap"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("bitmap", i);
    boost::shared_ptr<ZString> id = child->GetStringAttribute("id");
    if (child->AttributeEquals("type", "unlit")) {
      unlit.reset(new ZBitmap(id, GetApp()));
      // The unlit picture sets the size of the view. meterRect and vertical were settled earlier
      // in construction and keep their values.
      SetSize(unlit->GetWidth(), unlit->GetHeight());
    } else if (child->AttributeEquals("type", "lit")) {
      lit.reset(new ZBitmap(id, GetApp()));
    } else if (child->AttributeEquals("type", "clipunlit")) {
      clipUnlit.reset(new ZBitmap(id, GetApp()));
    } else if (child->AttributeEquals("type", "cliplit")) {
      clipLit.reset(new ZBitmap(id, GetApp()));
    }
  }
}

boost::shared_ptr<ZXMLElement> ZMeter::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZMeter::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZMeter::GetClassNameString() { return ZString("ZMeterClass"); }

void ZMeter::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (message->what == ZSLIDER) {
    // A slider message ends here and is not handed on to the base class. The whole view is
    // redrawn, where Animate invalidates just the meter rectangle.
    float value = 0.0f;
    if (!message->FindItem("SliderValue", value)) ZTHROW(-1, "Couldn't find SliderValue in message");
    SetValue(value);
    Invalidate();
    return;
  }
  ZControl::HandleZMessage(message);
}

float ZMeter::FallOffFactor(float framesPerSecond) {
  const float base = 0.33f;
  // The exponent is one over the number of ticks in 0.3 s. At 15 ticks per second that is 1 / 4.5,
  // giving a factor of about 0.78; a faster rate gives a factor nearer 1, so the fall takes the
  // same time in seconds.
  const float exponent = 1.0f / (framesPerSecond * 0.3f);
  return float(std::pow(double(base), double(exponent)));
}

void ZMeter::SetUpdateRate(float framesPerSecond) {
  ZControl::SetUpdateRate(framesPerSecond);
  // The factor applies per tick, so it has to follow the rate; a stale one would make levels fall
  // too fast or too slowly.
  fallOff = FallOffFactor(framesPerSecond);
}

// Polled links: the meter observes none of them.
void ZMeter::DocumentChanged() {
  ZDocument* document = GetDocument();
  for (int32_t c = 0; c < channelCount; ++c) {
    levels[c].Bind(document, nullptr);
    clips[c].Bind(document, nullptr);
  }
  heartbeat.Bind(document, nullptr);
}

void ZMeter::DocumentClosed() {
  // Covers all eight slots, more than DocumentChanged binds, so the release does not depend on the
  // channel count.
  for (int32_t c = 0; c < kMaxChannels; ++c) {
    levels[c].Release();
    clips[c].Release();
  }
  heartbeat.Release();
}

float ZMeter::GetChannelLevel(boost::shared_ptr<ZElement> element, float value) {
  if (!element) return 0.0f;
  // Written as a negated comparison so that a NaN value also reads as 0. For an element running
  // from -90 to 0, a value of -45 passes both tests and gives 0.5.
  if (!(value > element->Min())) return 0.0f;
  if (value >= element->Max()) return 1.0f;
  return (value - element->Min()) / element->Range();
}

void ZMeter::UpdateChannel(int32_t channel) {
  const boost::shared_ptr<ZElement>& level = levels[channel].GetShared();
  if (!level) return;
  // From the third unchanged heartbeat tick the target becomes 0 whatever the element holds. The
  // level then sinks by the usual fall-off and does not vanish at once.
  const float target = stallCount < 3 ? GetChannelLevel(level, level->GetZFloat()) : 0.0f;
  const float current = displayed[channel];
  if (target > current) {
    displayed[channel] = target;
  } else if (target < current) {
    // Multiplying alone would creep toward 0 for a very long time, with a redraw for each tiny
    // change. Below 0.001 the level jumps to its target.
    if (current < 0.001f) {
      displayed[channel] = target;
    } else {
      const float next = current * fallOff;
      // Stops the fall at the target. From 0.5 with a factor of 0.78 the next level would be 0.39;
      // if the target is 0.45, 0.45 is taken.
      displayed[channel] = next < target ? target : next;
    }
  }
}

void ZMeter::Animate() {
  // Runs before the channels so that UpdateChannel sees this tick's count. Without a bound
  // heartbeat the count is left alone, and as it starts at 0, a meter that never had one is not
  // silenced.
  if (heartbeat) {
    const float value = heartbeat.Get()->GetZFloat();
    // NaN on either side counts as movement. lastHeartbeat starts at 0, so a heartbeat resting at
    // 0 is counted from the first tick and reaches 3 on the third.
    if (value != lastHeartbeat || std::isnan(value) || std::isnan(lastHeartbeat))
      stallCount = 0;
    else
      ++stallCount;
    lastHeartbeat = value;
  }
  if (channelCount < 1) return;
  bool changed = false;
  for (int32_t c = 0; c < channelCount; ++c) {
    UpdateChannel(c);
    // Compared with what was last painted, not with the previous tick, so a change whose redraw
    // has not happened yet goes on asking for one.
    if (displayed[c] != drawn[c]) changed = true;
    if (clips[c]) {
      const bool flag = clips[c].Get()->GetZFloat() > 0.0f;
      if (flag != clipFlags[c]) changed = true;
      clipFlags[c] = flag;
    }
  }
  if (changed) InvalidateRect(meterRect);
}

void ZMeter::MouseDown(ZPoint point, uint32_t) {
  // Both side edges are inside the target. Downward the strip is 14 rows: with the meter top at
  // 100, rows 100 to 113 respond.
  if (point.x < meterRect.left || point.x > meterRect.right) return;
  if (point.y < meterRect.top || point.y > meterRect.top + kLampRows - 1) return;
  // Only the first two channels' counts are reset here; the others keep theirs.
  for (int32_t c = 0; c < 2; ++c)
    if (clips[c]) clips[c].Get()->SetZFloat(0.0f, false);
  // The clip counts above are reset whether or not the meter has an element of its own. The toggle
  // flips even when the write is skipped: with two or more discrete values clicks write 0, 1, 0 in
  // turn, while with just one every second click writes nothing.
  if (boost::shared_ptr<ZElement> element = GetElement()) {
    // A toggle past the element's values would select nothing.
    if (clickToggle < element->CountDiscreteValues()) element->SetDiscrete(clickToggle, false);
    clickToggle ^= 1;
  }
}

// --- Images

ZColor ZMeter::Ramp(const ZColor& from, const ZColor& to, float f) {
  // The difference is taken in signed integers because the end component may be the smaller one.
  // The cast truncates toward 0: halfway from 0 to 255 gives 127, and halfway from 255 to 0 gives
  // 128. A fraction within 0 to 1 keeps the result between the two ends.
  auto step = [f](uint8_t x, uint8_t y) {
    const float d = float(int32_t(y) - int32_t(x)) / 255.0f;
    return uint8_t(x + int32_t(d * f * 255.0f));
  };
  return ZColor{step(from.red, to.red), step(from.green, to.green), step(from.blue, to.blue),
                step(from.alpha, to.alpha)};
}

// The colour of segment `segment` counted from the top, of `count`: the top `count - split`
// ramp from stage2 to stage3 (the top one exactly stage3), the rest from stage1 to stage2.
ZColor ZMeter::SegmentColour(int32_t segment, int32_t count) const {
  const float fN = float(count);
  const float split = fN * transition;
  // Turns the position from the top into a height from the bottom, running from count down to 1.
  // With 10 segments and a transition of 0.7 the split is 7: segment 0 has height 10 and is
  // stage3, segment 3 has height 7 and is exactly stage2, and segment 5 lies 5/7 of the way from
  // stage1 to stage2. With a transition of 0 or 1 one of the two branches is not reached, so
  // neither division meets a zero.
  const int32_t i = count - segment;
  // fN - split is the upper zone's length, (1 - t) fN, taken so that the top segment's fraction
  // is exactly 1 in single precision and the segment exactly stage3.
  if (float(i) > split) return Ramp(colours[2], colours[3], (float(i) - split) / (fN - split));
  return Ramp(colours[1], colours[2], float(i) / split);
}

void ZMeter::BuildBodyImages() {
  const int32_t w = meterRect.right - meterRect.left, h = meterRect.bottom - meterRect.top;
  // Drawn in coordinates that start at the meter's own corner, so it is placed at the top left of
  // meterRect. The four corner arcs follow one another round the outline; the path depends on that
  // order.
  background.reset(new ZBitmap(w, h, GetDrawingContext(), true, false));
  background->BeginPath();
  background->AddArc(ZPoint(8, 8), 8, 180, 90);
  background->AddArc(ZPoint(w - 8, 8), 8, 270, 90);
  background->AddArc(ZPoint(w - 8, h - 8), 8, 0, 90);
  background->AddArc(ZPoint(8, h - 8), 8, 90, 90);
  background->ClosePath();
  background->SetAntialias(true);
  background->SetFillColor(kBlack);
  background->FillPath();

  // One row shorter than the lamp strip, ending where the frame's separator begins at row 13. The
  // arcs are centred 9 pixels in with a radius of 8, which leaves a one-pixel rim of the black
  // body around the red.
  clipCap.reset(new ZBitmap(w, kLampRows - 1, GetDrawingContext(), true, false));
  clipCap->BeginPath();
  clipCap->AddArc(ZPoint(9, 9), 8, 180, 90);
  clipCap->AddArc(ZPoint(w - 9, 9), 8, 270, 90);
  clipCap->LineTo(ZPoint(), ZPoint(w - 1, 13));
  clipCap->LineTo(ZPoint(), ZPoint(1, 13));
  clipCap->ClosePath();
  clipCap->SetAntialias(true);
  clipCap->SetFillColor(kRed);
  clipCap->FillPath();
}

void ZMeter::BuildFrameImage() {
  const int32_t w = meterRect.right - meterRect.left, h = meterRect.bottom - meterRect.top;
  frameImage.reset(new ZBitmap(w, h, GetDrawingContext(), true, false));
  frameImage->SetLineWidth(1);
  for (int32_t c = 0; c < 8; ++c) {
    frameImage->SetForeColor(ZColor{255, 255, 255, kBevels[c].alpha});
    // Each entry gives one line beside the left edge and one beneath the top edge; the right and
    // bottom get none. Entry 0 runs down x = 2 from y = 9 to h - 10.
    frameImage->DrawLine(c + 2, kBevels[c].start, c + 2, h - kBevels[c].endInset);
    frameImage->DrawLine(kBevels[c].start, c + 2, w - kBevels[c].endInset, c + 2);
  }
  // The separator under the clip cap: two rows, dark at the ends and light in the middle.
  frameImage->ClipToRect(ZRect(1, 13, w - 2, 15));
  // Both gradients have the same grey at the point where they meet, (w - 2) / 2, so no step shows.
  // The bevel lines come earlier because the clip set just above would cut them off.
  boost::shared_ptr<ZShadingFunction> left =
      ZLinearGradientShader::Create(ZColor{58, 58, 57, 255}, ZColor{105, 105, 104, 255}, 0.5f, 0.5f);
  boost::shared_ptr<ZShadingFunction> right =
      ZLinearGradientShader::Create(ZColor{105, 105, 104, 255}, ZColor{53, 53, 53, 255}, 0.5f, 0.5f);
  frameImage->DrawShading(ZShader(ZPoint(1, 0), ZPoint((w - 2) / 2, 0), left));
  frameImage->DrawShading(ZShader(ZPoint((w - 2) / 2, 0), ZPoint(w - 1, 0), right));
}

void ZMeter::BuildSegmentImages(bool isVertical) {
  // An empty rectangle leaves the images unset, and Draw then skips the columns.
  if (meterRect.right - meterRect.left < 1 || meterRect.bottom - meterRect.top < 1) return;
  BuildBodyImages();
  // One black pixel separates neighbouring segments: a height of 2 repeats every 3 pixels.
  // ReadSegmentOptions keeps the height at 1 or more, so the divisions by this value hold.
  const int32_t pitch = segmentHeight + 1;
  if (isVertical) {
    // A meter 125 pixels tall gets a column of 100. As columns start 22 below the top, 3 pixels
    // stay free beneath them.
    columnLength = (meterRect.bottom - meterRect.top) - kColumnInset;
    // Any earlier pair is dropped as well, so a column that no longer fits is not shown with old
    // images.
    if (columnLength < 1 || segmentWidth < 1) {
      unlit.reset();
      lit.reset();
      return;
    }
    unlit.reset(new ZBitmap(segmentWidth, columnLength, GetDrawingContext(), true, false));
    lit.reset(new ZBitmap(segmentWidth, columnLength, GetDrawingContext(), true, false));
    // The black fill supplies the gaps, since the loop below paints nothing but the segments.
    for (ZBitmap* image : {unlit.get(), lit.get()}) {
      image->SetFillColor(kBlack);
      image->FillRect(image->GetBounds());
    }
    const int32_t count = columnLength / pitch;
    for (int32_t k = 0; k < count; ++k) {
      const ZRect segment(0, (k + 1) * pitch, segmentWidth, (k + 1) * pitch + segmentHeight);
      unlit->SetFillColor(colours[0]);
      unlit->FillRect(segment);
      lit->SetFillColor(SegmentColour(k, count));
      lit->FillRect(segment);
    }
    BuildFrameImage();
  } else {
    // Rows as long as the meter, segments along x, the lowest stage at the left.
    const int32_t length = meterRect.right - meterRect.left;
    // DrawHorizontalSegments scales the level by this length, so it has to equal the width of the
    // images made below.
    columnLength = length;
    if (segmentWidth < 1) {
      unlit.reset();
      lit.reset();
      return;
    }
    unlit.reset(new ZBitmap(length, segmentWidth, GetDrawingContext(), true, false));
    lit.reset(new ZBitmap(length, segmentWidth, GetDrawingContext(), true, false));
    for (ZBitmap* image : {unlit.get(), lit.get()}) {
      image->SetFillColor(kBlack);
      image->FillRect(image->GetBounds());
    }
    const int32_t count = length / pitch;
    for (int32_t k = 0; k < count; ++k) {
      const ZRect segment(k * pitch, 0, k * pitch + segmentHeight, segmentWidth);
      unlit->SetFillColor(colours[0]);
      unlit->FillRect(segment);
      // SegmentColour counts from the highest end while k counts from the left, so the index is
      // mirrored. Of 10 segments, k = 0 asks for segment 9, the one nearest stage1.
      lit->SetFillColor(SegmentColour(count - 1 - k, count));
      lit->FillRect(segment);
    }
    frameImage.reset();
  }
}

void ZMeter::AttachedToWindow() {
  ZControl::AttachedToWindow();
  // Done here and not in the constructor because the bitmaps are created against the drawing
  // context. Attaching again rebuilds the pair that detaching dropped.
  if (IsSegmentMeter()) BuildSegmentImages(GetWidth() < GetHeight());
}

void ZMeter::DetachedFromWindow() {
  // A bitmap meter keeps its pictures: they are loaded during construction, and attaching does not
  // load them again.
  if (IsSegmentMeter()) {
    unlit.reset();
    lit.reset();
  }
  ZControl::DetachedFromWindow();
}

// --- Drawing

int32_t ZMeter::GetChannelGap() {
  const int32_t n = channelCount;
  if (!IsSegmentMeter()) {
    const int32_t column = HasPixels(lit) ? lit->GetWidth() : 0;
    // n columns have n + 1 gaps, counting both sides. A width of 40 with two columns of 5 gives
    // (40 - 10) / 3 = 10, putting the columns at 10 and 25. Pixels left over by the division end
    // up after the last column.
    return ((meterRect.right - meterRect.left) - column * n) / (n + 1);
  }
  if (vertical) return ((meterRect.right - meterRect.left) - segmentWidth * n) / (n + 1);
  return ((meterRect.bottom - meterRect.top) - segmentWidth * n) / (n + 1);
}

void ZMeter::DrawMeterBackground(const ZRect&) {
  if (HasPixels(background)) DrawBitmapAtPoint(background, ZPoint(meterRect.left, meterRect.top));
}

void ZMeter::DrawClipCap() {
  if (!HasPixels(clipCap)) return;
  // The cap spans the whole meter, so one clipped channel is enough and it is painted once at
  // most.
  for (int32_t c = 0; c < channelCount; ++c)
    if (clipFlags[c]) {
      DrawBitmapAtPoint(clipCap, ZPoint(meterRect.left, meterRect.top));
      return;
    }
}

void ZMeter::DrawExtras(const ZRect&) {}

void ZMeter::DrawClipIndicator() {
  if (!clips[0] || !clips[1]) return;
  if (clips[0].Get()->GetZFloat() == 0.0f && clips[1].Get()->GetZFloat() == 0.0f) return;
  const int32_t w = meterRect.right - meterRect.left, h = meterRect.bottom - meterRect.top;
  // The radius shrinks until the arcs fit inside a margin of 3 pixels on each side. A width of 12
  // leaves 6, which two radii of 3 fill exactly.
  int32_t r = 4;
  if (h - 6 < 8) r = (h - 6) / 2;
  if (w - 6 < 2 * r) r = (w - 6) / 2;
  ZDrawingContext::SavedState state(GetDrawingContext().get());
  Translate(ZPoint(meterRect.left, meterRect.top));
  SetAntialias(true);
  BeginPath();
  AddArc(ZPoint(r + 3, r + 3), r, 180, 90);
  AddArc(ZPoint(w - 3 - r, r + 3), r, 270, 90);
  PathLineTo(ZPoint(), ZPoint(w - 3, 14));
  PathLineTo(ZPoint(), ZPoint(3, 14));
  PathLineTo(ZPoint(), ZPoint(3, r + 3));
  SetBrushColor(kRed);
  FillPath();
}

void ZMeter::DrawVerticalSegments() {
  const int32_t gap = GetChannelGap();
  for (int32_t c = 0; c < channelCount; ++c) {
    // Recording the painted level here is what lets Animate stop invalidating once the level has
    // settled.
    drawn[c] = displayed[c];
    const int32_t x = meterRect.left + gap + (gap + segmentWidth) * c;
    const int32_t y = meterRect.top + kColumnTop;
    // The number of unlit rows at the top. A column of 100 at level 0.25 has 25 lit rows and 75
    // unlit ones.
    const int32_t u = columnLength - int32_t(float(columnLength) * displayed[c]);
    DrawBitmapAtPoint(lit, ZPoint(x, y));
    // Lives for one pass of the loop, so the clip is undone before the next channel. Otherwise the
    // next lit column would be cut by this one's rectangle.
    ZDrawingContext::SavedState state(GetDrawingContext().get());
    GetDrawingContext()->ClipToRect(ZRect(x, y, x + segmentWidth, y + u));
    DrawBitmapAtPoint(unlit, ZPoint(x, y));
  }
}

void ZMeter::DrawHorizontalSegments() {
  const int32_t gap = GetChannelGap();
  for (int32_t c = 0; c < channelCount; ++c) {
    drawn[c] = displayed[c];
    const int32_t x = meterRect.left;
    const int32_t y = meterRect.top + gap + (gap + segmentWidth) * c;
    // Counted from the left, so here the unlit part lies after the cut: at level 0.25 a row of 200
    // stays lit for 50 pixels and is covered from there on.
    const int32_t cut = int32_t(float(columnLength) * displayed[c]);
    DrawBitmapAtPoint(lit, ZPoint(x, y));
    ZDrawingContext::SavedState state(GetDrawingContext().get());
    GetDrawingContext()->ClipToRect(ZRect(x + cut, y, x + columnLength, y + segmentWidth));
    DrawBitmapAtPoint(unlit, ZPoint(x, y));
  }
}

void ZMeter::DrawBitmapColumns() {
  const int32_t gap = GetChannelGap();
  const int32_t column = HasPixels(lit) ? lit->GetWidth() : 0;
  const int32_t length = HasPixels(lit) ? lit->GetHeight() : 0;
  for (int32_t c = 0; c < channelCount; ++c) {
    drawn[c] = displayed[c];
    const int32_t x = meterRect.left + gap + (gap + column) * c;
    const boost::shared_ptr<ZBitmap>& lamp = clipFlags[c] ? clipLit : clipUnlit;
    if (HasPixels(lamp)) DrawBitmapAtPoint(lamp, ZPoint(x, meterRect.top));
    // The level was already recorded as drawn, so a meter without this picture does not keep
    // asking for redraws. With a lit picture but no unlit one, the column appears fully lit at any
    // level.
    if (!HasPixels(lit)) continue;
    const int32_t y = meterRect.top + kColumnTop;
    DrawBitmapAtPoint(lit, ZPoint(x, y));
    if (!HasPixels(unlit)) continue;
    const int32_t u = length - int32_t(float(length) * displayed[c]);
    ZDrawingContext::SavedState state(GetDrawingContext().get());
    GetDrawingContext()->ClipToRect(ZRect(x, y, x + column, y + u));
    DrawBitmapAtPoint(unlit, ZPoint(x, y));
  }
}

void ZMeter::Draw(const ZRect& rect) {
  if (!GetDrawingContext()) return;
  // The order is back to front: the red cap lies on the black body, the columns and scale on top
  // of those, and the frame goes last so that its bevel and separator cover what they cross.
  DrawMeterBackground(rect);
  DrawClipCap();
  if (!IsSegmentMeter())
    DrawBitmapColumns();
  else if (HasPixels(lit) && HasPixels(unlit))
    vertical ? DrawVerticalSegments() : DrawHorizontalSegments();
  DrawScale();
  DrawExtras(rect);
  if (HasPixels(frameImage)) DrawBitmapAtPoint(frameImage, ZPoint(meterRect.left, meterRect.top));
}

int32_t ZMeter::ScaleMarkY(int32_t mark) const {
  const int32_t h = meterRect.bottom - meterRect.top;
  // Reserves the 26 rows above the first mark and one more, so that the last mark lands on the
  // bottom row when the division is even. With a height of 127 and 11 marks the spacing is 10 and
  // the marks run from 26 to 126 below the meter top.
  const int32_t spacing = scaleMarks > 1 ? (h - 27) / (scaleMarks - 1) : 0;
  return meterRect.top + kScaleTop + mark * spacing;
}

void ZMeter::DrawScaleMarks(ZBitmap& image) {
  image.SetAntialias(false);
  int32_t x0 = 0, x1 = 0, labelLeft = 0, labelWidth = 0;
  if (scaleLocation == kScaleLeft) {
    x0 = meterRect.left;
    // With labels the mark is a stub of 4 pixels beside the meter; without them it runs out to the
    // edge of the view.
    x1 = scaleText ? meterRect.left - 4 : 0;
    labelWidth = meterRect.left - 5 > 0 ? meterRect.left - 5 : 0;
  } else if (scaleLocation == kScaleRight) {
    x0 = meterRect.right;
    x1 = scaleText ? meterRect.right + 4 : image.GetWidth();
    labelLeft = meterRect.right + 5;
    labelWidth = image.GetWidth() - meterRect.right - 5;
  }
  image.SetLineWidth(1);
  if (GetFont()) image.SetFont(GetFont());
  // Measured after the font is set, because the height depends on it.
  if (labelBoxSize == 0) labelBoxSize = image.GetTextHeight(ZString("99")) + 1;
  for (int32_t i = 0; i < scaleMarks; ++i) {
    const int32_t y = ScaleMarkY(i);
    if (scaleText) {
      // A scale from 0 to -90 with 10 marks steps by 10 and labels them 0, -10 and so on down to
      // -90. A single mark has a step of 0 and shows the top value. Fractions are cut toward 0 in
      // the label.
      const float step = scaleMarks > 1 ? (scaleTop - scaleFloor) / float(scaleMarks - 1) : 0.0f;
      const int32_t value = int32_t(scaleTop - step * float(i));
      const int32_t top = y - labelBoxSize / 2 - 1;
      image.SetForeColor(ZColor{51, 51, 51, 255});
      image.DrawText(ZString(std::to_string(value)), ZRect(labelLeft, top, labelLeft + labelWidth, top + labelBoxSize),
                     false, kZTextCentre, true);
    }
    image.SetForeColor(ZColor{0, 0, 0, 117});
    image.DrawLine(x0, y, x1, y);
    image.SetForeColor(ZColor{255, 255, 255, 28});
    image.DrawLine(x0, y + 1, x1, y + 1);
  }
}

void ZMeter::DrawScale() {
  if (!scaleImage) {
    if (scaleMarks < 1) return;  // nothing to show, for either direction
    // Covers the whole view and not just the meter, because marks and labels stand beside it. That
    // is why ScaleMarkY answers in view coordinates and the image is placed at the origin. Once
    // made it is reused, so the labels show the scale values of the first draw.
    scaleImage.reset(new ZBitmap(GetWidth(), GetHeight(), GetDrawingContext(), true, false));
    if (!vertical) ZTHROW(-2, "Implement Horizontal Meter scale drawing");
    if (HasPixels(scaleImage)) DrawScaleMarks(*scaleImage);
  }
  if (HasPixels(scaleImage)) DrawBitmapAtPoint(scaleImage, ZPoint(0, 0));
}

}  // namespace tarvo
