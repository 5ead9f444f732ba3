/*
 * Shows an element's value as a thumb along a track and writes the value back when the user drags.
 * No value is kept here: GetValueFraction turns the current value into a place on the track, and
 * SetValueFromPoint turns a pointer position back into a value for the element. Both rest on a
 * cached track length and range, which are refreshed at attachment, at layout and when the element
 * reports a change. On a vertical slider the maximum lies at the top, so both conversions run the
 * other way round.
 */
#include "ZSlider.h"

#include <cmath>

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZMouseMods.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// Colours are held by pointer so that null can stand for a colour the XML does not give.
boost::shared_ptr<ZColor> ReadColour(const boost::shared_ptr<ZXMLElement>& child) {
  return boost::shared_ptr<ZColor>(new ZColor(ZColorFromXML(*child)));
}

}  // namespace

ZSlider::ZSlider(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZControl(xml, looper),
      trackLength(0),
      thumbRange(-1),
      vertical(false),
      minimum(0.0f),
      maximum(1.0f),
      thumbSize(-1),
      thumbHeight(-1),
      numberOfScaleMarks(-1),
      drawScaleText(false),
      hasTrailColour(false),
      grabOffset(0) {
  // Without XML the members keep the values of the initialiser list, and the slider is horizontal.
  if (xml) {
    thumbSize = xml->GetIntAttribute("thumbsize");
    thumbHeight = xml->GetIntAttribute("thumbheight");
    thumbRange = xml->GetIntAttribute("thumbrange");
    numberOfScaleMarks = xml->GetIntAttribute("numberscalemarks");
    drawScaleText = xml->GetBoolAttribute("drawscaletext");
    if (xml->AttributeEquals("orient", "vertical"))
      vertical = true;
    else if (xml->AttributeEquals("orient", "horizontal"))
      vertical = false;
    for (int i = 0; i < xml->CountNamedChildren("bitmap"); ++i) {
      boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("bitmap", i);
      boost::shared_ptr<ZBitmap>* slot = nullptr;
      if (child->AttributeEquals("type", "background"))
        slot = &backgroundBitmap;
      else if (child->AttributeEquals("type", "thumb"))
        slot = &thumbBitmap;
      else if (child->AttributeEquals("type", "thumb_disabled"))
        slot = &disabledThumbBitmap;
      // A child of another type is ignored, and of two children with the same type the later one
      // stays.
      if (slot) slot->reset(new ZBitmap(child->GetStringAttribute("id"), GetApp()));
    }
    for (int i = 0; i < xml->CountNamedChildren("color"); ++i) {
      boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("color", i);
      if (child->AttributeEquals("type", "enabledtrail")) {
        enabledTrail = ReadColour(child);
        hasTrailColour = true;
      } else if (child->AttributeEquals("type", "disabledtrail")) {
        disabledTrail = ReadColour(child);
      }
    }
  }
  // The call is qualified because virtual dispatch in a constructor stops at this class anyway. It
  // comes last since the track length depends on the sizes and the orientation read above.
  ZSlider::ElementAttached();
}

ZSlider::~ZSlider() {
  enabledTrail.reset();
  disabledTrail.reset();
  backgroundBitmap.reset();
  thumbBitmap.reset();
  disabledThumbBitmap.reset();
}

boost::shared_ptr<ZXMLElement> ZSlider::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> header = ZControl::ExtractHeader();
  header->SetIntAttribute("thumbsize", thumbSize);
  header->SetIntAttribute("thumbheight", thumbHeight);
  header->SetAttribute("orient", vertical ? "vertical" : "horizontal");
  return header;
}

// Bitmaps that are set go out ahead of the control's own body, under the names the constructor
// looks for.
void ZSlider::ExtractBody(boost::shared_ptr<ZXMLElement> element) {
  if (backgroundBitmap) backgroundBitmap->WriteXML(element, "background");
  if (thumbBitmap) thumbBitmap->WriteXML(element, "thumb");
  if (disabledThumbBitmap) disabledThumbBitmap->WriteXML(element, "thumb_disabled");
  ZControl::ExtractBody(element);
}

ZString ZSlider::GetClassNameString() { return ZString("ZSliderClass"); }

// A notice from the bound element may mean a new range as well as a new value, so the limits are
// read again before the redraw. Notices about other elements go on to the view.
void ZSlider::ElementChanged(ZElementId changed) {
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element || changed != ToElementId(element.get())) {
    ZView::ElementChanged(changed);
    return;
  }
  CalcTrackLength();
  UpdateRangeFromElement();
  Invalidate();
}

void ZSlider::ElementAttached() {
  CalcTrackLength();
  UpdateRangeFromElement();
  Invalidate();
}

void ZSlider::Layout() {
  CalcTrackLength();
  UpdateRangeFromElement();
  Invalidate();
}

