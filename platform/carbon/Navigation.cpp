/*
 * Plays Navigation Services open and save dialogs from queued answers instead of putting up a
 * window. A create call builds the dialog from the caller's options; NavDialogRun takes the oldest
 * answer, sends the event callback the messages of a session in order and appends a record of the
 * run; NavDialogGetReply then turns the outcome into a reply that the caller disposes of. The
 * callback may change the name field through NavCustomControl during a run, so the run rereads
 * that field after its events. The answers and records are shared by all dialogs with no lock, so
 * use them from one thread at a time.
 */
#include "carbon/Navigation.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "carbon/NavScript.h"
#include "corefoundation/CFURLParts.h"
#include "posix/PathWalk.h"

struct __NavDialog {
  bool save = false;
  NavEventUPP eventProc = nullptr;
  NavObjectFilterUPP filterProc = nullptr;
  void* clientData = nullptr;
  CFStringRef nameField = nullptr;  // the save dialog's name, as typed so far
  std::vector<std::string> formats;
  NavUserAction action = kNavUserActionNone;
  bool hasReply = false;
  std::vector<std::string> chosen;  // open: the chosen paths
  std::string folder;               // save: the folder
  std::string savedName;            // save: the name confirmed
  carbon::NavRecord record;
};

namespace {

// Allocated once and never freed, so code that runs during static destruction can still reach the
// queue.
std::deque<carbon::NavAnswer>& Answers() {
  static auto* answers = new std::deque<carbon::NavAnswer>;
  return *answers;
}

std::vector<carbon::NavRecord>& Records() {
  static auto* records = new std::vector<carbon::NavRecord>;
  return *records;
}

std::string UTF8(CFStringRef s) { return s ? __CFStringToUTF8(s) : std::string(); }

CFStringRef MakeString(const std::string& utf8) {
  return CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
}

// A file name is bytes, in any encoding: the name field holds them as the file system's
// representation, so that a name that is not UTF-8 (Latin-1 "caf\xE9") is saved as typed.
std::string NameBytes(CFStringRef s) {
  std::string bytes;
  __CFStringToFileSystem(s, bytes);
  return bytes;
}

CFStringRef MakeName(const std::string& bytes) {
  return CFStringCreateWithFileSystemRepresentation(nullptr, bytes.c_str());
}

// Takes over the caller's reference to name and releases the old one, so a caller must not release
// what it passed in.
void SetNameField(NavDialogRef dialog, CFStringRef name) {
  if (dialog->nameField) CFRelease(dialog->nameField);
  dialog->nameField = name;
}

// The record lives on the stack, so a callback must copy what it wants to keep. Its userAction is
// the dialog's action at that moment, which stays none until NavDialogRun has settled the outcome.
void Notify(NavDialogRef dialog, NavEventCallbackMessage selector, void* param) {
  if (!dialog->eventProc) return;
  NavCBRec rec{};
  rec.context = dialog;
  rec.eventData.eventDataParms.param = param;
  rec.userAction = dialog->action;
  dialog->eventProc(selector, &rec, dialog->clientData);
}

// Offers every entry of the folder to the filter, in name order, and records what it shows.
void Browse(NavDialogRef dialog, const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorting by bytes makes the filter calls and the recorded names
  // repeatable, with "B" ahead of "a".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    FSRef ref;
    Boolean isFolder = false;
    // An entry that cannot be turned into a reference, such as one deleted since the listing, is
    // skipped without asking the filter.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &isFolder) != noErr) continue;
    NavFileOrFolderInfo info{};
    info.isFolder = isFolder;
    info.visible = name[0] != '.';
    if (!isFolder) {
      FSCatalogInfo catalog;
      if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &catalog, nullptr, nullptr, nullptr) == noErr) {
        const UInt8* b = catalog.finderInfo;
        // The type and creator are stored most significant byte first: 54 45 58 54 becomes
        // 0x54455854, 'TEXT'. Each high byte is widened to OSType before the shift, since shifting
        // a promoted int by 24 could run into its sign bit.
        info.fileAndFolder.fileInfo.finderInfo.fdType = OSType(b[0]) << 24 | OSType(b[1]) << 16 | OSType(b[2]) << 8 | b[3];
        info.fileAndFolder.fileInfo.finderInfo.fdCreator =
            OSType(b[4]) << 24 | OSType(b[5]) << 16 | OSType(b[6]) << 8 | b[7];
      }
    }
    AEDesc item;
    AECreateDesc(typeFSRef, &ref, sizeof ref, &item);
    // Without a filter everything is shown. The item is disposed of right after the call, so a
    // filter must not hold on to it.
    bool shown = !dialog->filterProc || dialog->filterProc(&item, &info, dialog->clientData, kNavFilteringBrowserList);
    AEDisposeDesc(&item);
    if (shown) dialog->record.shown.push_back(name);
  }
}

