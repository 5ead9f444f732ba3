/*
 * Lets the user pick one value of a discrete element from a popup menu and shows the current
 * value's name. ElementAttached fills the menu so that an item's position equals the value's
 * index, and the click, check mark and display code rely on that match. A click checks the current
 * item, runs the menu and writes the choice to the element; the resulting change notice comes back
 * through HandleZMessage, which redraws and clears the mark. markedIndex carries the checked
 * position between these steps, so it has to be set before the element is written.
 */
#include "ZPopupMenu.h"

#include "ZBitmap.h"
#include "ZDocument.h"
#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMenu.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// One side of the string rectangle: the far edge as given, else the near edge plus the extent.
int32_t FarEdge(const boost::shared_ptr<ZXMLElement>& rect, const char* edge, const char* extent, int32_t near) {
  // The extent counts when the edge itself is absent: left 10 with width 80 gives right 90, but an
  // explicit right wins over a width. The near edge must therefore be read first.
  if (rect->HasAttribute(extent) && !rect->HasAttribute(edge)) return near + rect->GetIntAttribute(extent);
  return rect->GetIntAttribute(edge);
}

}  // namespace

ZPopupMenu::ZPopupMenu(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), menu(new ZMenu("popupmenu", true)), markedIndex(0) {
  modifiedFlag.SetName(ZString(""));
  if (!xml) return;
  if (xml->HasAttribute("menubitmap")) menuBitmap.reset(new ZBitmap(xml->GetStringAttribute("menubitmap"), GetApp()));
  for (int i = 0; i < xml->CountNamedChildren("rect"); ++i) {
    boost::shared_ptr<ZXMLElement> rect = xml->GetNamedChild("rect", i);
    // Rectangles with other names are skipped, and a later match overwrites an earlier one.
    if (!rect->AttributeEquals("name", "stringrect")) continue;
    stringRect.left = rect->GetIntAttribute("left");
    stringRect.top = rect->GetIntAttribute("top");
    stringRect.right = FarEdge(rect, "right", "width", stringRect.left);
    stringRect.bottom = FarEdge(rect, "bottom", "height", stringRect.top);
  }
  for (int i = 0; i < xml->CountNamedChildren("element"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("element", i);
    modifiedFlag.ReadName(child, "itemModified");
  }
}

ZPopupMenu::~ZPopupMenu() {
  menu.reset();
  menuBitmap.reset();
}

boost::shared_ptr<ZXMLElement> ZPopupMenu::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }
void ZPopupMenu::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZPopupMenu::GetClassNameString() { return ZString("ZPopupMenuClass"); }

void ZPopupMenu::DocumentChanged() { modifiedFlag.Bind(GetDocument(), this); }

void ZPopupMenu::ElementAttached() {
  // The menu is emptied even when no element is bound, so values of a former element do not
  // linger. An update notice also comes here to rebuild the list.
  menu->RemoveAllItems();
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return;
  for (int i = 0; i < element->CountDiscreteValues(); ++i) {
    boost::shared_ptr<ZString> text = element->GetDiscreteString(i);
    // A value without text still gets an empty item; leaving it out would shift the later items
    // away from their indexes.
    menu->AddItem(text ? *text : ZString(""));
  }
}

void ZPopupMenu::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  switch (message->what) {
    case ZELEMENTCHANGED: {
      // Comes before the element check, so the popup is redrawn even when nothing is bound.
      Invalidate();
      boost::shared_ptr<ZElement> element = GetElement();
      if (!element) return;
      // Removes the old mark but sets no new one. MouseDown checks the current item just before
      // the menu opens, so the index alone needs to be kept up to date here.
      menu->CheckItem(uint16_t(markedIndex), false);
      markedIndex = element->GetDiscrete();
      return;
    }
    case ZELEMENTUPDATED:
      ElementAttached();
      Invalidate();
      return;
    default: ZView::HandleZMessage(message);
  }
}

void ZPopupMenu::MouseDown(ZPoint point, uint32_t) {
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return;
  int32_t current = element->GetDiscrete();
  const int32_t old = current;
  menu->CheckItem(uint16_t(current), true);
  // The next change notice clears the mark set here, whichever item carries it then.
  markedIndex = current;
  // A string rectangle without width gives no place to hang the menu, so the click point serves
  // instead. The anchor then goes from view to window to screen coordinates: (10, 4) with a window
  // offset of (100, 50) and a window origin of (200, 300) becomes (310, 354).
  ZPoint anchor = stringRect.right == stringRect.left ? point : ZPoint(stringRect.left, stringRect.top);
  const ZPoint offset = GetWindowOffset();
  anchor.x += offset.x;
  anchor.y += offset.y;
  WindowRef windowRef = nullptr;
  if (ZWindow* window = GetWindow()) {
    const ZPoint origin = window->GetGlobalOrigin();
    anchor.x += origin.x;
    anchor.y += origin.y;
    windowRef = window->GetSysWindow();
  }
  // On a false result the element is not written, and the check mark stays on the item that was
  // current.
  if (!menu->PopUp(anchor, windowRef, current)) return;
  // If item 2 was current and 5 is chosen, the check moves from 2 to 5 and markedIndex becomes 5.
  // This precedes SetDiscrete so that a change notice arriving during that call clears item 5 and
  // not item 2.
  menu->CheckItem(uint16_t(old), false);
  menu->CheckItem(uint16_t(current), true);
  markedIndex = current;
  element->SetDiscrete(current, false);
}

