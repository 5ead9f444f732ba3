#include "InstanceSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "CommandLineValue.h"
#include "HostFailure.h"
#include "MorwickChoiceNames.h"
#include "MorwickScales.h"
#include "NearNames.h"
#include "PrintableText.h"
#include "protools/host/PlugInTypes.h"

namespace tarvo {
namespace host {

using protools::FourCCString;

const uint32_t InstanceSettings::kSettingsChunkID = protools::FourCC("xmlC");

namespace {

std::string Code(uint32_t code) { return "'" + FourCCString(code) + "'"; }

std::string Quoted(const std::vector<std::string>& texts) {
  std::string list;
  for (const std::string& text : texts) list += (list.empty() ? "\"" : ", \"") + text + "\"";
  return list;
}

// The element the settings chunk stores the scale in, by number (MorwickScales.h).
const char* const kScaleIndex = "currentScaleIndex";

// The discrete elements the settings chunk stores without their value lists and that no host
// control sets: the plug-in names their values to no host, so the program names them in index
// order as the editor's control for each shows them, for a user who gives a value by its name. The
// engine's two are the bay's lists (MorwickChoiceNames.h); "AcceptMIDI" is the document's switch,
// "Off" and "On" in its resource.
struct IndexedElement {
  const char* element;
  const char* editorLabel;
  std::vector<std::string> values;
};
const IndexedElement kIndexedElements[] = {
    {"pitchReference", "Reference", {std::begin(kMorwickReferenceNames), std::end(kMorwickReferenceNames)}},
    {"intonation", "Tuning", {std::begin(kMorwickIntonationNames), std::end(kMorwickIntonationNames)}},
    {"AcceptMIDI", "MIDI Scale", {"Off", "On"}},
};

// What each index of `indexed` means, as the editor names it, and the index that chooses `value`
// when it is one of those names: "0 "Left", 1 "Right", 2 "Stereo", as the editor's ...".
std::string Indexes(const IndexedElement& indexed, const std::string& value) {
  return CommandLineValue::Numbered(indexed.values, '"') + ", as the editor's \"" + indexed.editorLabel +
         "\" names them (the plug-in names them to no host)" +
         CommandLineValue::NumberChosen(indexed.values, value, std::string("--element ") + indexed.element, '"');
}

// What a discrete element whose values the plug-in names to no host takes, for the line that
// refuses `value`: what each index means where the program knows it.
std::string IndexOnly(const std::string& element, const std::string& value) {
  for (const IndexedElement& indexed : kIndexedElements)
    if (element == indexed.element) return "an index, not \"" + value + "\": " + Indexes(indexed, value);
  return "an index from 0 (the plug-in names its values to no host: the chunk stores none and no control sets "
         "it), not \"" + value + "\"";
}

// What follows a refusal of --set NAME=VALUE where NAME is the editor's name of one of those
// elements, or the element's own (compared as NearNames folds them: "MIDI Scale", "midiscale"):
// the element to give --element and its indexes. Empty for any other name.
std::string IndexedHint(const std::string& name, const std::string& value) {
  const std::string folded = NearNames::Folded(name);
  for (const IndexedElement& indexed : kIndexedElements)
    if (folded == NearNames::Folded(indexed.editorLabel) || folded == NearNames::Folded(indexed.element))
      return std::string("; \"") + indexed.editorLabel + "\" is the element " + indexed.element +
             ", which --element sets by index: " + Indexes(indexed, value);
  return std::string();
}

// True for a name a user gives the scale by: the editor's "Scale", the bay's "scale", or the
// scale index given as a control.
bool NamesTheScale(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower == "scale" || name == kScaleIndex;
}

// The scales in the order of their numbers: the built-in ones, then the custom ones the chunk
// stores.
std::vector<std::string> ScaleNames(const SettingsText& text) {
  std::vector<std::string> names(kMorwickBuiltInScaleNames, kMorwickBuiltInScaleNames + kMorwickBuiltInScales);
  if (const SettingsText::State* custom = text.Find("CustomScaleNames"))
    names.insert(names.end(), custom->valueNames.begin(), custom->valueNames.end());
  return names;
}

// The names of the element states the chunk stores, in its order.
std::vector<std::string> StateNames(const SettingsText& text) {
  std::vector<std::string> names;
  for (const SettingsText::State& state : text.States()) names.push_back(state.name);
  return names;
}

// What follows a refusal of a setting named after the scale, where the chunk stores the scale
// index: how to give it. Empty otherwise.
std::string ScaleHint(const SettingsText& text, const std::string& name, const std::string& value) {
  if (!NamesTheScale(name) || !text.Find(kScaleIndex)) return std::string();
  return std::string("; the scale is the element ") + kScaleIndex + ", " +
         CommandLineValue::ScaleNumbers(ScaleNames(text), value, std::string("--element ") + kScaleIndex, '"');
}

// What follows a refusal of a control's name that is near the names of `controls`: their own
// spelling, and the element each sets. Empty for none.
std::string NearControls(const std::vector<const HostControls::Control*>& controls) {
  std::string list;
  for (size_t i = 0; i < controls.size(); ++i) {
    if (i > 0) list += i + 1 == controls.size() ? " and " : ", ";
    list += "\"" + controls[i]->names.front() + "\"";
    if (!controls[i]->element.empty()) list += " (element " + controls[i]->element + ")";
  }
  if (list.empty()) return list;
  return std::string(": the nearest ") + (controls.size() == 1 ? "is the control " : "are the controls ") + list;
}

// True for the text of a preset file: XML text holding a whole top-level preset.
bool IsPresetText(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  try {
    SettingsText::Parse(text);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// Stored values are numbers written by the plug-in ("%g" for floats) or by the program.
bool SameNumber(const std::string& stored, const std::string& wanted) {
  double a = 0.0, b = 0.0;
  return ParseNumber(stored, &a) && ParseNumber(wanted, &b) && std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
}

}  // namespace

InstanceSettings::InstanceSettings(protools::PlugInInstance& instance, uint32_t chunkID, AlertLog& alerts)
    : fInstance(instance),
      fChunkID(chunkID ? chunkID : kSettingsChunkID),
      fAlerts(alerts),
      fControls(new HostControls(instance)) {}

std::string InstanceSettings::TypeName() const { return "type " + Code(fInstance.Type().typeID); }

SettingsChunk InstanceSettings::Current(uint32_t chunkID, const std::string& purpose) {
  std::vector<protools::ChunkInfo> chunks;
  protools::Status status = fInstance.GetChunks(&chunks);
  bool offered = false;
  for (const protools::ChunkInfo& chunk : chunks) offered = offered || chunk.id == chunkID;
  if (status == kDAENoErr && !offered)
    throw HostFailure(kHostInputError, TypeName() + " offers no chunk " + Code(chunkID) + " to " + purpose);
  std::vector<uint8_t> bytes;
  if (status == kDAENoErr) status = fInstance.GetChunk(chunkID, &bytes);
  if (status != kDAENoErr)
    throw HostFailure(kHostBundleError,
                      "the plug-in answered " + std::to_string(status) + " when asked for chunk " + Code(chunkID));
  return SettingsChunk::FromBytes(std::move(bytes), "the plug-in's chunk " + Code(chunkID));
}

SettingsText InstanceSettings::Text(const SettingsChunk& chunk, const std::string& source) {
  try {
    return SettingsText::Parse(chunk.Text());
  } catch (const std::runtime_error& e) {
    throw HostFailure(kHostInputError, source + " holds no element states: " + e.what());
  }
}

// A chunk whose plug-in keeps preset XML in it must hold preset XML: the plug-in would report a
// malformed text as an alert and go on with what it had loaded.
void InstanceSettings::Restore(const SettingsChunk& chunk, const std::string& source) {
  const SettingsChunk current = Current(chunk.ID(), "restore from " + source);
  std::string ownVersion, givenVersion;  // of the presets in the chunks, when they hold preset XML
  bool currentIsXML = true;
  try {
    ownVersion = SettingsText::Parse(current.Text()).PresetVersion();
  } catch (const std::runtime_error&) {
    currentIsXML = false;
  }
  if (currentIsXML) givenVersion = Text(chunk, source).PresetVersion();
  fAlerts.Report();
  const protools::Status status = fInstance.SetChunk(chunk.ID(), chunk.Bytes());
  // The plug-in loads a preset of another version after its alert "Could not load preset", which
  // the step takes as a warning; the line after the alert says that it was loaded all the same.
  const size_t alerts = fAlerts.Report();
  if (status != kDAENoErr)
    throw HostFailure(kHostInputError, "the plug-in refused " + source + " (status " + std::to_string(status) + ")");
  if (alerts > 0 && givenVersion != ownVersion)
    fAlerts.Warn(source + " holds a preset of version \"" + givenVersion + "\", not \"" + ownVersion +
                 "\"; the plug-in loaded it all the same");
}

void InstanceSettings::LoadChunk(const WalkedName& name) {
  const std::string& path = name.Given();
  const std::string bytes = ReadSettingsFile(name);
  // A preset file is the chunk's text without its header: the other option reads it.
  if (!SettingsChunk::IsWhole(bytes) && IsPresetText(bytes))
    throw HostFailure(kHostInputError,
                      "'" + path + "' is a preset file, not a saved chunk: give it to --preset");
  Restore(SettingsChunk::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), "'" + path + "'"),
          "'" + path + "'");
}

void InstanceSettings::LoadPreset(const WalkedName& name) {
  const std::string& path = name.Given();
  const std::string text = ReadSettingsFile(name);
  // A preset is XML text, which never holds a NUL byte; a saved chunk, a sound or a picture does,
  // and what the text's reader would say of its bytes helps nobody.
  if (text.find('\0') != std::string::npos) {
    if (SettingsChunk::IsWhole(text))
      throw HostFailure(kHostInputError, "'" + path + "' is a chunk saved with --save-chunk, not a preset file: " +
                                             "give it to --load-chunk");
    throw HostFailure(kHostInputError, "'" + path + "' is no preset file: it holds binary data, where a preset is " +
                                           "XML text (it begins \"" + PrintableExcerpt(text, 16) + "\")");
  }
  const std::string preset = [&] {
    try {
      return SettingsText::Parse(text).PresetText();
    } catch (const std::runtime_error& e) {
      throw HostFailure(kHostInputError, "'" + path + "' is no preset file: " + e.what());
    }
  }();
  const SettingsChunk current = Current(fChunkID, "load a preset into");
  Text(current, "chunk " + Code(fChunkID) + " of " + TypeName());
  Restore(current.WithText(preset), "'" + path + "'");
}

std::vector<InstanceSettings::Assignment> InstanceSettings::SetElements(const std::vector<Assignment>& elements) {
  std::vector<Assignment> changed;
  if (elements.empty()) return changed;
  const SettingsChunk current = Current(fChunkID, "edit");
  const std::string source = "chunk " + Code(fChunkID) + " of " + TypeName();
  SettingsText text = Text(current, source);
  std::vector<Assignment> stored;
  std::vector<std::string> given;  // each value given, as a number: an index for a value name
  for (const Assignment& element : elements) {
    const SettingsText::State* state = text.Find(element.first);
    if (!state)
      throw HostFailure(kHostInputError, source + " stores no element \"" + element.first + "\"" +
                                             NearNames::SpeltAs(element.first, StateNames(text), '"') +
                                             ScaleHint(text, element.first, element.second));
    stored.push_back({element.first, StoredValue(text, *state, element.second)});
    double number = 0.0;
    given.push_back(ParseNumber(element.second, &number) ? element.second : stored.back().second);
    text = text.WithValue(stored.back().first, stored.back().second);
  }
  Restore(current.WithText(text.Text()), "the settings chunk with the --element edits");

  const SettingsText after = Text(Current(fChunkID, "read back"), source);
  for (size_t i = 0; i < stored.size(); ++i) {
    const SettingsText::State* state = after.Find(stored[i].first);
    if (!state)
      throw HostFailure(kHostInputError, "the plug-in did not take --element " + elements[i].first + "=" +
                                             elements[i].second + ": it holds no such element after loading");
    if (!SameNumber(state->value, given[i]) || CommandLineValue::IsBelowRange(elements[i].second))
      changed.push_back({elements[i].first, state->value});
  }
  return changed;
}

std::string InstanceSettings::StoredValue(const SettingsText& text, const SettingsText::State& state,
                                          const std::string& value) {
  const std::string element = "element \"" + state.name + "\"";
  if (state.type == "ZDISCRETE") {
    std::vector<std::string> names = state.valueNames;
    double number = 0.0;
    const bool isNumber = ParseNumber(value, &number);
    if (names.empty()) {
      // The value names of an element that stores none are those of the control that sets it.
      if (const HostControls::Control* control = fControls->LearnElement(fChunkID, state.name))
        names = control->valueNames;
    }
    for (size_t k = 0; k < names.size(); ++k)
      if (names[k] == value) return std::to_string(k);
    // A number becomes the nearest index of the list; without a known list, the nearest index
    // from 0 (the plug-in brings one past its list to the last).
    if (isNumber)
      return std::to_string(names.empty() ? long(std::round(std::max(0.0, std::min(number, 2147483647.0))))
                                          : CommandLineValue::NearestIndex(number, long(names.size())));
    throw HostFailure(kHostInputError,
                      element + " takes " +
                          (names.empty() ? IndexOnly(state.name, value)
                                         : Quoted(names) + " or an index 0 to " + std::to_string(names.size() - 1) +
                                               ", not \"" + value + "\"" + NearNames::SpeltAs(value, names, '"')));
  }
  double number = 0.0;
  if (state.type == "ZFLOAT") {
    if (!ParseNumber(value, &number))
      throw HostFailure(kHostInputError,
                        element + " takes a number, not \"" + value + "\"" +
                            (state.name == kScaleIndex
                                 ? ": " + CommandLineValue::ScaleNumbers(ScaleNames(text), value,
                                                                         std::string("--element ") + kScaleIndex, '"')
                                 : std::string()));
    // Into the range the plug-in limits the element to: its control's, or the range it stores
    // with the element, unless that is the one an element without a range of its own keeps: such
    // a value is handed over as given, and the plug-in's reading of it read back.
    const HostControls::Control* control = fControls->LearnElement(fChunkID, state.name);
    double minimum = 0.0, maximum = 0.0;
    if (control && control->info.kind == kDAEControl_Continuous)
      number = CommandLineValue::Clamped(number, control->info.minimum, control->info.maximum);
    else if (ParseNumber(state.minimum, &minimum) && ParseNumber(state.maximum, &maximum))
      number = CommandLineValue::InElementRange(number, minimum, maximum);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", number);
    return text;
  }
  if (state.type == "ZPOS") {
    if (!ParseNumber(value, &number) || std::fabs(number) > 9.0e15)
      throw HostFailure(kHostInputError, element + " takes a whole number, not \"" + value + "\"");
    return std::to_string(int64_t(std::llround(number)));
  }
  throw HostFailure(kHostInputError, element + " is a " + (state.type.empty() ? "typeless" : state.type) +
                                         " element; --element sets discrete, float and position elements");
}

std::vector<InstanceSettings::Assignment> InstanceSettings::SetControls(const std::vector<Assignment>& controls) {
  // The controls named by their elements are learnt before any is set, all from one chunk.
  std::vector<std::string> elements;
  for (const Assignment& setting : controls)
    if (!fControls->Find(setting.first)) elements.push_back(setting.first);
  if (!elements.empty()) fControls->LearnElements(fChunkID, elements);
  std::vector<Assignment> adjusted;
  for (const Assignment& setting : controls) {
    const HostControls::Control* control = fControls->Find(setting.first);
    if (!control) {
      std::string hint;
      try {
        if (NamesTheScale(setting.first))
          hint = ScaleHint(Text(Current(fChunkID, "read"), "chunk " + Code(fChunkID)), setting.first, setting.second);
      } catch (const HostFailure&) {
        // No chunk to read the scales from: the refusal says what it can.
      }
      throw HostFailure(kHostInputError, TypeName() + " has no control named \"" + setting.first +
                                             "\", nor one that sets an element of that name" +
                                             NearControls(fControls->Near(setting.first)) +
                                             "; cantorel-host controls lists them, and --element sets any element "
                                             "the settings chunk stores" +
                                             hint + IndexedHint(setting.first, setting.second));
    }
    const HostControls::Value value = fControls->ValueFor(*control, setting.second);
    const protools::Status status = fInstance.SetControlValue(control->info.number, value.value);
    if (status != kDAENoErr)
      throw HostFailure(kHostInputError, "the plug-in refused " + setting.first + "=" + setting.second + " (status " +
                                             std::to_string(status) + ")");
    if (value.adjusted) adjusted.push_back({setting.first + "=" + setting.second, value.taken});
  }
  return adjusted;
}

void InstanceSettings::SetBypass() {
  if (fInstance.SetMasterBypass(true) != kDAENoErr)
    throw HostFailure(kHostInputError, TypeName() + " has no master bypass");
}

std::vector<std::string> InstanceSettings::StoredValues(const std::vector<std::string>& elements) {
  std::vector<std::string> values(elements.size());
  try {
    const SettingsText text = SettingsText::Parse(Current(fChunkID, "read").Text());
    for (size_t i = 0; i < elements.size(); ++i)
      if (const SettingsText::State* state = text.Find(elements[i])) values[i] = state->value;
  } catch (const std::runtime_error&) {
    // No settings chunk (HostFailure), or one that holds no element states: none is stored.
  }
  return values;
}

void InstanceSettings::CheckChunk() { Current(fChunkID, "save"); }

size_t InstanceSettings::SaveChunk(OutputFile& output) {
  const SettingsChunk chunk = Current(fChunkID, "save");
  chunk.Write(output);
  return chunk.Bytes().size();
}

}  // namespace host
}  // namespace tarvo
