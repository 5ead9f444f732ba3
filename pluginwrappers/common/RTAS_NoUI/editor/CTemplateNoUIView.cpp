/*
 * Draws a placeholder cross in the kit's view, then passes painting and clicks to the editor
 * bridge if one is set.
 */
#include "CTemplateNoUIView.h"

#include "ITemplateCustomUI.h"
#include "carbon/QuickDraw.h"

CTemplateNoUIView::CTemplateNoUIView() : customUI(nullptr) {}

CTemplateNoUIView::~CTemplateNoUIView() {}

void CTemplateNoUIView::Draw(Rect* update) {
  const Rect r = GetRect();
  PenState pen;
  RGBColor color;
  GetPenState(&pen);
  GetForeColor(&color);
  // Each diagonal runs between the view's corner pixels, which lie one short of right and bottom.
  MoveTo(r.left, r.top);
  LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
  MoveTo(int16_t(r.right - 1), r.top);
  LineTo(r.left, int16_t(r.bottom - 1));
  // Built from the state saved above, this puts pen and colour back when Draw ends, after the
  // editor's paint and even if that paint throws.
  struct Restore {
    PenState pen;
    RGBColor color;
    ~Restore() {
      SetPenState(&pen);
      RGBForeColor(&color);
    }
  } restore{pen, color};
  // With no update rectangle the cross is drawn alone.
  if (customUI && update) customUI->Draw(update->left, update->top, update->right, update->bottom);
}

void CTemplateNoUIView::Click(EventRecord* event) {
  if (customUI) customUI->Click(event);
}

void CTemplateNoUIView::SetShown(bool shown) { CCustomView::SetShown(shown); }

CCustomView* NewTemplateNoUIView() { return new CTemplateNoUIView; }
