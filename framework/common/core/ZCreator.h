// ZCreator: the factory that a ZClassRegistry keeps for one registered class name. It makes a new
// object of its class from the XML element that names the class.
#pragma once

#include <boost/shared_ptr.hpp>

namespace tarvo {

class ZObject;
class ZXMLElement;

class ZCreator {
 public:
  // The new object, built from `xml`; raises what the class's constructor raises.
  virtual boost::shared_ptr<ZObject> Create(boost::shared_ptr<ZXMLElement> xml) = 0;
  virtual ~ZCreator();
};

}  // namespace tarvo
