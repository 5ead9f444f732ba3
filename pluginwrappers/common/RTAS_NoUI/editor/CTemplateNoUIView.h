// CTemplateNoUIView: the kit view that hosts an instance's editor. It draws a cross over its
// rectangle with the port's pen and lets the editor paint over it, so the cross shows only where
// the editor draws nothing; clicks the kit hands it go to the editor. The editor bridge is not
// owned (the instance owns it).
//
// Thread rule: the host's main thread.
#pragma once

#include "protools/CCustomView.h"

class ITemplateCustomUI;

class CTemplateNoUIView : public CCustomView {
 public:
  CTemplateNoUIView();
  ~CTemplateNoUIView() override;

  void SetCustomUI(ITemplateCustomUI* ui) { customUI = ui; }
  ITemplateCustomUI* GetCustomUI() const { return customUI; }

  // The two diagonals of the view's rectangle with the current pen, then the editor's paint of
  // `update`; the pen state and the foreground colour are as before afterwards.
  void Draw(Rect* update) override;
  // The editor's click, when one is set.
  void Click(EventRecord* event) override;
  void SetShown(bool shown) override;

 private:
  ITemplateCustomUI* customUI;
};

// The custom-view factory the template's group installs: a new view without an editor.
CCustomView* NewTemplateNoUIView();
