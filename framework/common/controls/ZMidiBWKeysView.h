// ZMidiBWKeysView: a piano keyboard tied to the application's MIDI manager. Note-on and note-off
// messages switch its keys on and off; every key change, from a message or a click (channel 0,
// velocity 64, at the press), is handed to the manager's Note with the note's state as stored;
// controller, program-change and pitch-bend messages are handed to the manager unchanged. Notes of
// every channel act on the same keys. Registered as "ZMidiBWKeysView".
//
// The manager is asked of the application (ZApp::GetMidiManager) each time it is needed; an
// application without one makes the constructor and every HandleZMessage raise its exception.
// The view joins the manager's list of keyboard views when it is made and leaves it when it is
// destroyed.
//
// MIDI messages carry "Amount", "Channel", "Which" (bytes), "BigAmount" (16 bits) and "Timestamp"
// (any type; not used). Integer items of another width are cut to the width read. A missing item
// raises ZException -1 naming the first one missing in that order, before any key changes.
//
// Thread rule: the thread that dispatches the window's messages.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZBWKeys.h"

namespace tarvo {

class ZMidiManager;

class ZMidiBWKeysView : public ZBWKeys {
 public:
  // The keyboard's XML, then joins the manager's list; raises when the application has no manager
  // (no view is made then).
  ZMidiBWKeysView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  // Leaves the manager's list.
  ~ZMidiBWKeysView() override;

  // Asks for the manager first, then acts on the five MIDI messages named above; every other
  // message (the pressure messages too) goes to ZView.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZMIDIBWKeysViewClass"
  // Stores the state (ZBWKeys), then hands the note's state as stored to the manager's Note.
  // Notes above 127 are ignored and not handed on.
  void SetKeyState(uint8_t state, uint8_t note, uint8_t channel, uint8_t velocity) override;

 private:
  ZMidiManager* Manager();
};

}  // namespace tarvo
