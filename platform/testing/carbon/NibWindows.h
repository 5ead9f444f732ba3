// Carbon stand-in, test control: the nibs that tests register, and the record of every window
// made from a nib (carbon/Nibs.h).
//
// A test registers the nib a dialog loads in place of the one the dialog ships (or clears them
// all). Every window CreateWindowFromNib makes is recorded from its creation on: its bundle and
// nib, each control's text, maximum and every value it was set to, how often it was shown and
// hidden, and whether it is visible or disposed of. The record outlives the window, so a test
// reads what a dialog showed after the dialog has gone.
//
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "carbon/Nibs.h"

namespace carbon {

// Replaces a nib of the same bundle and name.
void RegisterNib(const NibDescription& nib);
// Forgets every nib; windows already made keep their controls until disposed of.
void ClearNibs();

// What a control shows: its 'cfst' text (as UTF-8 when set through SetControlData, as typed when a
// dialog script typed it), and every value it was set to, pinned, in order.
std::string ControlText(ControlRef control);
std::vector<SInt32> ControlValues(ControlRef control);

// What one control of a nib window showed, as it stands (or stood when its window went).
struct NibControlRecord {
  OSType signature = 0;
  SInt32 id = 0;
  std::string text;  // 'cfst': UTF-8 when set, the bytes typed when typed
  SInt32 maximum = 100;
  std::vector<SInt32> values;  // every value set, pinned, in order
};

// One window made from a nib, from its creation on.
struct NibWindowRecord {
  std::string bundleIdentifier;  // empty for the main bundle
  std::string nib;
  std::vector<NibControlRecord> controls;
  int shown = 0;   // ShowWindow calls
  int hidden = 0;  // HideWindow calls
  bool visible = false;
  bool disposed = false;
  // The control of that signature and id; null when the nib has none.
  const NibControlRecord* Control(OSType signature, SInt32 id) const;
};

// Every window made from a nib since the last ClearNibWindows, oldest first.
std::vector<NibWindowRecord> NibWindows();
void ClearNibWindows();

}  // namespace carbon
