/*
 * Builds command lists from small XML fragments and checks how their commands are looked up,
 * numbered, run and bound to document elements. A message goes into the list, the list picks a
 * command, and that command sends its own message to the manager its target names. The recording
 * application and managers write what arrives into one shared log, which the tests compare or
 * count. Posted messages show up only after DispatchAll, so tests that expect notices drain the
 * queue first and often clear the log before the step they measure. The second fixture adds a
 * document manager, so that check marks can follow an element of the current document.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "ZCommand.h"
#include "ZCommandList.h"
#include "ZDocumentManager.h"
#include "ZDocumentType.h"
#include "ZException.h"
#include "ZMessageRegistry.h"

using namespace tarvo;
using namespace tarvo::test;

namespace tarvo {
class ZWindow;
}

namespace {

typedef boost::shared_ptr<ZMessage> MessagePtr;
typedef boost::shared_ptr<ZCommand> CommandPtr;

// Both modifier items are added even when false, so a message without them has to be built by
// hand, as the test of a bare key does.
MessagePtr Key(int32_t key, bool shift, bool control) {
  MessagePtr message = Message(ZKEYCOMMAND);
  message->AddItem("hotkey", key);
  message->AddItem("shift", shift);
  message->AddItem("control", control);
  return message;
}

MessagePtr Menu(int32_t id, ZWindow* window) {
  MessagePtr message = Message(ZMENUCOMMAND);
  message->AddItem("MenuID", id);
  // With a null window the item is left out altogether, so the message has no "CmdWindow" entry
  // rather than a null one.
  if (window) message->AddItem("CmdWindow", window);
  return message;
}

// Serves the requests that pick a command by name, such as ZLABEL and ZDISABLE. The name travels
// as a shared ZString, and a label has to be added by the caller.
MessagePtr Named(int32_t what, const char* name) {
  MessagePtr message = Message(what);
  message->AddItem("commandName", boost::shared_ptr<ZString>(new ZString(name)));
  return message;
}

// A command of that name sending "ZABOUT" to the application, with the XML `extra` inside.
std::string Command(const char* name, const std::string& extra, const char* attributes = "target=\"app\"") {
  return std::string("<command name=\"") + name + "\" " + attributes + ">\n" + extra +
         "<message id=\"ZABOUT\">\n</message>\n</command>\n";
}

// The text in `more` lands inside the opening tag, so it must be made of attributes, for example
// shift="true".
std::string HotKey(int key, const char* more = "") {
  return "<hotkey key=\"" + std::to_string(key) + "\" " + more + ">\n</hotkey>\n";
}

// Commands read from XML and run against an application whose managers record what reaches them.
// Commands name their messages, so the message registry exists for each test.
class ZCommandListTest : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp and destroyed after TearDown, so `app` exists
  // before the registry does and outlives it.
  void SetUp() override { ZMessageRegistry::Create(); }
  void TearDown() override { ZMessageRegistry::Destroy(); }

  // Installs a list holding these commands and returns the one the application now keeps. A
  // further call replaces that list, so a pointer from an earlier call must not be used
  // afterwards.
  ZCommandList* Use(const std::string& commands) {
    app.AddCommandList(ParseXML("<commandlist name=\"commands\">\n" + commands + "</commandlist>\n"));
    return app.GetCommandManager();
  }

  // The result of the lookup is dropped, so a name without a match shows as an empty pointer. The
  // returned pointer shares ownership and keeps a command alive even when its list is replaced.
  CommandPtr Find(const char* name) {
    CommandPtr command;
    app.GetCommandManager()->FindCommand(name, command);
    return command;
  }

  // How many times the application was reached, which is how many commands ran.
  int Runs() {
    int runs = 0;
    // The comparison adds 1 for a matching entry and 0 otherwise. Commands with another target log
    // a different text and are not counted.
    for (const std::string& event : app.log) runs += event == "app ZABOUT";
    return runs;
  }

  ShellApp app;
};

// The modifier value starts at 1, with 2 added for shift and 16 for control, so both together give
// 1 + 2 + 16 = 19. The key is kept as a signed 8-bit value, which turns 200 into 200 - 256 = -56.
// Only the exact text "true" sets a modifier, so "TRUE" and "yes" leave 1. A key that is not a
// number reads as 0, the same as no hotkey at all.
TEST_F(ZCommandListTest, HotKeysAreSignedCharacterCodesWithAModifierValue) {
  struct Row {
    std::string hotkey;
    int key;
    int modifiers;
  };
  const Row rows[] = {
      {HotKey(83, "control=\"true\""), 83, 17},
      {HotKey(83, "shift=\"true\" control=\"true\""), 83, 19},
      {HotKey(83, "shift=\"true\""), 83, 3},
      {HotKey(83, "shift=\"TRUE\" control=\"yes\""), 83, 1},
      {"<hotkey key=\"S\" control=\"true\">\n</hotkey>\n", 0, 17},
      {HotKey(200), -56, 1},
      {"", 0, 1},
  };
  for (const Row& row : rows) {
    Use(Command("c", row.hotkey));
    CommandPtr command = Find("c");
    // A failed ASSERT ends the test here, before the empty pointer is dereferenced below.
    ASSERT_TRUE(command) << row.hotkey;
    EXPECT_EQ(command->GetHotkey(), row.key) << row.hotkey;
    EXPECT_EQ(command->GetHotkeyModifiers(), row.modifiers) << row.hotkey;
  }
  // The stored -56 is what a key message of -56 finds.
  ZCommandList* list = Use(Command("high", HotKey(200)));
  list->HandleZMessage(Key(-56, false, false));
  EXPECT_EQ(Runs(), 1);
}

// Only the exact text "disabled" turns a command off: "Disabled" and "enabled" both leave it on.
// Of the two menu children the first supplies name and id. Without a tool child the tooltip
// pointer is empty, while a missing menu gives an empty name, not a null one.
TEST_F(ZCommandListTest, TheXMLGivesStateMenuTooltipTargetAndOnlyTheFirstOfEachChild) {
  ZCommandList* list = Use(
      Command("save",
              "<menu name=\"Save\" id=\"7\">\n</menu>\n<menu name=\"Other\" id=\"8\">\n</menu>\n"
              "<tool tooltip=\"Save the song\">\n</tool>\n",
              "target=\"doc\" state=\"disabled\"") +
      Command("open", "", "state=\"Disabled\"") + Command("close", "", "state=\"enabled\""));
  ASSERT_EQ(list->CountCommands(), 3);
  CommandPtr save = Find("save");
  EXPECT_FALSE(save->IsEnabled());
  EXPECT_FALSE(save->IsChecked());
  EXPECT_STREQ(save->GetMenuName(), "Save");
  EXPECT_EQ(save->GetMenuId(), 7);
  EXPECT_EQ(save->GetTooltip()->ToStdString(), "Save the song");
  EXPECT_EQ(save->GetTarget(), "doc");
  EXPECT_EQ(save->GetMessage()->what, ZABOUT);
  EXPECT_TRUE(Find("open")->IsEnabled());
  EXPECT_TRUE(Find("close")->IsEnabled());
  EXPECT_FALSE(Find("close")->GetTooltip());
  EXPECT_STREQ(Find("close")->GetMenuName(), "");
  // The application is the looper of the command, so notices posted to a command are delivered by
  // the application's DispatchAll.
  EXPECT_EQ(Find("save")->GetLooper(), &app);
}

// The counter moves only for a command without an id of its own. "first" takes 50000 and "second"
// 50001, "third" brings 50000 along and uses up no number, so "fourth" gets 50002. Ids may
// therefore collide, and the search by id returns the command that stands earlier in the list.
TEST_F(ZCommandListTest, CommandsWithoutMenuIdsAreNumberedFrom50000AndTheEarlierIdWins) {
  ZCommandList* list = Use(Command("first", "") + Command("second", "<menu name=\"Second\">\n</menu>\n") +
                           Command("third", "<menu id=\"50000\">\n</menu>\n") + Command("fourth", ""));
  EXPECT_EQ(Find("first")->GetMenuId(), 50000);
  EXPECT_EQ(Find("second")->GetMenuId(), 50001);
  EXPECT_EQ(Find("third")->GetMenuId(), 50000);
  EXPECT_EQ(Find("fourth")->GetMenuId(), 50002);
  CommandPtr found;
  ASSERT_TRUE(list->FindByMenuId(50000, found));
  EXPECT_EQ(found, Find("first"));
  // A second list counts from 50000 again.
  Use(Command("again", ""));
  EXPECT_EQ(Find("again")->GetMenuId(), 50000);
}

// A refused name and a name without a match both return false, but they treat the result
// differently. A null name returns before touching it, while a failed search empties it. Callers
// that reuse a pointer must look at the return value.
TEST_F(ZCommandListTest, LookupsByNameTakeTheFirstMatchAndRefuseNullNames) {
  ZCommandList* list = Use(Command("same", "<menu id=\"1\">\n</menu>\n") + Command("same", "<menu id=\"2\">\n</menu>\n"));
  CommandPtr found;
  ASSERT_TRUE(list->FindCommand(ZString("same"), found));
  EXPECT_EQ(found->GetMenuId(), 1);

  // Remembers the match so that the four null lookups can be shown to leave `found` as it was.
  const CommandPtr kept = found;
  EXPECT_FALSE(list->FindCommand(ZString(), found));
  EXPECT_FALSE(list->FindCommand(boost::shared_ptr<ZString>(), found));
  EXPECT_FALSE(list->FindCommand(boost::shared_ptr<ZString>(new ZString()), found));
  EXPECT_FALSE(list->FindCommand(static_cast<const char*>(nullptr), found));
  EXPECT_EQ(found, kept) << "a null name leaves the result alone";
  // Names are compared with regard to case, so "Same" does not find "same".
  EXPECT_FALSE(list->FindCommand("Same", found));
  EXPECT_FALSE(found) << "no match empties the result";
}

// The target text is matched exactly, so "Doc" and an empty target reach nothing. "doc" is
// accepted but leaves no entry here, because the document manager holds no document that could log
// the message.
TEST_F(ZCommandListTest, DispatchHandsTheMessageToTheTargetManager) {
  app.AddDocumentManager(ParseXML("<documentmanager name=\"Main\">\n</documentmanager>\n"));
  app.InstallWindowManager();
  app.InstallAudioManager();
  app.InstallPreferenceManager();
  struct Row {
    const char* target;
    EventLog reached;
  };
  const Row rows[] = {
      {"win", {"windows ZABOUT"}}, {"audio", {"audio ZABOUT"}}, {"app", {"app ZABOUT"}},
      {"prefs", {"prefs ZABOUT"}}, {"doc", {}},                 {"Doc", {}},
      {"", {}},
  };
  for (const Row& row : rows) {
    // The temporary string lives until the end of the full statement, so the pointer from c_str()
    // stays valid while Command copies it into the XML.
    Use(Command("c", "", (std::string("target=\"") + row.target + "\"").c_str()));
    app.log.clear();
    Find("c")->Dispatch();
    EXPECT_EQ(app.log, row.reached) << row.target;
  }
}

// The targets differ when their manager is absent. "win" and "audio" drop the message quietly,
// while "doc" and "prefs" let the exception of the application's accessor out of Dispatch. Raised
// gives back "no exception" when nothing was thrown.
TEST_F(ZCommandListTest, AMissingManagerSendsNothingOrRaisesTheAccessorsText) {
  struct Row {
    const char* target;
    const char* raised;
  };
  const Row rows[] = {
      {"win", "no exception"},
      {"audio", "no exception"},
      {"doc", "-1 Unable to return ZDocumentManager because it doesn't exist."},
      {"prefs", "-1 Unable to return ZPreferenceManager because it doesn't exist."},
  };
  for (const Row& row : rows) {
    Use(Command("c", "", (std::string("target=\"") + row.target + "\"").c_str()));
    EXPECT_EQ(Raised([&] { Find("c")->Dispatch(); }), row.raised) << row.target;
  }
  EXPECT_TRUE(app.log.empty());
}

// A command declared without a message used to hand its target an empty message pointer; it
// now sends nothing, from Dispatch and from a menu alike.
TEST_F(ZCommandListTest, ACommandWithoutMessageSendsNothing) {
  // The command keeps a menu id but has no message child, so it can still be found and chosen
  // although it has nothing to send.
  ZCommandList* list = Use("<command name=\"silent\" target=\"app\">\n<menu id=\"5\">\n</menu>\n</command>\n");
  CommandPtr silent = Find("silent");
  EXPECT_FALSE(silent->GetMessage());
  silent->Dispatch();
  list->HandleZMessage(Menu(5, nullptr));
  EXPECT_TRUE(app.log.empty());
}

// A press must match both the key and the modifiers. Key 83 is the letter S: alone it is left for
// typing, with shift it runs "shifted", and with control it matches no command. The digit 49 runs
// without modifiers, but the space, 32, does not.
TEST_F(ZCommandListTest, KeysRunCommandsByKeyAndModifiersButPlainLettersAndSpaceTypeText) {
  ZCommandList* list = Use(Command("plain", HotKey(83)) + Command("shifted", HotKey(83, "shift=\"true\"")) +
                           Command("digit", HotKey(49)) + Command("space", HotKey(32)) +
                           Command("end", HotKey(35, "control=\"true\"")));
  struct Row {
    int key;
    bool shift;
    bool control;
    int runs;
  };
  const Row rows[] = {{83, false, false, 0}, {83, true, false, 1}, {49, false, false, 1}, {32, false, false, 0},
                      {35, false, true, 1},  {35, false, false, 0}, {83, false, true, 0}};
  for (const Row& row : rows) {
    // Clearing here makes Runs count this row alone.
    app.log.clear();
    list->HandleZMessage(Key(row.key, row.shift, row.control));
    EXPECT_EQ(Runs(), row.runs) << row.key << (row.shift ? " shift" : "") << (row.control ? " control" : "");
  }
  // These two queries still report the keys 32 and 83, although pressing either one without
  // modifiers runs nothing. A true answer therefore does not mean that a command will run.
  EXPECT_TRUE(list->HandlesKey(32));
  EXPECT_TRUE(list->IsHotkey(83));
  EXPECT_FALSE(list->IsHotkey(84));
}

// Missing shift and control items count as false, so the bare key matches a command declared
// without modifiers. The "hotkey" item is required, and leaving it out raises.
TEST_F(ZCommandListTest, AKeyWithoutModifierItemsIsPlainAndOneWithoutKeyRaises) {
  ZCommandList* list = Use(Command("digit", HotKey(49)));
  MessagePtr bare = Message(ZKEYCOMMAND);
  bare->AddItem("hotkey", int32_t(49));
  list->HandleZMessage(bare);
  EXPECT_EQ(Runs(), 1);
  MessagePtr noKey = Message(ZKEYCOMMAND);
  noKey->AddItem("shift", true);
  EXPECT_EQ(Raised([&] { list->HandleZMessage(noKey); }), "-1 Couldn't find Key in Message");
}

// The search passes over a disabled command and goes on to the next one with the same key. The
// first press reaches the application, and the second reaches the window manager once "first" is
// disabled. The different targets show which command ran.
TEST_F(ZCommandListTest, OfTwoCommandsOnOneKeyTheEarlierEnabledOneRuns) {
  ZCommandList* list = Use(Command("first", HotKey(49), "target=\"app\"") +
                           Command("second", HotKey(49), "target=\"win\""));
  app.InstallWindowManager();
  list->HandleZMessage(Key(49, false, false));
  Find("first")->Disable();
  list->HandleZMessage(Key(49, false, false));
  EXPECT_EQ(app.log, (EventLog{"app ZABOUT", "windows ZABOUT"}));
}

// The enabled state counts for keys but not for menus: this command is disabled and still runs
// when its id arrives. The chosen window is put into the command's own message for the delivery
// only, and an id without a command is ignored.
TEST_F(ZCommandListTest, AMenuSelectionRunsItsCommandEnabledOrNotWithTheWindowWhileItRuns) {
  ZCommandList* list = Use(Command("pick", "<menu id=\"9\">\n</menu>\n", "target=\"win\" state=\"disabled\""));
  RecordingWindowManager* windows = app.InstallWindowManager();
  // This address stands in for a window and points to no object, so it may be compared but not
  // dereferenced.
  ZWindow* const window = reinterpret_cast<ZWindow*>(0x1000);
  ZWindow* seen = nullptr;
  // The window has to be read during delivery, since the item is gone from the message once
  // HandleZMessage returns.
  windows->onMessage = [&](MessagePtr message) { message->FindItem("CmdWindow", seen); };
  list->HandleZMessage(Menu(9, window));
  EXPECT_EQ(seen, window);
  EXPECT_EQ(Find("pick")->GetMessage()->CountItems(), 0) << "the window is gone from the message";
  list->HandleZMessage(Menu(10, window));
  EXPECT_EQ(app.log, (EventLog{"windows ZABOUT"}));
  EXPECT_EQ(Raised([&] { list->HandleZMessage(Message(ZMENUCOMMAND)); }), "-1 Couldn't find menuID in Message");
}

// When a menu-chosen command raised, its message used to keep the window it was chosen in, and
// the next selection handed that (possibly closed) window to the receiver; it is removed now.
TEST_F(ZCommandListTest, TheWindowLeavesTheMessageAlsoWhenTheCommandRaises) {
  // No document manager is installed, so the "doc" target raises in the middle of the dispatch,
  // after the window was added to the message.
  ZCommandList* list = Use(Command("save", "<menu id=\"9\">\n</menu>\n", "target=\"doc\""));
  ZWindow* const window = reinterpret_cast<ZWindow*>(0x1000);
  EXPECT_EQ(Raised([&] { list->HandleZMessage(Menu(9, window)); }),
            "-1 Unable to return ZDocumentManager because it doesn't exist.");
  EXPECT_EQ(Find("save")->GetMessage()->CountItems(), 0);
}

// A label request changes the menu name only if it names a known command and carries a
// "commandLabel" item. An item holding an empty pointer still counts as a label and sets the name
// to "", whereas a request without the item leaves the name alone.
TEST_F(ZCommandListTest, ALabelRequestRenamesTheCommandsMenuItem) {
  ZCommandList* list = Use(Command("save", "<menu name=\"Save\">\n</menu>\n"));
  MessagePtr relabel = Named(ZLABEL, "save");
  relabel->AddItem("commandLabel", boost::shared_ptr<ZString>(new ZString("Save Song")));
  list->HandleZMessage(relabel);
  EXPECT_STREQ(Find("save")->GetMenuName(), "Save Song");

  MessagePtr unknown = Named(ZLABEL, "load");
  unknown->AddItem("commandLabel", boost::shared_ptr<ZString>(new ZString("Load")));
  list->HandleZMessage(unknown);
  list->HandleZMessage(Named(ZLABEL, "save"));  // no label: nothing
  EXPECT_STREQ(Find("save")->GetMenuName(), "Save Song");

  MessagePtr empty = Named(ZLABEL, "save");
  empty->AddItem("commandLabel", boost::shared_ptr<ZString>());
  list->HandleZMessage(empty);
  EXPECT_STREQ(Find("save")->GetMenuName(), "");
  Find("save")->SetMenuName(nullptr);
  EXPECT_STREQ(Find("save")->GetMenuName(), "");
}

// Enable posts a notice on each call, even when the command is on already, so two calls give two
// ZENABLE notices. A request with a name reaches that command, and one with an unknown name
// reaches none. A request without a name goes to all commands in the list.
TEST_F(ZCommandListTest, EnableAndDisableNoticesReachEveryObserverOncePerCall) {
  ZCommandList* list = Use(Command("a", "") + Command("b", ""));
  DeliveryLog deliveries;
  RecordingHandler button("button", &app, &deliveries);
  Find("a")->AddObserver(&button);
  Find("b")->AddObserver(&button);
  // Whatever adding the observer may have posted is delivered and discarded, so that the counts
  // below start from zero.
  app.DispatchAll();
  deliveries.clear();

  Find("a")->Enable();
  Find("a")->Enable();
  list->HandleZMessage(Named(ZDISABLE, "b"));
  list->HandleZMessage(Named(ZDISABLE, "none"));
  app.DispatchAll();
  std::vector<int32_t> notices;
  for (const Delivery& d : deliveries) notices.push_back(d.what);
  EXPECT_EQ(notices, (std::vector<int32_t>{ZENABLE, ZENABLE, ZDISABLE}));
  EXPECT_FALSE(Find("b")->IsEnabled());

  std::vector<ZElementId> senders;
  button.onMessage = [&](MessagePtr notice) {
    ZElementId id = 0;
    // The notice carries the id of the command that sent it, which lets one observer tell several
    // commands apart.
    if (notice->FindItem("elementid", id)) senders.push_back(id);
  };
  list->HandleZMessage(Message(ZENABLE));
  app.DispatchAll();
  EXPECT_EQ(senders, (std::vector<ZElementId>{ToElementId(Find("a").get()), ToElementId(Find("b").get())}))
      << "one notice for each command's observer, naming the command";
  EXPECT_TRUE(Find("a")->IsEnabled());
  EXPECT_TRUE(Find("b")->IsEnabled());
  // The button is local to this test while the commands live on in `app`, so it must leave their
  // observer lists before it is destroyed.
  Find("a")->RemoveObserver(&button);
  Find("b")->RemoveObserver(&button);
}

// SetEnabled changes the state without posting, unlike Enable and Disable. Check, SetMenuName and
// SetMenuId are just as quiet. They leave the command marked with a deferred change, and observers
// hear nothing from the setters themselves.
TEST_F(ZCommandListTest, SettersOtherThanEnableOnlyMarkTheCommand) {
  Use(Command("c", ""));
  CommandPtr command = Find("c");
  DeliveryLog deliveries;
  RecordingHandler button("button", &app, &deliveries);
  command->AddObserver(&button);
  app.DispatchAll();
  deliveries.clear();
  command->SetEnabled(false);
  command->Check();
  command->SetMenuName("Renamed");
  command->SetMenuId(12);
  app.DispatchAll();
  EXPECT_TRUE(deliveries.empty());
  EXPECT_TRUE(command->HasDeferredChange());
  EXPECT_FALSE(command->IsEnabled());
  EXPECT_TRUE(command->IsChecked());
  EXPECT_EQ(command->GetMenuId(), 12);
  command->RemoveObserver(&button);
}

// A document of type "Song" holding the discrete element "bypass" (value 3) and a float "gain".
const char* const kManager =
    "<documentmanager name=\"Main\" type=\"mdi\">\n"
    "<documenttypes>\n"
    "<doctype name=\"Song\" class=\"TestDocumentClass\">\n"
    "<elements>\n"
    "<element name=\"bypass\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"3\">\n"
    "</element>\n"
    "<element name=\"gain\" class=\"ZElementClass\" type=\"ZFLOAT\">\n"
    "</element>\n"
    "</elements>\n"
    "</doctype>\n"
    "</documenttypes>\n"
    "</documentmanager>\n";

// Adds what binding needs to the command fixture: a document type with one discrete and one float
// element, and a window manager. The base SetUp runs first, so the message registry exists before
// a command is parsed.
class ZCommandBindingTest : public ZCommandListTest {
 protected:
  void SetUp() override {
    ZCommandListTest::SetUp();
    app.AddDocumentManager(ParseXML(kManager));
    // The manager's type is "mdi", and opening a document in that mode raises when there is no
    // window manager.
    app.InstallWindowManager();
  }

  // Call Use before this, because opening a document makes the command list bind its commands to
  // the new current document. The queue is drained at the end, so posted notices are delivered by
  // the time the document is returned.
  boost::shared_ptr<ZDocument> Open() {
    ZDocumentManager* manager = app.GetDocumentManager();
    boost::shared_ptr<ZDocument> document = manager->GetDocumentType(0)->Create(&app);
    manager->OpenDocument(document);
    app.DispatchAll();
    return document;
  }

  // Gives an empty pointer when the document has no element of that name, so callers must pass one
  // that exists before dereferencing the result.
  boost::shared_ptr<ZElement> ElementOf(boost::shared_ptr<ZDocument> document, const char* name) {
    boost::shared_ptr<ZElement> element;
    document->FindElement(ZString(name), element);
    return element;
  }
};

TEST_F(ZCommandBindingTest, TheCheckMarkFollowsTheBoundElementOfTheCurrentDocument) {
  Use(Command("bypass", "<element target=\"bypass\">\n</element>\n"));
  boost::shared_ptr<ZDocument> document = Open();
  CommandPtr command = Find("bypass");
  // Binding reads the element at once: its value 3 is not zero, so the command is checked without
  // any change having happened.
  EXPECT_TRUE(command->IsChecked());

  boost::shared_ptr<ZElement> bypass = ElementOf(document, "bypass");
  bypass->SetDiscrete(0, false);
  // The command learns of the new value through a posted notice, so the deferred change is flushed
  // and the queue emptied before the mark is compared.
  document->FlushDeferredChanges();
  app.DispatchAll();
  EXPECT_FALSE(command->IsChecked());

  ElementOf(document, "gain")->AddObserver(command.get());
  ElementOf(document, "gain")->NotifyChanged(nullptr, false);
  // The bound element already holds 5 when the notice from "gain" is delivered. A command that
  // reread its element on whatever notice came in would turn checked here, so the unchanged mark
  // shows that it looks at the sender.
  bypass->SetDiscrete(5, true);
  app.DispatchAll();
  EXPECT_FALSE(command->IsChecked()) << "another element's change changes nothing";
  ElementOf(document, "gain")->RemoveObserver(command.get());
}

// The command follows one document at a time. Opening the second moves its observer from the first
// document's element to the second's, so the counts are 0 and 1 and not 1 and 1.
TEST_F(ZCommandBindingTest, ACommandRebindsToEachNewCurrentDocument) {
  Use(Command("bypass", "<element target=\"bypass\">\n</element>\n"));
  boost::shared_ptr<ZDocument> first = Open();
  boost::shared_ptr<ZDocument> second = Open();
  EXPECT_EQ(ElementOf(first, "bypass")->CountObservers(), 0);
  EXPECT_EQ(ElementOf(second, "bypass")->CountObservers(), 1);
}

// The binding takes the element's name from the "target" attribute, so a "name" attribute binds
// nothing. An unknown element and an empty document pointer are accepted too, and the command
// simply stays unchecked.
TEST_F(ZCommandBindingTest, ANameInTheWrongAttributeOrNoSuchElementLeavesTheCommandUnbound) {
  Use(Command("byName", "<element name=\"bypass\">\n</element>\n") +
      Command("missing", "<element target=\"nothing\">\n</element>\n"));
  boost::shared_ptr<ZDocument> document = Open();
  EXPECT_FALSE(Find("byName")->IsChecked());
  EXPECT_FALSE(Find("missing")->IsChecked());
  EXPECT_EQ(ElementOf(document, "bypass")->CountObservers(), 0);
  Find("missing")->BindElement(boost::shared_ptr<ZDocument>());
  EXPECT_FALSE(Find("missing")->IsChecked());
}

TEST_F(ZCommandBindingTest, BindingToAnElementThatIsNotDiscreteRaises) {
  Use(Command("gain", "<element target=\"gain\">\n</element>\n"));
  ZDocumentManager* manager = app.GetDocumentManager();
  // The document is created but not opened, since opening it would bind the command and raise
  // before the call that is measured here.
  boost::shared_ptr<ZDocument> document = manager->GetDocumentType(0)->Create(&app);
  EXPECT_EQ(Raised([&] { Find("gain")->BindElement(document); }),
            "-1 GetDiscrete() called on a non discrete element.");
}

// A destroyed command used to stay among its element's observers, so the element's next change
// was posted to a handler that no longer existed; the command now leaves the element as it goes.
TEST_F(ZCommandBindingTest, ADestroyedCommandStopsObservingItsElement) {
  Use(Command("bypass", "<element target=\"bypass\">\n</element>\n"));
  boost::shared_ptr<ZDocument> document = Open();
  boost::shared_ptr<ZElement> bypass = ElementOf(document, "bypass");
  // No pointer to the command is kept in this test. A shared pointer from Find would hold the
  // command alive past the replacement of the list, and it would go on observing.
  ASSERT_EQ(bypass->CountObservers(), 1);
  Use("");  // the new list replaces the old one and its commands
  EXPECT_EQ(bypass->CountObservers(), 0);
  bypass->NotifyChanged(nullptr, false);
  app.DispatchAll();
}

TEST_F(ZCommandListTest, MenuOpeningAndUnknownMessagesChangeNothing) {
  ZCommandList* list = Use(Command("c", ""));
  // A menu that opens, a quit request and an element change from no bound element run no command
  // and alter no state.
  list->HandleZMessage(Message(ZMENUINIT));
  list->HandleZMessage(Message(ZQUIT));
  list->HandleZMessage(Message(ZELEMENTCHANGED));
  EXPECT_TRUE(app.log.empty());
  EXPECT_TRUE(Find("c")->IsEnabled());
  EXPECT_FALSE(Find("c")->IsChecked());
}

TEST_F(ZCommandListTest, AListOfAnotherTagIsEmpty) {
  // A wrong root tag gives a list without commands and raises nothing, unlike a document manager,
  // which refuses a wrong tag with an exception.
  ZCommandList other(ParseXML("<commands>\n" + Command("c", "") + "</commands>\n"), &app);
  EXPECT_EQ(other.CountCommands(), 0);
}

}  // namespace
