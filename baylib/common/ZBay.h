// ZBay: the node of the processing graph. A named handler with an ordered list of import ports,
// one of export ports, an ordered list of child bays and an optional group of parameter elements.
// A bay without children is a leaf that does one processing step; a bay with children is a
// network, whose own port lists may publish ports of its children, so that the outside routes
// straight into and out of them. ZBay knows nothing of audio: ZSignalBay adds the pull cycle, and
// every bay class of the system derives from it.
//
// Ports and ownership. AddImport / AddExport of a port without an owner adopts it: the port takes
// its direction, this bay as owner and its position as index, and is deleted with this bay.
// Adding a port that already has an owner publishes it: the list holds the child's port
// unchanged, and the container never deletes it. Route, Unroute and IsRouted take positions in
// the lists of the two bays they are given, which for a published port differ from the index the
// port records.
//
// Routes. A route is recorded in its two ports only (ZPort). Route refuses, with ZException -1 and
// recording nothing: a position outside the lists, a port that already holds 512 connections, and
// a route that would close a loop (a bay feeding itself, directly or through others), which the
// pull cycle could never finish. The same pair may be routed twice; that records two connections.
//
// Graph XML: the constructor from a "bay" element makes the children listed under "bays" through
// the application's class registry and then the routes under "routes"; ExtractHeader and
// ExtractBody write the bay back (children, routes and published ports, or a leaf's element
// group); Load applies saved element values to the children found by name and never changes
// the structure.
//
// Destruction removes every route of the bay, releases its ports, and splices each child out of
// the signal chain before letting it go (the bay that consumed the child's output on export k is
// fed by the bay that fed its import k, when both ports have one type); afterwards no port and no
// child keeps a pointer to the bay.
//
// Thread rule: everything here runs on the thread that builds, wires and tears down the graph
// (the application's looper thread), never while the graph is being processed; only the children
// list and the port connections take locks ("baylist", "route to") for their changes.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

#include "ZHandler.h"
#include "ZLockedList.h"

namespace tarvo {

class ZDocument;
class ZElement;
class ZPort;
class ZSignalBay;
class ZXMLElement;

class ZBay : public ZHandler {
 public:
  // No looper, no ports, no children, no element group.
  explicit ZBay(const char* name);
  // Builds the bay from a "bay" element: the name, then the children under the first "bays"
  // (made through the class registry of `looper`'s application, which the bay joins), then the
  // routes under the first "routes". A "route" naming a bay that is not a child is passed over.
  // Raises ZException -1 for a class that makes no bay, for a "route" whose import or export is
  // absent or outside the lists, and the registry's exception for an unknown class; the children
  // already made are released again. Graph thread.
  ZBay(boost::shared_ptr<ZXMLElement> element, ZLooper* looper);
  ~ZBay() override;

  // A "bay" element with "name" and "class" "ZBayClass"; subclasses write their registered name.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // A network appends "bays" (each child's XML), "routes" (one "route" per connection of each
  // child's imports) and one "publish" per published import, then export; a leaf appends its
  // element group when it has one and it is archivable.
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // Applies saved values: each "bay" under "bays" to the first child of that name (others are
  // skipped), and the first "element" to GetElement(). Every state is checked first, so one that
  // cannot be restored raises its ZException with nothing changed.
  void Load(boost::shared_ptr<ZXMLElement> element) override;
  // Raises what Load would raise for `element`, changing nothing.
  virtual void CheckLoad(boost::shared_ptr<ZXMLElement> element);

  // Moves every child (children first, deepest first) and then this bay to the looper.
  void SetLooper(ZLooper* looper) override;
  // A plain bay ignores every message.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  // Hooks, empty here. OnDocumentSet after SetDocument stored the document; the port hooks after
  // a port joined or left a list; OnRouted / OnUnrouted after a route was recorded / removed.
  virtual void OnDocumentSet();
  virtual void OnImportAdded(ZPort* port);
  virtual void OnExportAdded(ZPort* port);
  virtual void OnImportRemoved(ZPort* port);
  virtual void OnExportRemoved(ZPort* port);
  virtual void OnRouted(int importPosition, ZBay* bay, int exportPosition);
  virtual void OnUnrouted(int importPosition, ZBay* bay, int exportPosition);

