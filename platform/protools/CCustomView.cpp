/*
 * Keeps a tree of owned child views and sends drawing and mouse clicks down it. Draw visits
 * children in the order they were added, so later ones paint over earlier ones. Click goes
 * backwards through the same list, so the topmost shown child under the mouse gets the event and
 * the search ends there.
 */
#include "protools/CCustomView.h"

namespace {

bool Meets(const Rect& a, const Rect& b) {
  // Strict comparisons: rectangles that merely share an edge do not meet.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Holds(const Rect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

}  // namespace

CCustomView::CCustomView() {}

CCustomView::~CCustomView() {}

void CCustomView::AddSubView(CCustomView* view) {
  if (view) fSubViews.emplace_back(view);
}

CCustomView* CCustomView::GetSubView(int index) const {
  return index >= 0 && index < CountSubViews() ? fSubViews[size_t(index)].get() : nullptr;
}

void CCustomView::Draw(Rect* update) {
  for (const auto& view : fSubViews)
    if (view->IsShown() && (!update || Meets(*update, view->GetRect()))) view->Draw(update);
}

void CCustomView::Click(EventRecord* event) {
  if (!event) return;
  for (auto view = fSubViews.rbegin(); view != fSubViews.rend(); ++view)
    if ((*view)->IsShown() && Holds((*view)->GetRect(), event->where)) {
      (*view)->Click(event);
      return;
    }
}

void CCustomView::SetShown(bool shown) { fShown = shown; }
