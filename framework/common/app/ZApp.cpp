/*
 * Builds the application from its signed XML resource and answers the messages sent to it. Startup
 * reads and checks the resource; BuildFromXML then makes the managers in document order and, after
 * them, the menu bar, the toolbar manager and the start-up commands, which may need them.
 * HandleZMessage passes messages on to those managers and, in a stand-alone application, ends the
 * event loop once every document has closed. One semaphore releases the threads waiting for
 * start-up, whether it succeeded or raised a ZException.
 */
#include "ZApp.h"

#include <string>

#include "ZCommandList.h"
#include "ZDocument.h"
#include "ZDocumentManager.h"
#include "ZException.h"
#include "ZMenu.h"
#include "ZDebug.h"
#include "ZMessage.h"
#include "ZPreferenceManager.h"
#include "ZResource.h"
#include "ZStandardAlert.h"
#include "ZStandardCreator.h"
#include "ZToolbar.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const char* const kResourceFailure = "Failed to load resource.";

// A new object of the class registered as `className`, made from `xml`, as a T; raises
// ZException -1 naming the builder when the class makes something else.
template <typename T>
boost::shared_ptr<T> CreateAs(ZClassRegistry* registry, const char* className, boost::shared_ptr<ZXMLElement> xml,
                              const char* builder) {
  // The cast gives an empty pointer both when the registry made nothing and when it made an object
  // of another class, so one test covers both.
  boost::shared_ptr<T> made = boost::dynamic_pointer_cast<T>(registry->Create(className, xml));
  if (!made) ZTHROW(-1, std::string(builder) + ", " + className + " made no object of the kind asked for.");
  return made;
}

}  // namespace

// Answers the lower layers by forwarding each question to the application, so an override in a
// derived application takes effect here too. What the application raises passes through: asking
// for an absent command list raises, while an absent audio manager is answered with null.
class ZApp::Services final : public ZAppServices {
 public:
  explicit Services(ZApp& app) : ZAppServices(&app), app(app) {}
  // Lets the application's destructor leave the process-wide list before this object itself is
  // destroyed.
  void Leave() { LeaveProcessList(); }

  ZClassRegistry* GetClassRegistry() override { return app.GetClassRegistry(); }
  ZLooper* AsLooper() override { return &app; }
  boost::shared_ptr<ZResource> LoadResource(const ZString& name) override { return app.LoadResource(name); }
  bool GetLocalizedString(int key, ZString& text) override { return app.GetLocalizedString(key, text); }
  bool RunOpenFileDialog(boost::shared_ptr<ZFile>& file, const ZString& title, const ZString& prompt,
                         const FiletypeList& types, WindowRef parent) override {
    return app.RunOpenFileDialog(file, title, prompt, types, parent);
  }
  bool RunSaveFileDialog(boost::shared_ptr<ZFile>& file, const ZString& title, const ZString& prompt,
                         const FiletypeList& types, boost::shared_ptr<ZFiletype> type, WindowRef parent) override {
    return app.RunSaveFileDialog(file, title, prompt, types, type, parent);
  }
  ZCommandList* GetCommandManager() override { return app.GetCommandManager(); }
  ZPreferenceManager* GetPreferenceManager() override { return app.GetPreferenceManager(); }
  ZMidiManager* GetMidiManager() override { return app.GetMidiManager(); }
  ZAudioManager* GetAudioManager() override { return app.GetAudioManager(); }
  bool ReadIntPreference(const ZString& key, int32_t& value) override { return app.ReadIntPreference(key, value); }

 private:
  // The application owns this object, so the reference stays valid as long as the object exists.
  ZApp& app;
};

ZApp::ZApp()
    : ZLooper("app looper", nullptr), services(new Services(*this)), quitOnLastWindowClose(true), inHost(false),
      startFailed(false) {
  // `services` is made in the initializer list, so the application is already in the process-wide
  // list when its serial is asked for.
  SetAppSerial(ZAppServices::SerialOf(this));
  classRegistry.reset(new ZClassRegistry(this));
  classRegistry->RegisterFrameworkClasses();
  classRegistry->RegisterDefault("ZMenuClass", new ZStandardCreator<ZMenu>(this));
  classRegistry->RegisterDefault("ZToolbarClass", new ZStandardCreator<ZToolbar>(this));
  SetName("ZApp");
}