// An 'fsrf' item for a path naming an existing object, else a 'TEXT' item.
void PutPath(AEDescList* list, const std::string& path) {
  // Index 0 makes AEPutPtr append, so the items keep the order in which the paths were put.
  FSRef ref;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
    AEPutPtr(list, 0, typeFSRef, &ref, sizeof ref);
  else
    AEPutPtr(list, 0, typeChar, path.data(), Size(path.size()));
}

NavDialogRef Create(const NavDialogCreationOptions* options, bool save) {
  auto* dialog = new __NavDialog;
  dialog->save = save;
  carbon::NavRecord& r = dialog->record;
  r.save = save;
  if (options) {
    r.title = UTF8(options->windowTitle);
    r.message = UTF8(options->message);
    r.clientName = UTF8(options->clientName);
    r.optionFlags = options->optionFlags;
    r.modality = options->modality;
    r.parentWindow = options->parentWindow;
    for (CFIndex i = 0; i < CFArrayGetCount(options->popupExtension); ++i)
      dialog->formats.push_back(UTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(options->popupExtension, i))));
    // The dialog holds its own copy, so the caller may release its options as soon as the create
    // call returns.
    if (options->saveFileName) dialog->nameField = CFStringCreateCopy(nullptr, options->saveFileName);
  }
  // Gives the field a string object even when no name was proposed, for the later conversions to
  // read.
  if (!dialog->nameField) dialog->nameField = MakeString("");
  r.formats = dialog->formats;
  return dialog;
}

}  // namespace

NavEventUPP NewNavEventUPP(NavEventProcPtr proc) { return proc; }
void DisposeNavEventUPP(NavEventUPP) {}
NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc) { return proc; }
void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* options) {
  if (!options) return paramErr;
  // The clearing must come first, as it would wipe the two defaults set below.
  std::memset(options, 0, sizeof *options);
  options->optionFlags = kNavDefaultNavDlogOptions;
  options->modality = kWindowModalityAppModal;
  return noErr;
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle, NavEventUPP eventProc,
                                NavPreviewUPP, NavObjectFilterUPP filterProc, void* clientData,
                                NavDialogRef* outDialog) {
  if (!outDialog) return paramErr;
  NavDialogRef dialog = Create(options, false);
  dialog->eventProc = eventProc;
  dialog->filterProc = filterProc;
  dialog->clientData = clientData;
  // The record outlives the dialog, so it notes that there was a filter rather than keeping the
  // pointer.
  dialog->record.hasFilter = filterProc != nullptr;
  *outDialog = dialog;
  return noErr;
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
                                NavEventUPP eventProc, void* clientData, NavDialogRef* outDialog) {
  if (!outDialog) return paramErr;
  NavDialogRef dialog = Create(options, true);
  dialog->eventProc = eventProc;
  dialog->clientData = clientData;
  dialog->record.fileType = fileType;
  dialog->record.fileCreator = fileCreator;
  *outDialog = dialog;
  return noErr;
}

