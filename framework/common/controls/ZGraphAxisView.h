// ZGraphAxisView: the abstract base of views that plot against two axes. It keeps the graph frame
// (the plotting rectangle, in the view's own coordinates), the numbers each axis runs over, the
// tick counts and label styles, and two cached pictures: the background of the graph frame (a flat
// colour, or a vertical gradient under a glass highlight) and an overlay of the whole view that
// holds the ticks, the dotted grid, the labels and the grooved lines between the frame and the
// label margins. A subclass implements Draw: DrawAxes, its own plot, then DrawGridOverlay.
//
// XML keys beside the view's own: <rect name="graphframe"> (the last one wins), <color
// name="gradstartcolor"> (bottom edge) and <color name="gradendcolor"> (top edge); the attributes
// xaxisdecimalplaces, yaxisdecimalplaces, xaxisnumticks, yaxisnumticks; xaxisstyle and yaxisstyle
// "logarithmic" or "minutes" (anything else is linear). The axis numbers have no keys.
//
// The graph is scrolled through its own scroll origin, not by moving its bounds rectangle: a
// scroll bar whose target is a graph sets that origin, and the grid is drawn shifted by it. Every
// change that the overlay shows (an axis number, the origin, a scale) drops the overlay, even a
// change to the value already held, and invalidates the view; the next draw builds it again.
//
// On the linear style the vertical axis runs from its offset at the bottom to offset + range at
// the top, the horizontal one from offset + range at its left end to its offset at the right end
// (-10 to 0 by default). A logarithmic axis runs from its offset at the left (bottom) to offset +
// range and marks the decades 10 to 90000; it needs an offset above 0 and offset + range above
// the offset, and draws no ticks, grid or labels otherwise. The background is built once and kept
// for the view's life.
//
// Thread rule: the thread that draws the window.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZColor.h"
#include "ZRect.h"
#include "ZString.h"
#include "ZView.h"

namespace tarvo {

class ZBitmap;

class ZGraphAxisView : public ZView {
 public:
  // The view XML: the keys above over the defaults; without a graphframe the frame is the bounds.
  ZGraphAxisView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZGraphAxisView() override;

  // Raise ZException -2: a graph is not written to XML.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  void Draw(const ZRect& rect) override = 0;
  // The scroll origin; the bounds rectangle does not move.
  void SetBoundsOrigin(int32_t x, int32_t y) override;
  ZPoint GetBoundsOrigin() override { return ZPoint(originX, originY); }
  void SetHorizontalScale(float scale) override;
  void SetVerticalScale(float scale) override;

  virtual void SetYAxisRange(float range);
  virtual void SetYAxisOffset(float offset);
  virtual void SetXAxisRange(float range);
  virtual void SetXAxisOffset(float offset);
  virtual ZRect GetGraphFrame() { return graphFrame; }
  // The graph frame, which every draw covers with the background, when that background is opaque
  // (a gradient, or a flat colour of full alpha): the view tree then paints nothing under it.
  ZShape GetOpaqueShape() override;
  // Builds the background when it is missing and draws it at the graph frame's top-left.
  virtual void DrawAxes(const ZRect& rect);
  // Builds the overlay when it is missing and draws it at the view's origin.
  virtual void DrawGridOverlay(const ZRect& rect);
  // Into the overlay being built: x ticks, vertical grid lines and x labels.
  virtual void DrawXLabels(const ZRect& rect);
  // Into the overlay being built: y ticks, horizontal grid lines and y labels.
  virtual void DrawYLabels(const ZRect& rect);
  // One label into the overlay; answers its rectangle, drawn or not. On a linear or minutes axis
  // the label stands for tick `index` (value and multiplier unused) at view coordinate x (y, the
  // label's bottom); on a logarithmic one for `value` = multiplier x 10^d at `position` pixels
  // from the frame's left (bottom) edge.
  virtual ZRect DrawYTickLabel(int32_t position, int32_t index, float value, int32_t multiplier);
  virtual ZRect DrawXTickLabel(int32_t position, int32_t index, float value, int32_t multiplier);

  float GetXAxisRange() const { return xRange; }
  float GetXAxisOffset() const { return xOffset; }
  float GetYAxisRange() const { return yRange; }
  float GetYAxisOffset() const { return yOffset; }
  int32_t GetXTickCount() const { return xTickCount; }
  int32_t GetYTickCount() const { return yTickCount; }
  int32_t GetXDecimalPlaces() const { return xDecimalPlaces; }
  int32_t GetYDecimalPlaces() const { return yDecimalPlaces; }
  bool HasGridOverlay() const { return gridOverlay != nullptr; }
  bool HasBackground() const { return background != nullptr; }
  boost::shared_ptr<ZBitmap> GetGridOverlay() const { return gridOverlay; }
  boost::shared_ptr<ZBitmap> GetBackground() const { return background; }

  static const ZColor kGridColour;        // dotted grid lines
  static const ZColor kLabelColour;       // label text
  static const ZColor kXTickColour;       // x tick marks
  static const ZColor kYTickColour;       // y tick marks, the upper of their two lines
  static const ZColor kYTickShadow;       // the lower line
  static const ZColor kGrooveColours[4];  // the frame's groove lines, outermost first

 protected:
  // Releases the overlay and invalidates the view.
  void DropGridOverlay();
  // The texts DrawXTickLabel and DrawYTickLabel draw for the same arguments.
  ZString XTickLabelText(int32_t index, float value);
  ZString YTickLabelText(int32_t index, float value, int32_t multiplier);
  // Ticks after scaling; 0 where the scale makes no whole tick.
  int32_t ScaledXTickCount();
  int32_t ScaledYTickCount();

 private:
  void BuildGridOverlay(const ZRect& rect);

  ZRect graphFrame;        // plotting rectangle, view coordinates
  int32_t xDecimalPlaces;  // digits after the point of linear x labels
  int32_t yDecimalPlaces;
  int32_t xTickCount;  // ticks before scaling
  int32_t yTickCount;
  int32_t xTickLength;   // pixels: x tick marks and the dashes of vertical grid lines
  int32_t yDashLength;   // pixels per dash of a horizontal grid line
  int32_t yDashSpacing;  // pixels between the starts of two dashes
  int32_t yTickLength;   // pixels: y tick marks left of the frame
  float xRange;          // signed span of the x axis, axis units
  float xOffset;         // x value at the right end (linear) or the left end (logarithmic)
  float yRange;          // signed span of the y axis
  float yOffset;         // y value at the bottom edge
  bool xLogarithmic, yLogarithmic, xMinutes, yMinutes;
  ZColor gradientStart;                    // background at the bottom edge
  ZColor gradientEnd;                      // background at the top edge
  boost::shared_ptr<ZBitmap> gridOverlay;  // the whole view's ticks, grid and labels
  boost::shared_ptr<ZBitmap> background;   // the graph frame's background
  int32_t originX, originY;                // scroll origin, unscaled pixels
};

}  // namespace tarvo
