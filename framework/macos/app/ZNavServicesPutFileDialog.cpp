/*
 * Runs a save dialog of Navigation Services with a popup of file formats. The constructor proposes
 * a name and fills two parallel lists, the popup's texts and `types`, so that a popup position is
 * also an index into `types`. While Run waits, HandleEvent selects the first entry and later
 * records each choice in `currentIndex`, rewriting the name's extension to fit. When the dialog
 * closes, Run joins the chosen folder and name into a URL and gives the new ZFile the type that
 * ChosenType finds.
 */
#include "ZNavServicesPutFileDialog.h"

#include <cstring>

#include "ZDebug.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "corefoundation/CFURLParts.h"

namespace tarvo {

namespace {
const NavDialogOptionFlags kPutOptionsAdded = 0x1FFE0;  // no stationery; the extension stays in the name
const OSType kAnyCreator = 0x2A2A2A2A;                  // '****'
}  // namespace

ZNavServicesPutFileDialog::ZNavServicesPutFileDialog(const ZString& title, const ZString&, ZString& name,
                                                     const FiletypeList& list,
                                                     boost::shared_ptr<ZFiletype> defaultType, WindowRef parent)
    : dialog(nullptr), defaultType(defaultType), initialIndex(-1), currentIndex(-1), types("") {
  CFMutableArrayRef descriptions = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  for (int i = 0; i < list.Count(); ++i) {
    boost::shared_ptr<ZFiletype> type = list.GetAt(i);
    // A type without a description shows as an empty entry.
    CFStringRef description = type && !type->description.IsNull() ? type->description.GetCFString() : CFSTR("");
    CFArrayAppendValue(descriptions, description);
    // Appended even when null, as its text was above: leaving an entry out of one list would shift
    // every later index.
    types.PushBack(type);
    // The same object is needed, not an equal one. Until the user picks a format, both indexes
    // name the default type.
    if (type && type.get() == defaultType.get()) initialIndex = currentIndex = i;
  }
  // Changes the caller's string: an empty name with the default extension "txt" becomes
  // "Untitled.txt".
  if (name.Length() == 0) name = ZString("Untitled");
  if (defaultType) name.Append(ZString(".")).Append(ZString(defaultType->extension));

  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  options.windowTitle = title.GetCFString();
  options.optionFlags += kPutOptionsAdded;
  options.popupExtension = descriptions;
  options.modality = kWindowModalityAppModal;
  options.saveFileName = name.GetCFString();
  if (parent) options.parentWindow = parent;
  OSStatus status = NavCreatePutFileDialog(&options, defaultType ? defaultType->macType : 0, kAnyCreator,
                                           EventCallback, this, &dialog);
  ZCheckStatus(status);
  CFRelease(descriptions);
}

ZNavServicesPutFileDialog::~ZNavServicesPutFileDialog() {
  if (dialog) NavDialogDispose(dialog);
}

boost::shared_ptr<ZFiletype> ZNavServicesPutFileDialog::ChosenType() {
  // The index comes unchecked from the popup event, hence the range test. An index of -1, with
  // nothing picked and the default not listed, falls back to the default type.
  if (currentIndex >= 0 && currentIndex < types.Count()) return types.GetAt(currentIndex);
  return defaultType;
}

bool ZNavServicesPutFileDialog::Run(boost::shared_ptr<ZFile>& file) {
  NavDialogRun(dialog);
  const NavUserAction action = NavDialogGetUserAction(dialog);
  if (action == kNavUserActionNone || action == kNavUserActionCancel) return false;
  NavReplyRecord reply;
  if (NavDialogGetReply(dialog, &reply) != noErr) return true;
  FSRef folder;
  CFURLRef url = nullptr;
  if (reply.validRecord &&
      AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &folder, sizeof folder, nullptr) == noErr) {
    // The reply gives the folder and the name apart, since the file itself need not exist yet.
    // Folder /Work and name Plan.txt make /Work/Plan.txt.
    if (CFURLRef folderURL = CFURLCreateFromFSRef(kCFAllocatorDefault, &folder)) {
      url = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folderURL, reply.saveFileName, false);
      CFRelease(folderURL);
    }
  }
  // The name belongs to the reply, so the URL has to be built before this.
  NavDisposeReply(&reply);
  if (url) {
    file.reset(new ZFile(url));
    CFRelease(url);
    // A file of that name that the user agreed to replace keeps its contents, and its type, until
    // the caller has written the new file whole and given it the type: a save that fails half way
    // must not have changed it.
    file->KeepFiletype(ChosenType());
  }
  return true;
}

void ZNavServicesPutFileDialog::HandleEvent(NavEventCallbackMessage selector, NavCBRecPtr params) {
  if (!params) return;
  if (selector == kNavCBStart) {
    if (initialIndex < 0) return;
    NavMenuItemSpec item;
    std::memset(&item, 0, sizeof item);
    item.version = 0;
    // The entry is identified by its list position; the selection event below hands the same
    // number back in `menuType`.
    item.menuType = OSType(initialIndex);
    NavCustomControl(params->context, kNavCtlSelectCustomType, &item);
    return;
  }
  if (selector != kNavCBPopupMenuSelect) return;
  auto* item = static_cast<NavMenuItemSpec*>(params->eventData.eventDataParms.param);
  if (!item) return;
  currentIndex = int(item->menuType);
  boost::shared_ptr<ZFiletype> type = ChosenType();
  // A Pascal string: byte 0 holds the length and the characters stand at 1 to 255. A search that
  // ends at 0 has therefore found no dot.
  Str255 name;
  if (!type || NavCustomControl(params->context, kNavCtlGetEditFileName, name) != noErr) return;
  // Keep the name up to and including its last dot; a name without one gets a dot.
  size_t length = name[0];
  size_t dot = length;
  while (dot > 0 && name[dot] != '.') --dot;
  // With "a.b.txt" the last dot is at 4, so "a.b." stays and "rtf" makes it "a.b.rtf". "Plan" has
  // no dot and becomes "Plan." first.
  if (dot > 0) {
    length = dot;
  } else if (length < 255) {
    name[++length] = '.';
  }
  for (char c : type->extension) {
    // The length must fit in one byte, so an extension that would pass 255 characters is cut.
    if (length >= 255) break;
    name[++length] = static_cast<unsigned char>(c);
  }
  name[0] = static_cast<unsigned char>(length);
  NavCustomControl(params->context, kNavCtlSetEditFileName, name);
}

void ZNavServicesPutFileDialog::EventCallback(NavEventCallbackMessage selector, NavCBRecPtr params,
                                              void* clientData) {
  if (!params || !clientData) return;
  static_cast<ZNavServicesPutFileDialog*>(clientData)->HandleEvent(selector, params);
}

}  // namespace tarvo
