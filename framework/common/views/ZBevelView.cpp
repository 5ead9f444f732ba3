/*
 * Paints a bevelled panel in one of two styles, chosen at each Draw by whether the radius is zero.
 * The constructor reads sizes and colours once. The square style derives a per-component colour
 * step for each pair of edges and lets Ramp turn it into one colour per nested line; the rounded
 * style strokes six fixed paths, later ones over earlier ones.
 */
#include "ZBevelView.h"

#include <cstdlib>

#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZPanelShape.h"
#include "ZPath.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const ZColor kUnsetColor = {0, 255, 0, 255};

// Text that does not start with a number reads as 0 and "12px" as 12; the null test is needed
// because atoi must not be given a null pointer.
int32_t ReadAtoi(const ZXMLElement& xml, const char* name) {
  const char* text = xml.GetAttribute(name);
  return text ? std::atoi(text) : 0;
}

// base + k·step per component: `step` was computed from the ramp's end colour so that every k
// from 0 to the bevel size stays between the base and that end.
ZColor Ramp(const ZColor& base, const int32_t (&step)[4], int32_t k) {
  return ZColor{uint8_t(base.red + k * step[0]), uint8_t(base.green + k * step[1]), uint8_t(base.blue + k * step[2]),
                uint8_t(base.alpha + k * step[3])};
}

}  // namespace

ZBevelView::ZBevelView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), bevelSize(0), radius(0), highlight(kUnsetColor), lowlight(kUnsetColor), base(kUnsetColor) {
  if (!xml) return;
  bevelSize = ReadAtoi(*xml, "bevelsize");
  radius = ReadAtoi(*xml, "radius");
  for (int i = 0; i < xml->CountChildren(); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetChild(i);
    if (!child || !child->NameEquals("color")) continue;
    if (child->AttributeEquals("name", "bevelhighlight"))
      highlight = ZColorFromXML(*child);
    else if (child->AttributeEquals("name", "bevellowlight"))
      lowlight = ZColorFromXML(*child);
    else if (child->AttributeEquals("name", "bevelbase"))
      base = ZColorFromXML(*child);
  }
}

ZBevelView::~ZBevelView() {}

boost::shared_ptr<ZXMLElement> ZBevelView::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }
void ZBevelView::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZBevelView::GetClassNameString() { return ZString("ZBevelViewClass"); }

void ZBevelView::Draw(const ZRect& rect) {
  if (radius != 0)
    DrawRoundedBevel(rect);
  else
    DrawSquareBevel(rect);
}

// Integer steps truncate toward zero, so the innermost line may stop short of the base colour.
void ZBevelView::DrawSquareBevel(const ZRect& rect) {
  if (GetBackgroundBitmap()) DrawBackground(rect);
  const int32_t S = bevelSize;
  // Also guards the divisions by S below.
  if (S <= 0) return;
  const ZRect b = GetBoundsRect();
  // With highlight 200, base 100 and S 3 the step is 33, so the lines from the outside in are 199,
  // 166 and 133.
  const int32_t up[4] = {(highlight.red - base.red) / S, (highlight.green - base.green) / S,
                         (highlight.blue - base.blue) / S, (highlight.alpha - base.alpha) / S};
  for (int32_t i = 0; i < S; ++i) {
    SetPenColor(Ramp(base, up, S - i));
    DrawLine(b.left + i, b.top + i, b.right, b.top + i);
    DrawLine(b.left + i, b.top + i, b.left + i, b.bottom);
  }
  const int32_t down[4] = {-((base.red - lowlight.red) / S), -((base.green - lowlight.green) / S),
                           -((base.blue - lowlight.blue) / S), -((base.alpha - lowlight.alpha) / S)};
  // Drawn after the highlight on purpose of the corners: where the two sets cross, line i here
  // covers highlight lines i and further in but leaves those further out, which gives a diagonal
  // joint.
  for (int32_t i = 0; i < S; ++i) {
    SetPenColor(Ramp(base, down, S - i));
    DrawLine(b.left + i, b.bottom - i, b.right, b.bottom - i);
    DrawLine(b.right - i, b.top + i, b.right - i, b.bottom);
  }
}

// The top corner centres sit one pixel lower than a plain rounded rectangle's, so the dark rim
// starts one pixel inside the top edge.
void ZBevelView::DrawRoundedBevel(const ZRect& rect) {
  if (GetBackgroundBitmap()) DrawBackground(rect);
  ZDrawingContext::SavedState state(GetDrawingContext().get());
  SetAntialias(true);
  const ZRect b = GetBoundsRect();
  const int32_t L = b.left, T = b.top, R = b.right, B = b.bottom;
  // The corner radius comes from the bounds; the value of the radius attribute plays no part
  // beyond selecting this style.
  const int32_t r = PanelCornerRadius(b);
  const int32_t ct = T + r + 1;
  const ZColor shadow = {0, 0, 0, 64}, grey = {124, 124, 124, 128}, light = {255, 255, 255, 48},
               bottomLight = {255, 255, 255, 117};
  // Starts a new path for each stroke, so that an earlier outline is not stroked again in the next
  // colour.
  auto stroke = [this](const ZPath& path, const ZColor& colour) {
    BeginPath();
    AddPath(path);
    SetPenColor(colour);
    SetPenWidth(1);
    StrokePath();
  };

  ZPath outerTopLeft;
  outerTopLeft.MoveTo(ZPoint(L, B - r));
  // A quarter turn from the leftmost point to the top. Its end is at ct - r, which is T + 1, so
  // the line that follows runs level.
  outerTopLeft.AddArc(ZPoint(L + r, ct), r, 180, 90);
  outerTopLeft.LineTo(ZPoint(R - r, T + 1));
  stroke(outerTopLeft, shadow);

  ZPath innerTopLeft;
  innerTopLeft.MoveTo(ZPoint(L + 1, B - r - 1));
  innerTopLeft.AddArc(ZPoint(L + r, ct), r - 1, 180, 90);
  stroke(innerTopLeft, grey);

  ZPath innerTop;
  innerTop.AddLine(ZPoint(L + r, T + 2), ZPoint(R - r, T + 2));
  stroke(innerTop, shadow);

  ZPath outerBottomRight;
  outerBottomRight.MoveTo(ZPoint(R - r, T + 1));
  outerBottomRight.AddArc(ZPoint(R - r, ct), r, 270, 90);
  outerBottomRight.AddArc(ZPoint(R - r, B - r), r, 0, 90);
  outerBottomRight.AddArc(ZPoint(L + r, B - r), r, 90, 90);
  stroke(outerBottomRight, light);

  ZPath innerRight;
  innerRight.MoveTo(ZPoint(R - r - 1, T + 2));
  innerRight.AddArc(ZPoint(R - r, ct), r - 1, 270, 90);
  innerRight.AddArc(ZPoint(R - r, B - r), r - 1, 0, 90);
  stroke(innerRight, light);

  ZPath innerBottom;
  innerBottom.MoveTo(ZPoint(R - r, B));
  innerBottom.AddArc(ZPoint(L + r, B - r), r - 1, 90, 90);
  stroke(innerBottom, bottomLight);
}

}  // namespace tarvo
