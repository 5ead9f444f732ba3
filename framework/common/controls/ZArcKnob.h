// ZArcKnob: the knob that view XML places. Its shadow and highlight stay upright around a rotating
// face, an arc along the knob's travel shows the value, and a disabled knob takes its own face,
// shadow and arc colours instead of a grey veil. Mapping, mouse, wheel and scale are the knob's.
// Marks and labels are drawn over the arcs, the arcs over the bitmaps.
//
// A missing face, shadow or highlight bitmap is skipped.
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include "ZColor.h"
#include "ZKnob.h"

namespace tarvo {

class ZArcKnob : public ZKnob {
 public:
  // The knob's XML, then "indicatorradius", "indicatorwidth" (-1 when absent) and the colour
  // children `indicatoroncolor`, `indicatoroffcolor`, `disabled_indicatoroncolor` and
  // `disabled_indicatoroffcolor` ("red", "green", "blue", "alpha": low 8 bits; absent gives 255).
  ZArcKnob(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZArcKnob() override;

  const char* GetClassName() override;    // "ZArcKnobClass"
  ZString GetClassNameString() override;  // "ZArcKnobClass"
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;  // ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // ZException -2
  void Draw(const ZRect& rect) override;  // DrawKnob, DrawIndicatorArc, DrawScale
  void DrawKnob(const ZRect& rect) override;
  // The travel arc, then the value arc from the start angle to the integer part of the angle.
  virtual void DrawIndicatorArc(const ZRect& rect);

  int32_t GetIndicatorRadius() const { return indicatorRadius; }
  int32_t GetIndicatorWidth() const { return indicatorWidth; }
  ZColor GetIndicatorOnColour() const { return indicatorOn; }
  ZColor GetIndicatorOffColour() const { return indicatorOff; }
  ZColor GetDisabledIndicatorOnColour() const { return disabledIndicatorOn; }
  ZColor GetDisabledIndicatorOffColour() const { return disabledIndicatorOff; }
  // The value arc's sweep in degrees as drawn.
  int32_t ValueSweep();

 private:
  int32_t indicatorRadius;
  int32_t indicatorWidth;
  ZColor indicatorOn;
  ZColor indicatorOff;
  ZColor disabledIndicatorOn;
  ZColor disabledIndicatorOff;
};

}  // namespace tarvo
