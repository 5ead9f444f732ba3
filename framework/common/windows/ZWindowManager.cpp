/*
 * Creates, lists, shows and removes windows in answer to messages. The constructor reads two
 * tables from XML: rules that match documents to window type names, and the window types
 * themselves. HandleZMessage is the entry point; it sends each message to a handler that works on
 * the window list, and windows may own further managers, so messages travel down a tree of
 * managers and windows. Some go to the managers of each window, others only to those of the
 * current window, which is an index into the list. Windows are held by shared pointer, while their
 * documents are plain pointers.
 */
#include "ZWindowManager.h"

#include <string>
#include <vector>

#include "ZApp.h"
#include "ZClassRegistry.h"
#include "ZDebug.h"
#include "ZDocument.h"
#include "ZDocumentMap.h"
#include "ZException.h"
#include "ZLooper.h"
#include "ZMessage.h"
#include "ZResource.h"
#include "ZWindow.h"
#include "ZWindowType.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "carbon/CarbonTypes.h"

namespace tarvo {

namespace {

// Names from XML are Mac OS Roman bytes; a text without a Mac OS Roman form matches nothing (not
// even an empty name).
bool SameText(const boost::shared_ptr<ZString>& text, const std::string& other) {
  // A missing name matches nothing, so callers can pass a message item without testing it first.
  if (!text || text->IsNull()) return false;
  // Mac OS Roman takes one byte per character, and one more holds the terminator: "Main" needs 5
  // bytes.
  std::vector<char> roman(size_t(text->Length()) + 1);
  return text->GetCString(roman.data()) && other == roman.data();
}

}  // namespace

// With a wrong or missing element the manager still exists, with empty tables and no windows. The
// parent window starts as null, which DocumentNew takes to mean the application's own manager.
ZWindowManager::ZWindowManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZHandler(xml, looper),
      documentMaps("document maps"),
      windowTypes("window types"),
      windows("window instances"),
      currentWindowIndex(0),
      parentWindow(nullptr) {
  if (!xml || !xml->NameEquals("windowmanager")) {
    ZTrace("\nError: ZWindowManager::ZWindowManager,  XML tag is not a <windowmanager>.\n");
    return;
  }
  // Either table may be absent. Index 0 means that only the first element of each name is read.
  if (boost::shared_ptr<ZXMLElement> maps = xml->GetNamedChild("documenttypes", 0)) AddDocumentMapTypes(maps);
  if (boost::shared_ptr<ZXMLElement> types = xml->GetNamedChild("windowtypes", 0)) AddWindowTypes(types);
}

// Clearing the windows here drops the manager's references while its other members still exist. A
// window that is also held elsewhere lives on.
ZWindowManager::~ZWindowManager() {
  documentMaps.Clear();
  windowTypes.Clear();
  windows.Clear();
}

// Every call raises -2; the constructor reads the XML through the two Add methods below instead.
void ZWindowManager::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

// Appends one rule per child in XML order, the order in which DocumentNew tries them. A second
// call adds to the rules already there.
void ZWindowManager::AddDocumentMapTypes(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("documenttypes")) {
    ZTrace("\nError: ZWindowManager::AddDocumentMapTypes,  XML tag is not a <documenttypes>.\n");
    return;
  }
  const int count = xml->CountNamedChildren("documenttype");
  for (int i = 0; i < count; ++i) documentMaps.PushBack(std::make_unique<ZDocumentMap>(xml->GetNamedChild("documenttype", i)));
}

// Names are not checked for duplicates: two types with one name are both kept, and a request for
// that name creates a window from each.
void ZWindowManager::AddWindowTypes(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("windowtypes")) {
    ZTrace("\nError: ZWindowType::AddWindowTypes,  XML tag is not a <windowtypes>.\n");
    return;
  }
  const int count = xml->CountNamedChildren("windowtype");
  for (int i = 0; i < count; ++i) windowTypes.PushBack(std::make_unique<ZWindowType>(xml->GetNamedChild("windowtype", i)));
}

// Answers null without a type or an application, and also when the registry's object is not a
// ZWindow, because the cast then fails. Callers must test the result.
boost::shared_ptr<ZWindow> ZWindowManager::CreateWindowOfType(ZWindowType* type, ZApp* app) {
  if (!type || !app) return boost::shared_ptr<ZWindow>();
  return boost::dynamic_pointer_cast<ZWindow>(
      app->GetClassRegistry()->Create(type->GetClass().c_str(), type->GetElement()));
}