OSStatus NavDialogRun(NavDialogRef dialog) {
  if (!dialog) return paramErr;
  carbon::NavAnswer answer;
  if (!Answers().empty()) {
    // The answer is copied and removed before any callback runs, so a callback that runs a dialog
    // of its own gets the next answer, not this one. It is used up even if its kind does not suit
    // this dialog.
    answer = Answers().front();
    Answers().pop_front();
  }
  // Clears the outcome of an earlier run, so that running the dialog again and cancelling leaves
  // no old reply to fetch.
  dialog->hasReply = false;
  dialog->action = kNavUserActionNone;
  carbon::NavRecord& r = dialog->record;
  // Read before the start event, because the callback may already replace the name while handling
  // it.
  r.proposedName = NameBytes(dialog->nameField);
  Notify(dialog, kNavCBStart, nullptr);
  if (!answer.browse.empty()) Browse(dialog, answer.browse);
  // The user types the name first and then picks the format, which may rewrite it.
  if (dialog->save && answer.kind == carbon::NavAnswer::kSave && !answer.name.empty())
    SetNameField(dialog, MakeName(answer.name));
  // A format outside the list sends no menu event: with two formats, 0 and 1 are sent, while -1
  // and 2 are passed over and the name stays as typed.
  if (dialog->save && answer.kind == carbon::NavAnswer::kSave && answer.format >= 0 &&
      size_t(answer.format) < dialog->formats.size()) {
    NavMenuItemSpec item{};
    item.menuType = OSType(answer.format);
    CFStringRef description = MakeString(dialog->formats[size_t(answer.format)]);
    // The menu item carries its name as a Mac OS Roman Pascal string. A format that cannot be
    // converted gets length 0, and the callback can still tell it by the index in menuType.
    if (!description || !CFStringGetPascalString(description, item.menuItemName, sizeof item.menuItemName,
                                                 kCFStringEncodingMacRoman))
      item.menuItemName[0] = 0;
    if (description) CFRelease(description);
    r.chosenFormat = answer.format;
    Notify(dialog, kNavCBPopupMenuSelect, &item);
  }
  if (dialog->save && answer.kind == carbon::NavAnswer::kSave) {
    dialog->folder = answer.folder;
    // Taken from the field, not from the answer: if "a" was typed and the callback made it "a.txt"
    // on the format event, "a.txt" is what gets saved.
    dialog->savedName = NameBytes(dialog->nameField);
    dialog->action = kNavUserActionSaveAs;
    dialog->hasReply = true;
  } else if (!dialog->save && answer.kind == carbon::NavAnswer::kChoose) {
    dialog->chosen = answer.paths;
    dialog->action = kNavUserActionOpen;
    dialog->hasReply = true;
  } else {
    // Reached for a cancel, for an empty queue, whose default answer is a cancel, and for an
    // answer of the other dialog's kind.
    dialog->action = kNavUserActionCancel;
  }
  r.finalName = NameBytes(dialog->nameField);
  r.action = dialog->action;
  // The action and the reply data are set before this event, so the callback can already call
  // NavDialogGetReply from it.
  Notify(dialog, kNavCBUserAction, nullptr);
  Notify(dialog, kNavCBTerminate, nullptr);
  // The record is part of the dialog, so the dialog must still exist here: dispose of it after
  // NavDialogRun returns, not from a callback.
  Records().push_back(r);
  return noErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef dialog) { return dialog ? dialog->action : kNavUserActionNone; }

OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* reply) {
  if (!dialog || !reply || !dialog->hasReply) return paramErr;
  // A save's folder is the one a walk found, named by the system's link to the descriptor that
  // holds it (posix/PathWalk.h); the dialog looks at the name only through that descriptor, a link
  // there not followed, and leaves the rest to the save's own walk. A folder named any other way
  // is refused unlooked at.
  const int folder = dialog->save ? posix::DescriptorOfPath(dialog->folder) : -1;
  // Refused before the reply is touched, so on this error the caller's record keeps its old
  // contents.
  if (dialog->save && folder < 0) return paramErr;
  std::memset(reply, 0, sizeof *reply);
  reply->validRecord = true;
  AECreateList(nullptr, 0, false, &reply->selection);
  if (dialog->save) {
    PutPath(&reply->selection, dialog->folder);
    reply->saveFileName = MakeName(dialog->savedName);
    struct stat st;
    // A name with a slash could lead out of the folder, so it is not looked up and counts as not
    // replacing. Because links are not followed, a link whose target is gone still counts as an
    // existing file.
    reply->replacing = dialog->savedName.find('/') == std::string::npos &&
                       fstatat(folder, dialog->savedName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  } else {
    for (const std::string& path : dialog->chosen) PutPath(&reply->selection, path);
  }
  return noErr;
}

OSStatus NavDisposeReply(NavReplyRecord* reply) {
  if (!reply) return paramErr;
  AEDisposeDesc(&reply->selection);
  if (reply->saveFileName) CFRelease(reply->saveFileName);
  // Clearing the pointer keeps a second call on the same reply from releasing the name twice.
  reply->saveFileName = nullptr;
  reply->validRecord = false;
  return noErr;
}

OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms) {
  if (!dialog || !parms) return paramErr;
  switch (selector) {
    case kNavCtlSelectCustomType: {
      auto* item = static_cast<const NavMenuItemSpec*>(parms);
      // menuType is unsigned, so this one comparison covers the whole range.
      if (item->menuType >= dialog->formats.size()) return paramErr;
      dialog->record.selectedFormat = int(item->menuType);
      return noErr;
    }
    case kNavCtlGetEditFileName: {
      // The caller's buffer must hold 256 bytes, a length byte and up to 255 characters. A name
      // that does not fit or has no Mac OS Roman form gives paramErr.
      auto* name = static_cast<unsigned char*>(parms);
      return CFStringGetPascalString(dialog->nameField, name, 256, kCFStringEncodingMacRoman) ? noErr : paramErr;
    }
    case kNavCtlSetEditFileName: {
      auto* name = static_cast<const unsigned char*>(parms);
      // The first byte is the length and the text follows it: 3, 'a', 'b', 'c' gives "abc". The
      // new string is handed to SetNameField, which owns it from then on.
      CFStringRef s = CFStringCreateWithBytes(nullptr, name + 1, name[0], kCFStringEncodingMacRoman, false);
      if (!s) return paramErr;
      SetNameField(dialog, s);
      return noErr;
    }
    default:
      return paramErr;
  }
}

void NavDialogDispose(NavDialogRef dialog) {
  if (!dialog) return;
  if (dialog->nameField) CFRelease(dialog->nameField);
  delete dialog;
}

namespace carbon {

NavAnswer NavAnswer::Cancel() { return NavAnswer(); }

NavAnswer NavAnswer::Choose(const std::vector<std::string>& paths) {
  NavAnswer a;
  a.kind = kChoose;
  a.paths = paths;
  return a;
}

NavAnswer NavAnswer::Save(const std::string& folder, const std::string& name, int format) {
  NavAnswer a;
  a.kind = kSave;
  a.folder = folder;
  a.name = name;
  a.format = format;
  return a;
}

void NavScript::Push(const NavAnswer& answer) { Answers().push_back(answer); }

size_t NavScript::Pending() { return Answers().size(); }

// Drops the newest answers and keeps the oldest: with three queued, Withdraw(2) leaves the first.
// The count is capped at the queue's size, so the subtraction cannot wrap below zero.
void NavScript::Withdraw(size_t count) { Answers().resize(Answers().size() - std::min(count, Answers().size())); }

std::vector<NavRecord> NavScript::Runs() { return Records(); }

void NavScript::Clear() {
  Answers().clear();
  Records().clear();
}

}  // namespace carbon
