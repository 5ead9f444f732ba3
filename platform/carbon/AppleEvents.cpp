/*
 * Holds Apple Event descriptors as trees of bytes and items, and sends events to handlers found by
 * class and ID. A filled descriptor owns its storage alone: creating, fetching and duplicating
 * allocate a separate copy, and AEDisposeDesc frees it. Data enters through ItemOf and leaves
 * through CopyBytes, into a caller's buffer, or ToDesc, as a new descriptor. AppleEventInjector
 * builds an event, looks up its handler under gHandlerLock and calls it directly, so the handler's
 * status is the result of the send.
 */
#include "carbon/AppleEvents.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "carbon/AppleEventInjector.h"

// The data behind a descriptor: bytes for a simple one, items for a list, and attributes and
// parameters for an event.
struct OpaqueAEDataStorageType {
  // One typed value in a list or event. Its data is never null, even for an empty value, and Clone
  // and CopyBytes dereference it without a check.
  struct Item {
    DescType type;
    std::shared_ptr<OpaqueAEDataStorageType> data;
  };
  std::vector<uint8_t> bytes;
  std::vector<Item> items;
  std::map<AEKeyword, Item> attributes;
  std::map<AEKeyword, Item> parameters;
};

namespace {

typedef OpaqueAEDataStorageType Storage;

// Copying a Storage with its copy constructor would share the nested items through their pointers.
// This recurses instead, so that a change to the copy at any depth leaves the source alone.
std::shared_ptr<Storage> Clone(const Storage& s) {
  auto copy = std::make_shared<Storage>();
  copy->bytes = s.bytes;
  for (const auto& item : s.items) copy->items.push_back({item.type, Clone(*item.data)});
  for (const auto& a : s.attributes) copy->attributes[a.first] = {a.second.type, Clone(*a.second.data)};
  for (const auto& p : s.parameters) copy->parameters[p.first] = {p.second.type, Clone(*p.second.data)};
  return copy;
}

// A descriptor owning a deep copy of the item.
void ToDesc(const Storage::Item& item, AEDesc* result) {
  result->descriptorType = item.type;
  // The new root copies the child pointers of the temporary clone, which then goes away, leaving
  // the descriptor as the only owner of the children.
  result->dataHandle = new Storage(*Clone(*item.data));
}

// Null data or a size of 0 gives an item with no bytes rather than one without storage.
Storage::Item ItemOf(DescType type, const void* data, Size size) {
  auto s = std::make_shared<Storage>();
  if (data && size > 0) s->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  return {type, s};
}

// No value is ever converted between types: a request succeeds for the exact type or for the
// wildcard.
bool Matches(DescType have, DescType want) { return want == typeWildCard || have == want; }

struct Handler {
  AEEventHandlerUPP proc;
  SRefCon refcon;
};

// Guards the handler table. It is not recursive, so it must not be held while a handler runs.
std::mutex gHandlerLock;

// Made on first use and never destroyed, so it can be used from static constructors and
// destructors in any order.
std::map<std::pair<AEEventClass, AEEventID>, Handler>& Handlers() {
  static auto* handlers = new std::map<std::pair<AEEventClass, AEEventID>, Handler>;
  return *handlers;
}

// A short buffer is not an error: for an 8-byte item and a maximumSize of 4, it copies 4 bytes,
// sets actualSize to 8 and returns noErr. Callers detect truncation by comparing the two sizes. On
// a type mismatch no output is written.
OSErr CopyBytes(const Storage::Item& item, DescType desiredType, DescType* typeCode, void* dataPtr, Size maximumSize,
                Size* actualSize) {
  if (!Matches(item.type, desiredType)) return errAECoercionFail;
  const auto& bytes = item.data->bytes;
  if (typeCode) *typeCode = item.type;
  if (actualSize) *actualSize = Size(bytes.size());
  if (dataPtr && maximumSize > 0) std::memcpy(dataPtr, bytes.data(), std::min(size_t(maximumSize), bytes.size()));
  return noErr;
}

}  // namespace

