/*
 * Holds the queue of answers for scripted nib dialogs, the log of finished runs and a switch that
 * makes nibs appear missing. Answers go in at the back with Push and come out at the front with
 * Take, and each finished run is added with Record. All of it sits in one state object behind one
 * mutex that is not recursive, so a method here must not call another locking one while holding
 * it.
 */
#include "carbon/NibDialogScript.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace carbon {

namespace {

struct ScriptState {
  std::mutex lock;
  std::deque<NibDialogAnswer> answers;
  std::vector<NibDialogRun> runs;
  bool nibMissing = false;
};

ScriptState& State() {
  static ScriptState state;
  return state;
}

}  // namespace

NibDialogAnswer NibDialogAnswer::Confirm() { return Press(kCommandOK); }

// typesText is set apart from the text, so typing an empty text differs from typing nothing.
NibDialogAnswer NibDialogAnswer::Confirm(const std::string& text) {
  NibDialogAnswer answer = Confirm();
  answer.typesText = true;
  answer.text = text;
  return answer;
}

NibDialogAnswer NibDialogAnswer::Cancel() { return Press(kCommandCancel); }

NibDialogAnswer NibDialogAnswer::Press(OSType command) {
  NibDialogAnswer answer;
  answer.command = command;
  return answer;
}

void NibDialogScript::Push(const NibDialogAnswer& answer) {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.answers.push_back(answer);
}

size_t NibDialogScript::Pending() {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.answers.size();
}

void NibDialogScript::Withdraw(size_t count) {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // Removes from the back, capped at what is queued, so answers pushed earlier stay in place.
  state.answers.resize(state.answers.size() - std::min(count, state.answers.size()));
}

// The check and the removal share one lock, so two callers cannot get the same answer. On false,
// answer is left as it was.
bool NibDialogScript::Take(NibDialogAnswer& answer) {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (state.answers.empty()) return false;
  answer = state.answers.front();
  state.answers.pop_front();
  return true;
}

void NibDialogScript::Record(const NibDialogRun& run) {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.runs.push_back(run);
}

std::vector<NibDialogRun> NibDialogScript::Runs() {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // The copy is made before the lock is released.
  return state.runs;
}

void NibDialogScript::SetNibMissing(bool missing) {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.nibMissing = missing;
}

bool NibDialogScript::IsNibMissing() {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.nibMissing;
}

void NibDialogScript::Clear() {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.answers.clear();
  state.runs.clear();
  state.nibMissing = false;
}

}  // namespace carbon
