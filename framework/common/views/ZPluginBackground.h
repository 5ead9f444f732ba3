// ZPluginBackground: the editor window's background panel. Under its subviews it paints its
// background (colour or bitmap of the view XML); over that, as its content, an overlay drawn once
// into a bitmap: a bevelled top and left edge and a shaded title tab hanging below the top edge
// of the title frame.
//
// The overlay is built at the view's size by the first Draw and kept until the view leaves its
// window; a resize while attached does not rebuild it. The panel is opaque over its whole bounds,
// so the view tree never paints its parent beneath it.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZRect.h"
#include "ZView.h"

namespace tarvo {

class ZBitmap;

class ZPluginBackground : public ZView {
 public:
  // The view XML, then the last `rect` named "titleframe" (see ReadTitleFrame).
  ZPluginBackground(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZPluginBackground() override;

  const char* GetClassName() override;  // "ZPluginBackgroundClass"
  ZString GetClassNameString() override;
  void DetachedFromWindow() override;  // drops the overlay
  void Draw(const ZRect& rect) override;
  // A clean panel with a background bitmap repaints only under its dirty subviews.
  void DrawBackground(const ZRect& rect) override;
  ZShape GetOpaqueShape() override;  // the whole bounds

  ZRect GetTitleFrame() const { return titleFrame; }  // (left, top, right edge, bottom edge)
  ZBitmap* GetOverlay() const { return overlay.get(); }

 private:
  void BuildOverlay();

  ZRect titleFrame;
  boost::shared_ptr<ZBitmap> overlay;  // null until the first Draw after attachment
};

}  // namespace tarvo