ZString ZPopupMenu::GetShownText() {
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return ZString("Unknown");
  const int32_t index = element->GetDiscrete();
  // The index is tested before it is used to fetch a name. With three values, 0 to 2 show a name
  // and 3 shows the dashes.
  if (element->CountDiscreteValues() < 1 || index < 0 || index >= element->CountDiscreteValues())
    return ZString("--");
  boost::shared_ptr<ZString> name = element->GetDiscreteString(index);
  const ZString text = name ? *name : ZString("");
  if (!modifiedFlag || modifiedFlag.Get()->GetDiscrete() != 1) return text;
  ZString shown("\xA5 ");  // a bullet (Mac OS Roman) and a space
  shown.Append(text);
  return shown;
}

// Shrinks the frame radius until two corners fit along both sides of the inset box. With a height
// of 20, width 100, frame width 2 and radius 12, the inner height of 18 is less than 24, so the
// radius becomes 9; the inner width of 98 then has room for it.
int32_t ZPopupMenu::BackgroundRadius() {
  const int32_t hw = GetFrameWidth() / 2;
  const ZRect b = GetBoundsRect();
  int32_t r = GetFrameRadius();
  if ((b.bottom - b.top) - 2 * hw < 2 * r) r = ((b.bottom - b.top) - 2 * hw) / 2;
  if ((b.right - b.left) - 2 * hw < 2 * r) r = ((b.right - b.left) - 2 * hw) / 2;
  return r;
}

void ZPopupMenu::DrawBackground(const ZRect&) {
  if (menuBitmap) return;
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  // The view's colours are read before drawing changes them and are set again at the end, in
  // addition to the saved context state.
  const ZColor pen = GetPenColor();
  const ZColor brush = GetBrushColor();
  ZDrawingContext::SavedState state(context.get());
  SetAntialias(true);
  BeginPath();
  const int32_t hw = GetFrameWidth() / 2;
  const int32_t r = BackgroundRadius();
  const ZRect b = GetBoundsRect();
  // A stroke lies half on each side of its path, so moving the path in by half the frame width
  // keeps the frame inside the bounds.
  const ZRect inner(b.left + hw, b.top + hw, b.right - hw, b.bottom - hw);
  // The four quarter arcs run from the top left corner by way of top right and bottom right to
  // bottom left. The path joins them with straight sides, and ClosePath adds the last one.
  AddArc(ZPoint(inner.left + r, inner.top + r), r, 180, 90);
  AddArc(ZPoint(inner.right - r, inner.top + r), r, 270, 90);
  AddArc(ZPoint(inner.right - r, inner.bottom - r), r, 0, 90);
  AddArc(ZPoint(inner.left + r, inner.bottom - r), r, 90, 90);
  ClosePath();
  SetBrushColor(GetFrameFillColor());
  FillPath();
  SetPenWidth(GetFrameWidth());
  SetPenColor(GetFrameStrokeColor());
  StrokePath();
  BeginPath();
  SetPenColor(pen);
  SetBrushColor(brush);
}

void ZPopupMenu::Draw(const ZRect&) {
  if (menuBitmap) {
    DrawBitmapAtPoint(menuBitmap, ZPoint(0, 0));
  } else {
    // For a right edge of 100 and a frame width of 2 the arrow has its corners at (86, 6), (94, 6)
    // and (90, 14), pointing down.
    const int32_t x0 = GetBoundsRect().right - GetFrameWidth() - 12;
    const int32_t y0 = GetFrameWidth() + 4;
    BeginPath();
    PathMoveTo(ZPoint(x0, y0));
    PathLineTo(ZPoint(x0, y0), ZPoint(x0 + 8, y0));
    PathLineTo(ZPoint(x0 + 8, y0), ZPoint(x0 + 4, y0 + 8));
    ClosePath();
    SetBrushColor(GetFrameStrokeColor());
    FillPath();
  }
  // Truncation is switched on just around this text and off again, so later text drawn by the view
  // is not cut.
  SetTextTruncation(true);
  DrawText(GetShownText(), stringRect, false, kZTextLeft, true);
  SetTextTruncation(false);
}

}  // namespace tarvo
