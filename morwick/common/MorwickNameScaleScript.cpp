/*
 * Keeps one shared queue of scripted answers, a log of runs and the missing-nib flag, all behind a
 * single mutex. Push adds at the back and Take removes from the front, so answers play in the
 * order given; Record appends to the log and Runs reads it. Clear resets all three together, so a
 * fresh script calls it before its first Push.
 */
#include "MorwickNameScaleScript.h"

#include <deque>
#include <mutex>

#include "MorwickNameScaleDialog.h"

namespace tarvo {

namespace {

struct ScriptState {
  std::mutex lock;
  std::deque<MorwickNameScaleScript::Answer> answers;
  std::vector<MorwickNameScaleScript::Run> runs;
  bool nibMissing = false;
};

// A static object rather than a leaked one: a bundle that carries this code and is unloaded
// leaves no allocation behind.
ScriptState& State() {
  // Initialised once on first use, even when threads race here, so the mutex exists before anyone
  // locks it.
  static ScriptState state;
  return state;
}

}  // namespace

MorwickNameScaleScript::Answer MorwickNameScaleScript::Answer::Confirm() {
  Answer answer;
  answer.command = MorwickNameScaleDialog::kCommandOK;
  return answer;
}

MorwickNameScaleScript::Answer MorwickNameScaleScript::Answer::Confirm(const ZString& name) {
  Answer answer = Confirm();
  // Set even for an empty name: this flag alone tells clearing the field from leaving it as it
  // stands.
  answer.typesName = true;
  answer.name = name;
  return answer;
}

MorwickNameScaleScript::Answer MorwickNameScaleScript::Answer::Cancel() { return Press(MorwickNameScaleDialog::kCommandCancel); }

MorwickNameScaleScript::Answer MorwickNameScaleScript::Answer::Press(OSType command) {
  Answer answer;
  answer.command = command;
  return answer;
}

void MorwickNameScaleScript::Push(const Answer& answer) {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.answers.push_back(answer);
}

size_t MorwickNameScaleScript::Pending() {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.answers.size();
}

bool MorwickNameScaleScript::Take(Answer& answer) {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // Returns at once instead of waiting for a Push, and leaves `answer` untouched.
  if (state.answers.empty()) return false;
  answer = state.answers.front();
  state.answers.pop_front();
  return true;
}

void MorwickNameScaleScript::Record(const Run& run) {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.runs.push_back(run);
}

std::vector<MorwickNameScaleScript::Run> MorwickNameScaleScript::Runs() {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // The copy is made before `hold` unlocks, so the caller can read it while other threads record.
  return state.runs;
}

void MorwickNameScaleScript::SetNibMissing(bool missing) {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.nibMissing = missing;
}

bool MorwickNameScaleScript::IsNibMissing() {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.nibMissing;
}

void MorwickNameScaleScript::Clear() {
  ScriptState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.answers.clear();
  state.runs.clear();
  state.nibMissing = false;
}

}  // namespace tarvo