// An index outside the list gives null instead of an access past the end, so the current index can
// be passed in unchecked, even with no windows. The returned pointer also keeps the window alive
// while the caller works with it.
boost::shared_ptr<ZWindow> ZWindowManager::GetWindowAt(int32_t index) {
  if (index < 0 || index >= windows.Count()) return boost::shared_ptr<ZWindow>();
  return windows.GetAt(index);
}

int32_t ZWindowManager::GetCurrentWindowIndex() { return currentWindowIndex; }

void ZWindowManager::AddWindow(const boost::shared_ptr<ZWindow>& window) { windows.PushBack(window); }

// --- Passing messages on

void ZWindowManager::BroadcastToWindows(boost::shared_ptr<ZMessage> message) {
  // The count is read again on each turn, so a window appended while the message is being handled
  // receives it too.
  for (int i = 0; i < windows.Count(); ++i)
    if (boost::shared_ptr<ZWindow> window = GetWindowAt(i)) window->HandleZMessage(message);
}

void ZWindowManager::ForwardToCurrentWindowManagers(boost::shared_ptr<ZMessage> message) {
  // The current window itself does not get the message, only the managers inside it. Each of them
  // handles it by the same rules, so it can sink level by level along the current windows. Without
  // a current window it ends here.
  boost::shared_ptr<ZWindow> current = GetWindowAt(currentWindowIndex);
  if (!current) return;
  for (int i = 0; i < current->CountWindowManagers(); ++i) current->GetWindowManagerAt(i)->HandleZMessage(message);
}

void ZWindowManager::ForwardToAllWindowManagers(boost::shared_ptr<ZMessage> message) {
  for (int i = 0; i < windows.Count(); ++i) {
    boost::shared_ptr<ZWindow> window = GetWindowAt(i);
    if (!window) continue;
    for (int m = 0; m < window->CountWindowManagers(); ++m) window->GetWindowManagerAt(m)->HandleZMessage(message);
  }
}

// Each window's managers first, then the window: every window, or with `documentTest` only those
// whose document is `onlyOf`.
void ZWindowManager::ToEachWindowManagersFirst(boost::shared_ptr<ZMessage> message, ZDocument* onlyOf,
                                               bool documentTest) {
  // Nested managers get the message whatever this window's document is, since they test their own
  // windows. With the document test on and a null document, the windows that have no document are
  // the ones that match.
  for (int i = 0; i < windows.Count(); ++i) {
    boost::shared_ptr<ZWindow> window = GetWindowAt(i);
    if (!window) continue;
    for (int m = 0; m < window->CountWindowManagers(); ++m) window->GetWindowManagerAt(m)->HandleZMessage(message);
    if (!documentTest || window->GetDocument() == onlyOf) window->HandleZMessage(message);
  }
}

boost::shared_ptr<ZWindow> ZWindowManager::GetCurrentWindow() { return GetWindowAt(GetCurrentWindowIndex()); }

void ZWindowManager::InvalidateAllWindows() {
  // Goes down the whole tree: each window is marked before the managers inside it repeat this for
  // theirs.
  for (int i = 0; i < windows.Count(); ++i) {
    boost::shared_ptr<ZWindow> window = GetWindowAt(i);
    if (!window) continue;
    window->InvalidateAll();
    for (int m = 0; m < window->CountWindowManagers(); ++m) window->GetWindowManagerAt(m)->InvalidateAllWindows();
  }
}

// --- Messages

