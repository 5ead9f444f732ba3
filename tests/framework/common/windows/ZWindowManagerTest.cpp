/*
 * Sends messages to window managers built from XML and checks which windows they open, show,
 * retarget or remove. The window types name logging classes that make no system window and write
 * what is done to them into the application's log. A typical test empties the log, sends a message
 * and compares the lines taken, so the order of the calls is checked along with the calls
 * themselves. Managers can be nested inside windows, and several tests follow a message down
 * through the current window. The rest covers raised errors, dialogs loaded from signed resources,
 * and the manager the application owns.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ViewSupport.h"
#include "VirtualClock.h"
#include "ZDocument.h"
#include "ZDocumentMap.h"
#include "ZException.h"
#include "ZResource.h"
#include "ZWindow.h"
#include "ZWindowManager.h"
#include "ZWindowType.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Names three messages here and leaves the others to MessageName, so that log lines and
// expectations can use words instead of numbers.
std::string Name(int32_t what) {
  switch (what) {
    case ZWINCLOSE:
      return "ZWINCLOSE";
    case ZPREFSCHANGED:
      return "ZPREFSCHANGED";
    case ZMODALENABLE:
      return "ZMODALENABLE";
    default:
      return MessageName(what);
  }
}

// A window that notes, in its application's log, what the manager does to it, and never makes a
// system window. Registered as "LogWindowClass".
class LogWindow : public ZWindow {
 public:
  // Defined further down, because it reaches into ManagerApp, which is not complete yet at this
  // point.
  LogWindow(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  // Writes to the application's log, so a log window has to go before its application does.
  ~LogWindow() override { Note("destroyed"); }
  // Records the two arguments as text: a window without a parent but with a host gives "a
  // CreateSysWindow null host".
  void CreateSysWindow(ZWindow* parent, WindowRef host) override {
    Note(std::string("CreateSysWindow ") + (parent ? parent->GetName() : "null") + (host ? " host" : " null"));
  }
  void Show() override {
    Note("Show");
    ZWindow::Show();
  }
  void Hide() override { Note("Hide"); }
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    Note(Name(message->what));
    // Only the two document messages go on to the real window. The others end with their log line,
    // so a noted close, for example, has no effect of its own.
    if (message->what == ZDOCUMENTNEW || message->what == ZDOCUMENTCHANGED) ZWindow::HandleZMessage(message);
  }
  void SetCommandWindow(ZWindow* window) override { Note(std::string("SetCommandWindow ") + window->GetName()); }

 private:
  // Lines start with the window's name, so those of a window without one start with a space, as in
  // " Show".
  void Note(const std::string& what) { log->push_back(std::string(GetName()) + " " + what); }
  EventLog* log;
};

// Reads resources from a table instead of a bundle.
class IconLogWindow;
// Registers both logging classes under the names that the XML of the tests gives in its class
// attributes.
class ManagerApp : public ViewApp {
 public:
  ManagerApp() {
    GetClassRegistry()->Register("LogWindowClass", new ZStandardCreator<LogWindow>(this));
    GetClassRegistry()->Register("IconLogWindowClass", new ZStandardCreator<IconLogWindow>(this));
  }
  // A name that is not in the table gives a null pointer, which the manager reports as a resource
  // that failed to load.
  boost::shared_ptr<ZResource> LoadResource(const ZString& name) override {
    auto found = resources.find(name.ToStdString());
    if (found == resources.end()) return boost::shared_ptr<ZResource>();
    // The resource gets a block of its own, so it does not point into the table, whose strings a
    // test may replace.
    void* bytes = std::malloc(found->second.size());
    std::memcpy(bytes, found->second.data(), found->second.size());
    return boost::shared_ptr<ZResource>(new ZResource(name, "", bytes, uint32_t(found->second.size())));
  }
  std::map<std::string, std::string> resources;
};

// The cast holds only for windows made for a ManagerApp, which is the application both registered
// creators pass on.
LogWindow::LogWindow(boost::shared_ptr<ZXMLElement> xml, ZApp* app)
    : ZWindow(xml, app), log(&static_cast<ManagerApp*>(app)->log) {}

// A log window that notes being minimized and restored instead of raising, as the platform's
// window does. Registered as "IconLogWindowClass".
class IconLogWindow : public LogWindow {
 public:
  using LogWindow::LogWindow;
  void Minimize() override { log.push_back(std::string(GetName()) + " Minimize"); }
  void Restore() override { log.push_back(std::string(GetName()) + " Restore"); }

 private:
  // The base class keeps its log pointer private, so this takes its own reference to the same
  // list. It is set after the base is built, when GetApp can be asked.
  EventLog& log = static_cast<ManagerApp*>(GetApp())->log;
};

// A document of a named document manager; a song document is also a "SongDocumentClass".
class PlainDocument : public ZDocument {
 public:
  // The name set here is what the docname of a document map is compared with.
  PlainDocument(ZApp* app, const char* managerName) : ZDocument(ParseXML("<document name=\"d\" />\n"), app) {
    SetDocumentManagerName(managerName);
  }
};
class SongDocument : public PlainDocument {
 public:
  using PlainDocument::PlainDocument;
  // Adds one class name and leaves all others to the base, so a song document still matches
  // "ZDocumentClass". The null check has to come first, because strcmp must not be given a null
  // pointer.
  bool IsKindOf(const char* name) override {
    return (name && std::strcmp(name, "SongDocumentClass") == 0) || PlainDocument::IsKindOf(name);
  }
};

// A `windowtype` of a log window of 301 x 201 with extra attributes and children.
std::string Type(const std::string& attributes, const std::string& inner = "") {
  // Leaving the name out of the attributes gives an unnamed type, which some tests use on purpose.
  return "<windowtype class=\"LogWindowClass\" " + attributes +
         ">\n<rect left=\"0\" top=\"0\" width=\"301\" height=\"201\" />\n" + inner + "</windowtype>\n";
}

// The maps say which documents open which windows, the types what those windows look like. Either
// text may be empty.
std::string Manager(const std::string& name, const std::string& maps, const std::string& types) {
  return "<windowmanager name=\"" + name + "\">\n<documenttypes>\n" + maps + "</documenttypes>\n<windowtypes>\n" +
         types + "</windowtypes>\n</windowmanager>\n";
}

boost::shared_ptr<ZString> Text(const char* text) { return boost::shared_ptr<ZString>(new ZString(text)); }

class ZWindowManagerTest : public VirtualClockFixture {
 protected:
  // The new manager is built before the old one is destroyed, so the "destroyed" lines of the old
  // windows come last and stay in the log until it is emptied.
  void Make(const std::string& xml) { manager.reset(new ZWindowManager(ParseXML(xml), &app)); }
  // The fixture's documents live on the stack: the message lends them without owning them.
  void DocumentNew(ZDocument* document) {
    boost::shared_ptr<ZMessage> message = Message(ZDOCUMENTNEW);
    message->AddItem("Document", boost::shared_ptr<ZDocument>(document, [](ZDocument*) {}));
    manager->HandleZMessage(message);
  }
  // The document travels as a plain pointer here, while DocumentNew sends a shared one. It is
  // added even when null, because a ZWINNEW without a Document item raises an error.
  void WinNew(const char* name, ZDocument* document = nullptr) {
    boost::shared_ptr<ZMessage> message = Message(ZWINNEW);
    message->AddItem("Document", document);
    message->AddItem("WindowName", Text(name));
    manager->HandleZMessage(message);
  }
  void Named(int32_t what, const char* name) {
    boost::shared_ptr<ZMessage> message = Message(what);
    message->AddItem("WindowName", Text(name));
    manager->HandleZMessage(message);
  }
  // Returns the lines written since the last call and empties the log, so each call starts a new
  // stretch. Lines that start with "app " or contain " Shown" are left out, but they are cleared
  // as well.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    for (const std::string& line : app.log)
      if (line.compare(0, 4, "app ") != 0 && line.find(" Shown") == std::string::npos) taken.push_back(line);
    app.log.clear();
    return taken;
  }

  // Comes before the documents and the manager because members are destroyed in reverse order: the
  // windows still write to this log while the manager goes.
  ManagerApp app;
  // The documents outlive the manager, whose windows' views observe them.
  SongDocument song{&app, "songs"};
  PlainDocument plain{&app, "other"};
  PlainDocument second{&app, "other"};
  std::unique_ptr<ZWindowManager> manager;
};

typedef std::vector<std::string> Lines;

// The rows fix the order for one window: the system window is made, then the document is
// announced, then the window is shown or hidden. The last row fixes the nesting of the loops. Two
// maps times two types of the same name give 2 x 2 = 4 windows, and both hidden ones come first,
// so all types are tried for one map before the next map.
TEST_F(ZWindowManagerTest, ANewDocumentOpensAWindowForEveryMatchingMapAndTypeShownOrHiddenAsTheMapSays) {
  struct Row {
    const char* what;
    std::string maps;
    std::string types;
    bool song;  // the document is a SongDocument of manager "songs"; else a plain one of "other"
    int32_t windows;
    Lines expected;
  };
  // A child window skips the first step and has no CreateSysWindow line. A map without a winname
  // matches the type without a name, not every type.
  const Row rows[] = {
      {"no show opens hidden",
       "<documenttype winname=\"a\" />\n",
       Type("name=\"a\""),
       false,
       1,
       {"a CreateSysWindow null null", "a ZDOCUMENTNEW", "a Hide"}},
      {"show other than true opens hidden",
       "<documenttype winname=\"a\" show=\"True\" />\n",
       Type("name=\"a\""),
       false,
       1,
       {"a CreateSysWindow null null", "a ZDOCUMENTNEW", "a Hide"}},
      {"neither docname nor docclass matches every document",
       "<documenttype winname=\"a\" show=\"true\" />\n",
       Type("name=\"a\""),
       true,
       1,
       {"a CreateSysWindow null null", "a ZDOCUMENTNEW", "a Show"}},
      {"ZDocumentClass matches a derived document",
       "<documenttype docclass=\"ZDocumentClass\" winname=\"a\" />\n",
       Type("name=\"a\""),
       true,
       1,
       {"a CreateSysWindow null null", "a ZDOCUMENTNEW", "a Hide"}},
      {"a base document is not of a derived class",
       "<documenttype docclass=\"SongDocumentClass\" winname=\"a\" />\n",
       Type("name=\"a\""),
       false,
       0,
       {}},
      {"docname must be the document manager's name",
       "<documenttype docname=\"songs\" winname=\"a\" />\n",
       Type("name=\"a\""),
       false,
       0,
       {}},
      {"docname and docclass both pass",
       "<documenttype docname=\"songs\" docclass=\"SongDocumentClass\" winname=\"a\" />\n",
       Type("name=\"a\""),
       true,
       1,
       {"a CreateSysWindow null null", "a ZDOCUMENTNEW", "a Hide"}},
      {"no winname opens only the unnamed type",
       "<documenttype show=\"true\" />\n",
       Type("name=\"a\"") + Type("title=\"unnamed\""),
       false,
       1,
       {" CreateSysWindow null null", " ZDOCUMENTNEW", " Show"}},
      {"a child window gets no system window",
       "<documenttype winname=\"c\" show=\"true\" />\n",
       Type("name=\"c\" child=\"true\""),
       false,
       1,
       {"c ZDOCUMENTNEW", "c Show"}},
      {"two maps and a shared name open one window each",
       "<documenttype winname=\"a\" />\n<documenttype winname=\"a\" show=\"true\" />\n",
       Type("name=\"a\" title=\"1\"") + Type("name=\"a\" title=\"2\""),
       false,
       4,
       {"a CreateSysWindow null null", "a ZDOCUMENTNEW", "a Hide", "a CreateSysWindow null null", "a ZDOCUMENTNEW",
        "a Hide", "a CreateSysWindow null null", "a ZDOCUMENTNEW", "a Show", "a CreateSysWindow null null",
        "a ZDOCUMENTNEW", "a Show"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Make(Manager("main", row.maps, row.types));
    ZDocument* document = row.song ? static_cast<ZDocument*>(&song) : &plain;
    app.log.clear();
    DocumentNew(document);
    EXPECT_EQ(Take(), row.expected);
    ASSERT_EQ(manager->CountWindows(), row.windows);
    // The windows must also hold the document itself, not just have been told about it.
    for (int32_t i = 0; i < manager->CountWindows(); ++i) EXPECT_EQ(manager->GetWindowAt(i)->GetDocument(), document);
    // Destroying the manager here lets the next line throw away the "destroyed" lines, so they
    // cannot turn up in the next row.
    manager.reset();
    Take();
  }
}

// An outer window whose own manager "inner" opens an "innerwin" for every document.
const char* const kNested =
    "<windowtype class=\"LogWindowClass\" name=\"outer\">\n<rect left=\"0\" top=\"0\" width=\"10\" height=\"10\" />\n"
    "<windowmanagers>\n<windowmanager name=\"inner\">\n<documenttypes>\n<documenttype winname=\"innerwin\" />\n"
    "</documenttypes>\n<windowtypes>\n<windowtype class=\"LogWindowClass\" name=\"innerwin\" tool=\"true\">\n"
    "<rect left=\"0\" top=\"0\" width=\"10\" height=\"10\" />\n</windowtype>\n</windowtypes>\n</windowmanager>\n"
    "</windowmanagers>\n</windowtype>\n";

TEST_F(ZWindowManagerTest, ANewDocumentGoesOnToTheCurrentWindowsManagersButANullOneDoesNothingAtAll) {
  Make(Manager("main", "", kNested));
  WinNew("outer");
  // "outer" is the only window and so the current one, which makes "inner" the manager that
  // messages passed on arrive at.
  ZWindowManager* inner = manager->GetWindowAt(0)->GetWindowManagerAt(0);
  EXPECT_EQ(inner->GetParentWindow(), manager->GetWindowAt(0).get());
  Take();

  // The item is present but holds a null pointer, which raises nothing and is not passed on to
  // "inner" either.
  DocumentNew(nullptr);
  EXPECT_EQ(Take(), Lines{});
  EXPECT_EQ(inner->CountWindows(), 0);

  DocumentNew(&plain);
  // The outer manager has no maps and opens nothing itself. The inner one makes its window with
  // "outer" as the parent, and hides it because its map has no show.
  EXPECT_EQ(Take(), (Lines{"innerwin CreateSysWindow outer null", "innerwin ZDOCUMENTNEW", "innerwin Hide"}));
  EXPECT_EQ(inner->CountWindows(), 1);
}

// The "song" window carries a document change map of its own, and that map, not one of the
// manager, decides whether the window takes over the new document.
TEST_F(ZWindowManagerTest, ADocumentChangeRetargetsTheWindowsWhoseDocumentChangeMapsMatchElseGoesOn) {
  Make(Manager("main", "",
               Type("name=\"song\"",
                    "<documentchange>\n<documenttype docclass=\"SongDocumentClass\" show=\"true\" />\n"
                    "</documentchange>\n") +
                   kNested));
  WinNew("song");
  WinNew("outer");
  ASSERT_EQ(manager->GetWindowAt(0)->CountDocumentMaps(), 1);
  Take();
  auto changed = [&](ZDocument* document) {
    boost::shared_ptr<ZMessage> message = Message(ZDOCUMENTCHANGED);
    message->AddItem("NewDocument", boost::shared_ptr<ZDocument>(document, [](ZDocument*) {}));
    manager->HandleZMessage(message);
  };
  changed(&song);
  // The window is shown first and only then told of the change, which LogWindow hands to the real
  // window so that its document is replaced.
  EXPECT_EQ(Take(), (Lines{"song Show", "song ZDOCUMENTCHANGED"}));
  EXPECT_EQ(manager->GetWindowAt(0)->GetDocument(), &song);

  // No window matches: the current window (index 0, "song") has no managers, so nothing moves.
  changed(&plain);
  EXPECT_EQ(Take(), Lines{});
  Named(ZWINNEXT, "main");  // "outer" is current: its manager gets the change, which opens nothing
  changed(&plain);
  EXPECT_EQ(Take(), Lines{});
  // The plain document matched no map, so the window keeps the song document it was given before.
  EXPECT_EQ(manager->GetWindowAt(0)->GetDocument(), &song);
}

TEST_F(ZWindowManagerTest, AClosedDocumentTakesItsWindowsAwayAndLeavesTheCurrentIndex) {
  // Neither the map nor the type has a name or a condition, so each document sent opens exactly
  // one window.
  Make(Manager("main", "<documenttype />\n", Type("")));
  ZDocument* first = &plain;
  DocumentNew(first);
  DocumentNew(&second);
  DocumentNew(first);
  // Going back from index 0 wraps round to the last of the three windows, index 2.
  Named(ZWINPREV, "main");
  ASSERT_EQ(manager->GetCurrentWindowIndex(), 2);
  Take();

  boost::shared_ptr<ZMessage> message = Message(ZDOCUMENTCLOSED);
  message->AddItem("CloseDocument", boost::shared_ptr<ZDocument>(first, [](ZDocument*) {}));
  manager->HandleZMessage(message);
  // The windows are dealt with one after another: the first is told and destroyed before the
  // second is told.
  EXPECT_EQ(Take(), (Lines{" ZDOCUMENTCLOSED", " destroyed", " ZDOCUMENTCLOSED", " destroyed"}));
  ASSERT_EQ(manager->CountWindows(), 1);
  EXPECT_EQ(manager->GetWindowAt(0)->GetDocument(), &second);
  // The index is not adjusted when windows go, so it now lies past the single window left, and
  // asking for that index gives a null pointer.
  EXPECT_EQ(manager->GetCurrentWindowIndex(), 2);
  EXPECT_FALSE(manager->GetWindowAt(2));
}

TEST_F(ZWindowManagerTest, NextAndPreviousWrapRoundAndAnotherManagersNameTravelsDownThroughTheCurrentWindow) {
  Make(Manager("main", "", kNested + Type("name=\"a\"") + Type("name=\"b\"")));
  struct Step {
    int32_t what;
    const char* name;
    int32_t index;
  };
  // No window: previous names none.
  const Step empty[] = {{ZWINPREV, "main", -1}, {ZWINNEXT, "main", 0}};
  for (const Step& step : empty) {
    Named(step.what, step.name);
    EXPECT_EQ(manager->GetCurrentWindowIndex(), step.index);
  }
  EXPECT_FALSE(manager->GetWindowAt(-1));

  WinNew("outer");
  WinNew("a");
  WinNew("b");
  DocumentNew(&plain);  // opens two windows in "inner"
  DocumentNew(&plain);
  ZWindowManager* inner = manager->GetWindowAt(0)->GetWindowManagerAt(0);
  ASSERT_EQ(inner->CountWindows(), 2);
  // With windows 0 to 2, going back from 0 gives 2 and going on from 2 gives 0. A message with the
  // name "inner" leaves the outer index alone.
  const Step steps[] = {{ZWINNEXT, "inner", 0}, {ZWINPREV, "main", 2}, {ZWINNEXT, "main", 0},
                        {ZWINPREV, "main", 2},  {ZWINPREV, "main", 1}, {ZWINNEXT, "inner", 1}};
  // The first step reaches "inner" through "outer" and moves it from 0 to 1. The last is sent
  // while "a", at index 1, is current; it has no managers, so the message ends there. Had it
  // arrived, "inner" would have wrapped from 1 to 0.
  const int32_t innerAfter[] = {1, 1, 1, 1, 1, 1};
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    Named(steps[i].what, steps[i].name);
    EXPECT_EQ(manager->GetCurrentWindowIndex(), steps[i].index) << i;
    EXPECT_EQ(inner->GetCurrentWindowIndex(), innerAfter[i]) << i;
  }
}

TEST_F(ZWindowManagerTest, MessagesReachWindowsAndTheirManagersAsEachCaseSays) {
  Make(Manager("main", "", kNested + Type("name=\"a\" title=\"Alpha\"") + Type("name=\"b\" title=\"Beta\"")));
  WinNew("outer");
  WinNew("a");
  WinNew("b");
  // "outer" is still current, so the document travels down to its manager.
  DocumentNew(&plain);  // an "innerwin" inside "outer"
  ZWindowManager* inner = manager->GetWindowAt(0)->GetWindowManagerAt(0);
  Take();

  // An unhandled message reaches the windows only.
  manager->HandleZMessage(Message(ZWINCLOSE));
  EXPECT_EQ(Take(), (Lines{"outer ZWINCLOSE", "a ZWINCLOSE", "b ZWINCLOSE"}));
  // Preferences reach the windows, then every window's managers.
  manager->HandleZMessage(Message(ZPREFSCHANGED));
  EXPECT_EQ(Take(), (Lines{"outer ZPREFSCHANGED", "a ZPREFSCHANGED", "b ZPREFSCHANGED", "innerwin ZPREFSCHANGED"}));
  // Modal changes reach each window's managers before the window.
  manager->HandleZMessage(Message(ZMODALENABLE));
  EXPECT_EQ(Take(), (Lines{"innerwin ZMODALENABLE", "outer ZMODALENABLE", "a ZMODALENABLE", "b ZMODALENABLE"}));

  // "ZSHOW" by name and by title at once.
  boost::shared_ptr<ZMessage> show = Message(ZSHOW);
  // A window is shown if either item fits: "a" by its name, although its title is "Alpha", and "b"
  // by its title.
  show->AddItem("WindowName", Text("a"));
  show->AddItem("WindowTitle", Text("Beta"));
  manager->HandleZMessage(show);
  EXPECT_EQ(Take(), (Lines{"a Show", "b Show"}));
  boost::shared_ptr<ZMessage> titled = Message(ZSHOW);
  // "a" is the name of a window but the title of none, and a title is not compared with names.
  titled->AddItem("WindowTitle", Text("a"));
  manager->HandleZMessage(titled);
  EXPECT_EQ(Take(), Lines{});

  // Tool windows are activated and shown, down to the nested ones only through their manager.
  manager->HandleZMessage(Message(ZWINTOOLACTIVATE));
  // None of the outer manager's own windows is a tool window, and the message is not passed on to
  // "inner".
  EXPECT_EQ(Take(), Lines{});
  inner->HandleZMessage(Message(ZWINTOOLDEACTIVATE));
  EXPECT_EQ(Take(), Lines{"innerwin Hide"});
}

TEST_F(ZWindowManagerTest, NormalSizesHalveDoubleOrRestoreTheDeclaredSizeOfTheNamedWindows) {
  Make(Manager("main", "", Type("name=\"a\"") + Type("name=\"b\"")));
  WinNew("a");
  WinNew("b");
  struct Row {
    int32_t what;
    int32_t width, height;
  };
  // The sizes are worked out from the declared 301 x 201, not from the current size. Halving drops
  // the remainder, giving 150 x 100, and doubling right after gives 602 x 402 instead of returning
  // to about 300 x 200.
  const Row rows[] = {{ZWINHALFNORMALSIZE, 150, 100}, {ZWINDOUBLENORMALSIZE, 602, 402}, {ZWINNORMALSIZE, 301, 201}};
  for (const Row& row : rows) {
    Named(row.what, "a");
    EXPECT_EQ(manager->GetWindowAt(0)->GetWidth(), row.width) << row.what;
    EXPECT_EQ(manager->GetWindowAt(0)->GetHeight(), row.height) << row.what;
    // The other window must keep its size, since the message names "a".
    EXPECT_EQ(manager->GetWindowAt(1)->GetWidth(), 301) << row.what;
  }
}

TEST_F(ZWindowManagerTest, MinimizeDoesNothingWithoutWindowsAndRaisesMinusTwoWithOne) {
  Make(Manager("main", "", Type("name=\"a\"")));
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(Message(ZWINMINIMIZE)); }), "no exception");
  WinNew("a");
  // Only the code and the blank after it are compared, which leaves the wording of the message
  // open.
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(Message(ZWINMINIMIZE)); }).substr(0, 3), "-2 ");
  EXPECT_EQ(Raised([&] { Named(ZWINCASCADE, "main"); }).substr(0, 3), "-2 ");
  // Cascading is refused only by the manager that is named. For another name the message moves on,
  // and "a" has no managers that could raise.
  EXPECT_EQ(Raised([&] { Named(ZWINCASCADE, "elsewhere"); }), "no exception");
}

TEST_F(ZWindowManagerTest, ANewWindowByNameIsShownUnlessHiddenAndAdoptsAHostWindowWhenGivenOne) {
  Make(Manager("main", "", Type("name=\"a\"") + Type("name=\"h\" hidden=\"true\"")));
  WinNew("a", &plain);
  WinNew("h");
  // Opening by name sends no ZDOCUMENTNEW, even with a document given. A hidden type still gets
  // its system window, but neither Show nor Hide is called on it.
  EXPECT_EQ(Take(), (Lines{"a CreateSysWindow null null", "a Show", "h CreateSysWindow null null"}));
  EXPECT_EQ(manager->GetWindowAt(0)->GetDocument(), &plain);
  // The window counts as attached although LogWindow makes no system window.
  EXPECT_TRUE(manager->GetWindowAt(1)->IsAttached());

  boost::shared_ptr<ZMessage> message = Message(ZWINNEW);
  message->AddItem("Document", static_cast<ZDocument*>(nullptr));
  message->AddItem("WindowName", Text("a"));
  // Any value that is not null will do as the host, because LogWindow only checks whether there is
  // one.
  message->AddItem("SysParent", reinterpret_cast<WindowRef>(0x1234));
  manager->HandleZMessage(message);
  EXPECT_EQ(Take(), (Lines{"a CreateSysWindow null host", "a Show"}));
  EXPECT_EQ(manager->CountWindows(), 3);
}

// Mended: a window name without a Mac OS Roman form was compared as the empty text, so it opened
// every window type without a name; it now opens nothing.
TEST_F(ZWindowManagerTest, ANewWindowsNameIsComparedInMacOSRomanAndOneWithoutThatFormMatchesNothing) {
  // Byte 8E is the e with an acute accent in Mac OS Roman, the letter that the first row spells C3
  // A9 in UTF-8. The unnamed type is there to catch a name that turns into empty text on the way.
  Make(Manager("main", "", Type("name=\"Caf\x8E\"") + Type("")));
  struct Row {
    const char* utf8;
    int windows;
  } rows[] = {{"Caf\xC3\xA9", 1}, {"\xE7\xAA\x93", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utf8);
    // Windows pile up from row to row, so the difference is compared and not the total.
    const int before = manager->CountWindows();
    CFStringRef utf8 = CFStringCreateWithCString(nullptr, row.utf8, kCFStringEncodingUTF8);
    boost::shared_ptr<ZMessage> message = Message(ZWINNEW);
    message->AddItem("Document", static_cast<ZDocument*>(nullptr));
    message->AddItem("WindowName", boost::shared_ptr<ZString>(new ZString(utf8)));
    // The string came from a Create function, so the reference belongs to this code and has to be
    // released once the ZString is built.
    CFRelease(utf8);
    manager->HandleZMessage(message);
    EXPECT_EQ(manager->CountWindows() - before, row.windows);
  }
  EXPECT_EQ(manager->GetWindowAt(0)->GetName(), std::string("Caf\x8E"));
}

// "outer" is not a tool window itself, but its manager is still searched, and what is found there
// comes before the windows that follow "outer".
TEST_F(ZWindowManagerTest, ToolWindowsAreCollectedDepthFirstAndAToolMDIFrameTwice) {
  Make(Manager(
      "main", "",
      kNested + Type("name=\"both\" tool=\"true\" mdiframe=\"true\"") + Type("name=\"frame\" mdiframe=\"true\"")));
  WinNew("outer");
  WinNew("both");
  WinNew("frame");
  DocumentNew(&plain);
  auto names = [&](bool frames) {
    Lines listed;
    boost::shared_ptr<ZLockedList<boost::shared_ptr<ZWindow>>> tools = manager->ForEachToolWindow(frames);
    for (int i = 0; i < tools->Count(); ++i) listed.push_back(tools->GetAt(i)->GetName());
    return listed;
  };
  // With frames asked for, "both" is listed once as a tool window and once as an MDI frame, while
  // "frame" appears only as a frame.
  EXPECT_EQ(names(true), (Lines{"innerwin", "both", "both", "frame"}));
  EXPECT_EQ(names(false), (Lines{"innerwin", "both"}));
}

TEST_F(ZWindowManagerTest, MissingItemsRaiseMinusOneNamingTheItem) {
  Make(Manager("main", "", Type("name=\"a\"")));
  struct Row {
    int32_t what;
    const char* raised;
  };
  // The messages are sent without any items, so each text names the item that is looked for first.
  const Row rows[] = {
      {ZDOCUMENTNEW, "-1 Couldn't find Document in message"},
      {ZDOCUMENTCHANGED, "-1 Couldn't find NewDocument in msg"},
      {ZDOCUMENTCLOSED, "-1 Couldn't find CloseDocument in message"},
      {ZWINNEW, "-1 Couldn't find Document in message"},
      {ZWINNEXT, "-1 Couldn't find WindowName in message"},
      {ZWINTILEH, "-1 Couldn't find WindowName in message"},
      {ZWINNORMALSIZE, "-1 Couldn't find WindowName in message"},
      {ZSHOWDIALOG, "-1 Couldn't find DialogName in message"},
      {ZENABLE, "-1 Couldn't find Document in message"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Raised([&] { manager->HandleZMessage(Message(row.what)); }), row.raised) << row.what;
  // With the first two items given, the missing command window is reported. "d.xml" is not in the
  // table either, so the command window must be looked up before the resource is loaded.
  boost::shared_ptr<ZMessage> dialog = Message(ZSHOWDIALOG);
  dialog->AddItem("DialogName", Text("d"));
  dialog->AddItem("SourceXML", Text("d.xml"));
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(dialog); }), "-1 Couldn't find CmdWindow in message");
}

TEST_F(ZWindowManagerTest, WrongTagsLeaveTheManagerAndItsRecordsEmpty) {
  // The root tag has one letter too many, so nothing below it is read, not even the correct
  // documenttype.
  Make("<windowmanagers name=\"x\">\n<documenttypes>\n<documenttype />\n</documenttypes>\n</windowmanagers>\n");
  EXPECT_EQ(manager->CountDocumentMaps(), 0);
  // Inside a correct root the children are judged one by one: the two misspelled ones are skipped
  // and the others kept. A windowtype without attributes still counts and has an empty class.
  Make(
      "<windowmanager name=\"x\">\n<documenttypes>\n<doctype docname=\"a\" />\n<documenttype docname=\"b\" />\n"
      "</documenttypes>\n<windowtypes>\n<windowtype />\n<windowtyp name=\"z\" />\n</windowtypes>\n</windowmanager>\n");
  ASSERT_EQ(manager->CountDocumentMaps(), 1);
  EXPECT_EQ(manager->GetDocumentMapAt(0)->GetDocName(), "b");
  ASSERT_EQ(manager->CountWindowTypes(), 1);
  EXPECT_EQ(manager->GetWindowTypeAt(0)->GetClass(), "");
  // A map built straight from an element with another tag ignores that element's attributes and
  // stays at its defaults.
  ZDocumentMap stray(ParseXML("<documentmap docname=\"a\" show=\"true\" />\n"));
  EXPECT_FALSE(stray.HasDocName());
  EXPECT_FALSE(stray.GetShow());
}

// --- LoadWindow

const char* const kDialog =
    "<windowtype name=\"about\" class=\"LogWindowClass\">\n<rect left=\"0\" top=\"0\" width=\"50\" height=\"40\" />\n"
    "</windowtype>\n";

// Starts each test with "outer" as the single window, so a count of 1 afterwards means that no
// dialog was added.
class ZWindowManagerDialogTest : public ZWindowManagerTest {
 protected:
  void SetUp() override {
    ZWindowManagerTest::SetUp();
    Make(Manager("main", "", kNested));
    WinNew("outer");
    command = manager->GetWindowAt(0);
    Take();
  }
  // The signature is made over the declaration and the body together. Both the declaration and the
  // signature have to be there, or loading the resource raises an error.
  void Resource(const std::string& name, const std::string& body) {
    app.resources[name] = SignWithBuildKey("<?xml version=\"1.0\" standalone=\"yes\" ?>\n" + body);
  }
  // Calls the manager directly, so the result can be told apart: false for a dialog that was not
  // found, an exception for a resource that cannot be used.
  bool Load(const char* name, const char* file) { return manager->LoadWindow(Text(name), Text(file), command.get()); }
  // Holds a share of "outer", so resetting the manager alone does not destroy that window.
  boost::shared_ptr<ZWindow> command;
};

TEST_F(ZWindowManagerDialogTest, OnlyTheFirstWindowTypeOfTheResourceIsLookedAt) {
  struct Row {
    const char* what;
    std::string body;
  };
  // The first row puts the wanted dialog second in the resource, and it is still not found. None
  // of these cases is an error: the call answers false and leaves no trace in the log.
  const Row rows[] = {
      {"a later type has the name",
       std::string("<windowtype name=\"other\" class=\"LogWindowClass\">\n"
                   "<rect left=\"0\" top=\"0\" width=\"5\" height=\"5\" />\n</windowtype>\n") +
           kDialog},
      {"no class",
       "<windowtype name=\"about\">\n<rect left=\"0\" top=\"0\" width=\"5\" height=\"5\" />\n</windowtype>\n"},
      {"no window type", "<window name=\"about\" class=\"LogWindowClass\" />\n"},
      {"name differs in case",
       "<windowtype name=\"About\" class=\"LogWindowClass\">\n"
       "<rect left=\"0\" top=\"0\" width=\"5\" height=\"5\" />\n</windowtype>\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Resource("dialog.xml", row.body);
    EXPECT_FALSE(Load("about", "dialog.xml"));
    EXPECT_EQ(manager->CountWindows(), 1);
    EXPECT_EQ(Take(), Lines{});
  }
  // Through "ZSHOWDIALOG" the refused dialog goes on to the current window's managers.
  boost::shared_ptr<ZMessage> message = Message(ZSHOWDIALOG);
  // The resource is still the one of the last row, whose type is called "About", so the managers
  // further down refuse it as well and nothing is raised.
  message->AddItem("DialogName", Text("about"));
  message->AddItem("SourceXML", Text("dialog.xml"));
  message->AddItem("CmdWindow", command.get());
  manager->HandleZMessage(message);
  EXPECT_EQ(manager->CountWindows(), 1);
}

TEST_F(ZWindowManagerDialogTest, AResourceThatIsMissingUndeclaredOrUnsignedRaisesItsCode) {
  app.resources["plain.xml"] = kDialog;
  app.resources["unsigned.xml"] = std::string("<?xml version=\"1.0\" standalone=\"yes\" ?>\n") + kDialog;
  struct Row {
    const char* file;
    const char* raised;
  };
  // The declaration is checked before the signature: "plain.xml" has neither, and it is the
  // missing declaration, code 4, that is reported.
  const Row rows[] = {
      {"missing.xml", "-1 Application failed to load XML setup resource."},
      {"plain.xml", "4 A resource file does not begin with a valid XML document declaration."},
      {"unsigned.xml", "5 XML setup file does not contain a valid signature."},
  };
  for (const Row& row : rows) EXPECT_EQ(Raised([&] { Load("about", row.file); }), row.raised) << row.file;
  EXPECT_EQ(manager->CountWindows(), 1);
}

// Mended: a dialog made by LoadWindow used to be held by nobody, so it was destroyed as the call
// returned; it is now listed among the manager's windows and told its command window.
TEST_F(ZWindowManagerDialogTest, ALoadedDialogIsShownKeptAmongTheWindowsAndToldItsCommandWindow) {
  Resource("dialog.xml", kDialog);
  boost::shared_ptr<ZMessage> message = Message(ZSHOWDIALOG);
  message->AddItem("DialogName", Text("about"));
  message->AddItem("SourceXML", Text("dialog.xml"));
  message->AddItem("CmdWindow", static_cast<ZWindow*>(command.get()));
  manager->HandleZMessage(message);
  // The dialog is made and shown before it learns its command window, which is the one sent in the
  // message and not its parent.
  EXPECT_EQ(Take(), (Lines{"about CreateSysWindow null null", "about Show", "about SetCommandWindow outer"}));
  ASSERT_EQ(manager->CountWindows(), 2);
  EXPECT_STREQ(manager->GetWindowAt(1)->GetName(), "about");
  EXPECT_TRUE(manager->GetWindowAt(1)->IsAttached());
  // The test's own share has to go first. Only then does resetting the manager destroy "outer",
  // and the log shows the windows going in the order they are listed.
  command.reset();
  manager.reset();
  EXPECT_EQ(Take(), (Lines{"outer destroyed", "about destroyed"}));
}

TEST_F(ZWindowManagerTest, TheApplicationBuildsAConcreteManagerFromItsElement) {
  // This manager belongs to the application, while the fixture's own pointer stays empty, so
  // messages have to be sent to it directly.
  app.AddWindowManager(ParseXML(Manager("appwindows", "<documenttype />\n", Type(""))));
  ZWindowManager* made = app.GetWindowManager();
  ASSERT_TRUE(made);
  EXPECT_STREQ(made->GetName(), "appwindows");
  EXPECT_EQ(made->CountDocumentMaps(), 1);
  EXPECT_EQ(made->CountWindowTypes(), 1);
  EXPECT_EQ(Raised([&] { made->ExtractBody(boost::shared_ptr<ZXMLElement>()); }), "-2 Implement ExtractBody\n");
  boost::shared_ptr<ZMessage> message = Message(ZDOCUMENTNEW);
  message->AddItem("Document", boost::shared_ptr<ZDocument>(&plain, [](ZDocument*) {}));
  made->HandleZMessage(message);
  EXPECT_EQ(app.GetCurrentWindow(), made->GetWindowAt(0));
  // This call and the next have no result to compare. They have to get through with a window
  // present.
  made->InvalidateAllWindows();
  made->DumpWindows(1);
  // The application is destroyed after the documents, and its manager with it. Closing the
  // document here removes the window while the document it observes still exists.
  boost::shared_ptr<ZMessage> closed = Message(ZDOCUMENTCLOSED);
  closed->AddItem("CloseDocument", boost::shared_ptr<ZDocument>(&plain, [](ZDocument*) {}));
  made->HandleZMessage(closed);
  EXPECT_EQ(made->CountWindows(), 0);
}

}  // namespace

namespace {

// The maps a window has read are its own even when it is never made: a view that cannot be built
// raises out of the constructor, and nothing of the window may stay allocated (the leak checker
// of the checking build reports one).
TEST_F(ZWindowManagerTest, AWindowWhoseViewsCannotBeBuiltKeepsNothingItHadRead) {
  // Two document change maps stand before a view whose class is not registered, so the window has
  // already read something when the construction fails.
  const std::string xml =
      "<windowtype name=\"w\">\n<rect left=\"0\" top=\"0\" width=\"10\" height=\"10\" />\n<documentchange>\n"
      "<documenttype winname=\"w\" />\n<documenttype docname=\"d\" />\n</documentchange>\n<subviews>\n"
      "<view class=\"NoSuchViewClass\" name=\"v\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"5\" "
      "height=\"5\" />\n</view>\n</subviews>\n</windowtype>\n";
  EXPECT_NE(Raised([&] { ZWindow window(ParseXML(xml), &app); }), "no exception");
  // A window built without trouble, for contrast: it has no document change maps, and the manager
  // it read knows it as its parent even though no other manager made the window.
  ZWindow made(ParseXML(kNested), &app);
  EXPECT_EQ(made.CountDocumentMaps(), 0);
  ASSERT_EQ(made.CountWindowManagers(), 1);
  EXPECT_EQ(made.GetWindowManagerAt(0)->GetParentWindow(), &made);
}

// A window hands "ZWINMINIMIZE" and "ZWINRESTORE" to its application's window manager, which
// minimizes or restores every window it holds; an MDI child leaves them to its frame, and nothing
// happens.
TEST_F(ZWindowManagerTest, AWindowPassesMinimizeAndRestoreToItsManagerUnlessItIsAnMDIChild) {
  const std::string icon = "<windowtype class=\"IconLogWindowClass\" name=\"NAME\">\n"
                           "<rect left=\"0\" top=\"0\" width=\"50\" height=\"40\" />\n</windowtype>\n";
  std::string types;
  // Puts each name in place of the four characters NAME in a copy of the text, so the pattern
  // stays usable for the next name.
  for (const char* name : {"a", "b"}) types += std::string(icon).replace(icon.find("NAME"), 4, name);
  // The manager has to be the application's, because that is where a window sends these two
  // messages. WinNew would address the fixture's manager, so the windows are opened by hand below.
  app.AddWindowManager(ParseXML(Manager("main", "", types)));
  ZWindowManager* own = app.GetWindowManager();
  ASSERT_NE(own, nullptr);
  for (const char* name : {"a", "b"}) {
    boost::shared_ptr<ZMessage> message = Message(ZWINNEW);
    message->AddItem("Document", static_cast<ZDocument*>(nullptr));
    message->AddItem("WindowName", Text(name));
    own->HandleZMessage(message);
  }
  Take();
  struct Row {
    const char* attributes;
    int32_t what;
    Lines expected;
  };
  // One message from one window reaches both "a" and "b". The same message from an MDI child must
  // leave the log empty.
  const Row rows[] = {
      {"", ZWINMINIMIZE, {"a Minimize", "b Minimize"}},
      {"", ZWINRESTORE, {"a Restore", "b Restore"}},
      {"mdichild=\"true\"", ZWINMINIMIZE, {}},
      {"mdichild=\"true\"", ZWINRESTORE, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.attributes) + " " + Name(row.what));
    // The sender is not among the manager's windows and is a plain ZWindow, so the log shows only
    // what the manager does to the windows it holds.
    ZWindow sender(ParseXML(std::string("<windowtype name=\"sender\" ") + row.attributes +
                            ">\n<rect left=\"0\" top=\"0\" width=\"20\" height=\"20\" />\n</windowtype>\n"),
                   &app);
    sender.HandleZMessage(Message(row.what));
    EXPECT_EQ(Take(), row.expected);
  }
  // Its windows note their end in the application's log, which goes before the application does.
  app.AddWindowManager(ParseXML(Manager("empty", "", "")));
}

}  // namespace
