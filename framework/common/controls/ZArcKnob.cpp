/*
 * Paints a rotary knob from pictures, two stroked arcs and a scale, with separate looks for
 * enabled and disabled. The constructor takes the arc geometry and colours from the XML once, and
 * each paint then chooses between the two sets by IsEnabled. GetAngle drives both moving parts:
 * the face turns by the fractional angle, while the value arc uses whole degrees.
 */
#include "ZArcKnob.h"

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// The colour of the first child of that name; without the child the colour stays.
void ReadColour(const boost::shared_ptr<ZXMLElement>& xml, const char* name, ZColor& colour) {
  if (xml->CountNamedChildren(name) == 0) return;
  colour = ZColorFromXML(*xml->GetNamedChild(name, 0));
}

// Tests the size as well as the pointer, because a bitmap object can exist without any pixels.
bool HasPixels(const boost::shared_ptr<ZBitmap>& bitmap) {
  return bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

}  // namespace

ZArcKnob::ZArcKnob(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZKnob(xml, looper),
      indicatorRadius(-1),
      indicatorWidth(-1),
      indicatorOn{255, 255, 255, 255},
      indicatorOff{255, 255, 255, 255},
      disabledIndicatorOn{0, 255, 0, 255},
      disabledIndicatorOff{0, 255, 0, 255} {
  if (!xml) return;
  indicatorRadius = xml->GetIntAttribute("indicatorradius");
  indicatorWidth = xml->GetIntAttribute("indicatorwidth");
  ReadColour(xml, "indicatoroncolor", indicatorOn);
  ReadColour(xml, "indicatoroffcolor", indicatorOff);
  ReadColour(xml, "disabled_indicatoroncolor", disabledIndicatorOn);
  ReadColour(xml, "disabled_indicatoroffcolor", disabledIndicatorOff);
}

ZArcKnob::~ZArcKnob() {}

const char* ZArcKnob::GetClassName() { return "ZArcKnobClass"; }
ZString ZArcKnob::GetClassNameString() { return ZString("ZArcKnobClass"); }

boost::shared_ptr<ZXMLElement> ZArcKnob::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }
void ZArcKnob::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

void ZArcKnob::Draw(const ZRect& rect) {
  DrawKnob(rect);
  DrawIndicatorArc(rect);
  DrawScale(rect);
}

void ZArcKnob::DrawKnob(const ZRect&) {
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  const float angle = GetAngle();
  const bool enabled = IsEnabled();
  if (HasPixels(shadowBitmap)) {
    // The disabled shadow is placed by the normal shadow's size.
    const ZPoint at(centreX - shadowBitmap->GetWidth() / 2, centreY - shadowBitmap->GetHeight() / 2);
    DrawBitmapAtPoint(!enabled && disabledShadowBitmap ? disabledShadowBitmap : shadowBitmap, at);
  } else if (!enabled && HasPixels(disabledShadowBitmap)) {
    // Reached when the normal shadow has no pixels, so the disabled shadow has to be centred by
    // its own size.
    DrawBitmapAtPoint(disabledShadowBitmap, ZPoint(centreX - disabledShadowBitmap->GetWidth() / 2,
                                                   centreY - disabledShadowBitmap->GetHeight() / 2));
  }
  {
    // The saved state ends with this block, which keeps the translation and rotation off the
    // highlight; that is placed in untransformed coordinates.
    ZDrawingContext::SavedState state(context.get());
    Translate(GetCentre());
    // The origin is the knob's centre by now, so the face turns about its own middle. An angle of
    // 180 draws the picture unrotated, and 225 turns it by 45 degrees.
    RotateAbout(ZPoint(0, 0), angle - 180.0f);
    const boost::shared_ptr<ZBitmap>& face = !enabled && disabledKnobBitmap ? disabledKnobBitmap : knobBitmap;
    if (HasPixels(face)) DrawBitmapAtPoint(face, ZPoint(-face->GetWidth() / 2, -face->GetHeight() / 2));
  }
  if (HasPixels(highlightBitmap))
    DrawBitmapAtPoint(highlightBitmap,
                      ZPoint(centreX - highlightBitmap->GetWidth() / 2, centreY - highlightBitmap->GetHeight() / 2));
}

int32_t ZArcKnob::ValueSweep() { return int32_t(GetAngle()) - startAngle; }

void ZArcKnob::DrawIndicatorArc(const ZRect&) {
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  const bool enabled = IsEnabled();
  const int32_t sweep = ValueSweep();
  ZDrawingContext::SavedState state(context.get());
  SetAntialias(true);
  BeginPath();
  SetLineCap(true, true);
  // Knob angles count from straight down, the context's arcs from the +x axis: both clockwise.
  AddArc(GetCentre(), indicatorRadius, startAngle + 90, endAngle - startAngle);
  SetPenWidth(indicatorWidth);
  SetPenColor(enabled ? indicatorOff : disabledIndicatorOff);
  StrokePath();
  // A fresh path keeps the travel arc out of the second stroke, which would otherwise repaint it
  // in the on colour.
  BeginPath();
  // A start angle of 45 becomes 135 here. Being stroked second, the value arc covers the first
  // part of the travel arc.
  AddArc(GetCentre(), indicatorRadius, startAngle + 90, sweep);
  SetPenWidth(indicatorWidth);
  SetPenColor(enabled ? indicatorOn : disabledIndicatorOn);
  StrokePath();
  // Caps and path are reset because Draw goes on to DrawScale in the same pass.
  SetLineCap(false, false);
  BeginPath();
}

}  // namespace tarvo