// The resets are written out because the order matters: member destruction alone would run against
// the order of declaration and begin with the toolbar manager. Leaving the list first means that
// GetCurrentApp no longer answers this application while its managers are being deleted.
ZApp::~ZApp() {
  services->Leave();
  audioManager.reset();
  classRegistry.reset();
  windowManager.reset();
  documentManager.reset();
  commandList.reset();
  pasteDataManager.reset();
  preferenceManager.reset();
  menuBar.reset();
  toolbarManager.reset();
}

ZApp* ZApp::GetApp() { return this; }

// --- strings ---

ZString ZApp::GetTitle() { return title; }
ZString ZApp::GetInfoString1() { return infoString1; }
ZString ZApp::GetInfoString2() { return infoString2; }
ZString ZApp::GetInfoString3() { return infoString3; }
void ZApp::SetInfoString1(const ZString& text) { infoString1 = text; }
void ZApp::SetInfoString2(const ZString& text) { infoString2 = text; }
void ZApp::SetInfoString3(const ZString& text) { infoString3 = text; }

bool ZApp::GetLocalizedString(int, ZString&) { return false; }

// --- managers ---

ZDocumentManager* ZApp::GetDocumentManager() {
  if (!documentManager) ZTHROW(-1, "Unable to return ZDocumentManager because it doesn't exist.");
  return documentManager.get();
}

ZCommandList* ZApp::GetCommandManager() {
  if (!commandList) ZTHROW(-1, "Unable to return ZCommandManager because it doesn't exist.");
  return commandList.get();
}

ZPreferenceManager* ZApp::GetPreferenceManager() {
  if (!preferenceManager) ZTHROW(-1, "Unable to return ZPreferenceManager because it doesn't exist.");
  return preferenceManager.get();
}

ZMidiManager* ZApp::GetMidiManager() { ZTHROW(-1, "Unable to return ZMidiManager because it doesn't exist."); }

// Tests the member instead of calling GetDocumentManager, which would raise when there is no
// document manager; here that case is an ordinary empty answer.
boost::shared_ptr<ZDocument> ZApp::GetDocument() {
  if (!documentManager) return boost::shared_ptr<ZDocument>();
  return documentManager->GetDocument(documentManager->GetCurrentIndex());
}

boost::shared_ptr<ZWindow> ZApp::GetCurrentWindow() {
  return windowManager ? windowManager->GetCurrentWindow() : boost::shared_ptr<ZWindow>();
}

boost::shared_ptr<ZMenu>& ZApp::GetMenuBar() { return menuBar; }

// Emptying the slot first deletes the old manager while GetAudioManager already answers null, and
// only then does the new one become visible.
void ZApp::SetAudioManager(ZAudioManagerRole* manager) {
  audioManager.reset();
  audioManager.reset(manager);
}

// The old manager is deleted here only if nobody else shares it; otherwise it lives on without the
// application.
void ZApp::SetAudioManager(boost::shared_ptr<ZAudioManagerRole> manager) {
  audioManager.reset();
  audioManager = manager;
}

void ZApp::SetWindowManager(ZWindowManagerRole* manager) {
  windowManager.reset();
  windowManager.reset(manager);
}

void ZApp::SetPreferenceManager(ZPreferenceManager* manager) {
  preferenceManager.reset();
  preferenceManager.reset(manager);
}

// The old manager goes before the new one is built, so the two never share the looper.
void ZApp::AddDocumentManager(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("documentmanager"))
    ZTHROW(-1, "ZApp::AddDocumentManager,  XML tag is not a <documentmanager>.");
  documentManager.reset();
  documentManager.reset(ZDocumentManager::MakeFromXML(xml, this));
}

void ZApp::AddCommandList(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("commandlist")) ZTHROW(-1, "ZApp::AddCommandList,  XML tag is not a <commandlist>.");
  commandList.reset();
  commandList.reset(new ZCommandList(xml, this));
}

void ZApp::AddWindowManager(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("windowmanager"))
    ZTHROW(-1, "ZApp::AddWindowManager,  XML tag is not a <windowmanager>.");
  // An existing window manager is only traced, not refused: the new element still replaces it, and
  // if building fails the application is left with none.
  if (windowManager) ZTrace("\nWarning: ZApp::AddWindowManager, mWindowManager already created.\n");
  windowManager.reset();
  windowManager = CreateAs<ZWindowManagerRole>(GetClassRegistry(), "ZWindowManagerClass", xml, "ZApp::AddWindowManager");
}

void ZApp::AddPasteDataManager(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("pastedatamanager"))
    ZTHROW(-1, "ZApp::AddPasteDataManager, XML tag is not a <pastedatamanager>.");
  pasteDataManager.reset();
  // The registry decides the class, so a product can supply its own; CreateAs raises if the result
  // is no ZHandler, and the slot then stays empty.
  pasteDataManager = CreateAs<ZHandler>(GetClassRegistry(), "ZPasteDataManagerClass", xml, "ZApp::AddPasteDataManager");
}

