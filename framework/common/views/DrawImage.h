// DrawImage: one picture of the bundles, drawn at its own size from the view's top-left corner.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZView.h"

namespace tarvo {

class ZBitmap;

class DrawImage : public ZView {
 public:
  // The view XML, then "imagefile": the PNG resource, loaded here.
  DrawImage(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~DrawImage() override;

  void Draw(const ZRect& rect) override;  // nothing without "imagefile"

  ZBitmap* GetImage() const { return image.get(); }

 private:
  boost::shared_ptr<ZBitmap> image;  // null without "imagefile"
};

}  // namespace tarvo
