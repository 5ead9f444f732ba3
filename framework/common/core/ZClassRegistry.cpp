/*
 * Makes objects by class name from two maps of owned creators. Create looks among the registered
 * ones first; a name found only among the defaults has its creator moved across, and from then on
 * it counts as registered and a later Register for it is dropped.
 */
#include "ZClassRegistry.h"

#include "ZException.h"

namespace tarvo {

ZClassRegistry::ZClassRegistry(ZApp* owner) : owner(owner) {}

ZClassRegistry::~ZClassRegistry() {}

void ZClassRegistry::Register(const char* className, ZCreator* creator) {
  // Owned before the lookup, so a creator refused as a duplicate is deleted on return.
  std::unique_ptr<ZCreator> offered(creator);
  std::string key(className ? className : "");
  if (creators.count(key)) return;
  creators.emplace(key, std::move(offered));
}

void ZClassRegistry::RegisterDefault(const char* className, ZCreator* creator) {
  std::unique_ptr<ZCreator> offered(creator);
  std::string key(className ? className : "");
  if (defaults.count(key)) return;
  defaults.emplace(key, std::move(offered));
}

boost::shared_ptr<ZObject> ZClassRegistry::Create(const char* className, boost::shared_ptr<ZXMLElement> xml) {
  std::string key(className ? className : "");
  auto it = creators.find(key);
  if (it == creators.end()) {
    auto fallback = defaults.find(key);
    if (fallback != defaults.end()) {
      it = creators.emplace(key, std::move(fallback->second)).first;
      defaults.erase(fallback);
    }
  }
  if (it == creators.end() || !it->second) ZTHROW(-1, "Unregistered Class " + key + " found in xml\n");
  return it->second->Create(xml);
}

// A default answers false here until Create has first used it.
bool ZClassRegistry::IsRegistered(const char* className) const { return creators.count(className ? className : "") > 0; }

}  // namespace tarvo
