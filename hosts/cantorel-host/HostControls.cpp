#include "HostControls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "CommandLineValue.h"
#include "HostFailure.h"
#include "NearNames.h"
#include "SettingsChunk.h"
#include "SettingsText.h"

namespace tarvo {
namespace host {

using protools::ControlInfo;
using protools::Status;

namespace {

constexpr int32_t kLongestName = 255;
constexpr int32_t kLongestValueText = 31;

void Check(Status status, const std::string& what) {
  if (status != kDAENoErr)
    throw HostFailure(kHostBundleError, "the plug-in answered " + std::to_string(status) + " when asked " + what);
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Quoted(const std::vector<std::string>& texts) {
  std::string list;
  for (const std::string& text : texts) list += (list.empty() ? "\"" : ", \"") + text + "\"";
  return list;
}

bool IsDiscrete(const ControlInfo& info) { return info.kind != kDAEControl_Continuous; }

// The texts are "0", "1", ...: the plug-in shows nothing but the index.
bool JustIndexes(const HostControls::Control& control) {
  for (size_t k = 0; k < control.valueNames.size(); ++k)
    if (control.valueNames[k] != std::to_string(long(control.info.minimum) + long(k))) return false;
  return true;
}

bool SameStoredValue(const std::string& stored, double wanted, double tolerance) {
  double value = 0.0;
  return ParseNumber(stored, &value) && std::fabs(value - wanted) <= tolerance;
}

}  // namespace

bool ParseNumber(const std::string& text, double* number) {
  return CommandLineValue::Read(text, number) == CommandLineValue::kNumber;
}

bool ParseInteger(const std::string& text, int32_t* number) {
  double value = 0.0;
  if (!ParseNumber(text, &value) || value != std::floor(value) || value < INT32_MIN || value > INT32_MAX ||
      text.find_first_of(".eE") != std::string::npos)
    return false;
  *number = int32_t(value);
  return true;
}

HostControls::HostControls(protools::PlugInInstance& instance) : fInstance(instance) {
  std::vector<ControlInfo> infos;
  Check(instance.GetControls(&infos), "for its controls");
  for (const ControlInfo& info : infos) {
    Control control;
    control.info = info;
    control.names = NameForms(info.number);
    if (IsDiscrete(info)) {
      for (long index = long(info.minimum); index <= long(info.maximum); ++index) {
        int32_t value = 0;
        std::string text;
        Check(instance.NativeToControlValue(info.number, double(index), &value),
              "for a value of control " + std::to_string(info.number));
        Check(instance.GetControlValueString(info.number, value, &text, kLongestValueText),
              "to show a value of control " + std::to_string(info.number));
        control.valueNames.push_back(text);
      }
    }
    fControls.push_back(control);
  }
}

// The forms, longest first: each shorter one is the name for one character less than the last. A
// name of exactly that length that starts the last one is that form cut, and ends the list.
std::vector<std::string> HostControls::NameForms(int32_t number) const {
  std::vector<std::string> forms;
  std::string form;
  Check(fInstance.GetControlName(number, kLongestName, &form), "for the name of control " + std::to_string(number));
  while (!form.empty()) {
    forms.push_back(form);
    const size_t length = form.size() - 1;
    std::string shorter;
    if (length == 0 || fInstance.GetControlName(number, int32_t(length), &shorter) != kDAENoErr) break;
    if (shorter.size() == length && form.compare(0, length, shorter) == 0) break;
    form = shorter;
  }
  return forms;
}

const HostControls::Control* HostControls::Find(const std::string& name) const {
  for (const Control& control : fControls)
    for (const std::string& form : control.names)
      if (form == name) return &control;
  return FindByElement(name);
}

const HostControls::Control* HostControls::FindByElement(const std::string& element) const {
  for (const Control& control : fControls)
    if (!element.empty() && control.element == element) return &control;
  return nullptr;
}

std::vector<const HostControls::Control*> HostControls::Near(const std::string& name) const {
  std::vector<std::vector<std::string>> forms;
  for (const Control& control : fControls) {
    forms.push_back(control.names);
    if (!control.element.empty()) forms.back().push_back(control.element);
  }
  std::vector<const Control*> nearest;
  for (size_t index : NearNames::NearestOf(name, forms)) nearest.push_back(&fControls[index]);
  return nearest;
}

void HostControls::LearnElements(uint32_t chunkID) { LearnElements(chunkID, std::vector<std::string>{std::string()}); }

namespace {

using NearNames::Folded;

// How like the element's name a control's name is: the words of the name found in the element's
// name ("Correct Pitch" in "pitchCorrectionOnOff": 2), then how many characters the two share from
// their start ("Pitch Correcton Time" and "pitchCorrectionTime": 12).
std::pair<size_t, size_t> Likeness(const std::string& name, const std::string& element) {
  const std::string folded = Folded(element);
  size_t words = 0;
  std::istringstream in(name);
  for (std::string word; in >> word;) {
    word = Folded(word);
    if (word.size() >= 3 && folded.find(word) != std::string::npos) ++words;
  }
  const std::string whole = Folded(name);
  size_t shared = 0;
  while (shared < whole.size() && shared < folded.size() && whole[shared] == folded[shared]) ++shared;
  return {words, shared};
}

}  // namespace

const HostControls::Control* HostControls::LearnElement(uint32_t chunkID, const std::string& element) {
  LearnElements(chunkID, std::vector<std::string>{element});
  return element.empty() ? nullptr : FindByElement(element);
}

void HostControls::LearnElements(uint32_t chunkID, const std::vector<std::string>& elements) {
  std::vector<std::string> wanted;
  for (const std::string& element : elements)
    if (element.empty() || !FindByElement(element)) wanted.push_back(element);
  const auto unprobed = [this] {
    for (const Control& control : fControls)
      if (!control.probed && !control.info.isMasterBypass) return true;
    return false;
  };
  if (wanted.empty() || !unprobed()) return;
  std::vector<protools::ChunkInfo> chunks;
  Check(fInstance.GetChunks(&chunks), "for its chunks");
  bool offered = false;
  for (const protools::ChunkInfo& chunk : chunks) offered = offered || chunk.id == chunkID;
  std::vector<uint8_t> bytes;
  if (!offered || fInstance.GetChunk(chunkID, &bytes) != kDAENoErr) return;
  try {
    // Every probe puts its control back, so the chunk read before the first serves them all.
    const SettingsText before = SettingsText::Parse(SettingsChunk::FromBytes(bytes, "the settings chunk").Text());
    for (const std::string& element : wanted) {
      if (!element.empty() && FindByElement(element)) continue;
      // The controls not probed yet, those whose names are most like the element's first.
      std::vector<std::pair<std::pair<size_t, size_t>, size_t>> order;  // (likeness, control index)
      for (size_t i = 0; i < fControls.size(); ++i) {
        if (fControls[i].probed || fControls[i].info.isMasterBypass) continue;
        std::pair<size_t, size_t> best{0, 0};
        for (const std::string& name : fControls[i].names) best = std::max(best, Likeness(name, element));
        order.emplace_back(best, i);
      }
      std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (const auto& candidate : order) {
        Control& control = fControls[candidate.second];
        control.element = ProbeElement(control, chunkID, before);
        control.probed = true;
        if (!element.empty() && control.element == element) break;
      }
    }
  } catch (const std::runtime_error&) {
    // A chunk that holds no element states names no element.
    for (Control& control : fControls) control.probed = true;
  }
}

// The control is moved to another value (the next index, or the end of its range farther from where
// it is) and back; the element is the first stored state that changed to that value. A state that
// changed to anything else follows the control only by the plug-in's own rules. A chunk read back
// that holds no element states raises std::runtime_error.
std::string HostControls::ProbeElement(const Control& control, uint32_t chunkID, const SettingsText& before) {
  const ControlInfo& info = control.info;
  int32_t current = 0;
  double native = 0.0;
  if (fInstance.GetControlValue(info.number, &current) != kDAENoErr ||
      fInstance.ControlValueToNative(info.number, current, &native) != kDAENoErr)
    return std::string();
  double probe = 0.0;
  if (IsDiscrete(info)) {
    const long count = long(info.maximum) - long(info.minimum) + 1;
    probe = double(long(info.minimum) + (std::lround(native) - long(info.minimum) + 1) % std::max(count, 1L));
  } else {
    probe = std::fabs(native - info.minimum) > std::fabs(native - info.maximum) ? info.minimum : info.maximum;
  }
  int32_t probeValue = 0;
  if (fInstance.NativeToControlValue(info.number, probe, &probeValue) != kDAENoErr || probeValue == current)
    return std::string();

  std::vector<uint8_t> bytes;
  const bool moved = fInstance.SetControlValue(info.number, probeValue) == kDAENoErr;
  const bool read = moved && fInstance.GetChunk(chunkID, &bytes) == kDAENoErr;
  fInstance.SetControlValue(info.number, current);
  if (!read) return std::string();
  const SettingsText after =
      SettingsText::Parse(SettingsChunk::FromBytes(std::move(bytes), "the settings chunk").Text());
  if (before.States().size() != after.States().size()) return std::string();
  const double tolerance = IsDiscrete(info) ? 0.0 : 1e-4 * std::max(1.0, info.maximum - info.minimum);
  const char* wantedType = IsDiscrete(info) ? "ZDISCRETE" : "ZFLOAT";
  for (size_t i = 0; i < after.States().size(); ++i) {
    const SettingsText::State& state = after.States()[i];
    if (state.type == wantedType && state.value != before.States()[i].value &&
        SameStoredValue(state.value, probe, tolerance))
      return state.name;
  }
  return std::string();
}

HostControls::Value HostControls::ValueFor(const Control& control, const std::string& text) const {
  const ControlInfo& info = control.info;
  double given = 0.0, native = 0.0;
  const bool number = ParseNumber(text, &given);
  bool named = false;
  if (IsDiscrete(info)) {
    for (size_t k = 0; k < control.valueNames.size() && !named; ++k)
      if (control.valueNames[k] == text) {
        native = info.minimum + double(k);
        named = true;
      }
    // The nearest index of the list, as the plug-in takes a number for a list.
    const long count = long(info.maximum) - long(info.minimum) + 1;
    if (!named && number) native = info.minimum + double(CommandLineValue::NearestIndex(given - info.minimum, count));
  } else if (number) {
    native = CommandLineValue::Clamped(given, info.minimum, info.maximum);
  }
  if (!named && !number)
    throw HostFailure(kHostInputError, "control \"" + control.names.front() + "\" takes " + Takes(control) +
                                           ", not \"" + text + "\"" +
                                           NearNames::SpeltAs(text, control.valueNames, '"'));
  Value result;
  Check(fInstance.NativeToControlValue(info.number, native, &result.value),
        "for a value of control " + std::to_string(info.number));
  // The control's own steps may move a continuous value once more: what it holds is read back.
  double held = native;
  Check(fInstance.ControlValueToNative(info.number, result.value, &held),
        "for the value of control " + std::to_string(info.number));
  // A number too small for a double was given as something else than the 0 it became.
  const bool belowRange = number && CommandLineValue::IsBelowRange(text);
  if (IsDiscrete(info)) {
    result.taken = std::to_string(std::lround(held)) + " (\"" + Shown(control, result.value) + "\")";
    result.adjusted = !named && (std::lround(held) != given || belowRange);
  } else {
    result.taken = CommandLineValue::Text(held);
    result.adjusted =
        std::fabs(held - given) > 1e-6 * std::max(1.0, std::fabs(info.maximum - info.minimum)) || belowRange;
  }
  return result;
}

std::string HostControls::Shown(const Control& control, int32_t value) const {
  std::string text;
  Check(fInstance.GetControlValueString(control.info.number, value, &text, kLongestValueText),
        "to show a value of control " + std::to_string(control.info.number));
  return text;
}

std::string HostControls::Takes(const Control& control) const {
  const ControlInfo& info = control.info;
  if (!IsDiscrete(info)) return "a number from " + Number(info.minimum) + " to " + Number(info.maximum);
  const std::string indexes = "an index " + Number(info.minimum) + " to " + Number(info.maximum);
  return JustIndexes(control) ? indexes : Quoted(control.valueNames) + " or " + indexes;
}

}  // namespace host
}  // namespace tarvo
