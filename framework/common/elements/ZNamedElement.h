// ZNamedElement: an element that a view (or a command) names in its XML and finds by that name
// whenever its document changes. The name stays from construction on; the element is held from a
// successful lookup or Set until the next lookup or Release. An observing link also makes its
// handler an observer of the element for as long as it holds it (through a ZElementBinding), so a
// handler that keeps its links as members observes nothing once it has released them or is
// destroyed; a polling link only holds the element.
//
// Thread rule: the thread that builds and tears down the element tree (the application's looper
// thread), as ZElementBinding.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZElementBinding.h"
#include "ZMessage.h"
#include "ZString.h"

namespace tarvo {

class ZElement;
class ZHandler;
class ZXMLElement;

class ZNamedElement {
 public:
  enum Mode { kObserve, kPoll };
  explicit ZNamedElement(Mode mode = kObserve) : mode(mode) {}

  // Takes `attribute` of `xml` as the name when the attribute is there.
  void ReadName(const boost::shared_ptr<ZXMLElement>& xml, const char* attribute);
  void SetName(const ZString& newName) { name = newName; }
  // The element the name stands for below `root` (depth first, FindElement); empty without a
  // root, without a name or when nothing bears it.
  boost::shared_ptr<ZElement> Find(ZElement* root) const;
  // Lets go of the element held, then holds what Find answers in `root`: the link follows its
  // document, and a name the new document lacks leaves it empty. An observing link makes
  // `observer` observe what it found ("ZATTACHEDTOELEMENT" follows through the queue).
  void Bind(ZElement* root, ZHandler* observer);
  // Holds `element` (empty: nothing) in place of the one held, observed by `observer` when the
  // link observes and `observer` is not null.
  void Set(const boost::shared_ptr<ZElement>& element, ZHandler* observer);
  // Makes `observer` observe the element held, in place of any observer before, when the link
  // observes; nothing without an element.
  void Observe(ZHandler* observer);
  // Stops observing; the element stays held.
  void StopObserving() { observation.Release(); }
  // Stops observing and lets go of the element; the name stays.
  void Release();

  explicit operator bool() const { return element != nullptr; }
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
