#include "ZMenu.h"

namespace tarvo {

ZMenu::ZMenu() {}

ZMenu::~ZMenu() {}

}  // namespace tarvo
