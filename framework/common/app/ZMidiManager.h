// ZMidiManager: what a MIDI keyboard view needs of an application's MIDI manager. No application
// of this system has one (ZApp::GetMidiManager raises); an application that does answers a
// subclass that implements the four MIDI calls and delivers MIDI messages to the keyboard views in
// its list.
//
// The list of keyboard views holds plain pointers, not owned: a view joins it when it is made and
// leaves it when it is destroyed, both under the list's lock, so the manager never holds a freed
// view. A manager that walks the list from another thread holds the list's lock for the walk.
//
// Thread rule: AddKeysView and RemoveKeysView from any thread; the MIDI calls on the thread that
// dispatches the window's messages.
#pragma once

#include <cstdint>

#include "ZLockedList.h"

namespace tarvo {

class ZMidiBWKeysView;

class ZMidiManager {
 public:
  ZMidiManager();
  virtual ~ZMidiManager();
  ZMidiManager(const ZMidiManager&) = delete;
  ZMidiManager& operator=(const ZMidiManager&) = delete;

  // Appends the view to the list of keyboard views, under the list's lock.
  virtual void AddKeysView(ZMidiBWKeysView* view);
  // Takes every entry of the view out of the list, under the list's lock.
  virtual void RemoveKeysView(ZMidiBWKeysView* view);

  // A key of a keyboard view changed: its state as now stored (0 off), note, channel, velocity.
  virtual void Note(uint8_t state, uint8_t note, uint8_t channel, uint8_t velocity) = 0;
  // Messages addressed to a keyboard view, handed on unchanged.
  virtual void Controller(uint8_t which, uint8_t channel, uint8_t amount) = 0;
  virtual void ProgramChange(uint8_t which, uint8_t channel, uint8_t amount) = 0;
  virtual void PitchBend(uint8_t which, uint8_t channel, uint16_t amount) = 0;

  int CountKeysViews() const { return keysViews.Count(); }
  ZMidiBWKeysView* GetKeysView(int index) const { return keysViews.GetAt(index); }

 protected:
  ZLockedList<ZMidiBWKeysView*> keysViews{"midikeysviews"};  // not owned; order joined
};

}  // namespace tarvo
