/*
 * Stores its own copy of the name and shares ownership of the definition.
 */
#include "DiscreteItem.h"

#include "ZXMLElement.h"

namespace tarvo {

DiscreteItem::DiscreteItem(const ZString& name, boost::shared_ptr<ZXMLElement> definition)
    : name(new ZString(name)), definition(definition) {}

DiscreteItem::~DiscreteItem() {}

}  // namespace tarvo
