/*
 * Sorts messages by id: preset saves go to the unit's document, loads and recalls go there and are
 * then announced to the unit's preset target, and the rest fall to the plug-in document.
 */
#include "ZAUViewPresetsDocument.h"

#include "ZAUViewProperties.h"
#include "ZMessage.h"
#include "ZMessageIds.h"

namespace tarvo {

ZAUViewPresetsDocument::ZAUViewPresetsDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, AudioUnit unit,
                                               ZAudioUnitEditor* editor)
    : ZAudioDocument(xml, app), ZAudioUnitViewDocument(xml, app, unit, editor) {}

ZAUViewPresetsDocument::~ZAUViewPresetsDocument() {}

void ZAUViewPresetsDocument::PassToAudioUnitDocument(boost::shared_ptr<ZMessage> message) {
  if (boost::shared_ptr<ZAudioDocument> document = AudioUnitDocument()) document->HandleZMessage(message);
}

void ZAUViewPresetsDocument::TellPresetChanged() {
  ZAUPresetTarget* target = nullptr;
  // The last test covers a unit that answers the property successfully but with a null target.
  if (GetAudioUnit() && ReadAUProperty(GetAudioUnit(), ZAUPROP_PRESETTARGET, 0, target) && target)
    target->PresetChanged();
}

void ZAUViewPresetsDocument::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZPRESETSAVE:
    case PLUGINSAVETOPRESETA:
    case PLUGINSAVETOPRESETB:
    case PLUGINSAVETOPRESETC:
    case PLUGINSAVETOPRESETD:
      PassToAudioUnitDocument(message);
      return;
    case ZPRESETLOAD:
    case PLUGINRECALLPRESETA:
    case PLUGINRECALLPRESETB:
    case PLUGINRECALLPRESETC:
    case PLUGINRECALLPRESETD:
      // The document handles the message before this returns, so the target hears of a finished
      // change. An exception from the document skips the announcement.
      PassToAudioUnitDocument(message);
      TellPresetChanged();
      return;
    default:
      ZPluginAudioDocument::HandleZMessage(message);
  }
}

}  // namespace tarvo
