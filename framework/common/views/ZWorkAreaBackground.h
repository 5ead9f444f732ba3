// ZWorkAreaBackground: a textured panel with rounded corners. The view's background bitmap (from
// its XML) is tiled unscaled from the top-left corner into a bitmap of the view's size, clipped to
// the rounded outline; that panel bitmap is built by the first DrawBackground and kept for the
// life of the view, so a later resize still paints the first size. A view whose XML turns the
// background off never builds it and paints nothing.
//
// The panel is opaque except for a 2-pixel rim, so the parent shows in the rounded corners.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZView.h"

namespace tarvo {

class ZBitmap;

class ZWorkAreaBackground : public ZView {
 public:
  ZWorkAreaBackground(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZWorkAreaBackground() override;

  const char* GetClassName() override;  // "ZWorkAreaBackgroundClass"
  ZString GetClassNameString() override;
  void Draw(const ZRect& rect) override;  // the panel bitmap, once built
  // Builds the panel when needed; a clean panel repaints only under its dirty subviews.
  void DrawBackground(const ZRect& rect) override;
  ZShape GetOpaqueShape() override;  // the bounds inset by 2

  ZBitmap* GetPanel() const { return panel.get(); }

 private:
  void BuildPanel();

  boost::shared_ptr<ZBitmap> panel;  // null until the first DrawBackground
};

}  // namespace tarvo