// A thumbRange of 1 or more fixes the length whatever the view's size. Otherwise one thumbSize is
// kept free at each end: a width of 200 with a thumb of 20 leaves 160.
void ZSlider::CalcTrackLength() {
  if (thumbRange >= 1)
    trackLength = thumbRange;
  else
    trackLength = (vertical ? GetHeight() : GetWidth()) - 2 * thumbSize;
}

void ZSlider::UpdateRangeFromElement() {
  boost::shared_ptr<ZElement> element = GetElement();
  // Without an element the last known range stays, at first 0 to 1.
  if (!element) return;
  maximum = element->Max();
  minimum = element->Min();
}

float ZSlider::GetValueRange() { return maximum - minimum; }
int32_t ZSlider::GetGrabOffset() { return grabOffset; }
void ZSlider::SetThumbSize(int32_t size) { thumbSize = size; }
void ZSlider::SetThumbHeight(int32_t height) { thumbHeight = height; }
void ZSlider::SetThumbBitmap(boost::shared_ptr<ZBitmap> bitmap) { thumbBitmap = bitmap; }
void ZSlider::SetNumberScaleMarks(int32_t count) { numberOfScaleMarks = count; }

// For a value of 7.5 in 0 to 10 this gives 0.75 on a horizontal slider and 0.25 on a vertical one,
// measured from the top. An empty range divides by zero, so callers test the result with isfinite
// before converting it to an integer.
float ZSlider::GetValueFraction() {
  const float value = GetValue();
  return vertical ? (maximum - value) / (maximum - minimum) : (value - minimum) / (maximum - minimum);
}

// The bitmap's size wins over thumbSize. With a track of 160 and a fraction of 0.75 the thumb
// starts at 120.
ZRect ZSlider::GetThumbRect() {
  const int32_t width = thumbBitmap ? thumbBitmap->GetWidth() : thumbSize;
  const int32_t height = thumbBitmap ? thumbBitmap->GetHeight() : thumbSize;
  const float along = float(trackLength) * GetValueFraction();
  // An empty range has no position: the thumb rests at the start.
  const int32_t pos = std::isfinite(along) ? int32_t(along) : 0;
  if (vertical) return ZRect(0, pos, width, pos + height);
  return ZRect(pos, 0, pos + width, height);
}

// The inverse of GetThumbRect. On a vertical slider with a track of 160 and a range of 0 to 10, a
// thumb start of 40 gives 10 - 0.25 x 10 = 7.5.
void ZSlider::SetValueFromPoint(ZPoint point, int32_t) {
  boost::shared_ptr<ZElement> element = GetElement();
  // Without a track or a range no point stands for a value.
  if (!element || trackLength <= 0 || !(maximum > minimum)) return;
  const float d = float((vertical ? point.y : point.x) - grabOffset);
  const float length = float(trackLength);
  float value = vertical ? maximum - (d / length) * (maximum - minimum) : minimum + (maximum - minimum) * d / length;
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
  // A NaN passes both clamps above, because comparisons with it are false, and is stopped here
  // before it reaches the element.
  if (!std::isfinite(value)) return;
  element->SetZFloat(value, false);
}

void ZSlider::MouseDown(ZPoint point, uint32_t modifiers) {
  // A press with the option key starts no drag; MouseUp then sets the default.
  if (!GetElement() || (modifiers & kMouseModOption) != 0) return;
  const ZRect thumb = GetThumbRect();
  const bool onThumb = point.x >= thumb.left && point.x <= thumb.right && point.y >= thumb.top && point.y <= thumb.bottom;
  // The offset must be set before SetValueFromPoint subtracts it. A press on the thumb keeps the
  // pointer's place on it, so the thumb does not jump. A press elsewhere centres the thumb on the
  // pointer: at x 100 with a thumb of 20 the offset is 10 and the thumb spans 90 to 110, unless
  // the track ends sooner.
  if (onThumb)
    grabOffset = vertical ? point.y - thumb.top : point.x - thumb.left;
  else
    grabOffset = vertical ? (thumb.bottom - thumb.top) / 2 : (thumb.right - thumb.left) / 2;
  SetMouseTracking(true, true);
  SetValueFromPoint(point, int32_t(modifiers));
}

void ZSlider::MouseMoved(ZPoint point, uint32_t modifiers) {
  if (GetElement()) SetValueFromPoint(point, int32_t(modifiers));
}

void ZSlider::MouseUp(ZPoint point, uint32_t modifiers) {
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return;
  // The modifiers are those at release, so a drag that ends with the option key down also goes to
  // the default. The tracking test has to come before SetMouseTracking ends the tracking below.
  if ((modifiers & kMouseModOption) == 0) {
    // Only the end of a drag of this slider sets a value.
    if (GetWindow() && GetWindow()->IsTrackingView(this)) SetValueFromPoint(point, int32_t(modifiers));
  } else {
    element->SetZFloat(element->GetZFloatDefault(), false);
  }
  SetMouseTracking(false, true);
}

