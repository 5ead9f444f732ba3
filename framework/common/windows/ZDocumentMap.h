// ZDocumentMap: one `documenttype` rule, saying which documents call for which window type and
// whether that window is shown. A window manager keeps one per `documenttype` of its
// `documenttypes`; a window keeps one per `documenttype` of its `documentchange` element.
//
// A document matches when both of these pass: no `docname`, or `docname` equal to the name of the
// document manager that made the document; no `docclass`, or the document IsKindOf `docclass`.
// The window type's name (`winname`) plays no part in the match.
//
// Thread rule: built once and only read afterwards, from any thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

namespace tarvo {

class ZDocument;
class ZXMLElement;

class ZDocumentMap {
 public:
  // Reads `docname`, `docclass`, `winname` and `show` ("true" only). Another tag than
  // `documenttype` leaves the map empty, which matches every document and names the unnamed type.
  explicit ZDocumentMap(boost::shared_ptr<ZXMLElement> xml);

  bool Matches(ZDocument* document) const;

  const std::string& GetDocName() const { return docName; }
  const std::string& GetDocClass() const { return docClass; }
  const std::string& GetWinName() const { return winName; }
  bool HasDocName() const { return hasDocName; }
  bool HasDocClass() const { return hasDocClass; }
  bool GetShow() const { return show; }

 private:
  std::string docName;
  std::string docClass;
  std::string winName;  // empty when absent
  bool hasDocName;
  bool hasDocClass;
  bool show;
};

}  // namespace tarvo
