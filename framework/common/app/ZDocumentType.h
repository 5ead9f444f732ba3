// ZDocumentType: one document type a document manager declares: a `doctype` element with the
// type's `name` and the registered `class` of its documents. The element itself is also the XML
// description each document of the type is built from.
//
// Thread rule: made with its manager and read by it; no lock.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

namespace tarvo {

class ZApp;
class ZDocument;
class ZXMLElement;

class ZDocumentType {
 public:
  // Raises ZException -1 for another
  // tag. A missing `name` or `class` leaves that text empty.
  explicit ZDocumentType(boost::shared_ptr<ZXMLElement> description);
  ~ZDocumentType();
  ZDocumentType(const ZDocumentType&) = delete;
  ZDocumentType& operator=(const ZDocumentType&) = delete;

  // A new document of the type, made by `app`'s class registry from the description. Raises the
  // registry's ZException for an unregistered class, and ZException -1 when there is no
  // application or the class makes something that is not a document.
  boost::shared_ptr<ZDocument> Create(ZApp* app);

  const std::string& GetName() const { return name; }
  const std::string& GetClassName() const { return className; }
  boost::shared_ptr<ZXMLElement> GetDescription() const { return description; }

 private:
  std::string name;
  std::string className;
  boost::shared_ptr<ZXMLElement> description;  // the `doctype` element
};

}  // namespace tarvo
