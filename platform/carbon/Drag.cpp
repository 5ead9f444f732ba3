/*
 * Keeps drags, and the window handlers that react to them, in process memory. A drag is built item
 * by item from flavours and promises, then handed to the handlers of one window, which read it
 * back through the item and flavour calls. A promised file is made when its flavour is first asked
 * for, so a promise that has to be written needs SetDropLocation to come before GetFlavorData. The
 * handler lists are shared by the whole process and take no lock. A drag stays allocated until
 * DisposeDrag.
 */
#include "carbon/Drag.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "carbon/DragHandlers.h"
#include "carbon/DragSender.h"
#include "carbon/FilePaths.h"
#include "carbon/WindowRecorder.h"

namespace {

struct Item {
  // Keyed by type, so adding a type a second time replaces its bytes.
  std::map<FlavorType, std::string> flavors;
  // Zero means that the item promises nothing, so the lookups test it before comparing types.
  FlavorType promised = 0;
  std::string promise;  // the existing file's path ('rWm1') or the name of the file to make
  std::string contents;
};

template <typename Procedure>
struct Handler {
  Procedure procedure;
  WindowRef window;
  void* refCon;
};

// The list is built on first use, so a handler can be installed while other static objects are
// still being constructed.
std::vector<Handler<DragTrackingHandlerUPP>>& TrackingHandlers() {
  static std::vector<Handler<DragTrackingHandlerUPP>> handlers;
  return handlers;
}

std::vector<Handler<DragReceiveHandlerUPP>>& ReceiveHandlers() {
  static std::vector<Handler<DragReceiveHandlerUPP>> handlers;
  return handlers;
}

template <typename Procedure>
OSErr Install(std::vector<Handler<Procedure>>& handlers, Procedure procedure, WindowRef window, void* refCon) {
  if (!procedure || !carbon::IsValidWindow(window)) return paramErr;
  // The procedure and the window together identify a handler. The same procedure may serve two
  // windows, but installing it again for one window with another refCon is a duplicate.
  for (const auto& handler : handlers)
    if (handler.procedure == procedure && handler.window == window) return duplicateHandlerErr;
  handlers.push_back(Handler<Procedure>{procedure, window, refCon});
  return noErr;
}

template <typename Procedure>
OSErr Remove(std::vector<Handler<Procedure>>& handlers, Procedure procedure, WindowRef window) {
  for (auto it = handlers.begin(); it != handlers.end(); ++it)
    if (it->procedure == procedure && it->window == window) {
      // Erasing invalidates the iterator, so the loop must end here. One removal is enough because
      // Install refuses duplicates.
      handlers.erase(it);
      return noErr;
    }
  return handlerNotFoundErr;
}

// Goes through an FSRef, which can be made for an existing object only, so a path with nothing
// there answers false.
bool SpecOfPath(const std::string& path, FSSpec* spec) {
  FSRef ref;
  Boolean folder = false;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &folder) != noErr) return false;
  return FSGetCatalogInfo(&ref, 0, nullptr, nullptr, spec, nullptr) == noErr;
}

}  // namespace

struct OpaqueDragRef {
  DragAttributes attributes = 0;
  std::vector<Item> items;
  int hiliteHides = 0;
  std::string dropLocation;
};

namespace {

// References count from 1: reference 1 is items[0], and 0 or a number past the end gives null. The
// pointer is good until AddDragItem grows the vector.
Item* ItemOf(DragRef drag, DragItemRef reference) {
  return drag && reference >= 1 && reference <= drag->items.size() ? &drag->items[reference - 1] : nullptr;
}

// The bytes of a flavour, made by the sender on demand for a promise.
OSErr FlavorBytes(DragRef drag, Item& item, FlavorType type, std::string& bytes) {
  auto found = item.flavors.find(type);
  // Stored bytes win over the promise, so a promise that was kept once is not carried out again.
  if (found != item.flavors.end()) {
    bytes = found->second;
    return noErr;
  }
  if (!item.promised || type != item.promised) return badDragFlavorErr;
  std::string path = item.promise;
  // This type promises a file that already exists: nothing is written and no drop location is
  // needed. Other types name a file to create in the drop folder.
  if (item.promised != kDragPromisedFlavorFindFile) {
    if (drag->dropLocation.empty()) return cantGetFlavorErr;
    path = drag->dropLocation + "/" + item.promise;
    // A file of the same name in the drop folder is replaced. The stream goes out of scope, and so
    // closes, before the spec is made.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << item.contents;
    if (!out) return cantGetFlavorErr;
  }
  FSSpec spec;
  if (!SpecOfPath(path, &spec)) return cantGetFlavorErr;
  bytes.assign(reinterpret_cast<const char*>(&spec), sizeof spec);
  item.flavors[type] = bytes;  // the sender answers the same file again
  return noErr;
}

}  // namespace

OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon) {
  return Install(TrackingHandlers(), handler, window, refCon);
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon) {
  return Install(ReceiveHandlers(), handler, window, refCon);
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window) {
  return Remove(TrackingHandlers(), handler, window);
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window) {
  return Remove(ReceiveHandlers(), handler, window);
}

OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes) {
  if (!drag) return badDragRefErr;
  if (!attributes) return paramErr;
  *attributes = drag->attributes;
  return noErr;
}

OSErr CountDragItems(DragRef drag, UInt16* items) {
  if (!drag) return badDragRefErr;
  if (!items) return paramErr;
  *items = UInt16(drag->items.size());
  return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* item) {
  if (!drag) return badDragRefErr;
  if (!item) return paramErr;
  if (index < 1 || index > drag->items.size()) return badDragItemErr;
  *item = index;
  return noErr;
}

