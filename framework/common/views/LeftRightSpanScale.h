// LeftRightSpanScale: a vertical scale with tick marks on both sides and numeric labels between
// them, counting down from the maximum of a float element of the document at the top to its
// minimum at the bottom. The element is found by name when the document is set and read at each
// paint; the scale does not observe it, and draws nothing until it has found it.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "ZView.h"

namespace tarvo {

class ZElement;

class LeftRightSpanScale : public ZView {
 public:
  // The view XML, then, when present, "numticks" (4), "ticklen" (4 pixels) and "rangeelement".
  LeftRightSpanScale(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~LeftRightSpanScale() override;

  // Looks the range element up; a name not in the document leaves the scale without one.
  void DocumentChanged() override;
  // No ticks for a count of 0 or less; raises the element's ZException for a non-float element.
  void Draw(const ZRect& rect) override;

  boost::shared_ptr<ZElement> GetRangeElement() const { return range.GetShared(); }

 private:
  int32_t tickCount;
  int32_t tickLength;  // pixels
  ZNamedElement range{ZNamedElement::kPoll};  // "rangeelement"; read when drawn
};

}  // namespace tarvo
