// ZApp: the application object, a looper, one per application XML resource. It owns the class
// registry through which every object described in XML is made and the managers the application
// XML names: document manager, window manager, audio manager, command list, paste-data (clipboard
// history) manager and preference manager, plus the menu bar and the toolbar manager. The layers
// below the shell reach it through ZAppServices, which it answers; the shell, the windows and
// what stands above the framework use the accessors below.
//
// Classes. The constructor makes the registry, has it register the framework's classes at once
// (ZClassRegistry::RegisterFrameworkClasses) and adds the shell's own defaults: "ZMenuClass"
// (ZMenu) and "ZToolbarClass" (ZToolbar), used when the application registers no class of its own
// under those names. The product registers its own classes right after the application is made.
//
// The window and audio managers live in layers above the shell: the application holds them
// through the roles it asks of them (ZWindowManagerRole, ZAudioManagerRole) and hands them out as
// their classes to the layers that know them.
//
// Start-up: "ZLOOPERSTART" dispatched to the application runs Startup, which installs the event
// handlers, reads the application XML (LoadXMLSetup) and marks the application built.
//
// The application XML: the first top-level `app` element of the signed resource file named by
// SetResourceName (found as LoadResource finds files):
//   `title`       the title; "Untitled App" when absent (an empty value stays empty)
//   `identifier`  replaces the process-wide application identifier when present
// and as children, all optional, the managers, each built as it comes in document order, a later
// one of a kind replacing the earlier:
//   `documentmanager` (`class` "ZFileDocumentManager" for a file document manager),
//   `windowmanager`, `audiomanager`, `commandlist`, `pastedatamanager`, `preferencemanager`;
// then, whatever their position, the first `menubar`, the first `toolbarmanager` and the first
// `startup`, whose `startupitem` children name commands (`command`) that are run at once, in
// order. Other children are ignored. The window manager, the paste-data manager, the menus of the
// bar and the toolbar manager are made through the class registry, as "ZWindowManagerClass",
// "ZPasteDataManagerClass", "ZMenuClass" and "ZToolbarClass"; the framework's classes are the
// registry's defaults for those names, registered when the set-up first needs them unless the
// application registered classes of its own there before. The audio manager is the concrete
// application's.
//
// Stand-alone or in a host. A stand-alone application owns its process: "ZQUIT", and
// "ZWINDOWCLOSED" while the quit flag is set, close every document and then end the application
// event loop. An application inside a host (a plug-in and its view applications) must never end
// the host's loop or process, so there both messages do nothing.
//
// Process-wide state shared by every application of the process (ZAppServices): the application
// identifier (the bundle of resources and the preference domain) and the current application, the
// most recently constructed one still alive (null when none is).
//
// ZApp is abstract: ZPlugin and the other concrete applications derive from it.
//
// Thread rule: built, started, used and destroyed on the thread that runs its events and
// dispatches its queue (the host's main thread in a plug-in); the looper's rules apply to its
// queue. WaitUntilBuilt, GetCurrentApp and the identifier are for any thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "ZAppServices.h"
#include "ZAudioManagerRole.h"
#include "ZClassRegistry.h"
#include "ZLockedList.h"
#include "ZLooper.h"
#include "ZSemaphore.h"
#include "ZString.h"
#include "ZWindowManagerRole.h"
#include "carbon/ATSFont.h"
#include "carbon/AppleEvents.h"

namespace tarvo {

class ZAudioManager;
class ZCommandList;
class ZDocument;
class ZDocumentManager;
class ZElement;
class ZFile;
class ZFiletype;
class ZMenu;
class ZMidiManager;
class ZPreferenceManager;
class ZResource;
class ZWindow;
class ZWindowManager;
class ZXMLElement;

class ZApp : public ZLooper {
 public:
  typedef ZAppServices::FiletypeList FiletypeList;

  // A looper named "app looper" without owner, renamed "ZApp" once its registry is filled; it
  // becomes the current application. No managers, quit flag set, stand-alone, not built.
  ZApp();
  // Leaves the process-wide list (when it was the current application, the latest one constructed
  // and still alive takes its place), then deletes the audio manager, the class registry, the
  // window manager, the document manager, the command list, the paste-data manager and the
  // preference manager, in this order, and releases the menu bar and the toolbar manager.
  ~ZApp() override = 0;

  // The virtual operations below hold their places in the table after the looper's, in the order
  // declared: derived applications rely on each one's place. What the layers below reach through
  // ZAppServices is answered by a separate object, so those services add no entry here.

