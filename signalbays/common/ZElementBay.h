// ZElementBay: turns one parameter element into a signal source. The bay's XML carries the
// element's description in an "element" child; the bay shows that element as its own (so it joins
// the element tree of the enclosing graph, where views and documents bind to it), and on every
// processed buffer puts the element's value on its one export, "Element Bay":
//   ZFLOAT    a control port offering one frame: the value;
//   ZBUFFER   a buffer port (type 5) offering the element's samples, copied into a buffer of the
//             bay's own ("SpectralBuffer") that the port carries;
//   ZDISCRETE a port of type 3 offering no frames;
//   others    a control port that is left alone.
// When a control import that the bay feeds gives the port its range, a float element takes it.
//
// Thread rule: ProcessBuffer on the audio thread, reading the element's value without a lock (a
// float, or a copy of its buffer); the rest on the graph thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>

#include "ZSignalBay.h"

namespace tarvo {

class ZBuffer;
class ZElement;

class ZElementBay : public ZSignalBay {
 public:
  // Builds the element from the first "element" child with the element definition reader, then
  // the export. Without that child raises ZException -1 "No Element XML chunk found in Element
  // Bay."; the definition's own exceptions pass through. Graph thread.
  ZElementBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper);
  ~ZElementBay() override;

  // "bay" with "name" and "class" "ZElementBayClass".
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // Appends the element's state XML and nothing else.
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // The element itself, instead of a group.
  boost::shared_ptr<ZElement> GetElement() override;
  // A float element takes the port's range, with notification; other types keep theirs.
  void OnControlRangeChanged(ZPort* port) override;
  // A discrete or float element goes back to its default, with notification.
  void SetDefaults() override;
  // The signal-bay preparation, then the own buffer goes back onto the export.
  bool Prepare() override;
  void ProcessBuffer(uint64_t position, uint32_t frames, int32_t value, int32_t exportCount) override;

 private:
  boost::shared_ptr<ZElement> element;
  std::unique_ptr<ZBuffer> ownBuffer;  // buffer elements only: the element's samples for the port
};

}  // namespace tarvo
