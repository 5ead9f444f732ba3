// ZClassRegistry: builds objects from XML by the class name the XML gives. Each application owns
// one, made by its constructor, which registers the framework's classes at once; the product then
// registers its own on the same registry. Two applications in one process know only their own
// registrations.
//
// Thread rule: registrations in the application's constructor and right after it; Create on the
// thread that reads the application's XML. No lock.
#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>
#include <string>

#include "ZCreator.h"

namespace tarvo {

class ZApp;
class ZObject;
class ZXMLElement;

class ZClassRegistry {
 public:
  explicit ZClassRegistry(ZApp* owner);
  // Deletes every creator.
  ~ZClassRegistry();
  ZClassRegistry(const ZClassRegistry&) = delete;
  ZClassRegistry& operator=(const ZClassRegistry&) = delete;

  // Takes ownership of `creator` and keeps it under `className`. A name already registered keeps
  // its first creator; the one offered is deleted. Nothing is reported either way.
  void Register(const char* className, ZCreator* creator);
  // A new object of the class registered as exactly `className`, made from `xml` (the element that
  // names the class). Raises ZException -1 "Unregistered Class <name> found in xml\n" for a name
  // without a creator; the class's own exceptions pass unchanged.
  boost::shared_ptr<ZObject> Create(const char* className, boost::shared_ptr<ZXMLElement> xml);
  // Registers a ZStandardCreator for each framework class, in their fixed order.
  void RegisterFrameworkClasses();

  bool IsRegistered(const char* className) const;
  int Count() const { return static_cast<int>(creators.size()); }
  ZApp* GetOwner() const { return owner; }

 private:
  std::map<std::string, std::unique_ptr<ZCreator>> creators;
  ZApp* owner;  // not owned; handed to the framework creators
};

}  // namespace tarvo
