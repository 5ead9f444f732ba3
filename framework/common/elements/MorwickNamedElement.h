// MorwickNamedElement: a document element that a product view names in its XML and finds by that
// name whenever its document changes. The name stays from construction on; the element is held
// from a successful lookup until Release. An observing link also makes the view an observer of the
// element for as long as it holds it, so a view that keeps its links as members observes nothing
// once it has released them or is destroyed; a polling link only holds the element.
//
// Thread rule: the thread that runs the window's events and drains the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZElementBinding.h"
#include "ZMessage.h"
#include "ZString.h"

namespace tarvo {

class ZDocument;
class ZElement;
class ZHandler;
class ZXMLElement;

class MorwickNamedElement {
 public:
  enum Mode { kObserve, kPoll };
  explicit MorwickNamedElement(Mode mode = kObserve) : mode(mode) {}

  // Takes `attribute` of `xml` as the name when the attribute is there.
  void ReadName(const boost::shared_ptr<ZXMLElement>& xml, const char* attribute);
  // Looks the name up in `document` (depth first). When found, the element replaces the one held
  // and, for an observing link, `observer` observes it ("ZATTACHEDTOELEMENT" follows through the
  // queue). Nothing without a document or a name; a name not found leaves the link as it was.
  void Bind(ZDocument* document, ZHandler* observer);
  // Stops observing and lets go of the element; the name stays.
  void Release();

  // True when the link holds an element and `id` stands for it.
  bool Is(ZElementId id) const { return element && ToElementId(element.get()) == id; }
  ZElement* Get() const { return element.get(); }
  const boost::shared_ptr<ZElement>& GetShared() const { return element; }
  const ZString& GetName() const { return name; }

 private:
  Mode mode;
  ZString name;  // null when the XML gives none
  boost::shared_ptr<ZElement> element;
  ZElementBinding observation;
};

}  // namespace tarvo