void ZApp::AddPreferenceManager(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("preferencemanager"))
    ZTHROW(-1, "ZApp::AddPreferenceManager, XML tag is not a <preferencemanager>.");
  preferenceManager.reset();
  preferenceManager.reset(new ZPreferenceManager(xml, this));
}

// --- life cycle ---

void ZApp::ShowAbout() {}

// The resource's bytes are checked and parsed as read, one buffer of known length for all three.
// A failure ends a stand-alone application (after the alert) but never a host: an application
// inside a host hands the failure to whoever started it, so that the host can refuse the instance.
void ZApp::LoadXMLSetup() {
  try {
    ZTrace("%s starting up...\n", GetName());
    boost::shared_ptr<ZResource> resource = ReadCheckedResource();
    // The cast to int cannot overflow, because ReadCheckedResource has already refused anything
    // longer than kMaxOutsideText.
    ZXMLDocument document(resource->GetData(), static_cast<int>(resource->GetSize()));
    boost::shared_ptr<ZXMLElement> app = document.GetNamedChild("app", 0);
    if (!app) ZTHROW(-1, kResourceFailure);
    BuildFromXML(app);
  } catch (const ZException&) {
    // The alert is for a stand-alone application that quits with its last window; the other cases
    // go straight to the rethrow, where Startup records the failure.
    if (quitOnLastWindowClose && !inHost) ShowStandardAlert(0, true, ZString("Error"), ZString(kResourceFailure));
    throw;
  }
}

// Runs its checks from cheap to costly, all before the text is parsed: presence, size,
// declaration, signature. The text is the same for each failure, so only the code tells them
// apart: -1 for a missing or too long resource, 4 for the declaration, 5 for the signature.
boost::shared_ptr<ZResource> ZApp::ReadCheckedResource() {
  boost::shared_ptr<ZResource> resource = LoadResource(resourceName);
  if (!resource) ZTHROW(-1, kResourceFailure);
  const char* text = resource->GetData();
  // Compared as unsigned before the size is narrowed to int, so a huge size cannot turn negative
  // and slip through.
  if (resource->GetSize() > uint32_t(ZXMLDocument::kMaxOutsideText)) ZTHROW(-1, kResourceFailure);
  const int length = static_cast<int>(resource->GetSize());
  if (!ZXMLDocument::HasXMLDeclaration(text, length)) ZTHROW(4, kResourceFailure);
  if (!ZXMLDocument::VerifySignature(text, length)) ZTHROW(5, kResourceFailure);
  return resource;
}

// The child count is read again before each child: a builder may not change the element, but the
// loop does not rely on it.
void ZApp::BuildFromXML(boost::shared_ptr<ZXMLElement> app) {
  boost::shared_ptr<ZString> titleText = app->GetStringAttribute("title");
  title = titleText ? *titleText : ZString("Untitled App");
  // Set before any child is built, so that resources and preferences looked up while the managers
  // are made already use the new identifier.
  if (boost::shared_ptr<ZString> identifier = app->GetStringAttribute("identifier")) SetIdentifier(*identifier);

  for (int i = 0; i < app->CountChildren(); ++i) {
    boost::shared_ptr<ZXMLElement> child = app->GetChild(i);
    if (!child) continue;
    if (child->NameEquals("documentmanager"))
      AddDocumentManager(child);
    else if (child->NameEquals("windowmanager"))
      AddWindowManager(child);
    else if (child->NameEquals("audiomanager"))
      AddAudioManager(child);
    else if (child->NameEquals("commandlist"))
      AddCommandList(child);
    else if (child->NameEquals("pastedatamanager"))
      AddPasteDataManager(child);
    else if (child->NameEquals("preferencemanager"))
      AddPreferenceManager(child);
  }
  // Built after the loop, wherever it stands in the XML, because menu items with submenus need the
  // command list.
  if (boost::shared_ptr<ZXMLElement> menubar = app->GetNamedChild("menubar", 0)) AddMenuBar(menubar);
  if (boost::shared_ptr<ZXMLElement> toolbars = app->GetNamedChild("toolbarmanager", 0)) {
    // Unlike the managers above, the old toolbar manager is kept until the new one exists, so a
    // failure here leaves it in place.
    boost::shared_ptr<ZHandler> made = CreateAs<ZHandler>(GetClassRegistry(), "ZToolbarClass", toolbars, "ZApp::LoadXMLSetup");
    toolbarManager = made;
  }
  // Comes last, so that the commands find the managers, the menu bar and the toolbar manager in
  // place.
  if (boost::shared_ptr<ZXMLElement> startup = app->GetNamedChild("startup", 0)) RunStartupItems(startup);
}