OSErr GetFlavorFlags(DragRef drag, DragItemRef reference, FlavorType type, FlavorFlags* flags) {
  if (!drag) return badDragRefErr;
  Item* item = ItemOf(drag, reference);
  if (!item) return badDragItemErr;
  // A promised type counts as present before its file exists, and asking for its flags does not
  // make the file.
  if (!item->flavors.count(type) && !(item->promised && item->promised == type)) return badDragFlavorErr;
  if (flags) *flags = 0;
  return noErr;
}

OSErr GetFlavorData(DragRef drag, DragItemRef reference, FlavorType type, void* buffer, Size* size, UInt32 offset) {
  if (!drag) return badDragRefErr;
  if (!size || *size < 0) return paramErr;
  Item* item = ItemOf(drag, reference);
  if (!item) return badDragItemErr;
  std::string bytes;
  const OSErr status = FlavorBytes(drag, *item, type, bytes);
  if (status != noErr) return status;
  // Clamping keeps the copy inside the flavour. With 10 bytes, offset 4 and *size 20, from is 4
  // and count is 6; with offset 12, from is 10 and count is 0.
  const size_t from = std::min<size_t>(offset, bytes.size());
  const size_t count = std::min<size_t>(size_t(*size), bytes.size() - from);
  // A null buffer copies nothing but still gets the count, which *size limits as usual. To learn a
  // whole flavour's length, pass a large *size.
  if (buffer && count) std::memcpy(buffer, bytes.data() + from, count);
  *size = Size(count);
  return noErr;
}

OSErr SetDropLocation(DragRef drag, const AEDesc* location) {
  if (!drag) return badDragRefErr;
  // The size must match exactly, because the descriptor's bytes are copied straight into an
  // AliasRecord below.
  if (!location || location->descriptorType != typeAlias || AEGetDescDataSize(location) != Size(sizeof(AliasRecord)))
    return paramErr;
  AliasRecord alias{};
  if (AEGetDescData(location, &alias, sizeof alias) != noErr) return paramErr;
  const std::string folder = carbon::PathOfAlias(alias);
  // PathOfAlias answers an empty path for a wrong signature or an unknown id. The earlier drop
  // location then stays in place.
  if (folder.empty()) return paramErr;
  drag->dropLocation = folder;
  return noErr;
}

OSErr HideDragHilite(DragRef drag) {
  if (!drag) return badDragRefErr;
  ++drag->hiliteHides;
  return noErr;
}

namespace carbon {

DragRef NewDrag(DragAttributes attributes) {
  DragRef drag = new OpaqueDragRef;
  drag->attributes = attributes;
  return drag;
}

void DisposeDrag(DragRef drag) { delete drag; }

UInt16 AddDragItem(DragRef drag) {
  drag->items.emplace_back();
  // The new count is also the new item's reference, since references start at 1.
  return UInt16(drag->items.size());
}

void AddFlavor(DragRef drag, UInt16 item, FlavorType type, const void* data, size_t size) {
  // An item number that ItemOf does not know is ignored without an error.
  if (Item* found = ItemOf(drag, item)) found->flavors[type].assign(static_cast<const char*>(data), size);
}

void AddFileFlavor(DragRef drag, UInt16 item, const std::string& path) {
  HFSFlavor flavor{};
  SpecOfPath(path, &flavor.fileSpec);
  AddFlavor(drag, item, kDragFlavorTypeHFS, &flavor, sizeof flavor);
}

// The item then offers two types: kDragFlavorTypePromiseHFS, whose bytes tell which type is
// promised, and the promised type itself, which FlavorBytes makes on demand.
void AddPromise(DragRef drag, UInt16 item, FlavorType promised, const std::string& nameOrPath,
                const std::string& contents) {
  Item* found = ItemOf(drag, item);
  if (!found) return;
  PromiseHFSFlavor flavor{};
  flavor.promisedFlavor = promised;
  // This changes the item's map and not the drag's vector of items, so found stays valid for the
  // lines below.
  AddFlavor(drag, item, kDragFlavorTypePromiseHFS, &flavor, sizeof flavor);
  found->promised = promised;
  found->promise = nameOrPath;
  found->contents = contents;
}

int CountHiliteHides(DragRef drag) { return drag ? drag->hiliteHides : 0; }

std::string DropLocationOf(DragRef drag) { return drag ? drag->dropLocation : std::string(); }

OSErr CallDragTrackingHandlers(WindowRef window, DragTrackingMessage message, DragRef drag) {
  OSErr status = noErr;
  const auto handlers = TrackingHandlers();  // a handler may remove itself
  for (const auto& handler : handlers)
    if (handler.window == window) status = handler.procedure(message, window, handler.refCon, drag);
  return status;
}

OSErr CallDragReceiveHandlers(WindowRef window, DragRef drag) {
  OSErr status = noErr;
  // A copy, so that a handler that installs or removes handlers does not disturb this loop. Such a
  // change takes effect at the next call.
  const auto handlers = ReceiveHandlers();
  for (const auto& handler : handlers)
    if (handler.window == window) status = handler.procedure(window, handler.refCon, drag);
  return status;
}

int CountDragHandlers(WindowRef window) {
  // A procedure installed both for tracking and for receiving counts twice.
  return int(std::count_if(TrackingHandlers().begin(), TrackingHandlers().end(),
                           [window](const auto& handler) { return handler.window == window; }) +
             std::count_if(ReceiveHandlers().begin(), ReceiveHandlers().end(),
                           [window](const auto& handler) { return handler.window == window; }));
}

}  // namespace carbon
