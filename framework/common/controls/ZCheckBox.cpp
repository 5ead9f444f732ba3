/*
 * Turns a mouse press into a write to a discrete element and paints the state that element
 * reports. No checked flag is kept here: MouseDown only writes, the element's change notice then
 * reaches HandleZMessage, which invalidates, and Draw reads the element afresh. Bitmaps and title
 * are loaded in the constructor, and the off bitmap also sets the view's height and the title's
 * place.
 */
#include "ZCheckBox.h"

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// False for a null pointer as well as for a bitmap without width or height, so Draw can hand over
// either state's bitmap untested.
bool HasPixels(const boost::shared_ptr<ZBitmap>& bitmap) {
  return bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

}  // namespace

ZCheckBox::ZCheckBox(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZView(xml, looper), title("") {
  if (!xml) return;
  for (int i = 0; i < xml->CountNamedChildren("bitmap"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("bitmap", i);
    if (child->AttributeEquals("type", "off"))
      offBitmap.reset(new ZBitmap(child->GetStringAttribute("id"), GetApp()));
    else if (child->AttributeEquals("type", "on"))
      onBitmap.reset(new ZBitmap(child->GetStringAttribute("id"), GetApp()));
  }
  if (boost::shared_ptr<ZString> text = xml->GetStringAttribute("title")) title = *text;
}

ZCheckBox::~ZCheckBox() {}

ZString ZCheckBox::GetClassNameString() { return ZString("ZCheckBoxClass"); }

void ZCheckBox::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (message->what == ZELEMENTCHANGED) {
    Invalidate();
    return;
  }
  ZView::HandleZMessage(message);
}

void ZCheckBox::AttachedToWindow() {
  if (offBitmap) SetSize(GetWidth(), offBitmap->GetHeight());
}

bool ZCheckBox::IsChecked() {
  boost::shared_ptr<ZElement> element = GetElement();
  return element && element->GetDiscrete() > 0;
}

void ZCheckBox::MouseDown(ZPoint, uint32_t) {
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return;
  const bool checked = IsChecked();
  // 1 lies outside a list of fewer than two values.
  if (element->CountDiscreteValues() < 2) return;
  element->SetDiscrete(checked ? 0 : 1, false);
}

ZRect ZCheckBox::TitleRect() {
  const int32_t offW = offBitmap ? offBitmap->GetWidth() : 0;
  const int32_t offH = offBitmap ? offBitmap->GetHeight() : 0;
  ZRect rect = GetBoundsRect();
  rect.left += offW + 2;
  // Centres the title on the off bitmap: 16 rows of bitmap and 11 of text give 2.5, cut to 2. Text
  // taller than the bitmap gives a negative shift, taken as 0 to keep the title from starting
  // above the bounds.
  const double dy = 0.5 * offH - 0.5 * MeasureTextHeight(title);
  const int32_t shift = int32_t(dy);
  rect.top += shift > 0 ? shift : 0;
  return rect;
}

void ZCheckBox::Draw(const ZRect&) {
  boost::shared_ptr<ZElement> element = GetElement();
  const bool on = element && element->GetDiscrete() == 1;
  const boost::shared_ptr<ZBitmap>& shown = on ? onBitmap : offBitmap;
  if (HasPixels(shown)) DrawBitmapAtPoint(shown, ZPoint(0, 0));
  DrawText(title, TitleRect(), false, kZTextLeft, true);
}

}  // namespace tarvo