  ZApp* GetApp() override;  // the application itself
  // Handles "ZQUIT", "ZDOCUMENTNEW" (to the document manager), ZMENUINIT (items "Handle" and
  // "Position": the menu bar refreshes that menu), "ZABOUT", "ZSHOWDIALOG" and "ZSHOWSYSDIALOG"
  // (to the window manager, when there is one), "ZWINDOWCLOSED" and "ZGOTOURL" (item "URL");
  // every other message goes to the looper. A missing item raises ZException -1 before anything
  // changes. Caller's thread: the dispatcher, or a window handing it
  // "ZWINDOWCLOSED" or ZMENUINIT directly.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // Stand-alone run: starts the looper timer, runs MessageLoop and, once the event loop has been
  // quit, marks the loop ended (WaitUntilAlive and Quit then pass); 0. The start-up's ZException
  // passes when the quit flag is clear. Main thread.
  int Run() override;
  // Posts "ZLOOPERSTART" to the application, delivers the queue (the start-up runs here) and runs
  // the application event loop until it is quit. Main thread.
  void MessageLoop() override;
  // Attaches the application to itself, installs the event handlers, reads the application XML
  // and marks the application built. A ZException of these steps leaves Startup; waiters are then
  // released with the failure.
  void Startup() override;

  virtual ZString GetTitle();  // null before the XML set-up
  virtual ZString GetInfoString1();
  virtual ZString GetInfoString2();
  virtual ZString GetInfoString3();
  virtual void SetInfoString1(const ZString& text);
  virtual void SetInfoString2(const ZString& text);
  virtual void SetInfoString3(const ZString& text);
  // The CFBundleVersion of the bundle registered under the application identifier; empty text
  // when there is no such bundle or version.
  virtual ZString GetVersion();
  // Builders of the managers from the children of the application XML. Each checks the tag,
  // deletes the manager of its kind before it builds the new one, and builds it with this
  // application as its looper. Wrong tags raise ZException -1 with these texts (note the blanks):
  //   "ZApp::AddDocumentManager,  XML tag is not a <documentmanager>."
  //   "ZApp::AddWindowManager,  XML tag is not a <windowmanager>."
  //   "ZApp::AddCommandList,  XML tag is not a <commandlist>."
  //   "ZApp::AddPasteDataManager, XML tag is not a <pastedatamanager>."
  //   "ZApp::AddPreferenceManager, XML tag is not a <preferencemanager>."
  // The managers' own exceptions pass; the manager deleted before stays deleted. The audio
  // manager is the concrete application's.
  virtual void AddAudioManager(boost::shared_ptr<ZXMLElement> xml) = 0;
  virtual void AddWindowManager(boost::shared_ptr<ZXMLElement> xml);
  virtual void AddDocumentManager(boost::shared_ptr<ZXMLElement> xml);
  virtual void AddCommandList(boost::shared_ptr<ZXMLElement> xml);
  virtual void AddPasteDataManager(boost::shared_ptr<ZXMLElement> xml);
  virtual void AddPreferenceManager(boost::shared_ptr<ZXMLElement> xml);
  virtual void ShowAbout();  // run on "ZABOUT"; empty here
  // Not provided: raises ZException -2.
  virtual void MainWindow();
  // Runs the open dialog over `types` once (title, prompt and parent are not shown); true with
  // the chosen file in `file`, false when cancelled.
  virtual bool RunOpenFileDialog(boost::shared_ptr<ZFile>& file, const ZString& title, const ZString& prompt,
                                 const FiletypeList& types, WindowRef parent);
  // Runs the save dialog once with `title` as its window title, proposing "Save File." plus the
  // extension of `type`; true with the new file in `file`, false when cancelled. The prompt is not
  // shown.
  virtual bool RunSaveFileDialog(boost::shared_ptr<ZFile>& file, const ZString& title, const ZString& prompt,
                                 const FiletypeList& types, boost::shared_ptr<ZFiletype> type, WindowRef parent);
  // Reads the application XML (above) and builds what it names. Failures raise ZException with
  // the text "Failed to load resource.": -1 for a missing resource file or no `app` element, 4
  // for a text that does not begin with the XML declaration, 5 for a signature that does not
  // verify; a manager's, the menu bar's, the toolbar's or a start-up command's ZException is its
  // own. What was built before a failure stays. A stand-alone application with the quit flag set
  // then shows the stop alert "Error" / "Failed to load resource." and ends the process; an
  // application in a host, or one with the quit flag clear, raises the ZException again.
  virtual void LoadXMLSetup();
  // Blocks until Startup has run, then answers at once to every caller: true when the start-up
  // succeeded, false when it raised. Any thread but the one that dispatches "ZLOOPERSTART".
  virtual bool WaitUntilBuilt();
  // InstallAppleEventHandlers' status; its ZException passes.
  virtual int32_t InstallEventHandlers();
  // Stops the audio fill and drops the queue, then closes the documents one by one until one
  // refuses (those closed before it stay closed). True when all closed; on a refusal the fill is
  // started again and the answer is false. Without a document manager raises GetDocumentManager's
  // ZException (the fill then stays stopped).
  virtual bool CloseAllDocuments();
  virtual void SetQuitOnLastWindowClose(bool quit);
  // The whole data fork of the resource file `name`, from the bundle registered under the
  // application identifier, else from the main bundle; empty on any failure, never raises.
  virtual boost::shared_ptr<ZResource> LoadResource(const ZString& name);
  // Activates the fonts of the resource file `name` (looked up as LoadResource does) for this
  // process only; the container, 0 on failure. The fonts stay active until DeactivateFont.
  virtual ATSFontContainerRef ActivateFont(const ZString& name);
  // The platform's status.
  virtual OSStatus DeactivateFont(ATSFontContainerRef container);
  // The string table behind labels with a numeric key. It has no entries: it answers false and
  // leaves `text` as it is.
  virtual bool GetLocalizedString(int key, ZString& text);
  // The holder of the menu bar, empty until one is built; callers read and set it through it.
  virtual boost::shared_ptr<ZMenu>& GetMenuBar();
  // Stores the message's text items (a ZString or a shared pointer to one) as one dictionary of
  // texts under the key its item "PrefName" holds, and writes the preferences at once; items that
  // hold no text are left out. Without a text "PrefName" raises ZException -1 and stores nothing. The domain is the
  // application identifier, for the current user on any host.
  virtual void WritePreferences(boost::shared_ptr<ZMessage> message);
  // Stores the value as a signed 32-bit number under `key` and writes the preferences at once.
  virtual void WriteIntPreference(const ZString& key, int32_t value);
  // An empty hook: nothing reads the dictionaries back; a product that needs them overrides it.
  virtual void ReadPreferences(boost::shared_ptr<ZMessage> message);
  // True, with the number in `value`, when a number is stored under `key` and fits 32 bits
  // exactly. A number that does not fit is converted all the same and answers false; nothing
  // stored, or a value that is no number, answers false with `value` as it was.
  virtual bool ReadIntPreference(const ZString& key, int32_t& value);
  // The application has no MIDI manager: always raises ZException -1.
  virtual ZMidiManager* GetMidiManager();
  // Installs HandleAppleEvent, with this application as its reference, for the open-application,
  // open-documents and quit events, in this order; the first failing status stops the sequence
  // and is answered, else 0. A plug-in installs none.
  virtual int32_t InstallAppleEventHandlers();