void ZSlider::MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) {
  if (GetElement()) NudgePercentDirection(point, modifiers, axis, delta);
}

void ZSlider::Draw(const ZRect& rect) {
  DrawTrack(rect);
  DrawScale(rect);
  DrawThumb(rect);
}

void ZSlider::DrawTrack(const ZRect&) {
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  // A background bitmap replaces the drawn lines; it is centred along the track and starts at 0
  // across it.
  if (backgroundBitmap) {
    if (vertical)
      DrawBitmapAtPoint(backgroundBitmap, ZPoint(0, h / 2 - backgroundBitmap->GetHeight() / 2));
    else
      DrawBitmapAtPoint(backgroundBitmap, ZPoint(w / 2 - backgroundBitmap->GetWidth() / 2, 0));
    return;
  }
  const bool bound = GetElement() != nullptr;
  // The lines stop half a thumb short of both ends, and they are fainter while no element is
  // bound.
  const int32_t half = thumbSize / 2;
  if (vertical) {
    SetPenColor(ZColor{100, 100, 100, uint8_t(bound ? 255 : 64)});
    DrawLine(w / 2, half, w / 2, h - half);
    return;
  }
  SetPenColor(ZColor{100, 100, 100, uint8_t(bound ? 128 : 64)});
  DrawLine(half, h / 2, w - half, h / 2);
  SetPenColor(ZColor{200, 200, 200, uint8_t(bound ? 128 : 10)});
  DrawLine(half, h / 2 + 1, w - half, h / 2 + 1);
}

void ZSlider::DrawScale(const ZRect&) {
  // n marks have n - 1 gaps of whole pixels, so the last mark can stop short of the track's end:
  // 180 pixels and 8 marks give gaps of 25, and the last mark stands at 175.
  const int32_t n = numberOfScaleMarks;
  if (n <= 0) return;
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  const int32_t half = thumbSize / 2;
  for (int32_t i = 0; i < n; ++i) {
    // One mark stands at the start of the track.
    if (vertical) {
      const int32_t y = half + (n > 1 ? (h - thumbSize) / (n - 1) : 0) * i;
      SetPenColor(ZColor{100, 100, 100, 255});
      DrawLine(w / 2 + 1, y, w, y);
    } else {
      const int32_t x = half + (n > 1 ? (w - thumbSize) / (n - 1) : 0) * i;
      SetPenColor(ZColor{100, 100, 100, 128});
      DrawLine(x, h / 2 + 2, x, h);
      SetPenColor(ZColor{200, 200, 200, 128});
      DrawLine(x + 1, h / 2 + 2, x + 1, h);
    }
  }
}

void ZSlider::DrawThumb(const ZRect&) {
  if (!GetElement()) return;
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  const int32_t half = thumbSize / 2;
  if (thumbBitmap) {
    const ZRect thumb = GetThumbRect();
    if (hasTrailColour) {
      SetPenWidth(3);
      // The trail starts at the bottom of the thumb's travel. With a background that is the lower
      // end of a stretch of thumbRange centred in the height: 200 high with a range of 160 gives
      // 180.
      const int32_t end = backgroundBitmap ? h - (h - thumbRange) / 2 : h - half;
      if (vertical && enabledTrail) {
        SetPenColor(*enabledTrail);
        DrawLine(w / 2, end, w / 2, thumb.top + half);
      }
    }
    // Drawn after the trail so that the thumb covers the trail's upper end.
    DrawBitmapAtPoint(thumbBitmap, ZPoint(thumb.left, thumb.top));
    return;
  }
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  const float along = float(trackLength) * GetValueFraction();
  // Centre of the drawn triangle on the track: 120 along with a thumbSize of 20 gives 140, and the
  // shape reaches from 130 to 150. It points right on a vertical slider and down on a horizontal
  // one.
  const int32_t c = (std::isfinite(along) ? int32_t(along) : 0) + thumbSize;
  ZDrawingContext::SavedState state(context.get());
  SetAntialias(true);
  SetPenColor(ZColor{0, 0, 0, 255});
  SetBrushColor(ZColor{0, 0, 0, 255});
  BeginPath();
  if (vertical) {
    DrawLine(w / 2 + half, c, w / 2 - half, c - half);
    DrawLine(w / 2 - half, c - half, w / 2 - half, c + half);
    DrawLine(w / 2 - half, c + half, w / 2 + half, c);
  } else {
    DrawLine(c - half, h / 2 - half, c + half, h / 2 - half);
    DrawLine(c + half, h / 2 - half, c, h / 2 + half);
    DrawLine(c, h / 2 + half, c - half, h / 2 - half);
  }
}

}  // namespace tarvo
