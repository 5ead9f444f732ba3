// ZPluginPresetsAudioDocument: the plug-in audio document with two stores of whole states.
//
// Factory presets: the `preset` children of the document XML's first `presets` element, in
// order, read once when the document is made. Each is handed to LoadPreset as it stands (the
// `preset` of a preset file serves unchanged), so no version alert is shown for one. Without any
// the document offers one entry, "Init", which loads nothing.
//
// Compare slots A to D (0 to 3): states kept in memory by eight commands:
//   "PLUGINSAVETOPRESETA" 163 / "PLUGINRECALLPRESETA" 164, B 165 / 166, C 167 / 168,
//   D 169 / 170.
// Saving writes the present state into the slot (the latest save stays). Recalling a slot that
// holds a state loads it and then marks which slot was recalled: the discrete elements
// "PresetAActive" to "PresetDActive", wherever they are in the document (the document XML
// defines them; without them nothing is marked), get 1 for the recalled slot and 0 for the
// others, as ordinary changes that the next flush of deferred changes announces, after the
// loaded values. Recalling an empty slot changes nothing. The slots are not part of the
// document's XML, of presets or of the host's chunk; they end with the document.
//
// The product's document derives from this class and passes it the messages it does not handle
// itself; in the Pro Tools form the view application's presets document forwards the compare and
// preset commands here.
//
// Thread rule: the thread that dispatches the document's messages; no lock.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "ZPluginAudioDocument.h"
#include "ZString.h"

namespace tarvo {

class ZPluginPresetsAudioDocument : public ZPluginAudioDocument {
 public:
  static const int kCompareSlots = 4;

  // After the most-derived class has built the ZAudioDocument part from the same `xml` and `app`:
  // four empty slots, and the factory presets of `xml`.
  ZPluginPresetsAudioDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  ~ZPluginPresetsAudioDocument() override;

  // True for exactly "ZPluginPresetsAudioDocumentDocumentClass", otherwise as ZAudioDocument
  // answers.
  bool IsKindOf(const char* className) override;
  // The eight compare commands (see the top of this file); anything else goes to
  // ZPluginAudioDocument. The ZException of a save or recall passes on; the flags set before it
  // keep their values.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  // The number of factory presets; 1 (the "Init" entry) when there are none.
  virtual int32_t GetFactoryPresetCount();
  // The `name` of factory preset `index` (empty text when it has none); "Init" for an index that
  // is no factory preset, -1 included.
  virtual ZString GetFactoryPresetName(int32_t index);
  // Loads factory preset `index` through LoadPreset; an index that is no factory preset loads
  // nothing. LoadPreset's ZException passes on.
  virtual void LoadFactoryPreset(int32_t index);

  // A slot outside 0 to 3 is ignored. Saving raises WritePreset's ZException, keeping the slot's
  // earlier state; recalling raises LoadPreset's (the document is then as before the recall).
  void SaveToCompareSlot(int32_t slot);
  void RecallCompareSlot(int32_t slot);

 private:
  std::vector<boost::shared_ptr<ZXMLElement>> compareSlots;    // kCompareSlots, empty until saved
  std::vector<boost::shared_ptr<ZXMLElement>> factoryPresets;  // fixed after construction
};

}  // namespace tarvo
