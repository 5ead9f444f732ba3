/*
 * Paints a graph's frame, its grid and its axis labels through two cached bitmaps. DrawAxes fills
 * the graph frame from `background`; DrawGridOverlay lays `gridOverlay`, which spans the whole
 * view, over it with marks, labels and groove lines. Both are made on first use. Setters for
 * scale, range, offset and origin drop the overlay, so the next DrawGridOverlay builds it again
 * from the current values. Each axis is linear, logarithmic or in minutes, and the style decides
 * both where the marks fall and how the label text is made.
 */
#include "ZGraphAxisView.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "ZBitmap.h"
#include "ZException.h"
#include "ZLinearGradientShader.h"
#include "ZShader.h"
#include "ZShape.h"
#include "ZXMLElement.h"

namespace tarvo {

const ZColor ZGraphAxisView::kGridColour{255, 255, 255, 32};
const ZColor ZGraphAxisView::kLabelColour{0, 0, 0, 255};
const ZColor ZGraphAxisView::kXTickColour{255, 255, 255, 255};
const ZColor ZGraphAxisView::kYTickColour{141, 141, 141, 255};
const ZColor ZGraphAxisView::kYTickShadow{190, 190, 190, 255};
const ZColor ZGraphAxisView::kGrooveColours[4] = {
    {131, 131, 131, 255}, {152, 152, 152, 255}, {197, 197, 197, 255}, {186, 186, 186, 255}};

namespace {

// Toward zero, as a cast would, but a value that is not finite or lies beyond int32 gives 0 or
// the nearest end: a scale, range or offset of any value never makes undefined behaviour.
int32_t Trunc(double value) {
  if (!(value == value)) return 0;
  if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

// A logarithmic axis needs a positive start and an end above it, both finite.
bool LogarithmicAxisUsable(float offset, float range) {
  const float end = offset + range;
  return std::isfinite(offset) && std::isfinite(end) && offset > 0.0f && end > offset;
}

// Calls `mark(value, multiplier)` for each decade value m x 10^d (d = 1 to 4, m = 1 to 9) between
// offset and offset + range, inclusive, in rising order.
template <typename Mark>
void ForEachDecade(float offset, float range, Mark mark) {
  for (int d = 1; d <= 4; ++d)
    for (int m = 1; m <= 9; ++m) {
      // The values run 10, 20 up to 90, then 100, 200 and so on to 90000. Parts of an axis below
      // 10 or above 90000 get no marks.
      const float v = float(m * std::pow(10.0, d));
      if (v >= offset && v <= offset + range) mark(v, m);
    }
}

// "1K" from 1000 up, whole numbers below.
ZString ThousandsText(float value) {
  // The part below a full thousand is cut: 20000 gives "20K", 1500 would give "1K".
  if (value >= 1000.0f) return ZString(std::to_string(Trunc(value / 1000.0f)) + "K");
  return ZString(std::to_string(Trunc(value)));
}

ZString FixedText(float value, int32_t decimals) {
  char text[64];
  // The limit of 20 decimals keeps the text inside the buffer: the largest float has 39 digits
  // before the point, so sign, digits, point, decimals and terminator take at most 62 bytes.
  std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals), double(value));
  return ZString(text);
}

// Two ridges of white through the centre at 17 degrees to the vertical, and a glare band over the
// top 14 rows.
void DrawGlassHighlight(ZBitmap& bitmap) {
  // Rounded down to even numbers so that the halves below are exact and the two ridges meet in one
  // centre point: a width of 101 is treated as 100.
  const int32_t w = bitmap.GetWidth() / 2 * 2, h = bitmap.GetHeight() / 2 * 2;
  // Where the first ridge's shading starts on the left edge. For 200 by 100, tan 17 degrees times
  // 100 is about 30.6, so y0 is 19; the second ridge mirrors it from row 81 on the right edge.
  const int32_t y0 = Trunc(float(h) / 2.0f - std::tan(17.0f * float(M_PI) / 180.0f) * float(w) / 2.0f);
  const ZColor clear{255, 255, 255, 0};
  boost::shared_ptr<ZShadingFunction> ridge =
      ZLinearGradientShader::Create(clear, ZColor{255, 255, 255, 40}, 0.5f, 0.5f);
  boost::shared_ptr<ZShadingFunction> glare =
      ZLinearGradientShader::Create(clear, ZColor{255, 255, 255, 48}, 0.5f, 0.5f);
  const ZPoint centre(w / 2, h / 2);
  bitmap.DrawShading(ZShader(ZPoint(0, y0), centre, ridge));
  bitmap.DrawShading(ZShader(ZPoint(w, h - y0), centre, ridge));
  // The glare is two shadings, started from rows 0 and 14, that meet at row 7.
  bitmap.DrawShading(ZShader(ZPoint(0, 0), ZPoint(0, 7), glare));
  bitmap.DrawShading(ZShader(ZPoint(0, 14), ZPoint(0, 7), glare));
}

}  // namespace

