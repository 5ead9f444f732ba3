// ZGraphAreaBackground: a grey panel with rounded corners behind a graph, with an optional title
// label and a two-tone separator along the bottom edge of the title frame. Like the work area it
// renders once, at its first DrawBackground, into a bitmap kept for the life of the view, and is
// opaque except for a 2-pixel rim. It always draws its background, whatever its XML says.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZRect.h"
#include "ZString.h"
#include "ZView.h"

namespace tarvo {

class ZBitmap;

class ZGraphAreaBackground : public ZView {
 public:
  // The view XML, the last `rect` named "titleframe" and the first `label`: "text", "align"
  // ("right", "left", "center"; anything else is left) and "key", whose localized string, when
  // the application has one, replaces the text.
  ZGraphAreaBackground(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZGraphAreaBackground() override;

  const char* GetClassName() override;  // "ZGraphAreaBackgroundClass"
  ZString GetClassNameString() override;
  void Draw(const ZRect& rect) override;  // the panel bitmap, once built
  void DrawBackground(const ZRect& rect) override;
  ZShape GetOpaqueShape() override;  // the bounds inset by 2

  ZRect GetTitleFrame() const { return titleFrame; }  // (left, top, right edge, bottom edge)
  ZString GetLabel() const { return label; }
  int32_t GetLabelAlignment() const { return labelAlignment; }
  ZBitmap* GetPanel() const { return panel.get(); }

 private:
  void BuildPanel();

  ZRect titleFrame;
  ZString label;
  int32_t labelAlignment;            // drawing context code: 0 centred, 1 left, 2 right
  boost::shared_ptr<ZBitmap> panel;  // null until the first DrawBackground
};

}  // namespace tarvo
