#include "EventScriptPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

#include "OutputFile.h"
#include "WalkedName.h"
#include "ScratchFile.h"
#include "carbon/AlertRecorder.h"
#include "carbon/HostSimulator.h"
#include "carbon/NavScript.h"
#include "carbon/NibDialogScript.h"
#include "carbon/PopUpScript.h"

namespace tarvo {
namespace host {

namespace {

Point At(const ScriptPoint& point) { return Point{int16_t(point.y), int16_t(point.x)}; }

[[noreturn]] void Fail(const ScriptAction& action, const std::string& what) {
  throw EventScriptError("script line " + std::to_string(action.line) + ": " + what);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The path a file dialog's answer gives where no descriptor names it: the folder the walk of
// `path` ended in, absolute (from the current folder for a walk that stayed below it), and the name
// there; as given where the walk found no folder (the dialog's client then fails to open or write
// it).
std::string AnswerPath(const std::string& path, const WalkedName& walked) {
  const posix::PathEnd& end = walked.End();
  if (!end.folder) return path;
  std::string folder = end.folderPath;
  if (folder.empty() || folder[0] != '/') {
    char current[PATH_MAX];
    if (!getcwd(current, sizeof current)) return path;
    folder = folder.empty() ? std::string(current) : posix::Join(current, folder);
  }
  return posix::Join(folder, end.name);
}

// A copy of `descriptor`, or -1.
int Copy(const posix::Descriptor& descriptor) { return descriptor ? fcntl(descriptor.Get(), F_DUPFD_CLOEXEC, 0) : -1; }

// The answer through `held`, a descriptor of what the walk found (owned here), and `name` in it:
// the system's link to the descriptor; `fallback` where there is none.
EventScriptPlayer::DialogFile Through(int held, const std::string& name, const std::string& fallback) {
  auto descriptor = std::make_shared<const posix::Descriptor>(held);
  const std::string link = held >= 0 ? posix::DescriptorPath(held) : std::string();
  if (link.empty()) return {fallback, nullptr};
  return {name.empty() ? link : posix::Join(link, name), descriptor};
}

// An open dialog's answer: the very file the walk of `path` found, or the descriptor the name
// stands for (a copy, while it refers to what it did when walked).
EventScriptPlayer::DialogFile OpenAnswer(const std::string& path, const WalkedName& walked) {
  std::string reason;
  const int held =
      walked.NamedDescriptor() >= 0 ? walked.CopyDescriptor(O_RDONLY, &reason) : Copy(walked.End().file);
  return Through(held, std::string(), AnswerPath(path, walked));
}

// A save dialog's answer: the folder the walk of `path` found, and the name there.
EventScriptPlayer::DialogFile SaveAnswer(const std::string& path, const WalkedName& walked) {
  return Through(Copy(walked.End().folder), walked.End().name, AnswerPath(path, walked));
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The actions that a person does to the window, after which the host's main thread settles.
bool ActsOnTheWindow(ScriptAction::Kind kind) {
  switch (kind) {
    case ScriptAction::kPress:
    case ScriptAction::kClick:
    case ScriptAction::kDoubleClick:
    case ScriptAction::kRelease:
    case ScriptAction::kMove:
    case ScriptAction::kDragMove:
    case ScriptAction::kDrag:
    case ScriptAction::kWheel:
    case ScriptAction::kKey:
    case ScriptAction::kSize:
    case ScriptAction::kChoose:
      return true;
    default:
      return false;
  }
}

// The actions that end with the button's release.
bool LetsTheButtonGo(ScriptAction::Kind kind) {
  switch (kind) {
    case ScriptAction::kClick:
    case ScriptAction::kDoubleClick:
    case ScriptAction::kRelease:
    case ScriptAction::kDrag:
    case ScriptAction::kChoose:
      return true;
    default:
      return false;
  }
}

// Seconds for a message: "0.25".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// The popup's items, quoted, for a message.
std::string ItemList(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items)
    if (!item.empty() && item != "-") list += (list.empty() ? "\"" : ", \"") + item + "\"";
  return list.empty() ? "no items" : list;
}

}  // namespace

EventScriptPlayer::EventScriptPlayer(WindowRef window) : EventScriptPlayer(window, Hooks()) {}

EventScriptPlayer::EventScriptPlayer(WindowRef window, Hooks hooks) : fWindow(window), fHooks(std::move(hooks)) {
  if (!fHooks.advance) fHooks.advance = [](double seconds) { carbon::Run(seconds); };
  if (!fHooks.walked)
    fHooks.walked = [](const std::string& path) { return std::make_shared<const WalkedName>(path); };
  if (!fHooks.snapshot)
    fHooks.snapshot = [this](const std::string& path) { WriteSnapshot(fWindow, path, fHooks.walked(path)); };
  if (!fHooks.update) fHooks.update = [] { carbon::Update(); };
  if (!fHooks.warn) fHooks.warn = [](const std::string& line) { std::cerr << "warning: " << line << "\n"; };
}

void EventScriptPlayer::Play(const EventScript& script) {
  // However the script ends, the answers it queued that no dialog took are taken back, so that no
  // later dialog of the process (a later command's) gets them.
  struct Withdrawal {
    const EventScriptPlayer& player;
    ~Withdrawal() {
      carbon::NavScript::Withdraw(player.CountUnused(player.fFileAnswers, carbon::NavScript::Pending()));
      carbon::NibDialogScript::Withdraw(player.CountUnused(player.fDialogAnswers, carbon::NibDialogScript::Pending()));
    }
  } withdrawal{*this};
  for (const ScriptAction& action : script.Actions()) Play(action);
  const Answer* file = Unused(fFileAnswers, carbon::NavScript::Pending());
  const Answer* dialog = Unused(fDialogAnswers, carbon::NibDialogScript::Pending());
  const Answer* unused = !file ? dialog : !dialog ? file : file->line < dialog->line ? file : dialog;
  if (unused)
    throw EventScriptError("script line " + std::to_string(unused->line) + ": no dialog took the answer \"" +
                           unused->words + "\"");
}

void EventScriptPlayer::Play(const ScriptAction& action) {
  fLine = action.line;
  const DialogsBefore before{carbon::NavScript::Pending(), carbon::NavScript::Runs().size(),
                             carbon::AlertRecorder::Alerts().size(), carbon::NibDialogScript::Pending(),
                             carbon::NibDialogScript::Runs().size()};
  Act(action);
  fHooks.update();
  if (action.kind == ScriptAction::kPress) fButtonDown = true;
  if (LetsTheButtonGo(action.kind)) fButtonDown = false;
  if (!ActsOnTheWindow(action.kind)) return;
  // A gesture is settled once it is whole: a press held for a drag or a release to come is not
  // held any longer than the script says (a held scroll arrow repeats).
  if (fHooks.settle > 0.0 && !fButtonDown) {
    fHooks.advance(fHooks.settle);
    fScriptTime += fHooks.settle;
    fHooks.update();
  }
  CheckFileAnswers(action, before);
}

void EventScriptPlayer::Act(const ScriptAction& action) {
  switch (action.kind) {
    case ScriptAction::kAt:
      if (action.seconds > fScriptTime) fHooks.advance(action.seconds - fScriptTime);
      // Times added up from decimal fractions (wait 0.1, wait 0.2, at 0.3) may pass by a rounding.
      if (action.seconds < fScriptTime - 1e-9)
        fHooks.warn("script line " + std::to_string(action.line) + ": at " + Seconds(action.seconds) +
                    " has passed: the lines before it took until " + Seconds(fScriptTime) + " s, and it plays now");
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
      fDialogAnswers.push_back({action.line, "dialog ok" + (action.typesText ? " " + action.text : ""), "", false});
      break;
    case ScriptAction::kDialogCancel:
      carbon::NibDialogScript::Push(carbon::NibDialogAnswer::Cancel());
      fDialogAnswers.push_back({action.line, "dialog cancel", "", false});
      break;
    case ScriptAction::kSnapshot:
      fHooks.update();
      fHooks.snapshot(action.text);
      break;
    case ScriptAction::kChoose: {
      const uint64_t openings = carbon::PopUpScript::CountOpenings();
      carbon::PopUpScript::ChooseText(action.text);
      carbon::Click(fWindow, At(action.from), action.modifiers);
      carbon::Release(fWindow, At(action.from), action.modifiers);
      if (carbon::PopUpScript::CountOpenings() == openings) {
        carbon::PopUpScript::ClearPending();
        Fail(action, "choose: the click at " + std::to_string(action.from.x) + " " + std::to_string(action.from.y) +
                         " opened no popup menu");
      }
      const carbon::PopUpScript::Opening opened = carbon::PopUpScript::Openings().back();
      if (opened.chosen == 0)
        Fail(action, "choose: the popup menu has no item \"" + action.text + "\" (it has " + ItemList(opened.items) + ")");
      break;
    }
    case ScriptAction::kFileOpen: {
      const DialogFile answer = OpenAnswer(action.text, *fHooks.walked(action.text));
      carbon::NavScript::Push(carbon::NavAnswer::Choose({answer.path}));
      fFileAnswers.push_back({action.line, "dialog open " + action.text, action.text, false, answer.held});
      break;
    }
    case ScriptAction::kFileSave: {
      const DialogFile answer = SaveAnswer(action.text, *fHooks.walked(action.text));
      carbon::NavScript::Push(carbon::NavAnswer::Save(FolderOf(answer.path), BaseOf(answer.path)));
      fFileAnswers.push_back({action.line, "dialog save " + action.text, action.text, true, answer.held});
      break;
    }
  }
}

void EventScriptPlayer::CheckEveryDialogAnswered(const ScriptAction& action, const DialogsBefore& before) {
  // Each dialog the action opened took one answer, or found none and was cancelled.
  const std::vector<carbon::NavRecord> runs = carbon::NavScript::Runs();
  const size_t fileAnswersTaken = before.answers - std::min(before.answers, carbon::NavScript::Pending());
  if (runs.size() > before.runs + fileAnswersTaken) {
    const bool save = runs[before.runs + fileAnswersTaken].save;
    Fail(action, std::string(save ? "a save dialog came, and no \"dialog save\" line answered it: nothing was saved"
                                  : "an open dialog came, and no \"dialog open\" line answered it: nothing was opened"));
  }
  const size_t dialogAnswersTaken =
      before.dialogAnswers - std::min(before.dialogAnswers, carbon::NibDialogScript::Pending());
  if (carbon::NibDialogScript::Runs().size() > before.dialogRuns + dialogAnswersTaken)
    Fail(action, "a dialog came, and no \"dialog ok\" or \"dialog cancel\" line answered it: it was cancelled");
}

void EventScriptPlayer::CheckFileAnswers(const ScriptAction& action, const DialogsBefore& before) const {
  const size_t pending = carbon::NavScript::Pending();
  if (pending >= before.answers) return CheckEveryDialogAnswered(action, before);
  // The dialogs this action opened took the answers pending before it, one each, in order; a
  // dialog that took an answer of the other kind was cancelled.
  const std::vector<carbon::NavRecord> runs = carbon::NavScript::Runs();
  const size_t firstTaken = fFileAnswers.size() - CountUnused(fFileAnswers, before.answers);
  for (size_t i = 0; i < before.answers - pending && firstTaken + i < fFileAnswers.size() &&
                     before.runs + i < runs.size();
       ++i) {
    const Answer& taken = fFileAnswers[firstTaken + i];
    if (runs[before.runs + i].save == taken.saves) continue;
    Fail(action, std::string(taken.saves ? "an open" : "a save") + " dialog came, and its answer \"" + taken.words +
                     "\" (script line " + std::to_string(taken.line) + ") is for " +
                     (taken.saves ? "a save dialog: nothing was opened" : "an open dialog: nothing was saved"));
  }
  CheckEveryDialogAnswered(action, before);
  const std::vector<carbon::RecordedAlert> alerts = carbon::AlertRecorder::Alerts();
  if (alerts.size() <= before.alerts) return;
  const Answer* taken = Unused(fFileAnswers, before.answers);
  std::string said;
  for (size_t i = before.alerts; i < alerts.size(); ++i) {
    said += (said.empty() ? "\"" : "; \"") + alerts[i].message + "\"";
    if (!alerts[i].explanation.empty()) said += ": " + alerts[i].explanation;
  }
  std::replace(said.begin(), said.end(), '\n', ' ');
  const std::string answer = taken ? std::string(taken->saves ? "saving '" : "opening '") + taken->file + "' (" +
                                         (taken->saves ? "dialog save" : "dialog open") + ", script line " +
                                         std::to_string(taken->line) + ")"
                                   : std::string("the file dialog's answer");
  Fail(action, answer + " failed: " + said);
}

size_t EventScriptPlayer::CountUnused(const std::vector<Answer>& queued, size_t pending) {
  return std::min(pending, queued.size());
}

const EventScriptPlayer::Answer* EventScriptPlayer::Unused(const std::vector<Answer>& queued, size_t pending) {
  const size_t unused = CountUnused(queued, pending);
  return unused == 0 ? nullptr : &queued[queued.size() - unused];
}

void EventScriptPlayer::WriteSnapshot(WindowRef window, const std::string& path,
                                      const std::shared_ptr<const WalkedName>& name) {
  OutputFile output(path, name, std::cout);
  WriteDrawnPicture(output, [&](const std::string& scratch) { return carbon::WriteWindowPNG(window, scratch); });
}

}  // namespace host
}  // namespace tarvo