// Without a "graphframe" rect the graph fills the view's whole bounds, which leaves no margin for
// labels. Where a name occurs more than once among the children, the last one counts.
ZGraphAxisView::ZGraphAxisView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper),
      graphFrame(GetBoundsRect()),
      xDecimalPlaces(2),
      yDecimalPlaces(0),
      xTickCount(4),
      yTickCount(5),
      xTickLength(2),
      yDashLength(1),
      yDashSpacing(4),
      yTickLength(5),
      xRange(-10.0f),
      xOffset(0.0f),
      yRange(1.0f),
      yOffset(0.0f),
      xLogarithmic(false),
      yLogarithmic(false),
      xMinutes(false),
      yMinutes(false),
      gradientStart{0, 0, 0, 255},
      gradientEnd{0, 0, 0, 255},
      originX(0),
      originY(0) {
  if (!xml) return;
  for (int i = 0; i < xml->CountNamedChildren("rect"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("rect", i);
    if (!child->AttributeEquals("name", "graphframe")) continue;
    const int32_t left = child->GetIntAttribute("left"), top = child->GetIntAttribute("top");
    graphFrame = ZRect(left, top, left + child->GetIntAttribute("width"), top + child->GetIntAttribute("height"));
  }
  for (int i = 0; i < xml->CountNamedChildren("color"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("color", i);
    const ZColor colour = ZColorFromXML(*child);
    if (child->AttributeEquals("name", "gradstartcolor"))
      gradientStart = colour;
    else if (child->AttributeEquals("name", "gradendcolor"))
      gradientEnd = colour;
  }
  // The presence tests matter: an absent attribute must leave the default from the initialiser
  // list, such as 2 decimals on the x axis, and not overwrite it.
  if (xml->HasAttribute("xaxisdecimalplaces")) xDecimalPlaces = xml->GetIntAttribute("xaxisdecimalplaces");
  if (xml->HasAttribute("yaxisdecimalplaces")) yDecimalPlaces = xml->GetIntAttribute("yaxisdecimalplaces");
  if (xml->HasAttribute("xaxisnumticks")) xTickCount = xml->GetIntAttribute("xaxisnumticks");
  if (xml->HasAttribute("yaxisnumticks")) yTickCount = xml->GetIntAttribute("yaxisnumticks");
  // Any other style text, or none, leaves both flags of an axis false, which means linear.
  xLogarithmic = xml->AttributeEquals("xaxisstyle", "logarithmic");
  xMinutes = xml->AttributeEquals("xaxisstyle", "minutes");
  yLogarithmic = xml->AttributeEquals("yaxisstyle", "logarithmic");
  yMinutes = xml->AttributeEquals("yaxisstyle", "minutes");
}

ZGraphAxisView::~ZGraphAxisView() {}

boost::shared_ptr<ZXMLElement> ZGraphAxisView::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZGraphAxisView::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

// Every setter that moves marks or changes label text has to end here, or the old overlay would go
// on being drawn. The background is kept, as it depends on none of these values.
void ZGraphAxisView::DropGridOverlay() {
  gridOverlay.reset();
  Invalidate();
}

// The graph frame itself stays in place: the origin is only stored, and the label methods multiply
// it by the scale and shift the marks by the result.
void ZGraphAxisView::SetBoundsOrigin(int32_t x, int32_t y) {
  originX = x;
  originY = y;
  DropGridOverlay();
}

void ZGraphAxisView::SetHorizontalScale(float scale) {
  ZView::SetHorizontalScale(scale);
  DropGridOverlay();
}

void ZGraphAxisView::SetVerticalScale(float scale) {
  ZView::SetVerticalScale(scale);
  DropGridOverlay();
}

void ZGraphAxisView::SetYAxisRange(float range) {
  yRange = range;
  DropGridOverlay();
}

void ZGraphAxisView::SetYAxisOffset(float offset) {
  yOffset = offset;
  DropGridOverlay();
}

void ZGraphAxisView::SetXAxisRange(float range) {
  xRange = range;
  DropGridOverlay();
}

void ZGraphAxisView::SetXAxisOffset(float offset) {
  xOffset = offset;
  DropGridOverlay();
}

// The tick count grows with the zoom, so labels keep roughly the same spacing on screen: 4 ticks
// at a scale of 2.5 become 10. A scale small enough to give 0 leaves a linear axis without ticks.
int32_t ZGraphAxisView::ScaledXTickCount() { return Trunc(float(xTickCount) * GetHorizontalScale()); }

int32_t ZGraphAxisView::ScaledYTickCount() { return Trunc(float(yTickCount) * GetVerticalScale()); }

ZShape ZGraphAxisView::GetOpaqueShape() {
  // Two different gradient colours count as opaque whatever their alpha, because DrawAxes then
  // paints solid black underneath. A single flat colour has no such base, so its own alpha must be
  // 255. A change to that base in DrawAxes has to be matched here.
  const bool opaque = !(gradientStart == gradientEnd) || gradientStart.alpha == 255;
  if (!opaque || graphFrame.right <= graphFrame.left || graphFrame.bottom <= graphFrame.top) return ZShape();
  return ZShape(graphFrame);
}

void ZGraphAxisView::DrawAxes(const ZRect&) {
  const int32_t width = graphFrame.right - graphFrame.left, height = graphFrame.bottom - graphFrame.top;
  if (width < 1 || height < 1) return;  // nothing to paint on
  // Made once and reused for every later draw, so a change of frame size or gradient colours would
  // need this bitmap reset to show.
  if (!background) {
    background.reset(new ZBitmap(width, height, GetDrawingContext(), true, false));
    if (gradientStart == gradientEnd) {
      background->SetFillColor(gradientStart);
      background->FillRect(ZRect(0, 0, width, height));
    } else {
      // The solid base lets translucent gradient colours blend into an opaque result, which
      // GetOpaqueShape relies on.
      background->SetFillColor(ZColor{0, 0, 0, 255});
      background->FillRect(ZRect(0, 0, width, height));
      ZBitmap shaded(width, height, GetDrawingContext(), true, false);
      boost::shared_ptr<ZShadingFunction> ramp = ZLinearGradientShader::Create(gradientStart, gradientEnd, 0.5f, 0.25f);
      shaded.DrawShading(ZShader(ZPoint(0, height), ZPoint(0, 0), ramp));
      DrawGlassHighlight(shaded);
      background->DrawBitmap(shaded, 0, 0, 1.0f);
    }
  }
  DrawBitmapAtPoint(background, ZPoint(graphFrame.left, graphFrame.top));
}

void ZGraphAxisView::DrawGridOverlay(const ZRect& rect) {
  if (!gridOverlay) {
    // Sized to the view and not to the graph frame, since labels and groove lines lie in the
    // margins too.
    gridOverlay.reset(new ZBitmap(GetWidth(), GetHeight(), GetDrawingContext(), true, false));
    // Drawing is skipped when the bitmap has no context to draw into.
    if (gridOverlay->GetCGContext()) BuildGridOverlay(rect);
  }
  if (gridOverlay->GetWidth() > 0 && gridOverlay->GetHeight() > 0) DrawBitmapAtPoint(gridOverlay, ZPoint(0, 0));
}

void ZGraphAxisView::BuildGridOverlay(const ZRect& rect) {
  ZBitmap& overlay = *gridOverlay;
  overlay.SetLineWidth(1);
  if (GetFont()) overlay.SetFont(GetFont());
  const int32_t l = graphFrame.left, t = graphFrame.top, r = graphFrame.right, b = graphFrame.bottom;
  const int32_t w = GetWidth(), h = GetHeight();
  {
    ZDrawingContext::SavedState saved(&overlay);
    overlay.ClipToRect(ZRect(l, 0, r, h));
    DrawXLabels(rect);
  }
  {
    ZDrawingContext::SavedState saved(&overlay);
    overlay.ClipToRect(ZRect(0, t, r, b));
    DrawYLabels(rect);
  }
  overlay.SetLineWidth(1);
  overlay.SetAntialias(false);
  overlay.SetForeColor(kGrooveColours[0]);
  overlay.DrawLine(l, 0, l, h);
  overlay.DrawLine(0, b - 1, l, b - 1);
  overlay.SetForeColor(kGrooveColours[1]);
  overlay.DrawLine(l - 1, 0, l - 1, h);
  overlay.DrawLine(0, b - 2, l, b - 2);
  overlay.SetForeColor(kGrooveColours[2]);
  overlay.DrawLine(0, b, w, b);
  overlay.DrawLine(l + 1, b, l + 1, h);
  overlay.DrawLine(0, t, l, t);
  overlay.SetForeColor(kGrooveColours[3]);
  overlay.DrawLine(0, b + 1, w, b + 1);
  overlay.DrawLine(l + 2, b, l + 2, h);
  overlay.DrawLine(0, t + 1, l, t + 1);
}

void ZGraphAxisView::DrawXLabels(const ZRect&) {
  if (!gridOverlay) return;
  ZBitmap& overlay = *gridOverlay;
  overlay.SetLineWidth(1);
  overlay.SetAntialias(false);
  const int32_t l = graphFrame.left, t = graphFrame.top, r = graphFrame.right, b = graphFrame.bottom;
  // Used below as a loop step, like yDashSpacing in DrawYLabels: both must stay above 0 or the
  // loops that draw the dashes would not end.
  const int32_t tick = xTickLength;
  const float scale = GetHorizontalScale();
  // The origin is in unscaled units, so it is multiplied by the scale to give pixels: an origin of
  // 30 at scale 2 shifts the marks 60 pixels left.
  const int32_t scroll = Trunc(float(originX) * scale);
  if (xLogarithmic) {
    if (!LogarithmicAxisUsable(xOffset, xRange)) return;
    // The number of decades the axis spans. From 20 to 20000 it is 3, so the value 200, one decade
    // up, lies a third of the way along the scaled width.
    const double ratio = std::log10(double(xOffset + xRange) / double(xOffset));
    int32_t labelLimit = 0;  // right edge of the last label; a label left of it would overlap
    ForEachDecade(xOffset, xRange, [&](float v, int32_t m) {
      int32_t p = Trunc(std::log10(double(v) / double(xOffset)) / ratio * double(r - l) * double(scale)) - scroll;
      if (p == 0) p = 2;  // keeps the first mark off the groove lines
      overlay.SetForeColor(kXTickColour);
      overlay.DrawLine(l + p, b, l + p, b - tick);
      overlay.DrawLine(l + p, t, l + p, t + tick);
      overlay.SetForeColor(kGridColour);
      // Two-pixel dots climb from the bottom tick. With a tick length of 2 they start 5 rows above
      // the frame's bottom and repeat every 4 rows.
      for (int32_t y = b - 2 * tick - 1; y > t; y -= 2 * tick) overlay.DrawLine(l + p, y, l + p, y + 1);
      if (l + p > labelLimit) labelLimit = DrawXTickLabel(p, 0, v, m).right;
    });
    return;
  }
  const int32_t n = ScaledXTickCount();
  if (n < 1) return;
  // The 64-bit sum matters because Trunc can return the largest int32, to which 1 could not be
  // added. In a 300 pixel frame 4 ticks give a step of 60, leaving a gap at both ends.
  const int32_t step = int32_t((r - l) / (int64_t(n) + 1));
  for (int32_t i = 0; i < n; ++i) {
    // The step is stretched by the scale again. At scale 2 the 300 pixel frame has 8 ticks and a
    // step of 33, so ticks fall every 66 pixels along a 600 pixel axis, of which the frame shows a
    // part.
    const int32_t x = Trunc(float((i + 1) * step) * scale) + l - scroll;
    if (x < l || x > r) continue;
    overlay.SetForeColor(kXTickColour);
    overlay.DrawLine(x, t + tick, x, t);
    overlay.DrawLine(x, b - tick, x, b);
    overlay.SetForeColor(kGridColour);
    // A tick as long as the frame is high leaves no room for dashes, so the grid line is drawn
    // solid.
    if (tick >= b - t) {
      overlay.DrawLine(x, t, x, b);
    } else {
      for (int32_t y = t + 2 * tick; y < b; y += 2 * tick) overlay.DrawLine(x, y, x, y + tick);
    }
    DrawXTickLabel(x, i, 0.0f, 0);
  }
}

void ZGraphAxisView::DrawYLabels(const ZRect&) {
  if (!gridOverlay) return;
  ZBitmap& overlay = *gridOverlay;
  overlay.SetLineWidth(1);
  overlay.SetAntialias(false);
  const int32_t l = graphFrame.left, t = graphFrame.top, r = graphFrame.right, b = graphFrame.bottom;
  const float scale = GetVerticalScale();
  // Sets its own colour on each call, because the tick lines and labels drawn in between change
  // it.
  const auto dashes = [&](int32_t y) {
    overlay.SetForeColor(kGridColour);
    for (int32_t x = l + yDashSpacing; x < r; x += yDashSpacing) overlay.DrawLine(x, y, x + yDashLength, y);
  };
  if (yLogarithmic) {
    if (!LogarithmicAxisUsable(yOffset, yRange)) return;
    const double ratio = std::log10(double(yOffset + yRange) / double(yOffset));
    const int32_t h = b - t;
    // Marks are counted upward from the frame's bottom, while the origin counts from the top of
    // the zoomed axis. For a height of 100 at scale 2, origin 0 gives a scroll of 100, so the top
    // of the range (200 - 100) lands on the frame's top; origin 50 gives 0 and shows the lower
    // half.
    const int32_t scroll = Trunc(scale * float(h) - float(originY) * scale - float(h));
    ForEachDecade(yOffset, yRange, [&](float v, int32_t m) {
      const int32_t p = Trunc(double(scale) * h * std::log10(double(v) / double(yOffset)) / ratio) - scroll;
      dashes(b - p);
      // Only the multipliers 1 to 5 are labelled, since the marks for 6 to 9 crowd together on a
      // logarithmic axis. Their dashes are still drawn.
      if (m <= 5 && h > 2 * xTickLength + 1) DrawYTickLabel(p, 0, v, m);
    });
    return;
  }
  if (GetFont()) overlay.SetFont(GetFont());
  const int32_t n = ScaledYTickCount();
  if (n < 1) return;
  const int32_t step = int32_t((b - t) / (int64_t(n) + 1));
  const int32_t scroll = Trunc(float(originY) * scale);
  for (int32_t i = 0; i < n; ++i) {
    // Unlike the x axis, ticks outside the frame are not skipped here; the clip set in
    // BuildGridOverlay cuts them off.
    const int32_t y = Trunc(float(step * (i + 1)) * scale) + t - scroll;
    overlay.SetForeColor(kYTickColour);
    overlay.DrawLine(l - yTickLength, y, l, y);
    overlay.SetForeColor(kYTickShadow);
    overlay.DrawLine(l - yTickLength, y + 1, l, y + 1);
    dashes(y);
    DrawYTickLabel(y, i, 0.0f, 0);
  }
}

ZString ZGraphAxisView::XTickLabelText(int32_t index, float value) {
  if (xLogarithmic) return ThousandsText(value);
  const int32_t n = ScaledXTickCount();
  // Index 0 is the leftmost tick and starts from the share n / (n + 1). With the default range of
  // -10, offset 0 and 4 ticks, the labels read -8, -6, -4 and -2 from left to right.
  const float linear = xOffset + xRange * float(n - index) / (float(n) + 1.0f);
  if (!xMinutes) return FixedText(linear, xDecimalPlaces);
  // On this axis the value is in seconds: 125 gives "2:05".
  const int32_t seconds = Trunc(linear);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", int(seconds / 60), int(seconds % 60));
  return ZString(text);
}

ZString ZGraphAxisView::YTickLabelText(int32_t index, float value, int32_t multiplier) {
  if (yLogarithmic) {
    // A frame lower than 200 pixels has room only for the labels that begin a decade: 10, 100,
    // 1000 and 10000.
    if (graphFrame.bottom - graphFrame.top < 200 && multiplier != 1) return ZString("");
    // The value at the very start of the axis sits on the frame's bottom line and stays
    // unlabelled.
    if (value == yOffset) return ZString("");
    return ThousandsText(value);
  }
  const int32_t n = ScaledYTickCount();
  float share = yRange * float(n - index) / (float(n) + 1.0f);
  // Mirrors the share so that labels fall from top to bottom for a negative range too. With a
  // range of -60, offset 0 and 5 ticks, index 0 turns from -50 into -10 and index 4 from -10 into
  // -50.
  if (yRange < 0.0f) share = yRange - share;
  const float linear = yOffset + share;
  if (!yMinutes) return FixedText(linear, yDecimalPlaces);
  const int32_t whole = Trunc(linear);
  char text[32];
  // On this axis the value is in minutes, not seconds as on the x axis: 2.5 gives "2:30".
  std::snprintf(text, sizeof text, "%d:%d", int(whole), int(Trunc((linear - float(whole)) * 60.0f)));
  return ZString(text);
}

// The meaning of `position` depends on the style: pixels from the frame's left edge on a
// logarithmic axis, the tick's own x coordinate otherwise. Likewise `value` matters only to the
// logarithmic text and `index` only to the others.
ZRect ZGraphAxisView::DrawXTickLabel(int32_t position, int32_t index, float value, int32_t) {
  const ZString text = XTickLabelText(index, value);
  const int32_t height = MeasureTextHeight(text), top = graphFrame.bottom + 3;
  if (!gridOverlay) return ZRect();
  ZBitmap& overlay = *gridOverlay;
  overlay.SetForeColor(kLabelColour);
  if (xLogarithmic) {
    const int32_t left = graphFrame.left + position;
    const ZRect box(left, top, left + MeasureTextWidth(text) + 10, top + height);
    // A label that would cross the frame's right edge is left out, yet its box is returned all the
    // same, so the limit kept by DrawXLabels moves on in both cases.
    if (box.right <= graphFrame.right) overlay.DrawText(text, box, false, kZTextLeft, true);
    return box;
  }
  const int32_t width = MeasureTextWidth(text) + 4;
  // Centred on the tick: a width of 31 at position 100 spans 85 to 116.
  const ZRect box(position - width / 2, top, position - width / 2 + width, top + height);
  overlay.DrawText(text, box, false, kZTextCentre, true);
  return box;
}

ZRect ZGraphAxisView::DrawYTickLabel(int32_t position, int32_t index, float value, int32_t multiplier) {
  const ZString text = YTickLabelText(index, value, multiplier);
  const int32_t height = MeasureTextHeight(text);
  if (!gridOverlay) return ZRect();
  ZBitmap& overlay = *gridOverlay;
  overlay.SetForeColor(kLabelColour);
  if (yLogarithmic) {
    // Counted up from the frame's bottom; the text hangs below its grid line.
    const int32_t width = MeasureTextWidth(text) + 10;
    // Leaves a gap of 3 pixels between text and frame: a text 20 wide gets a box of 30 that starts
    // 23 left of the frame, so the text ends 3 short of it.
    const int32_t left = graphFrame.left - width + 7, top = graphFrame.bottom - position;
    const ZRect box(left, top, left + width, top + height);
    overlay.DrawText(text, box, false, kZTextLeft, true);
    overlay.SetForeColor(kGridColour);
    return box;
  }
  // The text sits on its tick line, in the margin left of the ticks.
  const ZRect box(0, position - height, graphFrame.left - yTickLength, position);
  overlay.DrawText(text, box, false, kZTextRight, true);
  return box;
}

}  // namespace tarvo
