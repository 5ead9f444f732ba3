// Carbon stand-in, test control: what a person does with the popup menus that PopUpMenuSelect
// shows (carbon/Menus.h), in order, and a record of every popup opened.
//
// Each PopUpMenuSelect takes the next choice queued here: an item chosen by number or by its text,
// or a click outside the menu; with none queued, or a choice that names no enabled item, the menu
// is dismissed. Every opening is recorded with the menu, where it was asked to appear, the item
// under the mouse, the texts of its items and the item chosen; the record keeps the latest
// kMostOpenings, and a count of them all. MenuModel::Reset (carbon/MenuModel.h) empties the queue
// and the record.
//
// Thread rule: any thread; the model has one lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
    std::vector<std::string> items;  // the items' texts, UTF-8, as the menu showed them
    MenuItemIndex chosen;            // the item chosen (from 1); 0 when the menu was dismissed
  };
  static constexpr size_t kMostOpenings = 256;

  // The next popup ends with `item` chosen (a number from 1).
  static void Choose(MenuItemIndex item);
  // The next popup ends with the first enabled item whose text is `text` chosen (UTF-8; a text
  // that is not UTF-8 is read as Mac OS Roman, as a dialog's typed text is); it is dismissed when
  // it has none.
  static void ChooseText(const std::string& text);
  // The next popup ends with a click outside it.
  static void Dismiss();
  // The latest kMostOpenings popups opened since the last MenuModel::Reset, in order.
  static std::vector<Opening> Openings();
  // All popups opened since the last MenuModel::Reset.
  static uint64_t CountOpenings();
  static int CountPending();
  // Forgets the choices no popup has taken.
  static void ClearPending();
};

}  // namespace carbon
