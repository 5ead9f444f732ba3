// ZSplitterBar: the thin bar a box puts between two of its children. Dragged with the mouse, it
// asks its parent box ("ZBOXREDISTIBUTE", by a direct call) to move the boundary between two
// children, to resize one child, or to resize one child together with the box; which children is
// chosen by its before and after modes. It is itself a box across its parent: a grip picture
// centred between two flexible fillers, with a light and a dark edge line drawn over it.
//
// A horizontal bar (orientation 0) lies across a vertical box and is dragged up and down; a
// vertical bar (orientation 1) stands in a horizontal box and is dragged left and right.
//
// Ownership: the bar owns its grip picture, held by the grip view as its background bitmap; its
// three children are its subviews.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZBox.h"

namespace tarvo {

class ZBitmap;

// Which child a drag resizes on one side of the bar.
enum ZResizeTargetMode : int32_t { kResizeClosest = 0, kResizeFarthest = 1, kResizeGrow = 2, kResizeNone = 3 };

class ZSplitterBar : public ZBox {
 public:
  enum : int { kVerticalBarCursor = 1008, kHorizontalBarCursor = 1009 };

  // A box of that frame with the children "flextop", "grippy" (40 pixels along the bar, 2 less
  // than the bar across it) and "flexbottom". The grip picture is loaded from the bundles.
  ZSplitterBar(const char* name, const ZRect& frame, int32_t orientation, int32_t packing, ZLooper* looper);
  ~ZSplitterBar() override;

  // Mouse down, moved and up are the bar's own and go no further. Raises ZException -1 for a
  // missing point or modifiers, before anything happens.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  void DrawOverlay(const ZRect& rect) override;  // the two edge lines
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  // Asks the parent box for the change that brings the bar under the pointer again.
  void MouseMoved(ZPoint point, uint32_t modifiers) override;

  void SetBeforeMode(ZResizeTargetMode mode) { beforeMode = mode; }
  void SetAfterMode(ZResizeTargetMode mode) { afterMode = mode; }
  ZResizeTargetMode GetBeforeMode() const { return beforeMode; }
  ZResizeTargetMode GetAfterMode() const { return afterMode; }
  void SetGrippy(bool shown);
  boost::shared_ptr<ZView> GetGripView() const { return gripView; }
  ZPoint GetGrabPoint() const { return grabPoint; }

 private:
  bool IsHorizontalBar() const { return GetOrientation() == kHorizontal; }
  int BarCursor() const { return IsHorizontalBar() ? kHorizontalBarCursor : kVerticalBarCursor; }

  ZResizeTargetMode beforeMode;
  ZResizeTargetMode afterMode;
  ZPoint grabPoint;  // the bar's coordinates at the last mouse down
  boost::shared_ptr<ZBitmap> gripBitmap;
  boost::shared_ptr<ZView> gripView;
};

}  // namespace tarvo