void ZWindowManager::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  switch (message->what) {
    // Here the windows hear the message before their nested managers, the reverse of
    // ToEachWindowManagersFirst.
    case ZPREFSCHANGED:
      BroadcastToWindows(message);
      ForwardToAllWindowManagers(message);
      break;
    case ZDOCUMENTCHANGED:
      DocumentChanged(message);
      break;
    case ZDOCUMENTCLOSED:
      DocumentClosed(message);
      break;
    case ZDOCUMENTNEW:
      DocumentNew(message);
      break;
    case ZMODALENABLE:
    case ZMODALDISABLE:
      ToEachWindowManagersFirst(message, nullptr, false);
      break;
    case ZSHOW:
      ShowNamed(message);
      break;
    case ZWINFORCEREDRAW:
      for (int i = 0; i < windows.Count(); ++i)
        if (boost::shared_ptr<ZWindow> window = GetWindowAt(i)) window->SendDrawContentEvent();
      break;
    case ZWINNEW:
      WindowNew(message);
      break;
    // ZWindow's own Minimize and Restore raise ZException -2, so the first window whose class does
    // not override them ends the loop.
    case ZWINMINIMIZE:
    case ZWINRESTORE:
      for (int i = 0; i < windows.Count(); ++i) {
        boost::shared_ptr<ZWindow> window = GetWindowAt(i);
        if (!window) continue;
        if (message->what == ZWINMINIMIZE)
          window->Minimize();
        else
          window->Restore();
      }
      break;
    case ZWINNEXT:
    case ZWINPREV:
      MoveCurrent(message);
      break;
    case ZWINTILEH:
    case ZWINTILEV:
    case ZWINCASCADE:
      TileOrCascade(message);
      break;
    // Only this manager's own tool windows change; the message is not passed to nested managers.
    case ZWINTOOLACTIVATE:
    case ZWINTOOLDEACTIVATE:
      for (int i = 0; i < windows.Count(); ++i) {
        boost::shared_ptr<ZWindow> window = GetWindowAt(i);
        if (!window || !window->IsTool()) continue;
        const bool activate = message->what == ZWINTOOLACTIVATE;
        window->Activate(activate);
        if (activate)
          window->Show();
        else
          window->Hide();
      }
      break;
    case ZWINHALFNORMALSIZE:
    case ZWINDOUBLENORMALSIZE:
    case ZWINNORMALSIZE:
      ResizeNamed(message);
      break;
    case ZSHOWDIALOG:
      ShowDialog(message);
      break;
    // The document is read as a plain pointer, while "ZDOCUMENTNEW" carries a shared pointer under
    // the same item name. A sender must use the type that goes with the message.
    case ZENABLE:
    case ZDISABLE:
      ToEachWindowManagersFirst(message, message->Require<ZDocument*>("Document", "Couldn't find Document in message"), true);
      break;
    // This manager does nothing with the request itself; it only passes it down through the
    // current window.
    case ZSHOWSYSDIALOG:
      ForwardToCurrentWindowManagers(message);
      break;
    // Messages without a case reach this manager's windows but are not handed to nested managers
    // from here.
    default:
      BroadcastToWindows(message);
      break;
  }
}

void ZWindowManager::DocumentNew(boost::shared_ptr<ZMessage> message) {
  // The message's shared pointer keeps the document alive during this call. The windows store only
  // the plain pointer, so "ZDOCUMENTCLOSED" has to arrive before the document is destroyed.
  ZDocument* document = message->Require<boost::shared_ptr<ZDocument>>("Document", "Couldn't find Document in message").get();
  if (!document) {
    ZTrace("\nError: ZWindowManager::HandleZMessage [ZDOCUMENTNEW] 'New document actually NULL'\n");
    return;
  }
  // The search does not stop at the first match. Two matching rules that name the same type create
  // two windows for the document, each shown or hidden by its own rule.
  for (int m = 0; m < documentMaps.Count(); ++m) {
    ZDocumentMap* map = documentMaps.GetAt(m);
    if (!map->Matches(document)) continue;
    for (int t = 0; t < windowTypes.Count(); ++t) {
      ZWindowType* type = windowTypes.GetAt(t);
      if (type->GetName() != map->GetWinName()) continue;
      boost::shared_ptr<ZWindow> window = CreateWindowOfType(type, GetApp());
      if (!window) continue;
      ZTrace("Creating window class = %s name = %s\n", type->GetClass().c_str(), type->GetName().c_str());
      // A child window of the application's manager lives inside another window and gets no
      // system window of its own.
      if (parentWindow || !window->IsChild()) window->CreateSysWindow(parentWindow, nullptr);
      // The new window is not in the list yet, so it is handed the message directly.
      window->HandleZMessage(message);
      AddWindow(window);
      window->SetDocument(document);
      if (map->GetShow())
        window->Show();
      else
        window->Hide();
    }
  }
  // Runs whether or not a rule matched. If the list was empty and the index 0, the window just
  // added is already the current one, and its managers get the message.
  ForwardToCurrentWindowManagers(message);
}

