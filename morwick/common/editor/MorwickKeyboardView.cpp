/*
 * Translates document elements into note tables inherited from ZBWKeys, and clicks back into the
 * document. ElementChanged moves the note range for a new key, rebuilds the key states from that
 * range and the scale buffer, and folds a new pitch into the range. MouseDown records a note and
 * the rectangle hit, from which MouseUp decides whether to toggle the note and write its degree.
 * The tables are indexed by note and the buffer by degree, so startNote must be current before
 * converting between them.
 */
#include "MorwickKeyboardView.h"

#include <algorithm>
#include <cstring>

#include "FreqToNote.h"
#include "ZBuffer.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZXMLElement.h"

namespace tarvo {

MorwickKeyboardView::MorwickKeyboardView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZBWKeys(xml, looper) {
  // The range is half-open: notes 48 to 60 are drawn, and 61 is the first note past them.
  startNote = 48;
  endNote = 61;
  for (int i = 0; xml && i < xml->CountNamedChildren("element"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("element", i);
    key.ReadName(child, "startingnote");
    scaleNotes.ReadName(child, "keystate");
    playedPitch.ReadName(child, "playingPitch");
    tracking.ReadName(child, "trackPitch");
  }
}

MorwickKeyboardView::~MorwickKeyboardView() {}

ZString MorwickKeyboardView::GetClassNameString() { return ZString("MorwickKeyboardViewClass"); }

bool MorwickKeyboardView::TonicIndex(ZElement* keyElement, int32_t& index) {
  index = keyElement->GetDiscrete();
  return index >= 0 && index < kDegrees;
}

// Each of the three notes is tested on its own, so near an end of the table those that fit are
// still written.
void MorwickKeyboardView::SetTriple(uint8_t* table, int32_t note, uint8_t value) {
  for (int32_t n = note - kDegrees; n <= note + kDegrees; n += kDegrees)
    if (InTable(n)) table[n] = value;
}

void MorwickKeyboardView::ElementChanged(ZElementId element) {
  bool keyChanged = false;
  // The range moves before the rebuild below, which counts degrees from startNote: index 3 gives
  // startNote 48 and endNote 61.
  if (key.Is(element)) {
    int32_t index;
    if (TonicIndex(key.Get(), index)) {
      endNote = uint16_t(kLowestTonic + kDegrees + 1 + index);
      startNote = uint16_t(kLowestTonic + index);
      LayoutKeys();
      Invalidate();
      keyChanged = true;
    }
  }
  if (scaleNotes.Is(element) || keyChanged) RebuildKeyStates();
  if (playedPitch.Is(element) && tracking.Get() && tracking.Get()->GetDiscrete() == 1) FollowPitch();
  if (tracking.Is(element) && tracking.Get()->GetDiscrete() == 0) {
    highlightedNote = kNoNote;
    Invalidate();
  }
}

void MorwickKeyboardView::RebuildKeyStates() {
  // Clearing the whole table removes notes left on by the previous key or scale.
  std::memset(keyStates, 0, sizeof keyStates);
  keyStates[startNote] = 1;
  const ZBuffer* buffer = scaleNotes.Get() ? scaleNotes.Get()->GetZBuffer() : nullptr;
  if (buffer) {
    const int32_t count = std::min<int32_t>(kDegrees, int32_t(buffer->GetLength()));
    for (int32_t degree = 0; degree < count; ++degree)
      if (buffer->GetData()[degree] == 1.0f) SetTriple(keyStates, startNote + degree, 1);
  }
  Invalidate();
}

// With the range 48 to 61, note 62 folds to 50. A tonic from above stops on the octave key (72
// gives 60), one from below on the tonic key (36 gives 48).
void MorwickKeyboardView::FollowPitch() {
  int32_t octave = 0, pitchClass = 0;
  if (!FreqToNote(playedPitch.Get()->GetZFloat(), nullptr, &octave, &pitchClass)) return;
  // Only the pitch class counts: bring the note onto the thirteen drawn keys by whole octaves.
  int32_t note = pitchClass + kDegrees * octave;
  while (note >= endNote) note -= kDegrees;
  while (note < startNote) note += kDegrees;
  if (note != highlightedNote && keyStates[note] == 1) {
    highlightedNote = note;
    Invalidate();
  }
}

void MorwickKeyboardView::ReleaseBindings() {
  key.Release();
  scaleNotes.Release();
  playedPitch.Release();
  tracking.Release();
}

void MorwickKeyboardView::DetachFromElement() {
  ReleaseBindings();
  ZBWKeys::DetachFromElement();
}

void MorwickKeyboardView::DocumentChanged() {
  ReleaseBindings();
  key.Bind(GetDocument(), this);
  scaleNotes.Bind(GetDocument(), this);
  playedPitch.Bind(GetDocument(), this);
  tracking.Bind(GetDocument(), this);
}

void MorwickKeyboardView::DocumentClosed() { ReleaseBindings(); }

void MorwickKeyboardView::MouseDown(ZPoint point, uint32_t) {
  // A release outside the key leaves pressedNote recorded, so a new press first clears whatever
  // the last one held.
  if (InTable(pressedNote)) SetTriple(pressedFlags, pressedNote, 0);
  pressedNote = kNoNote;
  SetMouseTracking(true, true);
  if (!laidOut) return;
  // The hit test of the keyboard over the twelve degrees only: the octave key takes no clicks.
  for (int32_t note = startNote; note < startNote + kDegrees; ++note) {
    if (Contains(upperRects[note], point)) {
      pressedNote = note;
      pressedRect = upperRects[note];
    }
    // A white key has two rectangles, and pressedRect keeps just the part hit: releasing over the
    // other part counts as outside.
    if (!IsBlackKey(note) && Contains(lowerRects[note], point)) {
      pressedNote = note;
      pressedRect = lowerRects[note];
    }
  }
  if (pressedNote == kNoNote) return;
  SetTriple(pressedFlags, pressedNote, 1);
  Invalidate();
}

void MorwickKeyboardView::MouseUp(ZPoint point, uint32_t) {
  SetMouseTracking(false, true);
  if (pressedNote == kNoNote) return;
  if (!Contains(pressedRect, point)) {
    // The press is over: its keys lose the held look, the note stays recorded.
    SetTriple(pressedFlags, pressedNote, 0);
    Invalidate();
    return;
  }
  for (int32_t n = pressedNote - kDegrees; n <= pressedNote + kDegrees; n += kDegrees) {
    keyStates[n] ^= 1;
    pressedFlags[n] = 0;
  }
  WriteFlag(scaleNotes.Get(), pressedNote - startNote, keyStates[pressedNote] != 0);
  pressedNote = kNoNote;
  Invalidate();
}

// Without a buffer to write, a click changes only the key states, which last until the next
// RebuildKeyStates.
void MorwickKeyboardView::WriteFlag(ZElement* element, int32_t degree, bool set) {
  ZBuffer* buffer = element ? element->GetZBuffer() : nullptr;
  if (!buffer || degree < 0 || degree >= int32_t(buffer->GetLength())) return;
  buffer->GetData()[degree] = set ? 1.0f : 0.0f;
  element->SetZBuffer(buffer, false);
}

}  // namespace tarvo
