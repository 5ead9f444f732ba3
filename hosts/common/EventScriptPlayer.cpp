#include "EventScriptPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

#include "OutputFile.h"
#include "carbon/HostSimulator.h"
#include "carbon/NibDialogScript.h"

namespace tarvo {
namespace host {

namespace {

Point At(const ScriptPoint& point) { return Point{int16_t(point.y), int16_t(point.x)}; }

}  // namespace

EventScriptPlayer::EventScriptPlayer(WindowRef window, Hooks hooks) : fWindow(window), fHooks(std::move(hooks)) {
  if (!fHooks.advance) fHooks.advance = [](double seconds) { carbon::Run(seconds); };
  if (!fHooks.snapshot) fHooks.snapshot = [this](const std::string& path) { WriteSnapshot(fWindow, path); };
  if (!fHooks.update) fHooks.update = [] { carbon::Update(); };
}

void EventScriptPlayer::Play(const EventScript& script) {
  for (const ScriptAction& action : script.Actions()) Play(action);
}

void EventScriptPlayer::Play(const ScriptAction& action) {
  switch (action.kind) {
    case ScriptAction::kAt:
      if (action.seconds > fScriptTime) fHooks.advance(action.seconds - fScriptTime);
      fScriptTime = std::max(fScriptTime, action.seconds);
      break;
    case ScriptAction::kWait:
      fHooks.advance(action.seconds);
      fScriptTime += action.seconds;
      break;
    case ScriptAction::kPress:
      carbon::Click(fWindow, At(action.from), action.modifiers, action.count);
      break;
    case ScriptAction::kClick:
      carbon::Click(fWindow, At(action.from), action.modifiers, action.count);
      carbon::Release(fWindow, At(action.from), action.modifiers);
      break;
    case ScriptAction::kDoubleClick:
      for (UInt32 count : {1u, 2u}) {
        carbon::Click(fWindow, At(action.from), action.modifiers, count);
        carbon::Release(fWindow, At(action.from), action.modifiers);
      }
      break;
    case ScriptAction::kRelease:
      carbon::Release(fWindow, At(action.from));
      break;
    case ScriptAction::kMove:
    case ScriptAction::kDragMove:
      carbon::MoveMouse(fWindow, At(action.from), 0, action.kind == ScriptAction::kDragMove);
      break;
    case ScriptAction::kDrag: {
      carbon::Click(fWindow, At(action.from), action.modifiers);
      for (int step = 1; step <= action.steps; ++step) {
        const ScriptPoint p{action.from.x + (action.to.x - action.from.x) * step / action.steps,
                            action.from.y + (action.to.y - action.from.y) * step / action.steps};
        carbon::MoveMouse(fWindow, At(p), action.modifiers, true);
        fHooks.update();
      }
      carbon::Release(fWindow, At(action.to), action.modifiers);
      break;
    }
    case ScriptAction::kWheel:
      carbon::TurnWheel(fWindow, At(action.from), EventMouseWheelAxis(action.axis), action.delta);
      break;
    case ScriptAction::kKey:
      SetUserFocusWindow(fWindow);
      for (unsigned char character : action.text) carbon::PressKey(character, action.keyCode, action.modifiers);
      break;
    case ScriptAction::kSize: {
      Rect content;
      GetWindowBounds(fWindow, kWindowContentRgn, &content);
      carbon::ChangeBounds(fWindow, Rect{content.top, content.left, int16_t(content.top + action.height),
                                         int16_t(content.left + action.width)});
      break;
    }
    case ScriptAction::kDialogConfirm:
      carbon::NibDialogScript::Push(action.typesText ? carbon::NibDialogAnswer::Confirm(action.text)
                                                     : carbon::NibDialogAnswer::Confirm());
      break;
    case ScriptAction::kDialogCancel:
      carbon::NibDialogScript::Push(carbon::NibDialogAnswer::Cancel());
      break;
    case ScriptAction::kSnapshot:
      fHooks.update();
      fHooks.snapshot(action.text);
      break;
  }
  fHooks.update();
}

void EventScriptPlayer::WriteSnapshot(WindowRef window, const std::string& path) {
  OutputFile output(path, std::cout);
  char scratch[] = "/tmp/tarvo-snapshot-XXXXXX";
  const int descriptor = mkstemp(scratch);
  if (descriptor < 0) throw std::runtime_error("cannot write '" + path + "': no temporary file");
  close(descriptor);
  const bool drawn = carbon::WriteWindowPNG(window, scratch);
  std::ifstream in(scratch, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(scratch);
  if (!drawn || bytes.empty()) throw std::runtime_error("cannot write '" + path + "': the window could not be drawn");
  output.Write(bytes.data(), bytes.size());
  output.Commit();
}

}  // namespace host
}  // namespace tarvo
