// Carbon stand-in: the Drag Manager as a drop-target window sees it.
//
// A drag is made by the host side (carbon::NewDrag in carbon/DragSender.h, a test control): its
// attributes and its items, each a set of flavours with their bytes. A file from the Finder is an
// item with flavour 'hfs ' (an HFSFlavor naming the file); a promised file is an item with flavour
// 'phfs' (a PromiseHFSFlavor naming the promised flavour) whose sender makes the file only when
// the promised flavour is read: for 'rWm1' the file exists already; for any other flavour the
// sender creates it, under the name it was given, in the folder the receiver set as the drop
// location (an alias in an 'alis' descriptor), and cantGetFlavorErr answers a read before a drop
// location was set.
//
// Windows install tracking and receive handlers; the host simulator (carbon/HostSimulator.h)
// calls them as a drag enters, leaves or is dropped on a window. The drag records whether its
// highlight was hidden and where the drop location was set.
//
// Thread rule: main thread only.
#pragma once

#include "carbon/AppleEvents.h"
#include "carbon/Files.h"
#include "carbon/MacWindows.h"

typedef struct OpaqueDragRef* DragRef;
typedef UInt32 DragItemRef;
typedef OSType FlavorType;
typedef UInt32 FlavorFlags;
typedef UInt32 DragAttributes;
typedef SInt16 DragTrackingMessage;

typedef OSErr (*DragTrackingHandlerUPP)(DragTrackingMessage message, WindowRef window, void* refCon, DragRef drag);
typedef OSErr (*DragReceiveHandlerUPP)(WindowRef window, void* refCon, DragRef drag);

enum : DragTrackingMessage {
  kDragTrackingEnterHandler = 1,
  kDragTrackingEnterWindow = 2,
  kDragTrackingInWindow = 3,
  kDragTrackingLeaveWindow = 4,
  kDragTrackingLeaveHandler = 5,
};

enum : DragAttributes {
  kDragHasLeftSenderWindow = 1,
  kDragInsideSenderApplication = 2,
  kDragInsideSenderWindow = 4,
};

enum : FlavorType {
  kDragFlavorTypeHFS = 0x68667320,          // 'hfs '
  kDragFlavorTypePromiseHFS = 0x70686673,   // 'phfs'
  kDragPromisedFlavorFindFile = 0x72576D31,  // 'rWm1'
};

enum : DescType { typeAlias = 0x616C6973 };  // 'alis'

enum : OSErr {
  badDragRefErr = -1850,
  badDragItemErr = -1851,
  badDragFlavorErr = -1852,
  cantGetFlavorErr = -1854,
  duplicateHandlerErr = -1855,
  handlerNotFoundErr = -1856,
};

#pragma pack(push, 2)
struct HFSFlavor {
  OSType fileType;
  OSType fileCreator;
  UInt16 fdFlags;
  FSSpec fileSpec;
};
struct PromiseHFSFlavor {
  OSType fileType;
  OSType fileCreator;
  UInt16 fdFlags;
  FlavorType promisedFlavor;
};
#pragma pack(pop)
static_assert(sizeof(HFSFlavor) == 80, "HFSFlavor keeps its 80 bytes");
static_assert(sizeof(PromiseHFSFlavor) == 14, "PromiseHFSFlavor keeps its 14 bytes");

inline DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerUPP procedure) { return procedure; }
inline DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerUPP procedure) { return procedure; }

// One handler per procedure and window; duplicateHandlerErr for a second, handlerNotFoundErr when
// removing one that is not there.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window);

OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes);
OSErr CountDragItems(DragRef drag, UInt16* items);
// Items count from 1.
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* item);
// badDragFlavorErr when the item lacks the flavour.
OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* flags);
// Copies at most *size bytes from `offset` and sets *size to the bytes copied.
OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* buffer, Size* size, UInt32 offset);
// The descriptor must be an alias ('alis') of an existing folder; paramErr otherwise.
OSErr SetDropLocation(DragRef drag, const AEDesc* location);
OSErr HideDragHilite(DragRef drag);