// Runs the commands one after another at once, not through the queue. Without a command list, or
// for a name the list does not know, the item is skipped silently; an exception from a command
// ends the start-up.
void ZApp::RunStartupItems(boost::shared_ptr<ZXMLElement> startup) {
  for (int i = 0; i < startup->CountChildren(); ++i) {
    boost::shared_ptr<ZXMLElement> item = startup->GetChild(i);
    if (!item || !item->NameEquals("startupitem") || !commandList) continue;
    boost::shared_ptr<ZCommand> command;
    if (commandList->FindCommand(item->GetStringAttribute("command"), command) && command) command->Dispatch();
  }
}

// The application is its own handler from construction on; attaching it again would drop the
// messages already queued for it.
void ZApp::Startup() {
  if (GetLooper() != this) SetLooper(this);
  try {
    InstallEventHandlers();
    LoadXMLSetup();
  } catch (const ZException&) {
    // Written before the signal, because a waiting thread reads it as soon as it wakes.
    startFailed = true;
    built.Signal();
    throw;
  }
  startFailed = false;
  built.Signal();
}

// Works as a gate for any number of callers: each takes the single count, reads the result and
// gives the count back for the next. With three threads waiting, one signal from Startup thus
// releases all three in turn, and later callers pass without blocking.
bool ZApp::WaitUntilBuilt() {
  built.Wait();
  const bool succeeded = !startFailed;
  built.Signal();
  return succeeded;
}

int32_t ZApp::InstallEventHandlers() { return InstallAppleEventHandlers(); }

void ZApp::SetQuitOnLastWindowClose(bool quit) { quitOnLastWindowClose = quit; }

// Messages still queued are dropped first, so none arrives for a document that is being closed. If
// the second of three documents refuses, the first stays closed, the fill starts again and the
// answer is false; when all close, the fill stays stopped.
bool ZApp::CloseAllDocuments() {
  if (audioManager) audioManager->StopFill();
  FlushQueue();
  ZDocumentManager* documents = GetDocumentManager();
  while (documents->CountDocuments() > 0) {
    // The loop ends only because each success takes a document off the count, so
    // CloseCurrentDocument must not answer true while leaving its document in the list.
    if (documents->CloseCurrentDocument()) continue;
    if (audioManager) audioManager->StartFill();
    return false;
  }
  return true;
}

// --- messages ---

void ZApp::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZQUIT:
      // The host test comes first, so inside a host the message does not even close the documents.
      // The loop ends only when no document refused.
      if (!inHost && CloseAllDocuments()) EndEventLoop();
      break;
    case ZDOCUMENTNEW:
      // Without a document manager this raises, whereas the dialog messages below are dropped when
      // there is no window manager.
      GetDocumentManager()->HandleZMessage(message);
      break;
    case ZMENUINIT: {
      MenuRef menu = nullptr;
      int32_t position = 0;
      // Both items are fetched before the menu bar is touched, so an incomplete message changes
      // nothing.
      if (!message->FindItem("Handle", menu)) ZTHROW(-1, "Couldn't find Menu Handle in Message");
      if (!message->FindItem("Position", position)) ZTHROW(-1, "Couldn't find position in Message");
      if (menuBar) menuBar->UpdateItemStates(menu, position);
      break;
    }
    case ZABOUT:
      ShowAbout();
      break;
    case ZSHOWDIALOG:
    case ZSHOWSYSDIALOG:
      if (windowManager) windowManager->AsHandler()->HandleZMessage(message);
      break;
    // The last window of a stand-alone application closed: it ends like "ZQUIT".
    case ZWINDOWCLOSED:
      if (!inHost && quitOnLastWindowClose && CloseAllDocuments()) EndEventLoop();
      break;
    case ZGOTOURL: {
      boost::shared_ptr<ZString> url;
      if (!message->FindItem("URL", url)) ZTHROW(-1, "Couldn't find URL in message");
      // The item may be present but hold an empty pointer, which is passed on as a null string
      // instead of being dereferenced.
      OpenURL(url ? *url : ZString());
      break;
    }
    default:
      ZLooper::HandleZMessage(message);
      break;
  }
}

}  // namespace tarvo
