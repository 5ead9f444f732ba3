// ZKnob: a rotary knob bound to a float element. The value shows as the rotation of the knob
// bitmap between a start and an end angle, on a linear or logarithmic scale, with optional scale
// marks and value labels around it. Vertical drags (one degree per pixel) or drags around the
// centre turn it; the wheel steps it; an option-click restores the element's default.
//
// Angles are degrees measured from straight down, growing clockwise on the screen: 0 points down,
// 90 left, 180 up, 270 right. The start angle must lie below the end angle.
//
// No drag, click or wheel writes a value that is not finite: a step whose value would not be a
// number is dropped. A logarithmic knob whose range does not lie wholly above 0 maps linearly.
// Marks and labels are drawn once into a cached bitmap of the view's size, rebuilt only when the
// element's range can have changed (labels on).
//
// The arc knob derives from it and is the class XML names; ZKnob has no creator of its own and is
// never written back as XML.
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZControl.h"
#include "ZPoint.h"
#include "ZString.h"

namespace tarvo {

class ZBitmap;

class ZKnob : public ZControl {
 public:
  enum Scale : int32_t { kLinear = 0, kLogarithmic = 1 };
  enum MouseMode : int32_t { kVerticalDrag = 0, kRotational = 1 };
  static constexpr int32_t kJumpLimit = 90;

  // The control's XML, then "drawscaletext", "numberscalemarks", "rangereversed", "rotational",
  // `bitmap` children ("knob", "shadow", "highlight", "disabled_knob", "disabled_shadow"; a later
  // one of a type replaces an earlier), "startangle", "endangle", `knobcenter` and "scale".
  ZKnob(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZKnob() override;

  const char* GetClassName() override;  // "ZKnobClass"
  ZString GetClassNameString() override;  // "ZKnobClass"
  // A knob is not written back: both raise ZException -2.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // Marks the scale dirty when labels are drawn (they show the range), then invalidates.
  void ElementChanged(ZElementId element) override;
  void AttachedToWindow() override;  // nothing
  void Draw(const ZRect& rect) override;  // DrawKnob, then DrawScale
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  void MouseMoved(ZPoint point, uint32_t modifiers) override;
  void MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) override;

  virtual void SetKnobBitmap(boost::shared_ptr<ZBitmap> bitmap);    // no redraw
  virtual void SetShadowBitmap(boost::shared_ptr<ZBitmap> bitmap);  // no redraw
  virtual void DrawKnob(const ZRect& rect);
  virtual void DrawScale(const ZRect& rect);
  virtual float GetAngle();  // the angle that shows the element's value

  // Sets the value the angle stands for, not limited; a value that is not finite is dropped.
  void SetAngle(float angle);
  // A press in rotational mode: point the knob at `point`, held at the end stops; a press past
  // the start side while resting at the end (or past the end while at the start) does nothing.
  void SetAngleFromPoint(ZPoint point);
  // A rotational drag step: applied only within the jump limit of the current angle.
  void TrackRotation(ZPoint point);
  // The direction of `point` from the centre, 0..360.
  float AngleOfPoint(ZPoint point) const;
  // The label of a scale value: its integer part up to 1000, above that thousands and "K".
  static ZString ScaleLabel(float value);
  // The values the labels of `marks` marks show over min..max (evenly spaced, reversed from max).
  static float ScaleValue(float minimum, float maximum, int32_t marks, int32_t index, bool reversed);

  int32_t GetStartAngle() const { return startAngle; }
  int32_t GetEndAngle() const { return endAngle; }
  ZPoint GetCentre() const { return ZPoint(centreX, centreY); }
  int32_t GetScale() const { return scale; }
  int32_t GetMouseMode() const { return mouseMode; }
  int32_t GetNumberOfScaleMarks() const { return numberOfScaleMarks; }
  bool GetDrawScaleText() const { return drawScaleText; }
  bool IsRangeReversed() const { return rangeReversed; }
  bool IsScaleDirty() const { return scaleDirty; }
  boost::shared_ptr<ZBitmap> GetKnobBitmap() const { return knobBitmap; }
  boost::shared_ptr<ZBitmap> GetShadowBitmap() const { return shadowBitmap; }
  boost::shared_ptr<ZBitmap> GetHighlightBitmap() const { return highlightBitmap; }
  boost::shared_ptr<ZBitmap> GetDisabledKnobBitmap() const { return disabledKnobBitmap; }
  boost::shared_ptr<ZBitmap> GetDisabledShadowBitmap() const { return disabledShadowBitmap; }
  boost::shared_ptr<ZBitmap> GetScaleBitmap() const { return scaleBitmap; }
  // How many times the cached scale drawing was made.

 protected:
  // The logarithmic mapping applies: a logarithmic scale and a bound range wholly above 0.
  bool MapsLogarithmically();
  void BuildScaleBitmap();

  boost::shared_ptr<ZBitmap> knobBitmap;
  boost::shared_ptr<ZBitmap> shadowBitmap;
  boost::shared_ptr<ZBitmap> highlightBitmap;
  boost::shared_ptr<ZBitmap> disabledKnobBitmap;
  boost::shared_ptr<ZBitmap> disabledShadowBitmap;
  int32_t centreX;
  int32_t centreY;
  int32_t startAngle;
  int32_t endAngle;
  float dragAngle;
  ZPoint lastPoint;
  int32_t scale;
  int32_t mouseMode;
  int32_t numberOfScaleMarks;
  bool drawScaleText;
  bool rangeReversed;
  boost::shared_ptr<ZBitmap> scaleBitmap;
  bool scaleDirty;
  int32_t jumpLimit;
};

}  // namespace tarvo
