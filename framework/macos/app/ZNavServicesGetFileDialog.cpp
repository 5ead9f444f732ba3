/*
 * Runs an open dialog of Navigation Services and turns the choice into a ZFile. The constructor
 * creates the dialog with the object itself as client data, and the two static callbacks use that
 * pointer to get back to it. While Run waits, the dialog asks Filter about each item and reports
 * its events to HandleEvent, which passes them to the hooks. Afterwards Run reads the user's
 * action, then the reply, and must dispose of the reply once it has one.
 */
#include "ZNavServicesGetFileDialog.h"

#include "ZFile.h"
#include "ZFiletype.h"
#include "corefoundation/CFURLParts.h"

namespace tarvo {

ZNavServicesGetFileDialog::ZNavServicesGetFileDialog(const ZString&, const FiletypeList& list)
    : dialog(nullptr), types(list) {
  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  options.optionFlags |= kNavDontAutoTranslate;
  // A dialog that cannot be made stays null and answers as cancelled.
  NavCreateGetFileDialog(&options, nullptr, EventCallback, nullptr, FilterCallback, this, &dialog);
}

ZNavServicesGetFileDialog::~ZNavServicesGetFileDialog() {
  if (dialog) NavDialogDispose(dialog);
}

bool ZNavServicesGetFileDialog::Run(boost::shared_ptr<ZFile>& file) {
  NavDialogRun(dialog);
  const NavUserAction action = NavDialogGetUserAction(dialog);
  if (action == kNavUserActionNone || action == kNavUserActionCancel) return false;
  NavReplyRecord reply;
  // Without a reply record there is nothing to dispose of, so this leaves at once: true, with
  // `file` untouched.
  if (NavDialogGetReply(dialog, &reply) != noErr) return true;
  FSRef ref;
  // Apple event lists count from 1, so this takes the first chosen item and ignores further ones.
  if (reply.validRecord &&
      AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr) == noErr) {
    if (CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref)) {
      file.reset(new ZFile(url));
      // ZFile retains the URL it is given; this gives up only the reference created above.
      CFRelease(url);
    }
  }
  NavDisposeReply(&reply);
  return true;
}

bool ZNavServicesGetFileDialog::Filter(AEDesc* item, NavFileOrFolderInfo* info, NavFilterModes) {
  if (info && info->isFolder) return true;
  if (types.Count() == 0) return false;
  // Without `info` the code is 0, which skips the comparison of type codes and leaves the decision
  // to the extension.
  const OSType code = info ? info->fileAndFolder.fileInfo.finderInfo.fdType : 0;
  if (code != 0) {
    for (int i = 0; i < types.Count(); ++i) {
      boost::shared_ptr<ZFiletype> type = types.GetAt(i);
      if (type && type->macType != 0 && type->macType == code) return true;
    }
  }
  for (int i = 0; i < types.Count(); ++i) {
    boost::shared_ptr<ZFiletype> type = types.GetAt(i);
    AEDesc desc;
    if (!type || !item || AECoerceDesc(item, typeFSRef, &desc) != noErr) continue;
    FSRef ref;
    OSErr err = AEGetDescData(&desc, &ref, sizeof ref);
    // Disposed of before the error is looked at, so that a failed read does not leak the coerced
    // descriptor.
    AEDisposeDesc(&desc);
    if (err != noErr) continue;
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    CFStringRef extension = url ? CFURLCopyPathExtension(url) : nullptr;
    // The extension is a copy of its own and outlives the URL. A file without one gives null and
    // cannot match here.
    if (url) CFRelease(url);
    if (!extension) continue;
    const bool same = ZString(extension) == ZString(type->extension);
    CFRelease(extension);
    if (same) return true;
  }
  return false;
}

void ZNavServicesGetFileDialog::HandleEvent(NavEventCallbackMessage selector, NavCBRecPtr params) {
  if (!params) return;
  switch (selector) {
    case kNavCBEvent:
      OnEvent(params->context, params);
      break;
    case kNavCBCustomize:
      OnCustomize(params->context, params);
      break;
    case kNavCBStart:
      OnStart(params->context, params);
      break;
    case kNavCBTerminate:
      OnTerminate(params->context, params);
      break;
    case kNavCBAdjustRect:
      OnAdjustRect(params->context, params);
      break;
    default:
      break;
  }
}

void ZNavServicesGetFileDialog::OnAdjustRect(NavDialogRef, NavCBRecPtr) {}
void ZNavServicesGetFileDialog::OnCustomize(NavDialogRef, NavCBRecPtr) {}
void ZNavServicesGetFileDialog::OnStart(NavDialogRef, NavCBRecPtr) {}
void ZNavServicesGetFileDialog::OnTerminate(NavDialogRef, NavCBRecPtr) {}
void ZNavServicesGetFileDialog::OnEvent(NavDialogRef, NavCBRecPtr) {}

Boolean ZNavServicesGetFileDialog::FilterCallback(AEDesc* item, void* info, void* clientData, NavFilterModes mode) {
  if (!clientData) return true;
  return static_cast<ZNavServicesGetFileDialog*>(clientData)->Filter(item, static_cast<NavFileOrFolderInfo*>(info),
                                                                     mode);
}

void ZNavServicesGetFileDialog::EventCallback(NavEventCallbackMessage selector, NavCBRecPtr params,
                                              void* clientData) {
  if (!params || !clientData) return;
  static_cast<ZNavServicesGetFileDialog*>(clientData)->HandleEvent(selector, params);
}

}  // namespace tarvo
