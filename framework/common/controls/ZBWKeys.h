// ZBWKeys: a piano keyboard of white and black key pictures, one key per MIDI note of a range.
// Each key is at rest, on (its key state is non-zero) or held (pressed by the mouse, or the
// highlighted note), and carries its note name. A click toggles the key's state at the press
// through SetKeyState; dragging only changes the held look. Not made by class name: it is the
// base of the MIDI keyboard view and of the product's keyboards, which set the range and the
// highlighted note after construction and keep the key states in step with their elements.
//
// Pictures. The view's `bitmap` children (type, id) name twelve PNG resources: w1, w2, w3 white
// keys at rest shaped for C/F, D/G/A and E/B, w4 the black key at rest; l1..l4 the same shapes
// on; d1..d4 held. The size of w1 is that of every white key (Ww x Wh), the size of w4 that of
// every black key (Bw x Bh); pictures are drawn unscaled, white keys first, black keys over them.
//
// Layout. White keys stand side by side from x = 0 (from Bw / 2 when the range starts on a black
// key); each black key is centred on the border of its white neighbours. A white key has an upper
// rectangle between the black keys (0 to Bh) and a full-width lower rectangle (Bh to Wh); a black
// key only an upper one. All four edges of a rectangle belong to it; the notes are tried upwards,
// upper before lower rectangle, and the last hit wins, so on a shared edge the higher note is
// taken. Without a w1 or a w4 picture there is no geometry: no key is laid out, drawn or hit.
//
// Per-note data lives in fixed tables of 128 entries; layout happens once per attachment and the
// mouse handling allocates nothing.
//
// Thread rule: the thread that runs the window's events, for every operation.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZPoint.h"
#include "ZRect.h"
#include "ZString.h"
#include "ZView.h"

namespace tarvo {

class ZBitmap;

class ZBWKeys : public ZView {
 public:
  enum : int32_t { kNoteCount = 128, kImageCount = 12, kNoNote = -1 };
  // Picture slots, in the order of the XML types w1..w4, l1..l4, d1..d4.
  enum : int32_t { kRest = 0, kOn = 4, kHeld = 8 };
  // Shapes: the offset of a pitch class's pictures within a look's four.
  enum : int32_t { kShapeRightBlack = 0, kShapeBothBlack = 1, kShapeLeftBlack = 2, kShapeBlack = 3 };
  static constexpr int32_t kTextDrop = 10;  // pixels from a key's upper rectangle down to its name
  static constexpr uint8_t kClickChannel = 0;
  static constexpr uint8_t kClickVelocity = 64;

  // The view's XML, then the `bitmap` children; the range 48 to 108, every key off and no note
  // pressed or highlighted. A picture that is not found stays empty; a `bitmap` without "id" is
  // ignored. Raises what loading a picture raises.
  ZBWKeys(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZBWKeys() override;

  ZString GetClassNameString() override;  // "ZBWKeysClass"
  void AttachedToWindow() override;       // LayoutKeys
  // Every key of the range, whatever `rect`: white keys with black names, then black keys with
  // white names (black on a held one); the pen is left white. Missing pictures are skipped.
  void Draw(const ZRect& rect) override;
  // Tracks the mouse; on a key: holds it and calls SetKeyState with its state's lowest bit
  // inverted, channel 0, velocity 64.
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  // Stops tracking; inside the pressed rectangle lets the key go. The key state is not touched.
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  // While a key is pressed, holds it when the point is inside the rectangle the press hit.
  void MouseMoved(ZPoint point, uint32_t modifiers) override;

  // Stores the state and redraws; notes above 127 are ignored. Channel and velocity are for
  // subclasses that pass key changes on.
  virtual void SetKeyState(uint8_t state, uint8_t note, uint8_t channel, uint8_t velocity);
  // Computes the key origins and rectangles of the range. A subclass that changes the range after
  // attachment calls it (and Invalidate) itself.
  virtual void LayoutKeys();

  // The note under `point` and the rectangle that held it (see Layout above); false when none.
  bool HitTest(ZPoint point, int32_t& note, ZRect& rect) const;
  // Pitch class of `note` is a black key.
  static bool IsBlackKey(int32_t note);
  static int32_t ShapeOf(int32_t note);
  // "C", "C# Db", ... "B" by pitch class.
  static const char* NoteName(int32_t note);

  uint8_t GetKeyState(int32_t note) const { return InTable(note) ? keyStates[note] : 0; }
  uint8_t GetPressedFlag(int32_t note) const { return InTable(note) ? pressedFlags[note] : 0; }
  ZPoint GetKeyOrigin(int32_t note) const { return InTable(note) ? keyOrigins[note] : ZPoint(); }
  ZRect GetUpperRect(int32_t note) const { return InTable(note) ? upperRects[note] : ZRect(); }
  ZRect GetLowerRect(int32_t note) const { return InTable(note) ? lowerRects[note] : ZRect(); }
  int32_t GetPressedNote() const { return pressedNote; }
  ZRect GetPressedRect() const { return pressedRect; }
  int32_t GetStartNote() const { return startNote; }
  int32_t GetEndNote() const { return endNote; }
  int32_t GetHighlightedNote() const { return highlightedNote; }
  bool IsLaidOut() const { return laidOut; }
  // The picture of a slot (kRest/kOn/kHeld + shape); empty when the XML named none.
  boost::shared_ptr<ZBitmap> GetKeyImage(int32_t slot) const;
  // The picture slot `note` is drawn with now.
  int32_t ImageSlotFor(int32_t note) const;

 protected:
  static bool InTable(int32_t note) { return note >= 0 && note < kNoteCount; }
  // The end of the range limited to the tables.
  int32_t LastNoteBound() const;
  static bool Contains(const ZRect& r, ZPoint p);

  uint8_t keyStates[kNoteCount];     // 0 off, other values on
  uint8_t pressedFlags[kNoteCount];  // 1 while the mouse holds the key inside its pressed rectangle
  uint16_t endNote;                  // exclusive; at most 128
  uint16_t startNote;
  boost::shared_ptr<ZBitmap> keyImages[kImageCount];  // w1..w4, l1..l4, d1..d4
  ZPoint keyOrigins[kNoteCount];                      // top-left of each key's picture
  ZRect upperRects[kNoteCount];                       // white keys: between the black keys; black keys: the whole key
  ZRect lowerRects[kNoteCount];                       // white keys: the full width below the black keys; black: empty
  ZRect pressedRect;                                  // the rectangle the last press hit
  int32_t pressedNote;                                // kNoNote when the mouse holds none
  int32_t highlightedNote;                            // drawn held whatever its flags; kNoNote when none
  bool laidOut;                                       // the tables hold a geometry for the range

 private:
  void DrawKey(int32_t note);
};

}  // namespace tarvo
