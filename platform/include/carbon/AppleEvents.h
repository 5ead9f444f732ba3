// Carbon stand-in: the Apple Event Manager subset that file dialogs and the application's event
// handlers use: descriptors, lists, events with attributes and parameters, and handlers.
//
// Nothing arrives from other processes. carbon::AppleEventInjector (carbon/AppleEventInjector.h)
// builds the three events a stand-alone application handles (open application, open documents,
// quit) and delivers each to the installed handler on the calling thread, as the event loop would.
//
// Thread rule: descriptors are plain values used by one thread at a time; install handlers and
// inject events on the main thread.
#pragma once

#include "carbon/Files.h"

typedef OSType DescType;
typedef OSType AEKeyword;
typedef OSType AEEventClass;
typedef OSType AEEventID;
typedef void* SRefCon;
typedef struct OpaqueAEDataStorageType* AEDataStorage;

// A descriptor owns its data until AEDisposeDesc; copies of the struct share it.
struct AEDesc {
  DescType descriptorType;
  AEDataStorage dataHandle;
};
typedef AEDesc AEDescList;
typedef AEDesc AERecord;
typedef AEDesc AppleEvent;

enum : DescType {
  typeNull = 0x6E756C6C,        // 'null'
  typeAEList = 0x6C697374,      // 'list'
  typeAppleEvent = 0x61657674,  // 'aevt'
  typeFSRef = 0x66737266,       // 'fsrf'
  typeType = 0x74797065,        // 'type'
  typeChar = 0x54455854,        // 'TEXT'
  typeWildCard = 0x2A2A2A2A,    // '****'
};

enum : AEKeyword {
  keyDirectObject = 0x2D2D2D2D,    // '----'
  keyEventClassAttr = 0x6576636C,  // 'evcl'
  keyEventIDAttr = 0x65766964,     // 'evid'
};

enum : AEEventClass { kCoreEventClass = 0x61657674 };  // 'aevt'
enum : AEEventID {
  kAEOpenApplication = 0x6F617070,  // 'oapp'
  kAEOpenDocuments = 0x6F646F63,    // 'odoc'
  kAEQuitApplication = 0x71756974,  // 'quit'
};

enum : OSErr {
  errAECoercionFail = -1700,
  errAEDescNotFound = -1701,
  errAEWrongDataType = -1703,
  errAENotAEDesc = -1704,
  errAEEventNotHandled = -1708,
  errAEIllegalIndex = -1719,
};

void AEInitializeDesc(AEDesc* desc);
// A descriptor of the type holding a copy of the bytes.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
// Appends (index 0 or past the end) or replaces (index 1 to count) an item holding the bytes.
OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AECountItems(const AEDescList* list, long* count);
// Copies item `index` (from 1) as `desiredType`: an item of another type answers
// errAECoercionFail (typeWildCard takes any). At most `maximumSize` bytes are copied; `actualSize`
// is the item's full size.
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, AEDesc* result);
Size AEGetDescDataSize(const AEDesc* desc);
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize);
// A copy of the descriptor as `toType`; only a copy to its own type (or typeWildCard) works.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
// Frees the data and leaves a null descriptor.
OSErr AEDisposeDesc(AEDesc* desc);

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* typeCode,
                        void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result);

typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* event, AppleEvent* reply, SRefCon handlerRefcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;
AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc);
void DisposeAEEventHandlerUPP(AEEventHandlerUPP upp);
// Installs (or replaces) the handler of the event; paramErr for a null handler.
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean isSysHandler);
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);