void ZWindowManager::DocumentChanged(boost::shared_ptr<ZMessage> message) {
  boost::shared_ptr<ZDocument> document = message->Require<boost::shared_ptr<ZDocument>>("NewDocument", "Couldn't find NewDocument in msg");
  // With no new document or no windows there is nothing to match here, so the message only moves
  // on to the nested managers.
  if (!document || windows.Count() == 0) {
    ForwardToCurrentWindowManagers(message);
    return;
  }
  bool handled = false;
  // The count is fixed before the handlers run, so windows they add are not visited. If the list
  // shrinks, GetWindowAt answers null and the turn is skipped.
  const int count = windows.Count();
  for (int i = 0; i < count; ++i) {
    boost::shared_ptr<ZWindow> window = GetWindowAt(i);
    if (!window) continue;
    // These are the window's own rules, not the manager's table. Each matching one is applied in
    // turn, so with two matches the window handles the message twice and the last rule decides
    // whether it is visible.
    for (int m = 0; m < window->CountDocumentMaps(); ++m) {
      ZDocumentMap* map = window->GetDocumentMapAt(m);
      if (!map->Matches(document.get())) continue;
      window->SetDocument(document.get());
      if (map->GetShow())
        window->Show();
      else
        window->Hide();
      window->HandleZMessage(message);
      handled = true;
    }
  }
  // Unlike in DocumentNew, nested managers hear of the change only when no window here matched.
  if (!handled) ForwardToCurrentWindowManagers(message);
}

// Removes the windows of the closing document. Nested managers go first, so inner windows are
// dealt with before the window around them. Documents are compared by pointer, so a null
// "CloseDocument" matches the windows that have no document.
void ZWindowManager::DocumentClosed(boost::shared_ptr<ZMessage> message) {
  boost::shared_ptr<ZDocument> document = message->Require<boost::shared_ptr<ZDocument>>("CloseDocument", "Couldn't find CloseDocument in message");
  for (int i = 0; i < windows.Count();) {
    // This copy keeps the window alive through its last message and its removal from the list; it
    // may be destroyed when the turn ends.
    boost::shared_ptr<ZWindow> window = GetWindowAt(i);
    for (int m = 0; m < window->CountWindowManagers(); ++m) window->GetWindowManagerAt(m)->HandleZMessage(message);
    if (window->GetDocument() != document.get()) {
      ++i;
      continue;
    }
    ZTrace("Removing window %s\n", window->GetName());
    window->HandleZMessage(message);
    // Every entry of the window is at i or later, so the next window moves up to i.
    windows.Remove(window);
  }
}

void ZWindowManager::WindowNew(boost::shared_ptr<ZMessage> message) {
  ZDocument* document = message->Require<ZDocument*>("Document", "Couldn't find Document in message");
  boost::shared_ptr<ZString> name = message->Require<boost::shared_ptr<ZString>>("WindowName", "Couldn't find WindowName in message");
  WindowRef host = nullptr;
  // The presence of the item decides, not its value: with it the window is created on the host,
  // without it under this manager's parent window.
  const bool hasHost = message->FindItem("SysParent", host);
  bool matched = false;
  for (int t = 0; t < windowTypes.Count(); ++t) {
    ZWindowType* type = windowTypes.GetAt(t);
    if (!SameText(name, type->GetName())) continue;
    // Set before the window is created, so a known type whose creation fails still counts as found
    // and the request is not passed on.
    matched = true;
    boost::shared_ptr<ZWindow> window = CreateWindowOfType(type, GetApp());
    if (!window) continue;
    if (hasHost)
      window->CreateSysWindow(nullptr, host);
    else
      window->CreateSysWindow(parentWindow, nullptr);
    boost::shared_ptr<ZXMLElement> element = type->GetElement();
    // Only hidden="true" leaves out Show. No Hide is needed, since a Carbon window made by
    // CreateSysWindow stays hidden until Show.
    if (!(element && element->AttributeEquals("hidden", "true"))) window->Show();
    AddWindow(window);
    window->SetDocument(document);
    // Attaches the views of a window that was left hidden. After Show it does nothing, because a
    // window attaches its views only once.
    window->AttachViews();
  }
  if (!matched) ForwardToCurrentWindowManagers(message);
}

