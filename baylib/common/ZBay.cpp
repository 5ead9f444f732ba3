/*
 * Keeps the wiring of the processing graph consistent while bays are built, copied, routed and
 * torn down. A route lives as two connection records, one in each port, so Route and Unroute touch
 * both ends, and the removal helpers look up the bay recorded at the far end to find the positions
 * that Unroute needs. CheckRoute runs before anything is recorded and walks the graph downstream
 * in search of loops. Copying a network clones the children, repeats their routes, and then
 * publishes ports by position. Destruction removes routes, then ports, then children, and deletes
 * the ports the bay owned after that.
 */
#include "ZBay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "ZDebug.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZPort.h"

namespace tarvo {

namespace {

// The bay that `from` records for its connection to `to` (the first such), or null.
ZBay* RecordedBay(const ZPort* from, const ZPort* to) {
  for (int i = 0; i < from->GetConnectionCount(); ++i)
    if (from->GetConnectedPort(i) == to) return from->GetConnectedBay(i);
  return nullptr;
}

// Removes the route whose ends are `importPort` and `exportPort`. The route is undone on the bay
// that made it, with the positions it was made with, so that the bay's hooks run; a route that
// cannot be found that way (a port taken out of its list while routed, a route recorded under
// another bay) has its records dropped directly.
void RemoveRoute(ZBay* sender, ZPort* exportPort, ZPort* importPort) {
  // Each port records only the bay at its far end: the export's record names the receiver, the
  // import's record names the sender. List positions are looked up afresh in those two bays,
  // because Unroute takes positions and not ports.
  ZBay* receiver = RecordedBay(exportPort, importPort);
  if (!sender) sender = RecordedBay(importPort, exportPort);
  const int k = receiver ? receiver->FindImport(importPort) : -1;
  const int j = sender ? sender->FindExport(exportPort) : -1;
  if (k >= 0 && j >= 0 && receiver->IsRouted(k, sender, j)) {
    receiver->Unroute(k, sender, j);
    return;
  }
  if (sender) importPort->RemoveConnection(sender, exportPort);
  if (receiver) exportPort->RemoveConnection(receiver, importPort);
}

// The bay a port belongs to for the flow of data: its owner, or for a port without one the bay
// it was reached through.
ZBay* DataBay(ZPort* port, ZBay* fallback) { return port && port->GetOwner() ? port->GetOwner() : fallback; }

// True when data leaving `from` reaches `target`, following exports to the owners of the ports
// they feed.
bool Feeds(ZBay* from, ZBay* target) {
  // A depth-first walk with its own stack. A bay enters `seen` when it is queued, so paths that
  // meet again are walked once and the walk ends even if the graph holds a loop. `from` is not
  // compared with `target` at the start; CheckRoute tests that case itself before calling.
  std::vector<ZBay*> pending{from};
  std::set<ZBay*> seen{from};
  while (!pending.empty()) {
    ZBay* bay = pending.back();
    pending.pop_back();
    for (int j = 0; j < bay->CountExports(); ++j) {
      ZPort* port = bay->GetExport(j);
      for (int c = 0; c < port->GetConnectionCount(); ++c) {
        ZBay* next = DataBay(port->GetConnectedPort(c), port->GetConnectedBay(c));
        if (!next) continue;
        if (next == target) return true;
        if (seen.insert(next).second) pending.push_back(next);
      }
    }
  }
  return false;
}

// A null name becomes '' here, since adding a null pointer to a std::string is undefined.
std::string Quoted(const char* name) { return std::string("'") + (name ? name : "") + "'"; }

}  // namespace

ZBay::ZBay(const char* name) : ZHandler(name, nullptr) {}

ZBay::ZBay(const ZBay& source) : ZHandler(source.GetName(), nullptr) {
  if (source.CountBays() > 0) {
    CopyNetwork(source);
    return;
  }
  for (ZPort* port : source.imports) AddImport(port->Clone());
  for (ZPort* port : source.exports) AddExport(port->Clone());
}

// The copy keeps the source's order of children and of published ports, so that the positions
// that routes and the graph XML use mean the same in both.
void ZBay::CopyNetwork(const ZBay& source) {
  // Maps each source child to its one copy. A child listed twice is cloned once, and both list
  // entries then share that copy.
  std::map<const ZBay*, boost::shared_ptr<ZBay>> copies;
  for (int i = 0; i < source.CountBays(); ++i) {
    boost::shared_ptr<ZBay> child = source.GetBay(i);
    if (child && !copies.count(child.get())) copies[child.get()] = child->Clone();
  }
  for (int i = 0; i < source.CountBays(); ++i) {
    boost::shared_ptr<ZBay> child = source.GetBay(i);
    if (!child) continue;
    ZBay* copy = copies[child.get()].get();
    // Only imports are scanned: a route is recorded at both ends, so scanning exports too would
    // make it twice. If export 0 of child A feeds import 1 of child B, the scan meets it at B with
    // k = 1, finds j = 0 in A's list, and calls Route(1, copy of A, 0) on the copy of B.
    for (int k = 0; k < child->CountImports(); ++k) {
      ZPort* port = child->GetImport(k);
      for (int c = 0; c < port->GetConnectionCount(); ++c) {
        auto sender = copies.find(port->GetConnectedBay(c));
        if (sender == copies.end()) continue;  // fed from outside the network
        const int j = sender->first->FindExport(port->GetConnectedPort(c));
        if (j >= 0) copy->Route(k, sender->second.get(), j);
      }
    }
  }
  for (int i = 0; i < source.CountBays(); ++i)
    if (boost::shared_ptr<ZBay> child = source.GetBay(i)) AddBay(copies[child.get()]);
  // A published port is found in the list of the child that lists it (its owner, or a network
  // that publishes it in turn); ports the source owns itself are made by its class.
  for (int direction = 0; direction < 2; ++direction) {
    const std::vector<ZPort*>& ports = direction == 0 ? source.imports : source.exports;
    for (ZPort* port : ports) {
      for (int i = 0; i < source.CountBays(); ++i) {
        boost::shared_ptr<ZBay> child = source.GetBay(i);
        const int k = direction == 0 ? child->FindImport(port) : child->FindExport(port);
        if (k < 0) continue;
        ZBay* copy = copies[child.get()].get();
        if (direction == 0)
          AddImport(copy->GetImport(k));
        else
          AddExport(copy->GetExport(k));
        // The first child that lists the port settles it; going on could publish the same port
        // again through a later child.
        break;
      }
    }
  }
}

ZBay::~ZBay() {
  // Routes go first, while the ports are still in the lists where RemoveRoute looks up their
  // positions.
  DisconnectAll();
  std::vector<ZPort*> owned;
  while (!imports.empty()) {
    ZPort* port = imports.front();
    // Ownership has to be read before RemoveImport, which clears it. A port listed twice is
    // therefore collected once, as its second entry no longer has this bay as owner, and is
    // deleted once below.
    const bool mine = port->GetOwner() == this;
    RemoveImport(0);
    if (mine) owned.push_back(port);
  }
  while (!exports.empty()) {
    ZPort* port = exports.front();
    const bool mine = port->GetOwner() == this;
    RemoveExport(0);
    if (mine) owned.push_back(port);
  }
  ReleaseChildren();
  for (ZPort* port : owned) delete port;
  group.reset();
}

void ZBay::ReleaseChildren() {
  while (children.Count() > 0) {
    // This local pointer keeps the child alive past RemoveAt. If it is the last reference, the
    // child is destroyed at the end of the pass, when the list no longer has an entry for it.
    boost::shared_ptr<ZBay> child = children.GetAt(0);
    if (child) {
      SpliceOut(child.get());
      child->SetParent(nullptr);
    }
    children.RemoveAt(0);
  }
}

// The bay that consumed the child's output on export k is fed by the bay that fed the child's
// import k, so that taking a processing step out of a chain leaves the chain whole.
void ZBay::SpliceOut(ZBay* child) {
  // Only pairs with the same number on both sides are joined: a child with two imports and one
  // export has one pair, and import 1 is simply disconnected. Within a pair, only the first
  // connection of each port is carried over.
  const int pairs = std::min(child->CountImports(), child->CountExports());
  for (int k = 0; k < pairs; ++k) {
    ZPort* out = child->GetExport(k);
    ZPort* in = child->GetImport(k);
    if (out->GetConnectionCount() == 0 || in->GetConnectionCount() == 0) continue;
    ZBay* consumer = out->GetConnectedBay(0);
    ZBay* supplier = in->GetConnectedBay(0);
    // Suppose export 2 of S feeds import 0 of the child, whose export 0 feeds import 1 of C. Then
    // r = 1 and q = 2, both old routes are undone, and C gets Route(1, S, 2).
    const int r = consumer ? consumer->FindImport(out->GetConnectedPort(0)) : -1;
    const int q = supplier ? supplier->FindExport(in->GetConnectedPort(0)) : -1;
    if (r < 0 || q < 0) continue;
    // The old routes are undone before the new one is made, which frees a place in the consumer's
    // import and in the supplier's export; a full port would otherwise refuse the new route.
    if (consumer->IsRouted(r, child, k)) consumer->Unroute(r, child, k);
    if (child->IsRouted(k, supplier, q)) child->Unroute(k, supplier, q);
    if (in->GetType() != out->GetType()) continue;
    try {
      consumer->Route(r, supplier, q);
    } catch (const ZException&) {
      // A route the graph refuses is not made; the chain then stays open.
    }
  }
  // Clears what the loop left: unpaired ports, further connections of paired ones, and pairs whose
  // positions could not be found.
  child->DisconnectAll();
}

// --- messages, hooks ---

void ZBay::HandleZMessage(boost::shared_ptr<ZMessage>) {}

// While ZBay's own constructor or destructor runs, hook calls end in these empty versions, because
// the subclass part does not exist at that time. A subclass cannot count on its overrides for
// ports copied or released there.
void ZBay::OnDocumentSet() {}
void ZBay::OnImportAdded(ZPort*) {}
void ZBay::OnExportAdded(ZPort*) {}
void ZBay::OnImportRemoved(ZPort*) {}
void ZBay::OnExportRemoved(ZPort*) {}
void ZBay::OnRouted(int, ZBay*, int) {}
void ZBay::OnUnrouted(int, ZBay*, int) {}
void ZBay::OnControlRangeChanged(ZPort*) {}
ZSignalBay* ZBay::AsSignalBay() { return nullptr; }

void ZBay::SetParent(ZBay* bay) { parent = bay; }

// The copy constructor is protected, so make_shared could not reach it. A subclass that does not
// override Clone would come out as a plain ZBay.
boost::shared_ptr<ZBay> ZBay::Clone() { return boost::shared_ptr<ZBay>(new ZBay(*this)); }

// --- ports ---

void ZBay::AddImport(ZPort* port) {
  if (!port) return;
  if (!port->GetOwner()) {
    port->SetDirection(ZPort::kImport);
    port->SetOwner(this);
    // The count is taken before push_back, so it equals the position the port is about to get.
    port->SetIndex(CountImports());
  }
  imports.push_back(port);
  OnImportAdded(port);
}

void ZBay::AddExport(ZPort* port) {
  if (!port) return;
  if (!port->GetOwner()) {
    port->SetDirection(ZPort::kExport);
    port->SetOwner(this);
    port->SetIndex(CountExports());
  }
  exports.push_back(port);
  OnExportAdded(port);
}

ZPort* ZBay::RemoveImport(int position) {
  if (position < 0 || position >= CountImports()) return nullptr;
  ZPort* port = imports[size_t(position)];
  // Later ports move down one position but keep the index they record: after position 0 of three
  // is removed, the port with index 2 stands at position 1. Callers that remove several ports must
  // allow for the shift.
  imports.erase(imports.begin() + position);
  if (port->GetOwner() == this) port->SetOwner(nullptr);
  OnImportRemoved(port);
  return port;
}

ZPort* ZBay::RemoveExport(int position) {
  if (position < 0 || position >= CountExports()) return nullptr;
  ZPort* port = exports[size_t(position)];
  exports.erase(exports.begin() + position);
  if (port->GetOwner() == this) port->SetOwner(nullptr);
  OnExportRemoved(port);
  return port;
}

ZPort* ZBay::GetImport(int position) const {
  return position >= 0 && position < CountImports() ? imports[size_t(position)] : nullptr;
}

ZPort* ZBay::GetExport(int position) const {
  return position >= 0 && position < CountExports() ? exports[size_t(position)] : nullptr;
}

int ZBay::FindImport(const ZPort* port) const {
  auto it = std::find(imports.begin(), imports.end(), port);
  return it == imports.end() ? -1 : int(it - imports.begin());
}

int ZBay::FindExport(const ZPort* port) const {
  auto it = std::find(exports.begin(), exports.end(), port);
  return it == exports.end() ? -1 : int(it - exports.begin());
}

// --- routes ---

bool ZBay::IsRouted(int importPosition, ZBay* bay, int exportPosition) {
  ZPort* in = GetImport(importPosition);
  ZPort* out = bay ? bay->GetExport(exportPosition) : nullptr;
  if (!in || !out) return false;
  // Bay and port must both match. A published export can be listed by its container as well as its
  // owner, and a route made through one of them is not found when asked for under the other.
  for (int i = 0; i < in->GetConnectionCount(); ++i)
    if (in->GetConnectedBay(i) == bay && in->GetConnectedPort(i) == out) return true;
  return false;
}

void ZBay::CheckRoute(int importPosition, ZBay* bay, int exportPosition) {
  ZPort* in = GetImport(importPosition);
  if (!in)
    ZTHROW(-1, "Cannot route into import " + std::to_string(importPosition) + " of bay " + Quoted(GetName()) +
                   ", which has " + std::to_string(CountImports()) + " imports.");
  if (!bay) ZTHROW(-1, "Cannot route into bay " + Quoted(GetName()) + " from no bay.");
  ZPort* out = bay->GetExport(exportPosition);
  if (!out)
    ZTHROW(-1, "Cannot route from export " + std::to_string(exportPosition) + " of bay " + Quoted(bay->GetName()) +
                   ", which has " + std::to_string(bay->CountExports()) + " exports.");
  for (ZPort* port : {in, out})
    if (port->IsFull())
      ZTHROW(-1, "Cannot route: port " + Quoted(port->GetName()) + " already holds " +
                     std::to_string(ZPort::kMaxConnections) + " connections.");
  // Loops are judged by the bays that own the ports, not by the bays named in the call. A route
  // into an import that a network publishes from its child A counts as feeding A, so the network's
  // unrelated children do not make it look like a loop.
  ZBay* consumer = DataBay(in, this);
  ZBay* supplier = DataBay(out, bay);
  // The new route carries data from supplier to consumer, so it closes a loop when the consumer
  // already reaches the supplier. With A feeding B and B feeding C, routing C into A makes A the
  // consumer, and the walk from A arrives at C.
  if (consumer == supplier || Feeds(consumer, supplier))
    ZTHROW(-1, "Cannot route export " + std::to_string(exportPosition) + " of bay " + Quoted(bay->GetName()) +
                   " into import " + std::to_string(importPosition) + " of bay " + Quoted(GetName()) +
                   ": the route would close a loop.");
}

void ZBay::Route(int importPosition, ZBay* bay, int exportPosition) {
  ZTrace("routing import %d on %s, to export %d on %s\n", importPosition, GetName(), exportPosition,
         bay ? bay->GetName() : "");
  // This must pass before anything else: it throws while both ports are still unchanged, and it
  // proves that `bay` and both ports exist, which the lines below rely on without testing. An
  // override must keep that promise.
  CheckRoute(importPosition, bay, exportPosition);
  ZPort* in = GetImport(importPosition);
  ZPort* out = bay->GetExport(exportPosition);
  // Each port stores the bay whose list was used for the route, which may be a network and not the
  // port's owner. Unroute must be called on the same bays to match these records.
  in->AddConnection(bay, out);
  out->AddConnection(this, in);
  // The range of a control route flows from the consumer's import to the producer's export.
  if (out->GetType() == ZPort::kControl) out->SetRange(in->GetMinimum(), in->GetMaximum());
  OnRouted(importPosition, bay, exportPosition);
}

void ZBay::Unroute(int importPosition, ZBay* bay, int exportPosition) {
  ZPort* in = GetImport(importPosition);
  ZPort* out = bay ? bay->GetExport(exportPosition) : nullptr;
  if (!in || !out)
    ZTHROW(-1, "Cannot unroute import " + std::to_string(importPosition) + " of bay " + Quoted(GetName()) +
                   " from export " + std::to_string(exportPosition) + " of bay " +
                   Quoted(bay ? bay->GetName() : "") + ": no such port.");
  in->RemoveConnection(bay, out);
  out->RemoveConnection(this, in);
  OnUnrouted(importPosition, bay, exportPosition);
}

void ZBay::DisconnectAll() {
  for (int i = 0; i < CountImports(); ++i) DisconnectImport(i);
  for (int j = 0; j < CountExports(); ++j) DisconnectExport(j);
}

void ZBay::DisconnectImport(int position) {
  ZPort* port = GetImport(position);
  if (!port) return;
  while (port->GetConnectionCount() > 0) {
    // Each pass has to shorten the list or the loop would not end. When RemoveRoute leaves the
    // count as it was, this port's own record is dropped directly.
    const int before = port->GetConnectionCount();
    ZBay* sender = port->GetConnectedBay(0);
    ZPort* out = port->GetConnectedPort(0);
    RemoveRoute(sender, out, port);
    if (port->GetConnectionCount() >= before) port->RemoveConnection(sender, out);
  }
}

void ZBay::DisconnectExport(int position) {
  ZPort* port = GetExport(position);
  if (!port) return;
  while (port->GetConnectionCount() > 0) {
    const int before = port->GetConnectionCount();
    ZBay* receiver = port->GetConnectedBay(0);
    ZPort* in = port->GetConnectedPort(0);
    // The sender is passed as null because the export's record names only the receiver.
    // RemoveRoute reads the sender from the import, where it may be a network that publishes this
    // port and not this bay.
    RemoveRoute(nullptr, port, in);
    if (port->GetConnectionCount() >= before) port->RemoveConnection(receiver, in);
  }
}

// --- children ---

void ZBay::AddBay(boost::shared_ptr<ZBay> child) {
  if (!child) return;
  child->SetParent(this);
  children.PushBack(child);
  if (!group) MakeGroup("ContainerBay");
  // The child's group is read once, at this moment; a group that the child makes later does not
  // join this tree by itself.
  if (boost::shared_ptr<ZElement> childGroup = child->GetElement()) group->AddChildElement(childGroup);
}

boost::shared_ptr<ZBay> ZBay::GetBay(int index) const {
  if (index < 0 || index >= children.Count()) return boost::shared_ptr<ZBay>();
  return children.GetAt(index);
}

boost::shared_ptr<ZBay> ZBay::FindBay(const char* name) const {
  if (!name) return boost::shared_ptr<ZBay>();
  for (int i = 0; i < children.Count(); ++i) {
    boost::shared_ptr<ZBay> child = children.GetAt(i);
    if (child && std::strcmp(child->GetName(), name) == 0) return child;
  }
  return boost::shared_ptr<ZBay>();
}

boost::shared_ptr<ZBay> ZBay::LastChildNamed(const char* name) const {
  // The search runs to the end so that a later child replaces an earlier one. With children "a",
  // "b", "a", this answers index 2 where FindBay answers index 0.
  boost::shared_ptr<ZBay> found;
  if (!name) return found;
  for (int i = 0; i < children.Count(); ++i) {
    boost::shared_ptr<ZBay> child = children.GetAt(i);
    if (child && std::strcmp(child->GetName(), name) == 0) found = child;
  }
  return found;
}

std::unique_ptr<ZLockedList<ZBay*>> ZBay::CollectUpstream(bool recursive, bool unique) {
  return Collect(kUpstream, recursive, unique);
}

std::unique_ptr<ZLockedList<ZBay*>> ZBay::CollectDownstream(bool recursive, bool unique) {
  return Collect(kDownstream, recursive, unique);
}

std::unique_ptr<ZLockedList<ZBay*>> ZBay::Collect(Direction direction, bool recursive, bool unique) {
  std::unique_ptr<ZLockedList<ZBay*>> list(new ZLockedList<ZBay*>("Above List"));
  const std::vector<ZPort*>& ports = direction == kUpstream ? imports : exports;
  for (ZPort* port : ports) {
    for (int c = 0; c < port->GetConnectionCount(); ++c) {
      ZBay* bay = port->GetConnectedBay(c);
      // A bay that AddSorted turns down is not followed again.
      if (!bay || !list->AddSorted(bay, unique) || !recursive) continue;
      // The deeper call always asks for unique results, so repeats arise only in merging. If this
      // bay feeds B and C, and both feed D, the list without `unique` holds B, C, D, D, and with
      // it B, C, D.
      std::unique_ptr<ZLockedList<ZBay*>> further = bay->Collect(direction, true, true);
      for (int i = 0; i < further->Count(); ++i) list->AddSorted(further->GetAt(i), unique);
    }
  }
  return list;
}

// --- graph-wide settings ---

void ZBay::SetLooper(ZLooper* looper) {
  for (int i = 0; i < children.Count(); ++i)
    if (boost::shared_ptr<ZBay> child = children.GetAt(i)) child->SetLooper(looper);
  ZHandler::SetLooper(looper);
}

void ZBay::SetDocument(ZDocument* newDocument) {
  // The document is stored before the hook so that OnDocumentSet can read it through GetDocument;
  // the children receive it only after the hook returns.
  document = newDocument;
  OnDocumentSet();
  for (int i = 0; i < children.Count(); ++i)
    if (boost::shared_ptr<ZBay> child = children.GetAt(i)) child->SetDocument(newDocument);
}

// --- elements ---

boost::shared_ptr<ZElement> ZBay::GetElement() { return group; }

void ZBay::AddElement(boost::shared_ptr<ZElement> element) {
  // Whichever of AddElement and AddBay comes first names the group; the other then uses it under
  // that name.
  if (!group) MakeGroup("ZBay");
  if (element) group->AddChildElement(element);
}

// The group is the top of the bay's element tree until a container or document takes it in, so
// linked discrete values find their targets among the bay's own elements.
void ZBay::MakeGroup(const char* name) {
  group.reset(new ZElement(name, ZGROUP, GetLooper(), 0));
  group->SetLookupRoot(group.get());
}

// --- diagnostics ---

void ZBay::DumpRoutes() {
  ZTrace("----  %s  -----\n", GetName());
  ZTrace("%ld imports\n", long(CountImports()));
  for (int i = 0; i < CountImports(); ++i) {
    ZPort* port = imports[size_t(i)];
    ZTrace("  import %ld : %s\n", long(i), port->GetName());
    ZTrace("  %ld routes\n", long(port->GetConnectionCount()));
    for (int c = 0; c < port->GetConnectionCount(); ++c) {
      ZBay* bay = port->GetConnectedBay(c);
      // The number printed for the far port is the index it records, which for a published port
      // can differ from the position the route was made with; -1 means there is no port.
      ZPort* far = port->GetConnectedPort(c);
      std::printf("     route %d connected to export %d on bay %s\n", i, far ? int(far->GetIndex()) : -1,
                  bay ? bay->GetName() : "");
    }
  }
  ZTrace("%ld exports\n", long(CountExports()));
  for (int j = 0; j < CountExports(); ++j) {
    ZPort* port = exports[size_t(j)];
    ZTrace("  export %ld : %s\n", long(j), port->GetName());
    ZTrace("  %ld routes\n", long(port->GetConnectionCount()));
    for (int c = 0; c < port->GetConnectionCount(); ++c) {
      ZBay* bay = port->GetConnectedBay(c);
      ZPort* far = port->GetConnectedPort(c);
      ZTrace("     route %ld connected to export %ld on bay %s\n", long(c), long(far ? far->GetIndex() : -1),
             bay ? bay->GetName() : "");
    }
  }
}

}  // namespace tarvo