  // Hands the URL to the system to open; text that is no URL does nothing.
  void OpenURL(const ZString& url);
  // Replaces the menu bar with an empty one and adds one menu per `menuitem` child of `menubar`
  // that has a `submenus` child, in document order: made through the class registry as
  // "ZMenuClass" from the `submenus` element, titled with the item's `name` without its "&"s and
  // inserted at the end of the Carbon menu bar. Without a command list a menu item with
  // `submenus` raises GetCommandManager's ZException; the menus made before stay. Raises
  // ZException -1 when the registry makes no menu.
  void AddMenuBar(boost::shared_ptr<ZXMLElement> menubar);
  // The Apple Event Manager callback, `reference` being the application. Open documents posts one
  // "ZFILEOPEN" per file of its list, in order, to the document manager ("file": the ZFile,
  // "doctype": "Media File"), delivered later through the queue; an item that is no file reference
  // is skipped. Quit hands "ZQUIT" to the application at once. Other events do nothing. Answers
  // the status of the last Apple Event Manager call; a ZException is reported, never passed to
  // the caller, and answered as errAEEventNotHandled.
  static OSErr HandleAppleEvent(const AppleEvent* event, AppleEvent* reply, SRefCon reference);

  // The process-wide state (ZAppServices): the application identifier and the current
  // application. Any thread.
  static void SetIdentifier(const ZString& identifier) { ZAppServices::SetIdentifier(identifier); }
  static ZString GetApplicationIdentifier() { return ZAppServices::GetApplicationIdentifier(); }
  static ZApp* GetCurrentApp() { return ZAppServices::GetCurrentApp(); }

