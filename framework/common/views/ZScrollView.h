// ZScrollView: shows part of a larger view, its target, with a horizontal scroll bar along its
// bottom edge and a vertical one along its right edge. The target's frame gives the content's
// size; the scroll view sets the target's bounds to the window onto it that fits beside the
// visible bars, and the bars move that window by the target's bounds origin. A bar shows only
// while its axis has more content than room.
//
// The target comes from the view XML (`targetview`); the bars are made whenever the scroll view
// is attached to a window (in front of the other subviews) and taken out, but kept, when it is
// detached. A wheel turn anywhere over the scroll view scrolls it. It is the base of zoomable
// scroll views and has no class name of its own in the registry; it cannot be written to XML.
//
// Ownership: the target and both bars are subviews, also held here by shared pointer.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZView.h"

namespace tarvo {

class ZScrollBar;

class ZScrollView : public ZView {
 public:
  // Bar selectors of ShowScrollBar and HideScrollBar.
  enum : int32_t { kVerticalBar = 0, kHorizontalBar = 1 };

  // The view XML, then the first `view` of `targetview` made through the class registry (which
  // raises for an unregistered class) and `scrollsteps` ("horz", "vert"; a missing one reads as
  // 4294967295).
  ZScrollView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZScrollView() override;

  // Raise ZException -2: a scroll view is not written back.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // The wheel ("WheelPoint", "MouseMods", "WheelAxis", "WheelDelta") is the scroll view's and goes
  // no further; ZException -1 for a missing item.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZScrollViewClass"
  void AttachedToWindow() override;        // makes the bars
  void DetachedFromWindow() override;      // takes them out
  void Shown() override;                   // Layout
  // The vertical wheel goes to the vertical bar, or to the horizontal one while no vertical bar
  // shows; the horizontal wheel to the horizontal bar.
  void MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) override;
  // Fits the target's visible window beside the visible bars, pulled back within the content,
  // and sets each bar's span, range and steps, showing the bars that are needed.
  void Layout() override;
  void ChildResized() override;  // Layout

  // Nothing for a bar that does not exist (before the first attachment) or an unknown selector.
  virtual void HideScrollBar(int32_t which);
  virtual void ShowScrollBar(int32_t which);
  // The old target leaves the subviews, scrolled back to its origin; the new one is added last.
  virtual void SetTargetView(boost::shared_ptr<ZView> view);

  boost::shared_ptr<ZView> GetTargetView() const { return target; }
  boost::shared_ptr<ZScrollBar> GetHorizontalBar() const { return horizontalBar; }
  boost::shared_ptr<ZScrollBar> GetVerticalBar() const { return verticalBar; }
  uint32_t GetHorizontalStep() const { return horizontalStep; }
  uint32_t GetVerticalStep() const { return verticalStep; }

 protected:
  // Made at each attachment; a derived view may make bars of its own kind instead.
  boost::shared_ptr<ZScrollBar> horizontalBar;
  boost::shared_ptr<ZScrollBar> verticalBar;

 private:
  bool LayoutBar(ZScrollBar& bar, int32_t content, int32_t visible, uint32_t step, int32_t which);

  boost::shared_ptr<ZView> target;
  uint32_t horizontalStep;  // pixels per arrow step
  uint32_t verticalStep;
};

}  // namespace tarvo
