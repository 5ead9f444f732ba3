// ZBevelView: a panel framed by a bevel. The square bevel is `bevelsize` nested one-pixel lines
// whose colours step from the highlight (top and left edges) and the lowlight (bottom and right)
// towards the base colour inwards; any non-zero `radius` selects instead a fixed soft rounded
// bevel of translucent strokes, a dark rim top-left and a light rim bottom-right, that uses
// neither the size nor the colours. A background bitmap of the view XML is painted first.
//
// A bevel view cannot be written back to XML.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZColor.h"
#include "ZView.h"

namespace tarvo {

class ZBevelView : public ZView {
 public:
  // The view XML, then "bevelsize" and "radius" (absent: 0) and the `color` children named
  // "bevelhighlight", "bevellowlight" and "bevelbase" (the last of each name wins; each
  // component's low 8 bits, a missing one 255). Unset colours are opaque green.
  ZBevelView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZBevelView() override;

  boost::shared_ptr<ZXMLElement> ExtractHeader() override;           // raises ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // raises ZException -2
  ZString GetClassNameString() override;                              // "ZBevelViewClass"
  // Leaves the view's pen at the last line's colour.
  void Draw(const ZRect& rect) override;
  // A size of 0 or less draws no lines.
  virtual void DrawSquareBevel(const ZRect& rect);
  virtual void DrawRoundedBevel(const ZRect& rect);

  int32_t GetBevelSize() const { return bevelSize; }
  int32_t GetRadius() const { return radius; }
  ZColor GetHighlight() const { return highlight; }
  ZColor GetLowlight() const { return lowlight; }
  ZColor GetBase() const { return base; }

 private:
  int32_t bevelSize;  // nested lines of the square bevel
  int32_t radius;     // 0: square bevel; any other value: the rounded one
  ZColor highlight;
  ZColor lowlight;
  ZColor base;
};

}  // namespace tarvo