  // Never null while the application lives.
  ZClassRegistry* GetClassRegistry() { return classRegistry.get(); }
  // The managers. The document manager, the command list and the preference manager raise
  // ZException -1 (ZCommandManager,
  // ZPreferenceManager) when absent; the window and audio managers answer null.
  ZDocumentManager* GetDocumentManager();
  ZWindowManager* GetWindowManager() { return windowManager ? windowManager->AsWindowManager() : nullptr; }
  ZAudioManager* GetAudioManager() { return audioManager ? audioManager->AsAudioManager() : nullptr; }
  ZCommandList* GetCommandManager();
  ZPreferenceManager* GetPreferenceManager();
  // The window and audio managers as the shell sees them; null when there is none.
  ZWindowManagerRole* GetWindowManagerRole() { return windowManager.get(); }
  ZAudioManagerRole* GetAudioManagerRole() { return audioManager.get(); }
  // The paste-data (clipboard history) manager, a handler made from `pastedatamanager`; null when
  // the application XML named none.
  ZHandler* GetPasteDataManager() { return pasteDataManager.get(); }
  // The toolbar manager, a handler made from `toolbarmanager`; empty when there is none.
  boost::shared_ptr<ZHandler> GetToolbarManager() { return toolbarManager; }
  // The document manager's current document; empty without a document manager or document.
  boost::shared_ptr<ZDocument> GetDocument();
  // The window manager's current window; empty without a window manager or such a window.
  boost::shared_ptr<ZWindow> GetCurrentWindow();

  // The name of the bundle resource file that holds the application XML; set before start-up.
  void SetResourceName(const ZString& name) { resourceName = name; }
  ZString GetResourceName() const { return resourceName; }
  bool GetQuitOnLastWindowClose() const { return quitOnLastWindowClose; }
  // True for an application inside a host, which never ends the host's event loop or process.
  bool IsInHost() const { return inHost; }

 protected:
  // Set by the constructor of an application that lives inside a host.
  void SetInHost(bool hosted) { inHost = hosted; }
  // Each takes ownership of the manager (null removes it), deleting the one held before.
  void SetAudioManager(ZAudioManagerRole* manager);
  void SetAudioManager(boost::shared_ptr<ZAudioManagerRole> manager);
  void SetWindowManager(ZWindowManagerRole* manager);
  void SetPreferenceManager(ZPreferenceManager* manager);

 private:
  // The application XML resource, read and checked as LoadXMLSetup describes.
  boost::shared_ptr<ZResource> ReadCheckedResource();

  // Ends the application event loop of a stand-alone application.
  void EndEventLoop();
  // The title, the identifier, the managers, the menu bar, the toolbar manager and the start-up
  // commands of an `app` element.
  void BuildFromXML(boost::shared_ptr<ZXMLElement> app);
  void RunStartupItems(boost::shared_ptr<ZXMLElement> startup);

  // What the layers below ask of this application (ZAppServices), answered by forwarding to it.
  // Made first, so the application is in the process-wide list while the rest is built.
  class Services;
  std::unique_ptr<Services> services;
  ZString title;
  ZString infoString1;
  ZString infoString2;
  ZString infoString3;
  // The managers are the application's alone; those the class registry makes are held by shared
  // pointer because the registry hands them over so.
  boost::shared_ptr<ZAudioManagerRole> audioManager;
  ZString resourceName;
  std::unique_ptr<ZDocumentManager> documentManager;
  boost::shared_ptr<ZWindowManagerRole> windowManager;
  std::unique_ptr<ZCommandList> commandList;
  std::unique_ptr<ZClassRegistry> classRegistry;
  boost::shared_ptr<ZHandler> pasteDataManager;
  std::unique_ptr<ZPreferenceManager> preferenceManager;
  boost::shared_ptr<ZMenu> menuBar;
  boost::shared_ptr<ZHandler> toolbarManager;
  bool quitOnLastWindowClose;
  bool inHost;
  bool startFailed;  // the latest start-up raised
  ZSemaphore built{"built", 0};  // signalled once start-up has ended
};

}  // namespace tarvo
