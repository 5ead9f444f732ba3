// The platform half of ZApp: what it asks of the operating system.
#include "ZApp.h"

#include <cstdlib>
#include <string>

#include "ZCommandList.h"
#include "ZDocumentManager.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "ZMenu.h"
#include "ZMessage.h"
#include "ZNavServicesGetFileDialog.h"
#include "ZNavServicesPutFileDialog.h"
#include "ZResource.h"
#include "ZXMLElement.h"
#include "carbon/CarbonEvents.h"
#include "carbon/Files.h"
#include "carbon/LaunchServices.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFPreferences.h"
#include "corefoundation/CFURLParts.h"

namespace tarvo {

namespace {

// The URL of a resource file: from the bundle registered under the application identifier when
// it has the file, else from the main bundle. Null when neither has it; the caller releases it.
CFURLRef CopyResourceURL(const ZString& name) {
  if (name.IsNull()) return nullptr;
  const ZString identifier = ZApp::GetApplicationIdentifier();
  CFURLRef url = nullptr;
  if (!identifier.IsNull())
    if (CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier.GetCFString()))
      url = CFBundleCopyResourceURL(bundle, name.GetCFString(), nullptr, nullptr);
  if (!url) url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), name.GetCFString(), nullptr, nullptr);
  return url;
}

// The whole data fork of the file, in a block from the C heap that the caller frees; null on any
// failure. The fork is closed whether the read succeeded or not.
void* ReadDataFork(const FSRef& ref, UInt32& size) {
  HFSUniStr255 dataFork;
  FSGetDataForkName(&dataFork);
  FSIORefNum fork = 0;
  if (FSOpenFork(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &fork) != noErr) return nullptr;
  void* block = nullptr;
  SInt64 length = 0;
  if (FSGetForkSize(fork, &length) == noErr && length >= 0) {
    const UInt32 wanted = UInt32(length);
    block = std::malloc(wanted > 0 ? wanted : 1);
    UInt32 read = 0;
    if (block && FSReadFork(fork, fsFromStart, 0, wanted, block, &read) == noErr && read == wanted) {
      size = read;
    } else {
      std::free(block);
      block = nullptr;
    }
  }
  FSCloseFork(fork);
  return block;
}

// The text an item holds: a ZString or a shared pointer to one; false for any other item and
// for a null string.
bool TextItem(const ZMessage& message, const char* name, ZString& text) {
  ZString plain;
  if (message.FindItem(name, plain) && !plain.IsNull()) {
    text = plain;
    return true;
  }
  boost::shared_ptr<ZString> shared;
  if (message.FindItem(name, shared) && shared && !shared->IsNull()) {
    text = *shared;
    return true;
  }
  return false;
}

// Every "&" taken out of the text, as menu titles are written in the XML.
std::string WithoutAmpersands(const char* text) {
  std::string out;
  for (const char* c = text; c && *c; ++c)
    if (*c != '&') out.push_back(*c);
  return out;
}

const AEEventID kHandledEvents[] = {kAEOpenApplication, kAEOpenDocuments, kAEQuitApplication};

// A descriptor disposed of on every way out of the scope.
struct DescriptorHolder {
  AEDesc desc;
  DescriptorHolder() { AEInitializeDesc(&desc); }
  ~DescriptorHolder() { AEDisposeDesc(&desc); }
};

// The open-documents event: one "ZFILEOPEN" per file reference of the direct object's list. The
// status is that of the last Apple Event Manager call.
OSErr PostOpenedFiles(ZApp* app, const AppleEvent* event) {
  DescriptorHolder list;
  OSErr status = AEGetParamDesc(event, keyDirectObject, typeAEList, &list.desc);
  if (status != noErr) return status;
  long count = 0;
  status = AECountItems(&list.desc, &count);
  if (status != noErr) return status;
  for (long index = 1; index <= count; ++index) {
    FSRef ref;
    AEKeyword keyword = 0;
    DescType type = 0;
    Size size = 0;
    status = AEGetNthPtr(&list.desc, index, typeFSRef, &keyword, &type, &ref, sizeof ref, &size);
    // An item that is no file reference names nothing that could be opened; the others still are.
    if (status != noErr || size != Size(sizeof ref)) continue;
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    if (!url) continue;
    boost::shared_ptr<ZFile> file(new ZFile(url));
    CFRelease(url);
    boost::shared_ptr<ZMessage> open(new ZMessage(ZFILEOPEN));
    open->AddItem("file", file);
    open->AddItem("doctype", boost::shared_ptr<ZString>(new ZString("Media File")));
    app->GetDocumentManager()->PostMessage(open);
  }
  return status;
}

}  // namespace

