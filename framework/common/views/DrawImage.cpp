/*
 * Loads a bitmap once, when the view is built from its XML, and paints it at the view's origin on
 * each Draw.
 */
#include "DrawImage.h"

#include "ZBitmap.h"
#include "ZXMLElement.h"

namespace tarvo {

DrawImage::DrawImage(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZView(xml, looper) {
  if (!xml) return;
  if (boost::shared_ptr<ZString> name = xml->GetStringAttribute("imagefile")) image.reset(new ZBitmap(name, GetApp()));
}

DrawImage::~DrawImage() {}

void DrawImage::Draw(const ZRect&) {
  if (image) DrawBitmap(image.get(), 0, 0);
}

}  // namespace tarvo