void ZWindowManager::ShowDialog(boost::shared_ptr<ZMessage> message) {
  boost::shared_ptr<ZString> dialogName = message->Require<boost::shared_ptr<ZString>>("DialogName", "Couldn't find DialogName in message");
  boost::shared_ptr<ZString> sourceXML = message->Require<boost::shared_ptr<ZString>>("SourceXML", "Couldn't find SourceXML in message");
  ZWindow* commandWindow = message->Require<ZWindow*>("CmdWindow", "Couldn't find CmdWindow in message");
  // Only a false answer, meaning no such dialog or no window made from it, sends the request on. A
  // resource that cannot be loaded or fails its checks raises an exception, and nested managers
  // are not asked.
  if (!LoadWindow(dialogName, sourceXML, commandWindow)) ForwardToCurrentWindowManagers(message);
}

bool ZWindowManager::LoadWindow(boost::shared_ptr<ZString> dialogName, boost::shared_ptr<ZString> sourceXML,
                                ZWindow* commandWindow) {
  ZApp* app = GetApp();
  boost::shared_ptr<ZResource> resource;
  // A null application or source name leaves the resource null and ends in the exception below, so
  // the application can be used unchecked from there on.
  if (app && sourceXML) resource = app->LoadResource(ZString(*sourceXML));
  if (!resource) ZTHROW(-1, "Application failed to load XML setup resource.");
  const char* bytes = resource->GetData();
  const int size = int(resource->GetSize());
  // Both checks run on the raw bytes before parsing: error 4 for the declaration first, then error
  // 5 for the signature.
  if (!ZXMLDocument::HasXMLDeclaration(bytes, size))
    ZTHROW(4, "A resource file does not begin with a valid XML document declaration.");
  if (!ZXMLDocument::VerifySignature(bytes, size)) ZTHROW(5, "XML setup file does not contain a valid signature.");

  ZXMLDocument document(bytes, size);
  // Only the first windowtype element is looked at, and its name must equal the requested one. A
  // second dialog in the same resource would not be found.
  boost::shared_ptr<ZXMLElement> element = document.GetNamedChild("windowtype", 0);
  if (!element || !dialogName || !element->HasAttribute("name") ||
      dialogName->ToStdString() != element->GetAttribute("name"))
    return false;
  if (!element->HasAttribute("class")) return false;
  boost::shared_ptr<ZWindow> window =
      boost::dynamic_pointer_cast<ZWindow>(app->GetClassRegistry()->Create(element->GetAttribute("class"), element));
  if (!window) return false;
  window->CreateSysWindow(parentWindow, nullptr);
  window->Show();
  // Listed like the windows of "ZWINNEW", so the dialog outlives this call.
  AddWindow(window);
  // Set after Show, so a dialog class cannot count on its command window while it is being shown.
  // ZWindow's own version does nothing.
  window->SetCommandWindow(commandWindow);
  return true;
}

// For the messages that use this test, "WindowName" holds the name of a manager, not of a window.
bool ZWindowManager::NamesThisManager(const boost::shared_ptr<ZMessage>& message) {
  boost::shared_ptr<ZString> name = message->Require<boost::shared_ptr<ZString>>("WindowName", "Couldn't find WindowName in message");
  return SameText(name, GetName());
}

void ZWindowManager::MoveCurrent(boost::shared_ptr<ZMessage> message) {
  if (!NamesThisManager(message)) {
    ForwardToCurrentWindowManagers(message);
    return;
  }
  // Steps the index and wraps at both ends. With 3 windows, next from 2 gives 3 and becomes 0, and
  // previous from 0 gives -1 and becomes 2. With no windows the result is 0 or -1, and GetWindowAt
  // answers null for both. No window is shown or raised by the move.
  int32_t index = currentWindowIndex + (message->what == ZWINNEXT ? 1 : -1);
  const int32_t count = windows.Count();
  if (index >= count)
    index = 0;
  else if (index < 0)
    index = count - 1;
  currentWindowIndex = index;
}

void ZWindowManager::TileOrCascade(boost::shared_ptr<ZMessage> message) {
  if (!NamesThisManager(message)) {
    ForwardToCurrentWindowManagers(message);
    return;
  }
  // The current window arranges its children. ZWindow's own versions of both calls raise
  // ZException -2, so this needs a window class that overrides them.
  boost::shared_ptr<ZWindow> current = GetWindowAt(currentWindowIndex);
  if (!current) return;
  if (message->what == ZWINCASCADE)
    current->CascadeChildWindows();
  else
    current->TileChildWindows(message->what == ZWINTILEH);
}

