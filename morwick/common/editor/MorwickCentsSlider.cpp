/*
 * Adapts the metal slider to cents: mouse positions become values in whole semitones, and the
 * scale is drawn with interval names. SetValueFromPoint writes the snapped value to the bound
 * element and asks for a redraw. DrawScale has RenderIntervalScale build the tick and label image
 * on first use and copies that image from then on.
 */
#include "MorwickCentsSlider.h"

#include <algorithm>
#include <cmath>

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZException.h"

namespace tarvo {

namespace {

const ZColor kLabelColour = {51, 51, 51, 255};

// The index is the semitone offset plus 12 when 25 marks span two octaves: entry 5 is -7
// semitones, entry 12 is 0 and entry 19 is +7.
const char* const kIntervalLabels[MorwickCentsSlider::kLabelledMarks] = {
    "-8VA", "", "", "", "", "P5", "", "", "M3", "", "", "", "0", "", "", "", "M3", "", "", "P5", "", "", "", "", "+8VA"};

}  // namespace

MorwickCentsSlider::MorwickCentsSlider(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZMetalSlider(xml, looper) {}

MorwickCentsSlider::~MorwickCentsSlider() {}

boost::shared_ptr<ZXMLElement> MorwickCentsSlider::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void MorwickCentsSlider::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString MorwickCentsSlider::MarkLabel(int32_t mark) {
  return ZString(mark >= 0 && mark < kLabelledMarks ? kIntervalLabels[mark] : "");
}

int32_t MorwickCentsSlider::TickX(int32_t mark, int32_t marks, int32_t width, int32_t thumbSize) {
  // One mark has no spacing: it stands at the track's start.
  const float spacing = marks > 1 ? float(width - 1 - 2 * thumbSize) / float(marks - 1) : 0.0f;
  // The ticks span the track between the thumb margins. With width 261, thumbSize 10 and 25 marks
  // the spacing is 240 / 24 = 10, so mark 12 stands at 120 + 10 = 130.
  return int32_t(float(mark) * spacing) + thumbSize;
}

void MorwickCentsSlider::SetValueFromPoint(ZPoint point, int32_t modifiers) {
  if (uint32_t(modifiers) & kControlBit) {
    ZMetalSlider::SetValueFromPoint(point, modifiers);
    return;
  }
  if (trackLength > 0) {
    const float value = minimum + (maximum - minimum) * float(point.x - grabOffset) / float(trackLength);
    // On a track of 240 over -1200 to 1200, offset 127 gives 70 cents, which snaps to 100.
    // Limiting comes after snapping, so a maximum of 1150 can still be reached although it is no
    // whole semitone.
    const float snapped = std::round(value / kCentsPerSemitone) * kCentsPerSemitone;
    const float limited = std::max(std::min(snapped, maximum), minimum);
    if (boost::shared_ptr<ZElement> element = GetElement()) element->SetZFloat(limited, false);
  }
  Invalidate();
}

void MorwickCentsSlider::RenderIntervalScale() {
  const int32_t width = GetWidth(), height = GetHeight();
  intervalScale.reset(new ZBitmap(width, height, GetDrawingContext(), true, false));
  ZBitmap& image = *intervalScale;
  image.SetAntialias(false);
  if (GetFont()) image.SetFont(GetFont());
  // The image is already stored when this raises, so later DrawScale calls find it and do not come
  // here again.
  if (vertical) ZTHROW(-2, "No Support for Vertical MorwickCentsSlider");
  const int32_t top = thumbHeight / 2 + 3;
  // The ticks end above the label row. The first label's height stands for the whole row, and it
  // is measured after the font has been set.
  const int32_t bottom = drawScaleText ? height - image.GetTextHeight(MarkLabel(0)) - 1 : height;
  image.SetLineWidth(1);
  for (int32_t mark = 0; mark < numberOfScaleMarks; ++mark) {
    const int32_t x = TickX(mark, numberOfScaleMarks, width, thumbSize);
    if (drawScaleText) {
      const ZString label = MarkLabel(mark);
      const int32_t w = image.GetTextWidth(label), h = image.GetTextHeight(label);
      const int32_t left = x - (w + 2) / 2;
      image.SetForeColor(kLabelColour);
      image.DrawText(label, ZRect(left, height - h - 1, left + w + 2, height), false, kZTextLeft, true);
    }
    image.SetForeColor(kTickDark);
    image.DrawLine(x, top, x, bottom);
    image.SetForeColor(kTickLight);
    image.DrawLine(x + 1, top, x + 1, bottom);
  }
}

void MorwickCentsSlider::DrawScale(const ZRect&) {
  if (!intervalScale) RenderIntervalScale();
  DrawBitmapAtPoint(intervalScale, ZPoint(0, 0));
}

}  // namespace tarvo