  // True when import `importPosition` of this bay holds a connection to export `exportPosition`
  // of `bay`; false for positions outside the lists.
  virtual bool IsRouted(int importPosition, ZBay* bay, int exportPosition);
  // Routes export `exportPosition` of `bay` into import `importPosition` of this bay: records the
  // connection in both ports; a control export then takes the import's range; OnRouted. Raises
  // ZException -1, recording nothing, for a refused route (see the top of this file).
  virtual void Route(int importPosition, ZBay* bay, int exportPosition);
  // Removes the first such connection from each port, then OnUnrouted (also when none was
  // found). Raises ZException -1 for positions outside the lists.
  virtual void Unroute(int importPosition, ZBay* bay, int exportPosition);
  virtual void SetParent(ZBay* bay);
  // A copy of this bay, detached from every looper and held by no container. A leaf's copy has
  // copies of its ports, without routes. A network's copy has copies of its children in the same
  // order, the routes among them, and the same ports published in the same order; routes from
  // bays outside the network are left out. Each class copies itself.
  virtual boost::shared_ptr<ZBay> Clone();
  // The element group, made by the first AddElement or AddBay; may be null.
  virtual boost::shared_ptr<ZElement> GetElement();
  // Makes the group (named "ZBay") when there is none, then adds the element to it; a null
  // element only makes the group.
  virtual void AddElement(boost::shared_ptr<ZElement> element);
  // Called when one of this bay's control exports took a new range from a route.
  virtual void OnControlRangeChanged(ZPort* port);
  // Lists the ports and their routes through the debug trace.
  virtual void DumpRoutes();
  // This bay as a signal bay, or null; answers without RTTI, and null once the signal-bay part
  // of a bay being destroyed is gone. Any thread.
  virtual ZSignalBay* AsSignalBay();

  // Ports. Adopts or publishes the port (see the top of this file), appends it, then the hook.
  void AddImport(ZPort* port);
  void AddExport(ZPort* port);
  // Takes the port at the position out of the list and answers it; null at or past the end. A
  // port this bay owned loses its owner and belongs to the caller; its routes stay as they are
  // (remove them first with DisconnectImport / DisconnectExport).
  ZPort* RemoveImport(int position);
  ZPort* RemoveExport(int position);
  int CountImports() const { return static_cast<int>(imports.size()); }
  int CountExports() const { return static_cast<int>(exports.size()); }
  // The port at a position; null outside the list. Any thread, no lock.
  ZPort* GetImport(int position) const;
  ZPort* GetExport(int position) const;
  // The position of a port in this bay's list, or -1.
  int FindImport(const ZPort* port) const;
  int FindExport(const ZPort* port) const;

  // Removes every route that ends at or starts from a port of this bay, including routes of
  // published ports; afterwards no port of the bay holds a connection and no port elsewhere holds
  // one to it.
  void DisconnectAll();
  // The same for the one port at a position.
  void DisconnectImport(int position);
  void DisconnectExport(int position);

  // Children, in the order they were added. AddBay makes this bay the child's parent and puts the
  // child's element group into this bay's group (made as "ContainerBay" when there is none).
  void AddBay(boost::shared_ptr<ZBay> child);
  int CountBays() const { return children.Count(); }
  // The child at an index; empty outside the list.
  boost::shared_ptr<ZBay> GetBay(int index) const;
  // The first direct child whose name equals `name` exactly; empty when none does.
  boost::shared_ptr<ZBay> FindBay(const char* name) const;
  ZBay* GetParent() const { return parent; }

  // The bays reached through this bay's imports (upstream) or exports (downstream), as recorded
  // in the connections, in ascending order of address; `unique` keeps each once and `recursive`
  // follows them further.
  std::unique_ptr<ZLockedList<ZBay*>> CollectUpstream(bool recursive, bool unique);
  std::unique_ptr<ZLockedList<ZBay*>> CollectDownstream(bool recursive, bool unique);

  // Records the document (not owned, never used here), runs OnDocumentSet, then does the same for
  // every child, depth first, this bay before its children.
  void SetDocument(ZDocument* document);
  ZDocument* GetDocument() const { return document; }

 protected:
  // The copy that Clone makes (see Clone).
  ZBay(const ZBay& source);

  // Raises ZException -1 when Route would be refused; ZBay checks the positions, the room in both
  // ports and loops. Subclasses add their own limits and call this first.
  virtual void CheckRoute(int importPosition, ZBay* bay, int exportPosition);
  // The last child whose name equals `name` exactly, the bay that "route" and "publish" elements
  // name; empty when none does.
  boost::shared_ptr<ZBay> LastChildNamed(const char* name) const;
  // The name that a written route or publish element gives `bay` ("" for none); raises a
  // ZException when another child of that name would be read in its place.
  const char* NameOfChildForXML(ZBay* bay) const;

 private:
  enum Direction { kUpstream, kDownstream };

  void BuildFromXML(boost::shared_ptr<ZXMLElement> element);
  void MakeChildren(boost::shared_ptr<ZXMLElement> bays);
  void MakeRoutes(boost::shared_ptr<ZXMLElement> routes);
  void CopyNetwork(const ZBay& source);
  void LoadValues(boost::shared_ptr<ZXMLElement> element);
  std::unique_ptr<ZLockedList<ZBay*>> Collect(Direction direction, bool recursive, bool unique);
  void SpliceOut(ZBay* child);
  void ReleaseChildren();
  void MakeGroup(const char* name);

  std::vector<ZPort*> imports;  // position = import number of routes
  std::vector<ZPort*> exports;
  ZLockedList<boost::shared_ptr<ZBay>> children{"baylist"};
  ZBay* parent = nullptr;        // not owned; the container holding this bay
  ZDocument* document = nullptr; // not owned
  boost::shared_ptr<ZElement> group;
};

}  // namespace tarvo
