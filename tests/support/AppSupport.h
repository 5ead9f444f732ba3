// Applications, managers and documents that record what reaches them, for the tests of the
// application object, documents, document managers and commands. Every record goes to one event
// log as "<who> <what>", so a test reads the order in which things happened.
#pragma once

#include "TestSupport.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LooperSupport.h"
#include "ZApp.h"
#include "ZAudioManager.h"
#include "ZDocument.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZPreferenceManager.h"
#include "ZStandardCreator.h"
#include "ZString.h"
#include "ZWindowManager.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

namespace tarvo {
namespace test {

typedef std::vector<std::string> EventLog;

// The name of the messages these tests see; other ids as their number.
inline std::string MessageName(int32_t what) {
  switch (what) {
    case ZABOUT: return "ZABOUT";
    case ZDOCUMENTCHANGED: return "ZDOCUMENTCHANGED";
    case ZDOCUMENTCLOSED: return "ZDOCUMENTCLOSED";
    case ZDOCUMENTNEW: return "ZDOCUMENTNEW";
    case ZDOCNEXT: return "ZDOCNEXT";
    case ZDOCPREV: return "ZDOCPREV";
    case ZDOCCLOSE: return "ZDOCCLOSE";
    case ZDOCSELECT: return "ZDOCSELECT";
    case ZELEMENTCHANGED: return "ZELEMENTCHANGED";
    case ZATTACHEDTOELEMENT: return "ZATTACHEDTOELEMENT";
    case ZFILEOPEN: return "ZFILEOPEN";
    case ZQUIT: return "ZQUIT";
    case ZSHOWDIALOG: return "ZSHOWDIALOG";
    case ZSHOWSYSDIALOG: return "ZSHOWSYSDIALOG";
    case ZENABLE: return "ZENABLE";
    case ZDISABLE: return "ZDISABLE";
    case ZDOCUMENTLOADED: return "ZDOCUMENTLOADED";
    case ZUNDO: return "ZUNDO";
    default: return std::to_string(what);
  }
}

// A message of that id with no items.
inline boost::shared_ptr<ZMessage> Message(int32_t what) { return boost::shared_ptr<ZMessage>(new ZMessage(what)); }

// A message of that id with one text item.
inline boost::shared_ptr<ZMessage> WithText(int32_t what, const char* item, const char* text) {
  boost::shared_ptr<ZMessage> message = Message(what);
  message->AddItem(item, boost::shared_ptr<ZString>(new ZString(text)));
  return message;
}

// An audio manager that notes the fill being stopped and started and every message it gets.
class RecordingAudioManager : public ZAudioManager {
 public:
  RecordingAudioManager(ZApp* app, EventLog* log) : ZAudioManager(boost::shared_ptr<ZXMLElement>(), app), log(log) {}
  void StopFill() override {
    filling = false;
    log->push_back("audio StopFill");
  }
  void StartFill() override {
    filling = true;
    log->push_back("audio StartFill");
  }
  void CreateEngine(boost::shared_ptr<ZString>, boost::shared_ptr<ZString>, boost::shared_ptr<ZString>, float inputRate,
                    int inputChannels, int inputBits, float outputRate, int outputChannels, int outputBits) override {
    log->push_back("audio CreateEngine " + std::to_string(int(inputRate)) + " " + std::to_string(inputChannels) + " " +
                   std::to_string(inputBits) + " " + std::to_string(int(outputRate)) + " " +
                   std::to_string(outputChannels) + " " + std::to_string(outputBits));
  }
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override { log->push_back("audio " + MessageName(message->what)); }
  bool filling = true;

 private:
  EventLog* log;
};

// A window manager without windows that notes what it is asked and told.
class RecordingWindowManager : public ZWindowManager {
 public:
  RecordingWindowManager(ZApp* app, EventLog* log) : ZWindowManager(boost::shared_ptr<ZXMLElement>(), app), log(log) {}
  boost::shared_ptr<ZWindow> GetWindowAt(int32_t index) override {
    log->push_back("windows GetWindowAt " + std::to_string(index));
    return boost::shared_ptr<ZWindow>();
  }
  int32_t GetCurrentWindowIndex() override { return currentIndex; }
  void InvalidateAllWindows() override { log->push_back("windows InvalidateAllWindows"); }
  void DumpWindows(int32_t) override { log->push_back("windows DumpWindows"); }
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    log->push_back("windows " + MessageName(message->what));
    if (onMessage) onMessage(message);
  }
  int32_t currentIndex = 0;
  std::function<void(boost::shared_ptr<ZMessage>)> onMessage;

 private:
  EventLog* log;
};

// A preference manager that notes the messages it gets.
class RecordingPreferenceManager : public ZPreferenceManager {
 public:
  RecordingPreferenceManager(ZApp* app, EventLog* log)
      : ZPreferenceManager(ParseXML("<preferencemanager>\n<documentmanager name=\"prefs\">\n</documentmanager>\n"
                                    "</preferencemanager>\n"),
                           app),
        log(log) {}
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override { log->push_back("prefs " + MessageName(message->what)); }

 private:
  EventLog* log;
};

// A document that notes its hooks and the messages it gets, and refuses to close when told to.
// Registered as "TestDocumentClass"; its log is the application's.
class TestDocument : public ZDocument {
 public:
  TestDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    Note(MessageName(message->what));
    ZDocument::HandleZMessage(message);
  }
  void OnElementChanged(ZElement* element) override { Note(std::string("changed ") + (element ? element->GetName() : "null")); }
  bool CanClose() override {
    Note(refuse ? "refuses" : "closes");
    return !refuse;
  }
  void OnCreated() override { Note("created"); }
  bool refuse = false;

 private:
  void Note(const std::string& what) {
    if (log) log->push_back(std::string(GetName()) + " " + what);
  }
  EventLog* log;
};

// An application whose managers record what reaches them. Test documents are made through its
// class registry as "TestDocumentClass".
class ShellApp : public TestApp {
 public:
  ShellApp() { GetClassRegistry()->Register("TestDocumentClass", new ZStandardCreator<TestDocument>(this)); }
  RecordingAudioManager* InstallAudioManager() {
    auto* manager = new RecordingAudioManager(this, &log);
    SetAudioManager(manager);
    return manager;
  }
  RecordingWindowManager* InstallWindowManager() {
    auto* manager = new RecordingWindowManager(this, &log);
    SetWindowManager(manager);
    return manager;
  }
  RecordingPreferenceManager* InstallPreferenceManager() {
    auto* manager = new RecordingPreferenceManager(this, &log);
    SetPreferenceManager(manager);
    return manager;
  }
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    if (message->what == ZDOCUMENTLOADED || message->what == ZABOUT) log.push_back("app " + MessageName(message->what));
    ZApp::HandleZMessage(message);
  }
  using ZApp::SetInHost;

  EventLog log;
};

inline TestDocument::TestDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZDocument(xml, app), log(nullptr) {
  if (auto* shell = dynamic_cast<ShellApp*>(app)) log = &shell->log;
}

}  // namespace test
}  // namespace tarvo