// Frees nothing, so it is for descriptors that hold no data yet; one that does goes through
// AEDisposeDesc.
void AEInitializeDesc(AEDesc* desc) {
  if (!desc) return;
  desc->descriptorType = typeNull;
  desc->dataHandle = nullptr;
}

// Overwrites the result without freeing what it held, so a descriptor that is reused must be
// disposed of first.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
  if (!result || dataSize < 0) return paramErr;
  result->descriptorType = typeCode;
  result->dataHandle = new Storage(*ItemOf(typeCode, dataPtr, dataSize).data);
  return noErr;
}

// The factoring arguments are ignored. A record differs from a list only in its type, but that is
// enough for AECountItems to refuse it.
OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList) {
  if (!resultList) return paramErr;
  resultList->descriptorType = isRecord ? DescType(0x7265636F) /* 'reco' */ : typeAEList;
  resultList->dataHandle = new Storage;
  return noErr;
}

// Indexes start at 1. In a list of 3 items, index 2 replaces the second, while 0, a negative index
// or 5 appends a fourth; no gap is ever left.
OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr, Size dataSize) {
  if (!list || !list->dataHandle || dataSize < 0) return paramErr;
  auto& items = list->dataHandle->items;
  Storage::Item item = ItemOf(typeCode, dataPtr, dataSize);
  if (index <= 0 || size_t(index) > items.size())
    items.push_back(item);
  else
    items[size_t(index) - 1] = item;
  return noErr;
}

OSErr AECountItems(const AEDescList* list, long* count) {
  if (!list || !count) return paramErr;
  if (!list->dataHandle || list->descriptorType != typeAEList) return errAEWrongDataType;
  *count = long(list->dataHandle->items.size());
  return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize) {
  if (!list || !list->dataHandle) return errAENotAEDesc;
  const auto& items = list->dataHandle->items;
  if (index < 1 || size_t(index) > items.size()) return errAEIllegalIndex;
  // List items carry no keyword, so 0 is reported, even if CopyBytes then refuses the type.
  if (keyword) *keyword = 0;
  return CopyBytes(items[size_t(index) - 1], desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, AEDesc* result) {
  if (!list || !list->dataHandle || !result) return errAENotAEDesc;
  const auto& items = list->dataHandle->items;
  if (index < 1 || size_t(index) > items.size()) return errAEIllegalIndex;
  const auto& item = items[size_t(index) - 1];
  // Checked before anything is written, so a refused type leaves both outputs as they were.
  if (!Matches(item.type, desiredType)) return errAECoercionFail;
  if (keyword) *keyword = 0;
  ToDesc(item, result);
  return noErr;
}

// Counts only the descriptor's own bytes; a list or event keeps its content in items and maps and
// so answers 0.
Size AEGetDescDataSize(const AEDesc* desc) {
  return desc && desc->dataHandle ? Size(desc->dataHandle->bytes.size()) : 0;
}

// Does not report how much was copied; AEGetDescDataSize gives the size to allow for.
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize) {
  if (!desc || !desc->dataHandle) return errAENotAEDesc;
  const auto& bytes = desc->dataHandle->bytes;
  if (dataPtr && maximumSize > 0) std::memcpy(dataPtr, bytes.data(), std::min(size_t(maximumSize), bytes.size()));
  return noErr;
}

// Succeeds only where no conversion is needed, and then the result is a separate copy that the
// caller must dispose of.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
  if (!desc || !result) return paramErr;
  if (!Matches(desc->descriptorType, toType)) return errAECoercionFail;
  return AEDuplicateDesc(desc, result);
}

OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) {
  if (!desc || !result) return paramErr;
  result->descriptorType = desc->descriptorType;
  result->dataHandle = desc->dataHandle ? new Storage(*Clone(*desc->dataHandle)) : nullptr;
  return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
  if (!desc) return paramErr;
  delete desc->dataHandle;
  // Clearing the handle after the delete makes a second dispose of the same descriptor harmless.
  AEInitializeDesc(desc);
  return noErr;
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* typeCode,
                        void* dataPtr, Size maximumSize, Size* actualSize) {
  if (!event || !event->dataHandle) return errAENotAEDesc;
  auto it = event->dataHandle->attributes.find(keyword);
  if (it == event->dataHandle->attributes.end()) return errAEDescNotFound;
  return CopyBytes(it->second, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result) {
  if (!event || !event->dataHandle || !result) return errAENotAEDesc;
  auto it = event->dataHandle->parameters.find(keyword);
  if (it == event->dataHandle->parameters.end()) return errAEDescNotFound;
  if (!Matches(it->second.type, desiredType)) return errAECoercionFail;
  ToDesc(it->second, result);
  return noErr;
}

// The UPP is the procedure pointer itself, so disposing of one has nothing to free and leaves
// installed handlers working.
AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }

