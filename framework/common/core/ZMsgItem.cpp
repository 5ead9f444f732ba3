/*
 * Supplies the answers of an item that holds no value; ZMsgTemplateItem overrides them all.
 */
#include "ZMsgItem.h"

namespace tarvo {

ZMsgItem::~ZMsgItem() {}

std::string ZMsgItem::GetTypeName() const { return "none"; }

const std::type_info& ZMsgItem::GetValueType() const { return typeid(void); }

bool ZMsgItem::CopyInteger(void*, size_t) const { return false; }

}  // namespace tarvo
