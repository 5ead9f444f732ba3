/*
 * Gives a plug-in document a list of factory presets and four in-memory compare slots. The factory
 * presets are collected from the document's XML once, during construction, and reached by index;
 * the slots start empty and are filled and recalled through messages. Both end in LoadPreset,
 * which receives either the stored factory element or the `preset` child that WritePreset left in
 * a slot.
 */
#include "ZPluginPresetsAudioDocument.h"

#include <cstring>

#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const char* const kActiveFlags[ZPluginPresetsAudioDocument::kCompareSlots] = {"PresetAActive", "PresetBActive",
                                                                              "PresetCActive", "PresetDActive"};

}  // namespace

ZPluginPresetsAudioDocument::ZPluginPresetsAudioDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app)
    : ZAudioDocument(xml, app), ZPluginAudioDocument(xml, app), compareSlots(kCompareSlots) {
  boost::shared_ptr<ZXMLElement> presets = xml ? xml->GetNamedChild("presets", 0) : boost::shared_ptr<ZXMLElement>();
  if (!presets) return;
  for (int i = 0; i < presets->CountNamedChildren("preset"); ++i)
    if (boost::shared_ptr<ZXMLElement> preset = presets->GetNamedChild("preset", i)) factoryPresets.push_back(preset);
}

ZPluginPresetsAudioDocument::~ZPluginPresetsAudioDocument() {
  factoryPresets.clear();
  compareSlots.clear();
}

bool ZPluginPresetsAudioDocument::IsKindOf(const char* className) {
  return IsClassName(className, "ZPluginPresetsAudioDocumentDocumentClass") || ZAudioDocument::IsKindOf(className);
}

void ZPluginPresetsAudioDocument::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  // The range test relies on the eight ids being consecutive. Offset 5, for example, is odd and 5
  // / 2 is 2, so it recalls slot C.
  if (message && message->what >= PLUGINSAVETOPRESETA && message->what <= PLUGINRECALLPRESETD) {
    // The ids alternate save, recall for A, then B, C and D.
    const int32_t offset = message->what - PLUGINSAVETOPRESETA;
    if (offset % 2 == 0)
      SaveToCompareSlot(offset / 2);
    else
      RecallCompareSlot(offset / 2);
    return;
  }
  ZPluginAudioDocument::HandleZMessage(message);
}

int32_t ZPluginPresetsAudioDocument::GetFactoryPresetCount() {
  // Without factory presets the count is still 1: index 0 is then named "Init", and loading it
  // changes nothing.
  return factoryPresets.empty() ? 1 : int32_t(factoryPresets.size());
}

ZString ZPluginPresetsAudioDocument::GetFactoryPresetName(int32_t index) {
  // The cast turns a negative index into a huge one (-1 becomes 4294967295), so one comparison
  // rejects both ends.
  if (uint32_t(index) >= factoryPresets.size()) return ZString("Init");
  boost::shared_ptr<ZString> name = factoryPresets[uint32_t(index)]->GetStringAttribute("name");
  return name ? *name : ZString("");
}

void ZPluginPresetsAudioDocument::LoadFactoryPreset(int32_t index) {
  if (uint32_t(index) >= factoryPresets.size()) return;
  LoadPreset(factoryPresets[uint32_t(index)]);
}

void ZPluginPresetsAudioDocument::SaveToCompareSlot(int32_t slot) {
  if (uint32_t(slot) >= uint32_t(kCompareSlots)) return;
  // WritePreset appends, so each save starts from a new element; otherwise child 0, which a recall
  // reads, would remain the oldest state.
  boost::shared_ptr<ZXMLElement> state(new ZXMLElement());
  WritePreset(state);
  compareSlots[uint32_t(slot)] = state;
}

void ZPluginPresetsAudioDocument::RecallCompareSlot(int32_t slot) {
  if (uint32_t(slot) >= uint32_t(kCompareSlots)) return;
  boost::shared_ptr<ZXMLElement> state = compareSlots[uint32_t(slot)];
  // A slot never saved to holds no element, and recalling it leaves values and flags alone.
  if (!state) return;
  boost::shared_ptr<ZXMLElement> preset = state->GetNamedChild("preset", 0);
  if (!preset) return;
  LoadPreset(preset);
  // Runs after the load, so an exception from LoadPreset leaves the flags untouched. Recalling
  // slot 2 sets PresetCActive to 1 and the others to 0; a flag the document lacks is skipped.
  for (int k = 0; k < kCompareSlots; ++k) {
    boost::shared_ptr<ZElement> flag;
    if (FindElement(ZString(kActiveFlags[k]), flag) && flag) flag->SetDiscrete(k == slot ? 1 : 0, false);
  }
}

}  // namespace tarvo