void ZWindowManager::ShowNamed(boost::shared_ptr<ZMessage> message) {
  boost::shared_ptr<ZString> name, title;
  const bool hasName = message->FindItem("WindowName", name);
  const bool hasTitle = message->FindItem("WindowTitle", title);
  // One of the two items is enough; the test comes before any window or nested manager is touched.
  if (!hasName && !hasTitle) ZTHROW(-1, "Couldn't find WindowName or WindowTitle in message");
  for (int i = 0; i < windows.Count(); ++i) {
    boost::shared_ptr<ZWindow> window = GetWindowAt(i);
    if (!window) continue;
    // Nested managers get the whole message and compare the names with their own windows. The loop
    // does not stop at a match, so several windows with the same name or title are all shown.
    for (int m = 0; m < window->CountWindowManagers(); ++m) window->GetWindowManagerAt(m)->HandleZMessage(message);
    if ((hasName && SameText(name, window->GetName())) ||
        (hasTitle && SameText(title, window->GetTitle().ToStdString())))
      window->Show();
  }
}

void ZWindowManager::ResizeNamed(boost::shared_ptr<ZMessage> message) {
  boost::shared_ptr<ZString> name = message->Require<boost::shared_ptr<ZString>>("WindowName", "Couldn't find WindowName in message");
  for (int i = 0; i < windows.Count(); ++i) {
    boost::shared_ptr<ZWindow> window = GetWindowAt(i);
    if (!window) continue;
    for (int m = 0; m < window->CountWindowManagers(); ++m) window->GetWindowManagerAt(m)->HandleZMessage(message);
    if (!SameText(name, window->GetName())) continue;
    // Sizes start from the XML size, not the present one, so repeating a message changes nothing
    // more. A 401 by 300 window becomes 200 by 150 at half size, as integer division drops the
    // remainder, and 802 by 600 at double size.
    int32_t width = window->GetXMLWidth(), height = window->GetXMLHeight();
    if (message->what == ZWINHALFNORMALSIZE) {
      width /= 2;
      height /= 2;
    } else if (message->what == ZWINDOUBLENORMALSIZE) {
      width *= 2;
      height *= 2;
    }
    window->SetSize(width, height);
    window->InvalidateAll();
  }
}

// --- Lists

boost::shared_ptr<ZLockedList<boost::shared_ptr<ZWindow>>> ZWindowManager::ForEachToolWindow(bool includeMDIFrames) {
  // Despite the name nothing is run on the windows: the caller gets a new list whose shared
  // pointers keep them alive.
  boost::shared_ptr<ZLockedList<boost::shared_ptr<ZWindow>>> found(new ZLockedList<boost::shared_ptr<ZWindow>>(""));
  for (int i = 0; i < windows.Count(); ++i) {
    boost::shared_ptr<ZWindow> window = GetWindowAt(i);
    if (!window) continue;
    for (int m = 0; m < window->CountWindowManagers(); ++m) {
      boost::shared_ptr<ZLockedList<boost::shared_ptr<ZWindow>>> nested =
          window->GetWindowManagerAt(m)->ForEachToolWindow(includeMDIFrames);
      for (int n = 0; n < nested->Count(); ++n) found->PushBack(nested->GetAt(n));
    }
    // The two tests are independent, so a tool window that is also an MDI frame is listed twice
    // when frames are included. Windows found in nested managers come before the window that
    // contains them.
    if (includeMDIFrames && window->IsMDIFrame()) found->PushBack(window);
    if (window->IsTool()) found->PushBack(window);
  }
  return found;
}

void ZWindowManager::DumpWindows(int32_t depth) {
  // A negative depth is treated as 0. Each nested level adds one tab, so the trace shows the tree
  // by its indentation.
  const std::string tabs(depth > 0 ? size_t(depth) : 0, '\t');
  ZTrace("%s%s windows\n", tabs.c_str(), GetName());
  for (int i = 0; i < windows.Count(); ++i) {
    boost::shared_ptr<ZWindow> window = GetWindowAt(i);
    if (!window) continue;
    const ZRect client = window->GetClientRect();
    ZDocument* document = window->GetDocument();
    ZTrace("%s  [%d] '%s' (%d %d to %d %d) Doc='%s'%s", tabs.c_str(), i, window->GetName(), client.left, client.top,
           client.right, client.bottom, document ? document->GetName() : "",
           i == currentWindowIndex ? " <-- current window\n" : "\n");
    for (int m = 0; m < window->CountWindowManagers(); ++m) window->GetWindowManagerAt(m)->DumpWindows(depth + 1);
  }
}

}  // namespace tarvo
