// Carbon stand-in: Navigation Services open and save dialogs, answered by a script.
//
// Nothing is shown. Each NavDialogRun takes the next answer queued with carbon::NavScript
// (carbon/NavScript.h, a test control: a cancel, files chosen, or a folder and name to save under)
// and plays it through the dialog's callbacks as a user would: the start event; for an open dialog
// with a folder to browse, the filter for every entry of that folder; for a save dialog, the name
// typed and then the format popup selection when the answer picks a format; then the user's action
// and the termination event. A dialog run with no answer queued is cancelled. Every run is
// recorded (title, message, formats, proposed and final name, entries the filter let through), for
// tests to read and for the host program to print. Outside tests the host program queues the
// answers it takes from its command line.
//
// Thread rule: main thread only.
#pragma once

#include "carbon/AppleEvents.h"
#include "corefoundation/CFArray.h"

typedef struct __NavDialog* NavDialogRef;
typedef UInt32 NavDialogOptionFlags;
typedef UInt32 NavUserAction;
typedef SInt32 NavEventCallbackMessage;
typedef SInt16 NavFilterModes;
typedef UInt32 WindowModality;
typedef SInt32 NavCustomControlMessage;
typedef void* NavTypeListHandle;
typedef void* NavPreviewUPP;

enum : NavDialogOptionFlags {
  kNavDontAutoTranslate = 0x00000002,
  kNavDefaultNavDlogOptions = 0x000000E4,  // what NavGetDefaultDialogCreationOptions gives
};

enum : WindowModality {
  kWindowModalityNone = 0,
  kWindowModalitySystemModal = 1,
  kWindowModalityAppModal = 2,
  kWindowModalityWindowModal = 3,
};

enum : NavUserAction {
  kNavUserActionNone = 0,
  kNavUserActionCancel = 1,
  kNavUserActionOpen = 2,
  kNavUserActionSaveAs = 3,
};

enum : NavEventCallbackMessage {
  kNavCBEvent = 0,
  kNavCBCustomize = 1,
  kNavCBStart = 2,
  kNavCBTerminate = 3,
  kNavCBAdjustRect = 4,
  kNavCBPopupMenuSelect = 8,
  kNavCBUserAction = 12,
};

enum : NavFilterModes { kNavFilteringBrowserList = 0 };

enum : NavCustomControlMessage {
  kNavCtlSetEditFileName = 15,   // parms: a length-prefixed Mac OS Roman name (StringPtr)
  kNavCtlSelectCustomType = 24,  // parms: a NavMenuItemSpec whose menuType is the entry's index
  kNavCtlGetEditFileName = 26,   // parms: a Str255 that receives the name, Mac OS Roman
};

struct NavDialogCreationOptions {
  UInt16 version;
  NavDialogOptionFlags optionFlags;
  Point location;
  CFStringRef clientName;
  CFStringRef windowTitle;
  CFStringRef actionButtonLabel;
  CFStringRef cancelButtonLabel;
  CFStringRef saveFileName;
  CFStringRef message;
  UInt32 preferenceKey;
  CFArrayRef popupExtension;  // the format popup's entries, strings
  WindowModality modality;
  WindowRef parentWindow;
};

// An entry of the format popup: menuType is its index.
struct NavMenuItemSpec {
  UInt16 version;
  OSType menuCreator;
  OSType menuType;
  Str255 menuItemName;
};

struct NavEventData {
  struct {
    void* param;  // kNavCBPopupMenuSelect: the NavMenuItemSpec chosen
  } eventDataParms;
  SInt16 itemHit;
};

struct NavCBRec {
  UInt16 version;
  NavDialogRef context;
  WindowRef window;
  NavEventData eventData;
  NavUserAction userAction;
};
typedef NavCBRec* NavCBRecPtr;

// What the filter learns of an item besides its descriptor.
struct NavFileOrFolderInfo {
  UInt16 version;
  Boolean isFolder;
  Boolean visible;
  struct {
    struct {
      FInfo finderInfo;
    } fileInfo;
  } fileAndFolder;
};

struct NavReplyRecord {
  UInt16 version;
  Boolean validRecord;
  Boolean replacing;  // a save whose name is taken in the folder (by anything, a link too)
  Boolean isStationery;
  Boolean translationNeeded;
  AEDescList selection;  // 'fsrf' items: the chosen files, or the folder to save in
  CFStringRef saveFileName;
  Boolean saveFileExtensionHidden;
};

typedef void (*NavEventProcPtr)(NavEventCallbackMessage selector, NavCBRecPtr params, void* callBackUD);
typedef NavEventProcPtr NavEventUPP;
typedef Boolean (*NavObjectFilterProcPtr)(AEDesc* item, void* info, void* callBackUD, NavFilterModes filterMode);
typedef NavObjectFilterProcPtr NavObjectFilterUPP;

NavEventUPP NewNavEventUPP(NavEventProcPtr proc);
void DisposeNavEventUPP(NavEventUPP upp);
NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc);
void DisposeNavObjectFilterUPP(NavObjectFilterUPP upp);

// Defaults: version 0, kNavDefaultNavDlogOptions, no texts, no popup, application-modal, no
// parent.
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
// The dialogs keep their own copies (retains) of the options' texts and popup.
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
                                NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                                void* clientData, NavDialogRef* outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
                                NavEventUPP eventProc, void* clientData, NavDialogRef* outDialog);
OSStatus NavDialogRun(NavDialogRef dialog);
NavUserAction NavDialogGetUserAction(NavDialogRef dialog);
// The reply of the last run; paramErr before a run or after a cancel, and for a save whose folder
// holds no walked descriptor: the folder a save answers must be the system's link to a descriptor
// of the folder a walk found (/proc/self/fd/N, posix::DescriptorPath), which is all the dialog
// looks through.
OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* outReply);
OSStatus NavDisposeReply(NavReplyRecord* reply);
OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms);
void NavDialogDispose(NavDialogRef dialog);