// --- run loops ---

int ZApp::Run() {
  StartTimer();
  MessageLoop();
  EndOwnMessageLoop();
  return 0;
}

void ZApp::MessageLoop() {
  PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZLOOPERSTART)), this);
  DispatchAll();
  RunApplicationEventLoop();
}

void ZApp::EndEventLoop() { QuitApplicationEventLoop(); }

// --- bundle, resources and fonts ---

ZString ZApp::GetVersion() {
  const ZString identifier = GetApplicationIdentifier();
  CFBundleRef bundle = identifier.IsNull() ? nullptr : CFBundleGetBundleWithIdentifier(identifier.GetCFString());
  CFTypeRef version = bundle ? CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleVersion")) : nullptr;
  if (!version || CFGetTypeID(version) != CFStringGetTypeID()) return ZString("");
  return ZString(static_cast<CFStringRef>(version));
}

void ZApp::MainWindow() { ZTHROW(-2, "Implement ZApp::MainWindow"); }

boost::shared_ptr<ZResource> ZApp::LoadResource(const ZString& name) {
  boost::shared_ptr<ZResource> resource;
  CFURLRef url = CopyResourceURL(name);
  if (!url) return resource;
  FSRef ref;
  UInt32 size = 0;
  void* bytes = CFURLGetFSRef(url, &ref) ? ReadDataFork(ref, size) : nullptr;
  CFRelease(url);
  if (bytes) resource.reset(new ZResource(name, "", bytes, size));
  return resource;
}

ATSFontContainerRef ZApp::ActivateFont(const ZString& name) {
  CFURLRef url = CopyResourceURL(name);
  if (!url) return 0;
  ATSFontContainerRef container = 0;
  {
    ZFile file(url);
    FSSpec spec;
    if (file.GetFSSpec(spec) &&
        ATSFontActivateFromFileSpecification(&spec, kATSFontContextLocal, kATSFontFormatUnspecified, nullptr,
                                             kATSOptionFlagsDefault, &container) != noErr)
      container = 0;
  }
  CFRelease(url);
  return container;
}

OSStatus ZApp::DeactivateFont(ATSFontContainerRef container) {
  return ATSFontDeactivate(container, nullptr, kATSOptionFlagsDefault);
}

// --- preferences ---

void ZApp::WritePreferences(boost::shared_ptr<ZMessage> message) {
  ZString key;
  if (!message || !TextItem(*message, "PrefName", key)) ZTHROW(-1, "No PrefName to WritePrefence");
  CFMutableDictionaryRef values =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFCopyStringDictionaryKeyCallBacks,
                                &kCFTypeDictionaryValueCallBacks);
  for (const auto& item : message->GetItems()) {
    ZString text;
    if (item.first == "PrefName" || !TextItem(*message, item.first.c_str(), text)) continue;
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, item.first.c_str(), kCFStringEncodingMacRoman);
    CFStringRef value = CFStringCreateCopy(kCFAllocatorDefault, text.GetCFString());
    if (name && value) CFDictionarySetValue(values, name, value);
    if (name) CFRelease(name);
    if (value) CFRelease(value);
  }
  const ZString domain = GetApplicationIdentifier();
  CFPreferencesSetValue(key.GetCFString(), values, domain.GetCFString(), kCFPreferencesCurrentUser,
                        kCFPreferencesAnyHost);
  CFPreferencesSynchronize(domain.GetCFString(), kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
  CFRelease(values);
}

