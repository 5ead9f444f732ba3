// Views and an application that record what reaches them, for the tests of views and windows.
// Every record goes to the application's log as "<view> <what>", so a test reads the order in
// which hooks ran. Recording views are made by code or through the class registry as
// "RecordingViewClass".
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "AppSupport.h"
#include "LooperSupport.h"
#include "ZMessage.h"
#include "ZStandardCreator.h"
#include "ZView.h"
#include "ZWindow.h"
#include "carbon/HelpManager.h"

namespace tarvo {
namespace test {

class ViewApp;

class RecordingView : public ZView {
 public:
  RecordingView(const char* name, const ZRect& frame, ZApp* app, uint32_t flags = 0);
  RecordingView(boost::shared_ptr<ZXMLElement> xml, ZApp* app);

  ZString GetClassNameString() override { return ZString("RecordingViewClass"); }
  void ElementChanged(ZElementId) override { Note("ElementChanged"); }
  void AttachedToWindow() override { Note("AttachedToWindow"); }
  void DetachedFromWindow() override { Note("DetachedFromWindow"); }
  void DocumentChanged() override { Note("DocumentChanged"); }
  void DocumentClosed() override { Note("DocumentClosed"); }
  void Shown() override { Note("Shown"); }
  void Hidden() override { Note("Hidden"); }
  void MouseDoubleClick(ZPoint p) override { Note("MouseDoubleClick " + At(p)); }
  void MouseDown(ZPoint p, uint32_t mods) override { Note("MouseDown " + At(p) + " " + std::to_string(mods)); }
  void MouseUp(ZPoint p, uint32_t mods) override { Note("MouseUp " + At(p) + " " + std::to_string(mods)); }
  void MouseMoved(ZPoint p, uint32_t mods) override { Note("MouseMoved " + At(p)); }
  void MouseEntered(ZPoint p) override { Note("MouseEntered " + At(p)); }
  void MouseLeft() override { Note("MouseLeft"); }
  void MouseWheel(ZPoint p, uint32_t mods, uint16_t axis, int32_t delta) override {
    Note("MouseWheel " + At(p) + " " + std::to_string(axis) + " " + std::to_string(delta));
  }
  bool HandleTimer(EventLoopTimerRef) override {
    Note("Timer");
    return stopTimers;
  }
  void Layout() override { Note("Layout"); }
  void Animate() override { Note("Animate"); }
  void SpareViewHookA() override { Note("SpareViewHookA"); }
  void SpareViewHookB() override { Note("SpareViewHookB"); }
  void SetFocus(bool take) override {
    Note(take ? "SetFocus true" : "SetFocus false");
    ZView::SetFocus(take);
  }

  static std::string At(ZPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

  bool stopTimers = false;

 private:
  void Note(const std::string& what);
};

// An application whose class registry makes recording views and that logs the messages a window
// hands it.
class ViewApp : public TestApp {
 public:
  ViewApp() { GetClassRegistry()->Register("RecordingViewClass", new ZStandardCreator<RecordingView>(this)); }
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    log.push_back("app " + MessageName(message->what));
    ZApp::HandleZMessage(message);
  }
  EventLog log;
};

inline RecordingView::RecordingView(const char* name, const ZRect& frame, ZApp* app, uint32_t flags)
    : ZView(name, frame, app, flags) {}
inline RecordingView::RecordingView(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZView(xml, app) {}
inline void RecordingView::Note(const std::string& what) {
  if (auto* app = dynamic_cast<ViewApp*>(GetApp())) app->log.push_back(std::string(GetName()) + " " + what);
}

// A view shared by the test, named, at `frame`.
inline boost::shared_ptr<RecordingView> MakeView(ViewApp& app, const char* name, const ZRect& frame,
                                                 uint32_t flags = 0) {
  return boost::shared_ptr<RecordingView>(new RecordingView(name, frame, &app, flags));
}

inline boost::shared_ptr<ZMessage> MouseMessage(int what, ZPoint point, uint32_t mods = 1) {
  const char* item = what == ZMOUSEUP ? "UpPoint" : what == ZMOUSEMOVED ? "MovePoint" : "ClickPoint";
  boost::shared_ptr<ZMessage> message(new ZMessage(what));
  message->AddItem(item, point);
  message->AddItem("MouseMods", mods);
  return message;
}

// A window of the given size whose subviews are the `view` elements of `subviews`.
inline boost::shared_ptr<ZWindow> MakeWindow(ViewApp& app, const std::string& subviews = "", int width = 400,
                                             int height = 300, const std::string& attributes = "name=\"w\"") {
  const std::string xml = "<window " + attributes + ">\n<rect left=\"10\" top=\"20\" width=\"" + std::to_string(width) +
                          "\" height=\"" + std::to_string(height) + "\" />\n<subviews>\n" + subviews +
                          "</subviews>\n</window>\n";
  return boost::shared_ptr<ZWindow>(new ZWindow(ParseXML(xml), &app));
}

// A `view` element of a recording view named `name` at (left, top, width, height), with `inner`
// as its children.
inline std::string ViewXML(const std::string& name, int left, int top, int width, int height,
                           const std::string& inner = "", const std::string& attributes = "") {
  return "<view class=\"RecordingViewClass\" name=\"" + name + "\"" + attributes + ">\n<rect name=\"bounds\" left=\"" +
         std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" />\n" + inner + "</view>\n";
}

// The records of the log that start with one of the names, in order.
inline std::vector<std::string> Filter(const EventLog& log, const std::string& prefix) {
  std::vector<std::string> kept;
  for (const std::string& line : log)
    if (line.compare(0, prefix.size(), prefix) == 0) kept.push_back(line);
  return kept;
}

}  // namespace test
}  // namespace tarvo
