// ZFiletype: one kind of document file: the document class its files open as, its extension, its
// Mac OS type code, its MIME type and a description that dialogs show as the format's name.
// A plain record: file document managers, files and the file dialogs read its fields directly.
//
// Thread rule: filled once by its maker, then only read; held by shared pointer.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "ZString.h"

namespace tarvo {

class ZXMLElement;

class ZFiletype {
 public:
  // Every field at its default: empty texts, type code 0, null description.
  ZFiletype();
  // Reads a `filetype` element: `docclass`, `winext`, `mactype` (kept only when exactly four
  // characters long), `mimetype` and `description` (Mac OS Roman); an absent attribute keeps its
  // default. Raises ZException -1 for an element of another tag; no record is made then.
  explicit ZFiletype(boost::shared_ptr<ZXMLElement> xml);

  // A null pointer stores empty text.
  void SetExtension(const char* extension);
  void SetMimeType(const char* mimeType);
  // Mac OS Roman; a null pointer stores a null description.
  void SetDescription(const char* description);

  // The four characters as a type code, the first in the most significant byte; 0 for a text that
  // is not exactly four characters long.
  static uint32_t TypeCode(const char* text);

  std::string docClass;     // the registered class name of the documents
  std::string mimeType;     // such as "text/xml"
  uint32_t macType;         // four-character type code; 0 means none
  std::string extension;    // without the dot
  ZString description;      // the format's name in the save dialog; may be null
};

}  // namespace tarvo
