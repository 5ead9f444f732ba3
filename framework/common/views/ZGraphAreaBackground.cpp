/*
 * Renders a titled panel into a bitmap and paints from it afterwards. The constructor settles the
 * title frame, label and alignment; the first DrawBackground has BuildPanel draw the outline,
 * label and separator in that order, and later calls reuse the result. The panel therefore keeps
 * the size, font and text it had when built.
 */
#include "ZGraphAreaBackground.h"

#include "ZAppServices.h"
#include "ZBitmap.h"
#include "ZPanelShape.h"
#include "ZPath.h"
#include "ZShape.h"
#include "ZXMLElement.h"

namespace tarvo {

ZGraphAreaBackground::ZGraphAreaBackground(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), labelAlignment(kZTextLeft) {
  SetDrawBackground(true);
  ReadTitleFrame(xml, titleFrame);
  boost::shared_ptr<ZXMLElement> labelXML = xml ? xml->GetNamedChild("label", 0) : boost::shared_ptr<ZXMLElement>();
  if (!labelXML) return;
  if (boost::shared_ptr<ZString> text = labelXML->GetStringAttribute("text")) label = *text;
  if (labelXML->AttributeEquals("align", "right"))
    labelAlignment = kZTextRight;
  else if (labelXML->AttributeEquals("align", "left"))
    labelAlignment = kZTextLeft;
  else if (labelXML->AttributeEquals("align", "center"))
    labelAlignment = kZTextCentre;
  // Comes after the text is read, so the localized string wins; if the lookup fails or there are
  // no application services, the text stays.
  if (labelXML->HasAttribute("key")) {
    ZString localized;
    ZAppServices* app = GetAppServices();
    if (app && app->GetLocalizedString(labelXML->GetIntAttribute("key"), localized)) label = localized;
  }
}

ZGraphAreaBackground::~ZGraphAreaBackground() {}

const char* ZGraphAreaBackground::GetClassName() { return "ZGraphAreaBackgroundClass"; }
ZString ZGraphAreaBackground::GetClassNameString() { return ZString("ZGraphAreaBackgroundClass"); }

ZShape ZGraphAreaBackground::GetOpaqueShape() {
  const ZRect b = GetBoundsRect();
  return ZShape(ZRect(b.left + 2, b.top + 2, b.right - 2, b.bottom - 2));
}

// The label is centred vertically in the title frame's height but placed from x = 10 and y = 0
// of the panel, not from the frame's corner; the separator lies on and just above the frame's
// bottom edge.
void ZGraphAreaBackground::BuildPanel() {
  panel.reset(new ZBitmap(GetWidth(), GetHeight(), GetDrawingContext(), true, false));
  ZBitmap& art = *panel;
  // The panel pointer is already set here, so an attempt that ends early is not repeated by
  // DrawBackground.
  if (!art.GetCGContext()) return;  // no pixels for an empty view
  const int32_t L = titleFrame.left, T = titleFrame.top, R = titleFrame.right, B = titleFrame.bottom;

  art.SetAntialias(true);
  ZPath outline;
  AddPanelOutline(outline, GetBoundsRect(), true);
  art.BeginPath();
  art.AddPath(outline);
  art.SetFillColor(ZColor{175, 175, 175, 255});
  art.FillPath();
  // The outline is added again for the stroke because painting a path in Core Graphics clears it
  // from the context.
  art.BeginPath();
  art.AddPath(outline);
  art.SetForeColor(ZColor{112, 112, 112, 255});
  art.StrokePath();

  // A title frame without height gets no label, but the separator below is still drawn.
  if (B > T) {
    art.SetFont(GetFont());
    const int32_t h = art.GetTextHeight(label);
    // Frame height 30 and text height 14 give y0 = 8, so the text spans 8 to 22; text taller than
    // the frame starts above 0.
    const int32_t y0 = ((B - T) - h) / 2;
    art.SetForeColor(ZColor{0, 0, 0, 255});
    art.DrawText(label, ZRect(10, y0, 10 + (R - L), y0 + h), false, labelAlignment, true);
  }

  art.SetAntialias(false);
  art.SetLineWidth(1);
  art.SetForeColor(ZColor{131, 131, 131, 255});
  art.DrawLine(ZPoint(L, B), ZPoint(R, B));
  art.SetForeColor(ZColor{152, 152, 152, 255});
  art.DrawLine(ZPoint(L, B - 1), ZPoint(R, B - 1));
}

void ZGraphAreaBackground::DrawBackground(const ZRect&) {
  if (!panel) BuildPanel();
  // A full redraw copies the whole panel; otherwise it is restored only beneath subviews that are
  // dirty.
  if (NeedsRedraw())
    DrawBitmapAtPoint(panel, ZPoint(0, 0));
  else
    DrawBackgroundUnderDirtySubviews(this, this, 0, 0, panel.get());
}

void ZGraphAreaBackground::Draw(const ZRect&) {
  if (panel) DrawBitmapAtPoint(panel, ZPoint(0, 0));
}

}  // namespace tarvo
