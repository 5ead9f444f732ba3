// ZMenuItem: what a menu built from XML remembers of one of its Carbon items, so that it can
// refresh the item from its command when the menu opens. The menu keeps one per item it made, in
// item order; items that open a submenu, separators and items without a command are left alone.
#pragma once

#include <boost/shared_ptr.hpp>

namespace tarvo {

class ZCommand;

struct ZMenuItem {
  boost::shared_ptr<ZCommand> command;  // null when the item has none
  bool popup = false;                    // the item opens a submenu
  bool separator = false;
};

}  // namespace tarvo
