#include "ZMetalPopupMenu.h"

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZPath.h"
#include "ZXMLElement.h"
#include "quartz/CGContext.h"

namespace tarvo {

const uint8_t ZMetalPopupMenu::kBoxBand[kBandRows] = {251, 249, 246, 245, 245, 245, 245, 245, 233,
                                                      233, 233, 233, 233, 234, 236, 239, 244, 134};
const uint8_t ZMetalPopupMenu::kArrowBoxBand[kBandRows] = {227, 209, 206, 201, 199, 194, 191, 186, 169,
                                                           154, 148, 142, 137, 132, 127, 124, 146, 137};

namespace {

const ZColor kDefaultTint = {233, 233, 233, 255};
const ZColor kArrowBoxGrey = {176, 176, 176, 255};
const ZColor kArrowColour = {0, 0, 0, 255};
const ZColor kOutline = {0, 0, 0, 128};
const int32_t kRadius = 6;
const int32_t kArrowBoxWidth = 17;

ZColor Grey(uint8_t v) { return ZColor{v, v, v, 255}; }

// One shaded row: the pixel row from `left` to the right edge, in the grey of the table.
void Band(ZBitmap& image, const uint8_t* greys, int32_t left, int32_t width) {
  for (int32_t r = 1; r <= ZMetalPopupMenu::kBandRows; ++r) {
    image.SetFillColor(Grey(greys[r - 1]));
    image.FillRect(ZRect(left, r, width, r + 1));
  }
}

// The arrow triangle, tip up at (6, 0) over a base 12 wide at y 8, drawn at half size from
// `origin`; a negative y scale turns it tip down.
void Arrow(ZBitmap& image, ZPoint origin, float sy) {
  {
    ZDrawingContext::SavedState state(&image);
    image.Translate(origin);
    image.Scale(0.5f, sy);
    image.SetFillColor(kArrowColour);
    ZPath arrow;
    arrow.MoveTo(ZPoint(12, 8));
    arrow.LineTo(ZPoint(0, 8));
    arrow.LineTo(ZPoint(6, 0));
    arrow.LineTo(ZPoint(12, 8));
    image.BeginPath();
    image.AddPath(arrow);
    image.FillPath();
  }
  // The restore brings the transform back but not the scale the context keeps for line widths.
  image.Scale(1.0f, 1.0f);
}

}  // namespace

ZMetalPopupMenu::ZMetalPopupMenu(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZPopupMenu(xml, looper), tint(kDefaultTint) {
  if (!xml) return;
  if (boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("tintcolor", 0)) tint = ZColorFromXML(*child);
}

ZMetalPopupMenu::~ZMetalPopupMenu() {}

boost::shared_ptr<ZXMLElement> ZMetalPopupMenu::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZMetalPopupMenu::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZMetalPopupMenu::GetClassNameString() { return ZString("ZMetalPopupMenuClass"); }

void ZMetalPopupMenu::Draw(const ZRect& rect) {
  if (!menuBitmap) BuildMenuBitmap();
  ZPopupMenu::Draw(rect);
}

// The box clip stays to the end, so the 2-pixel outline shows only its inner half. The bands are
// one pixel row each.
void ZMetalPopupMenu::BuildMenuBitmap() {
  const int32_t w = GetWidth(), h = GetHeight();
  boost::shared_ptr<ZBitmap> image(new ZBitmap(w, h, static_cast<ZDrawingContext*>(nullptr), true, false));
  image->SetFillColor(tint);
  image->SetAntialias(true);

  ZPath box;
  box.AddArc(ZPoint(kRadius, kRadius), kRadius, 180, 90);
  box.AddArc(ZPoint(w - kRadius, kRadius), kRadius, 270, 90);
  box.AddArc(ZPoint(w - kRadius, h - kRadius), kRadius, 0, 90);
  box.AddArc(ZPoint(kRadius, h - kRadius), kRadius, 90, 90);
  image->ClipToPath(box);
  image->FillRect(image->GetBounds());
  Band(*image, kBoxBand, 0, w);

  {
    ZDrawingContext::SavedState state(image.get());
    ZPath arrowBox;
    arrowBox.MoveTo(ZPoint(w - kArrowBoxWidth, 0));
    arrowBox.AddArc(ZPoint(w - kRadius, kRadius), kRadius, 270, 90);
    arrowBox.AddArc(ZPoint(w - kRadius, h - kRadius), kRadius, 0, 90);
    arrowBox.LineTo(ZPoint(w - kArrowBoxWidth, h));
    image->SetFillColor(kArrowBoxGrey);
    image->ClipToPath(arrowBox);
    image->FillRect(image->GetBounds());
    Band(*image, kArrowBoxBand, w - kArrowBoxWidth, w);
  }

  Arrow(*image, ZPoint(w - 13, 4), 0.5f);
  Arrow(*image, ZPoint(w - 13, 15), -0.5f);

  image->SetForeColor(kOutline);
  image->SetLineWidth(2);
  image->BeginPath();
  image->AddPath(box);
  image->ClosePath();
  image->StrokePath();
  menuBitmap = image;
}

}  // namespace tarvo