void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean) {
  if (!handler) return paramErr;
  std::lock_guard<std::mutex> guard(gHandlerLock);
  // There is one handler for each class and ID; installing another replaces the earlier one
  // without an error.
  Handlers()[{eventClass, eventID}] = Handler{handler, handlerRefcon};
  return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, Boolean) {
  std::lock_guard<std::mutex> guard(gHandlerLock);
  auto it = Handlers().find({eventClass, eventID});
  // A null handler removes whichever one is installed; any other must be the installed one, or the
  // entry stays.
  if (it == Handlers().end() || (handler && it->second.proc != handler)) return errAEEventNotHandled;
  Handlers().erase(it);
  return noErr;
}

namespace carbon {

OSErr AppleEventInjector::Send(AEEventClass eventClass, AEEventID eventID, const AEDesc* directObject) {
  // The entry is copied out so that the lock is free during the call. The handler may then install
  // or remove handlers, itself included.
  Handler handler{};
  {
    std::lock_guard<std::mutex> guard(gHandlerLock);
    auto it = Handlers().find({eventClass, eventID});
    if (it == Handlers().end()) return errAEEventNotHandled;
    handler = it->second;
  }
  AppleEvent event;
  event.descriptorType = typeAppleEvent;
  event.dataHandle = new Storage;
  event.dataHandle->attributes[keyEventClassAttr] = ItemOf(typeType, &eventClass, sizeof eventClass);
  event.dataHandle->attributes[keyEventIDAttr] = ItemOf(typeType, &eventID, sizeof eventID);
  // Without a direct object the parameter is left out, and a handler asking for it gets
  // errAEDescNotFound.
  if (directObject && directObject->dataHandle)
    event.dataHandle->parameters[keyDirectObject] = {directObject->descriptorType, Clone(*directObject->dataHandle)};
  AppleEvent reply;
  AEInitializeDesc(&reply);
  // The event and reply are freed right after this call, so a handler must duplicate whatever it
  // wants to keep. What it puts in the reply is discarded.
  OSErr status = handler.proc(&event, &reply, handler.refcon);
  AEDisposeDesc(&reply);
  AEDisposeDesc(&event);
  return status;
}

OSErr AppleEventInjector::OpenApplication() { return Send(kCoreEventClass, kAEOpenApplication, nullptr); }

OSErr AppleEventInjector::OpenDocuments(const std::vector<std::string>& paths) {
  AEDescList list;
  AECreateList(nullptr, 0, false, &list);
  for (const std::string& path : paths) {
    FSRef ref;
    // A path that gives no FSRef is still sent, as text, so the list keeps one item per path in
    // the given order and may mix both types.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
      AEPutPtr(&list, 0, typeFSRef, &ref, sizeof ref);
    else
      AEPutPtr(&list, 0, typeChar, path.data(), Size(path.size()));
  }
  OSErr status = Send(kCoreEventClass, kAEOpenDocuments, &list);
  // Send cloned the list into the event, so this one is still ours to free.
  AEDisposeDesc(&list);
  return status;
}

OSErr AppleEventInjector::Quit() { return Send(kCoreEventClass, kAEQuitApplication, nullptr); }

bool AppleEventInjector::IsInstalled(AEEventClass eventClass, AEEventID eventID) {
  std::lock_guard<std::mutex> guard(gHandlerLock);
  return Handlers().count({eventClass, eventID}) > 0;
}

void AppleEventInjector::RemoveAllHandlers() {
  std::lock_guard<std::mutex> guard(gHandlerLock);
  Handlers().clear();
}

}  // namespace carbon
