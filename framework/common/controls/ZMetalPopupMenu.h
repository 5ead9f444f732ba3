// ZMetalPopupMenu: the popup menu of the metal look. When the XML names no menu bitmap it renders
// one at its first drawing, at the view's size and tint of that moment, and keeps it for its life:
// a rounded box (corner radius 6) in the tint colour whose rows 1 to 18 are shaded in fixed greys,
// an arrow box over the right 17 pixels with its own greys (176 below the shaded rows) holding a
// small up and down arrow, and a soft dark outline on the outermost pixel ring. Everything else
// (the element, the menu, the shown text in the string rectangle) is the popup menu's.
//
// XML: the popup menu's keys, and a `tintcolor` child ("red", "green", "blue", "alpha", each a
// byte, an absent one 255) for the face; grey 233 without one.
//
// Thread rule: the thread that runs the window's events and drawing.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZColor.h"
#include "ZPopupMenu.h"

namespace tarvo {

class ZMetalPopupMenu : public ZPopupMenu {
 public:
  // The shaded rows, 1 to 18.
  enum : int { kBandRows = 18 };
  static const uint8_t kBoxBand[kBandRows];
  static const uint8_t kArrowBoxBand[kBandRows];

  ZMetalPopupMenu(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZMetalPopupMenu() override;

  boost::shared_ptr<ZXMLElement> ExtractHeader() override;            // ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // ZException -2
  ZString GetClassNameString() override;                              // "ZMetalPopupMenuClass"
  // Renders the menu bitmap when there is none, then draws as the popup menu does.
  void Draw(const ZRect& rect) override;

  // Renders the look at the view's present size and makes it the menu bitmap.
  virtual void BuildMenuBitmap();

  const ZColor& GetTintColor() const { return tint; }
  boost::shared_ptr<ZBitmap> GetMenuBitmap() const { return menuBitmap; }

 private:
  ZColor tint;
};

}  // namespace tarvo
