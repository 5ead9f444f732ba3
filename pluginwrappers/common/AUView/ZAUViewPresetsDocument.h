// ZAUViewPresetsDocument: the Audio Unit view document that hands the preset and compare-slot
// commands to the Audio Unit's own document (64002), which owns the presets and the four slots.
// After a preset load or a slot recall the unit's preset target (64003) hears PresetChanged,
// whether or not the command reached a document. A property the unit does not answer makes that
// step nothing; what the unit's document raises goes to the caller.
//
// Thread rule: the host's main thread.
#pragma once

#include "ZAudioUnitViewDocument.h"

namespace tarvo {

class ZAUViewPresetsDocument : public ZAudioUnitViewDocument {
 public:
  ZAUViewPresetsDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, AudioUnit unit = nullptr,
                         ZAudioUnitEditor* editor = nullptr);
  ~ZAUViewPresetsDocument() override;

  // "ZPRESETSAVE", "ZPRESETLOAD" and "PLUGINSAVETOPRESETA" .. "PLUGINRECALLPRESETD" go to the
  // unit's document, the loads and recalls followed by PresetChanged; anything else as
  // ZPluginAudioDocument handles it.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

 protected:
  // The same message, synchronously, to the unit's document; the reference is released after.
  void PassToAudioUnitDocument(boost::shared_ptr<ZMessage> message);
  void TellPresetChanged();
};

}  // namespace tarvo
