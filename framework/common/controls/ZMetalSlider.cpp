/*
 * Paints a slider's groove and scale and leaves the rest to the base slider. DrawTrack strokes the
 * groove straight into the view at each call, so it follows the present size and enabled state.
 * DrawScale has RenderScale fill scaleImage once and afterwards just copies it; an empty
 * scaleImage is what makes the scale render again. Groove and marks both take their positions from
 * thumbSize and thumbHeight, which keeps them lined up.
 */
#include "ZMetalSlider.h"

#include <cmath>
#include <limits>
#include <string>

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZException.h"

namespace tarvo {

namespace {

constexpr int32_t kGrooveWidth = 2;
constexpr int32_t kAlignLeft = 1;
constexpr int32_t kAlignRight = 2;
constexpr int32_t kTickTopGap = 3;  // from the groove down to a horizontal tick's top
constexpr int32_t kTickLength = 4;  // of a vertical tick

}  // namespace

const ZColor ZMetalSlider::kGrooveLight{182, 182, 182, 255};
const ZColor ZMetalSlider::kGrooveDark{0, 0, 0, 255};
const ZColor ZMetalSlider::kGrooveDarkDisabled{0, 0, 0, 128};
const ZColor ZMetalSlider::kLabel{51, 51, 51, 255};
const ZColor ZMetalSlider::kTickDark{0, 0, 0, 117};
const ZColor ZMetalSlider::kTickLight{255, 255, 255, 28};

ZMetalSlider::ZMetalSlider(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZSlider(xml, looper) {}

ZMetalSlider::~ZMetalSlider() { scaleImage.reset(); }

boost::shared_ptr<ZXMLElement> ZMetalSlider::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZMetalSlider::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZMetalSlider::LabelText(float value) {
  // Ranges come from elements; a value beyond int leaves a label, never an undefined conversion.
  long long whole = 0;
  // Infinity and NaN skip the conversion and are labelled 0.
  if (std::isfinite(value)) {
    // Works in double because the int32_t maximum is exact there but not in float. A value of 3e9
    // becomes 2147483647, and -0.7 becomes 0 without a sign.
    const double t = std::trunc(double(value));
    const double limit = double(std::numeric_limits<int32_t>::max());
    whole = static_cast<long long>(t > limit ? limit : t < -limit ? -limit : t);
  }
  return ZString(std::to_string(whole));
}

void ZMetalSlider::DrawTrack(const ZRect&) {
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  const int32_t ts = thumbSize;
  const int32_t mid = thumbHeight / 2;
  const bool live = GetElement() && IsEnabled();
  ZDrawingContext::SavedState state(context.get());
  SetAntialias(true);
  SetPenWidth(kGrooveWidth);
  // The light line goes first. Both lines are 2 wide and 1 apart, so the dark one then covers half
  // of it: in a horizontal groove with mid 8, light spans y 8 to 10 and dark 7 to 9, leaving one
  // light row.
  SetPenColor(kGrooveLight);
  if (vertical)
    DrawLine(mid - 1, ts, mid - 1, GetHeight() - ts);
  else
    DrawLine(ts, mid + 1, GetWidth() - ts + 1, mid + 1);
  SetPenColor(live ? kGrooveDark : kGrooveDarkDisabled);
  if (vertical)
    DrawLine(mid, ts, mid, GetHeight() - ts);
  else
    DrawLine(ts, mid, GetWidth() - ts, mid);
}

void ZMetalSlider::DrawScale(const ZRect&) {
  if (!scaleImage) {
    scaleImage.reset(new ZBitmap(GetWidth(), GetHeight(), GetDrawingContext(), true, false));
    // A view of no size has a bitmap without a context to draw with.
    if (scaleImage->GetCGContext()) RenderScale(*scaleImage);
  }
  DrawBitmapAtPoint(scaleImage, ZPoint(0, 0));
}

void ZMetalSlider::RenderScale(ZBitmap& image) {
  // Ticks are single-pixel lines side by side; smoothing would blend the dark one into the light
  // one.
  image.SetAntialias(false);
  image.SetFont(GetFont());
  const int32_t n = numberOfScaleMarks;
  const int32_t ts = thumbSize;
  const int32_t mid = thumbHeight / 2;
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  // One mark has no spacing: it stands at the start of the track with the first label.
  const int32_t intervals = n > 1 ? n - 1 : 1;
  // With 5 marks from 0 to 1 the step is 0.25, and since LabelText truncates, the labels read 0,
  // 0, 0, 0, 1.
  const float valueStep = n > 1 ? (maximum - minimum) / float(n - 1) : 0.0f;

  if (!vertical) {
    const int32_t top = mid + kTickTopGap;
    // With labels, ticks stop at the top of the label boxes; the minimum's text stands in for the
    // height of them all.
    const int32_t bottom = drawScaleText ? h - image.GetTextHeight(LabelText(minimum)) - 1 : h;
    image.SetLineWidth(1);
    // Whole pixels keep the gaps equal, and the remainder is left at the far end: width 200, thumb
    // size 10 and 5 marks give 179 / 4 = 44, with marks at 10, 54, 98, 142 and 186. With no marks
    // the divisor is still 1 and the loop does not run.
    const int32_t spacing = (w - 2 * ts - 1) / intervals;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t x = ts + spacing * i;
      if (drawScaleText) {
        const ZString label = LabelText(minimum + valueStep * float(i));
        const int32_t tw = image.GetTextWidth(label);
        const int32_t th = image.GetTextHeight(label);
        ZRect box;
        // The box is the text width plus 2, centred on the tick: a text 20 wide gives a box from x
        // - 11 to x + 11.
        box.left = x - (tw + 2) / 2;
        box.right = box.left + tw + 2;
        box.top = h - th - 1;
        box.bottom = h;
        image.SetForeColor(kLabel);
        image.DrawText(label, box, false, kAlignLeft, true);
      }
      image.SetForeColor(kTickDark);
      image.DrawLine(ZPoint(x, top), ZPoint(x, bottom));
      image.SetForeColor(kTickLight);
      image.DrawLine(ZPoint(x + 1, top), ZPoint(x + 1, bottom));
    }
    return;
  }

  const int32_t left = mid + 1;
  const int32_t right = left + kTickLength;
  image.SetLineWidth(1);
  // Height 120, thumb size 10 and 6 marks give 100 / 5 = 20, with marks at y 11, 31 and so on to
  // 111.
  const int32_t spacing = (h - 2 * ts) / intervals;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t y = ts + 1 + spacing * i;
    if (drawScaleText) {
      // y grows downward, so values count down from the maximum, the reverse of the horizontal
      // scale.
      const ZString label = LabelText(maximum - valueStep * float(i));
      const int32_t tw = image.GetTextWidth(label);
      const int32_t th = image.GetTextHeight(label);
      ZRect box;
      box.left = w - tw - 2;
      box.right = w;
      // Centres the box on the tick: a text 12 high gives a box from y - 7 to y + 6.
      box.top = y - (th + 1) / 2 - 1;
      box.bottom = box.top + th + 1;
      image.SetForeColor(kLabel);
      image.DrawText(label, box, false, kAlignRight, true);
    }
    image.SetForeColor(kTickDark);
    image.DrawLine(ZPoint(left, y), ZPoint(right, y));
    // The light line lies one row below the dark one, where the horizontal scale puts it one
    // column to the right.
    image.SetForeColor(kTickLight);
    image.DrawLine(ZPoint(left, y + 1), ZPoint(right, y + 1));
  }
}

}  // namespace tarvo
