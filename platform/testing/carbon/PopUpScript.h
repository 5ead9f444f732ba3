// Carbon stand-in, test control: what a person does with the popup menus that PopUpMenuSelect
// shows (carbon/Menus.h), in order, and a record of every popup opened.
//
// Each PopUpMenuSelect takes the next choice queued here: an item chosen, or a click outside the
// menu; with none queued, or a choice that names no enabled item, the menu is dismissed. Every
// opening is recorded with the menu, where it was asked to appear and the item under the mouse.
// MenuModel::Reset (carbon/MenuModel.h) empties the queue and the record.
//
// Thread rule: any thread; the model has one lock.
#pragma once

#include <vector>

#include "carbon/Menus.h"

namespace carbon {

class PopUpScript {
 public:
  // One popup opening, as the application asked for it.
  struct Opening {
    MenuRef menu;
    short top;
    short left;
    short itemUnderMouse;
  };

  // The next popup ends with `item` chosen (a number from 1).
  static void Choose(MenuItemIndex item);
  // The next popup ends with a click outside it.
  static void Dismiss();
  // Every popup opened since the last MenuModel::Reset, in order.
  static std::vector<Opening> Openings();
  static int CountPending();
};

}  // namespace carbon
