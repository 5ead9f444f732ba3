// ZMetalButton: a bitmap button that paints its own flat metal look instead of loading pictures.
// At every attachment to a window it renders six of the base's state images at the view's size of
// that moment: "off" (a rounded grey face with a vertical gradient, dark edges and the label),
// "over" and "on" (the off look under a faint and a stronger red tint), "disabled_off" (the off
// look with the label in the disabled colour), and "presswhileoff" and "presswhileon" (the face one
// pixel and the label two pixels further right and down, tinted like over and on). The base keeps
// the states, the element binding, the mouse handling and the choice of the image; the four other
// state images ("press", "disabled_on", "overwhileon", "overwhileoff") stay as the XML gave them.
//
// The shadow under the face is made from an opaque black silhouette by ZBitmap::CreateShadow,
// which weighs the red byte of its source: the silhouette casts no shadow, and the looks show
// none.
//
// XML: the base's keys, then the first `label` ("text", "align" of "left", "right" or "center"),
// the last `rect` named "buttonframe" (where the body lies inside the view; the whole view when
// absent) and `color` children named "labeloncolor", "labeloffcolor" and "disabledcolor" (each
// component a byte, an absent one 255). Written back, the button is a bitmap button: these keys
// are not written.
//
// Thread rule: the thread that runs the window's events and drawing.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZBitmapButton.h"
#include "ZColor.h"
#include "ZRect.h"
#include "ZString.h"

namespace tarvo {

class ZMetalButton : public ZBitmapButton {
 public:
  ZMetalButton(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZMetalButton() override;

  ZString GetClassNameString() override;  // "ZMetalButtonClass"
  // Renders the six looks, chooses the image for the state, then registers for mouse-over
  // tracking as the base does.
  void AttachedToWindow() override;

  // Each draws the label into its look's image in that look's label colour, with the button's
  // alignment and line breaking on.
  virtual void DrawOffLabel(const ZRect& box);
  virtual void DrawOverLabel(const ZRect& box);
  virtual void DrawOnLabel(const ZRect& box);
  virtual void DrawDisabledLabel(const ZRect& box);

  // The label's box for a text `height` pixels high: the frame's width, centred on its height
  // (rounded toward the top).
  ZRect LabelBox(int32_t height) const;
  // Where the pressed looks draw the label: two pixels further right and down.
  static ZRect PressedLabelBox(const ZRect& box) {
    return ZRect(box.left + 2, box.top + 2, box.right + 2, box.bottom + 2);
  }

  const ZString& GetLabel() const { return label; }
  int32_t GetAlignment() const { return alignment; }
  const ZRect& GetButtonFrame() const { return buttonFrame; }
  const ZColor& GetLabelOnColor() const { return labelOnColor; }
  const ZColor& GetLabelOffColor() const { return labelOffColor; }
  const ZColor& GetDisabledColor() const { return disabledColor; }

 private:
  void RenderLooks();
  // The label into `image` in `colour`: the view's font, the alignment, line breaking on.
  void DrawLabelInto(ZBitmap& image, const ZColor& colour, const ZRect& box);

  ZString label;         // null when the XML gave none: nothing is drawn then
  int32_t alignment;     // a DrawText alignment code: 0 centre, 1 left, 2 right
  ZRect buttonFrame;     // view coordinates
  ZColor labelOnColor;   // the looks of a button that is on
  ZColor labelOffColor;  // the other enabled looks
  ZColor disabledColor;
};

}  // namespace tarvo
