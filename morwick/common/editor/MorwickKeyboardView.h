// MorwickKeyboardView: the editor's scale keyboard, thirteen keys from the tonic of the current
// key to its octave. The on look shows the notes of the current scale, a click on one of the first
// twelve keys adds or removes that scale degree, and the held look follows the note being sung.
// The view keeps no value of its own: four document elements, named by the attributes of its
// `element` children, hold everything it shows:
//   "startingnote"  discrete, index k of 0 to 11: the tonic is the pitch class of note 45 + k (A)
//   "keystate"      buffer of 12 values: value i exactly 1.0 puts degree i in the scale
//   "playingPitch"  float, Hz: the pitch whose key is highlighted
//   "trackPitch"    discrete: 1 highlights the played pitch, 0 nothing
// The elements are found and observed whenever the document changes (the ones found before are
// let go first) and let go when it closes and when the view goes.
//
// Degree i stands for three notes, its key and the same pitch class an octave below and above,
// which are always set and toggled together; only the thirteen drawn keys are shown. The tonic key
// is on whatever the buffer holds; the octave key is on only when value 0 is 1.0. A played note
// whose key is off leaves the last highlight lit; a pitch that names no note (0 Hz when unvoiced,
// a negative or non-finite value) changes nothing. A key index outside 0 to 11 is ignored and the
// range stays.
//
// Thread rule: the thread that runs the window's events and drains the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZNamedElement.h"
#include "ZBWKeys.h"

namespace tarvo {

class MorwickKeyboardView : public ZBWKeys {
 public:
  enum : int32_t { kDegrees = 12, kLowestTonic = 45 };

  // Range 48 to 61 (C to C) until the key element is read.
  MorwickKeyboardView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~MorwickKeyboardView() override;

  ZString GetClassNameString() override;  // "MorwickKeyboardViewClass"
  void ElementChanged(ZElementId element) override;
  void DetachFromElement() override;
  void DocumentChanged() override;
  void DocumentClosed() override;
  // Holds the key of a degree (not the octave key); the key state changes only at a release
  // inside the pressed key, which writes the degree into the scale-notes buffer.
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;

 protected:
  // The key element's index, when it names a tonic.
  static bool TonicIndex(ZElement* key, int32_t& index);
  // Writes 1.0 or 0.0 into value `degree` of the buffer element and marks it changed; nothing
  // without an element, a buffer, or a value of that index.
  static void WriteFlag(ZElement* element, int32_t degree, bool set);
  void ReleaseBindings();

  ZNamedElement key;
  ZNamedElement scaleNotes;
  ZNamedElement playedPitch;
  ZNamedElement tracking;

 private:
  void RebuildKeyStates();
  void FollowPitch();
  void SetTriple(uint8_t* table, int32_t note, uint8_t value);
};

}  // namespace tarvo
