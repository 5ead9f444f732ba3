// The library's view: a rectangle in the editor's port (local coordinates, QuickDraw order) that
// draws itself and takes clicks, with the subviews it owns. A plug-in's editor is one such view,
// made by the process (CProcess::CreateCustomView) and owned by the library from then on.
//
// The view flag: a view that is not shown is neither drawn nor clicked; the library's views start
// shown. A plug-in shows and hides the view that hosts its editor as the host gives and takes its
// port.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "carbon/CarbonTypes.h"
#include "carbon/Events.h"

class CCustomView {
 public:
  CCustomView();
  virtual ~CCustomView();
  CCustomView(const CCustomView&) = delete;
  CCustomView& operator=(const CCustomView&) = delete;

  void SetRect(const Rect& rect) { fRect = rect; }
  const Rect& GetRect() const { return fRect; }

  // Takes the view over; it draws after, and is clicked before, those added earlier.
  void AddSubView(CCustomView* view);
  int CountSubViews() const { return int(fSubViews.size()); }
  CCustomView* GetSubView(int index) const;

  // Draws the shown subviews that meet `update`, in the current port.
  virtual void Draw(Rect* update);
  // Hands a mouse-down to the last shown subview whose rectangle holds event->where.
  virtual void Click(EventRecord* event);
  virtual void SetShown(bool shown);
  bool IsShown() const { return fShown; }

 private:
  Rect fRect{0, 0, 0, 0};
  bool fShown = true;
  std::vector<std::unique_ptr<CCustomView>> fSubViews;
};