void ZApp::WriteIntPreference(const ZString& key, int32_t value) {
  if (key.IsNull()) return;
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
  const ZString domain = GetApplicationIdentifier();
  CFPreferencesSetValue(key.GetCFString(), number, domain.GetCFString(), kCFPreferencesCurrentUser,
                        kCFPreferencesAnyHost);
  CFPreferencesSynchronize(domain.GetCFString(), kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
  CFRelease(number);
}

void ZApp::ReadPreferences(boost::shared_ptr<ZMessage>) {}

// A stored value that is no number answers false, as nothing stored does.
bool ZApp::ReadIntPreference(const ZString& key, int32_t& value) {
  if (key.IsNull()) return false;
  const ZString domain = GetApplicationIdentifier();
  CFPropertyListRef stored =
      CFPreferencesCopyValue(key.GetCFString(), domain.GetCFString(), kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
  if (!stored) return false;
  bool exact = false;
  if (CFGetTypeID(stored) == CFNumberGetTypeID()) {
    exact = CFNumberGetValue(static_cast<CFNumberRef>(stored), kCFNumberSInt32Type, &value);
  }
  CFRelease(stored);
  return exact;
}

// --- URLs and file dialogs ---

void ZApp::OpenURL(const ZString& text) {
  if (text.IsNull()) return;
  CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, text.GetCFString(), nullptr);
  if (!url) return;
  LSOpenCFURLRef(url, nullptr);
  CFRelease(url);
}

bool ZApp::RunOpenFileDialog(boost::shared_ptr<ZFile>& file, const ZString& title, const ZString&,
                             const FiletypeList& types, WindowRef) {
  ZNavServicesGetFileDialog dialog(title, types);
  return dialog.Run(file);
}

bool ZApp::RunSaveFileDialog(boost::shared_ptr<ZFile>& file, const ZString& title, const ZString& prompt,
                             const FiletypeList& types, boost::shared_ptr<ZFiletype> type, WindowRef parent) {
  ZString name("Save File");
  ZNavServicesPutFileDialog dialog(title, prompt, name, types, type, parent);
  return dialog.Run(file);
}

// --- Apple events ---

int32_t ZApp::InstallAppleEventHandlers() {
  OSErr status = noErr;
  for (AEEventID id : kHandledEvents) {
    status = AEInstallEventHandler(kCoreEventClass, id, NewAEEventHandlerUPP(HandleAppleEvent), this, false);
    if (status != noErr) break;
  }
  return status;
}

OSErr ZApp::HandleAppleEvent(const AppleEvent* event, AppleEvent*, SRefCon reference) {
  auto* app = static_cast<ZApp*>(reference);
  if (!app) return paramErr;
  AEEventID id = 0;
  DescType type = 0;
  Size size = 0;
  OSErr status = AEGetAttributePtr(event, keyEventIDAttr, typeType, &type, &id, sizeof id, &size);
  if (status != noErr) return status;
  // Nothing may leave the callback: the event loop that called it cannot take an exception.
  try {
    if (id == kAEOpenDocuments) return PostOpenedFiles(app, event);
    if (id == kAEQuitApplication) app->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZQUIT)));
  } catch (ZException& failure) {
    failure.Report();
    return errAEEventNotHandled;
  }
  return status;
}

// --- menus ---

void ZApp::AddMenuBar(boost::shared_ptr<ZXMLElement> xml) {
  GetMenuBar().reset(new ZMenu);
  boost::shared_ptr<ZMenu> bar = GetMenuBar();
  if (!xml) return;
  for (int i = 0; i < xml->CountChildren(); ++i) {
    boost::shared_ptr<ZXMLElement> item = xml->GetChild(i);
    if (!item || !item->NameEquals("menuitem")) continue;
    boost::shared_ptr<ZXMLElement> items = item->GetNamedChild("submenus", 0);
    if (!items) continue;
    GetCommandManager();
    const std::string title = WithoutAmpersands(item->GetAttribute("name"));
    boost::shared_ptr<ZMenu> menu = boost::dynamic_pointer_cast<ZMenu>(GetClassRegistry()->Create("ZMenuClass", items));
    if (!menu) ZTHROW(-1, "ZApp::AddMenuBar, ZMenuClass made no menu.");
    menu->SetTitle(ZString(title));
    if (menu->GetMenuRef()) InsertMenu(menu->GetMenuRef(), 0);
    bar->submenus.PushBack(menu);
  }
}

}  // namespace tarvo
