/*
 * Lays out, draws and hit-tests a piano keyboard from twelve pictures and tables indexed by note.
 * The constructor loads the pictures, attachment to a window turns their sizes into key
 * rectangles, and drawing and mouse handling then read those rectangles. A press goes through
 * HitTest into the pressed flag and SetKeyState, and the next Draw derives each key's picture from
 * flags, states and the highlighted note. LayoutKeys must run again after a change of range or the
 * rectangles no longer fit it.
 */
#include "ZBWKeys.h"

#include <algorithm>
#include <cstring>

#include "ZBitmap.h"
#include "ZColor.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// The order carries meaning, since a slot is a look plus a shape: "l3" sits at 6, which is kOn (4)
// plus kShapeLeftBlack (2).
const char* const kImageTypes[ZBWKeys::kImageCount] = {"w1", "w2", "w3", "w4", "l1", "l2",
                                                       "l3", "l4", "d1", "d2", "d3", "d4"};

const char* const kNoteNames[12] = {"C", "C# Db", "D", "D# Eb", "E", "F", "F# Gb", "G", "G# Ab", "A", "A# Bb", "B"};

// Bit p set for pitch class p.
constexpr uint32_t kBlackMask = 0x54A;             // C#, D#, F#, G#, A#
constexpr uint32_t kRightBlackMask = 0x21;         // C, F
constexpr uint32_t kBothBlackMask = 0x284;         // D, G, A
constexpr uint32_t kLeftBlackMask = 0x810;         // E, B
constexpr uint32_t kNextBlackOneStepMask = 0x142;  // after C#, F#, G# the next black key is one white key on

// Note 61 has pitch class 1, and bit 1 of 0x54A is set, so it is black. The note must not be
// negative: a negative remainder would be an invalid shift count.
bool InMask(uint32_t mask, int32_t note) { return (mask >> (note % 12)) & 1u; }

constexpr int32_t kTextAlignCentre = 0;
const ZColor kBlack{0, 0, 0, 255};
const ZColor kWhite{255, 255, 255, 255};

}  // namespace

ZBWKeys::ZBWKeys(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), endNote(109), startNote(48), pressedNote(kNoNote), highlightedNote(kNoNote), laidOut(false) {
  std::memset(keyStates, 0, sizeof keyStates);
  std::memset(pressedFlags, 0, sizeof pressedFlags);
  if (xml) {
    for (int i = 0; i < xml->CountNamedChildren("bitmap"); ++i) {
      boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("bitmap", i);
      if (!child) continue;
      boost::shared_ptr<ZString> id = child->GetStringAttribute("id");
      if (!id || id->IsNull()) continue;
      for (int slot = 0; slot < kImageCount; ++slot)
        if (child->AttributeEquals("type", kImageTypes[slot])) {
          // A later child of the same type replaces the picture loaded earlier.
          keyImages[slot].reset(new ZBitmap(*id, GetApp()));
          break;
        }
    }
  }
}

ZBWKeys::~ZBWKeys() {
  for (auto& image : keyImages) image.reset();
}

ZString ZBWKeys::GetClassNameString() { return ZString("ZBWKeysClass"); }

void ZBWKeys::AttachedToWindow() { LayoutKeys(); }

bool ZBWKeys::IsBlackKey(int32_t note) { return InMask(kBlackMask, note); }

// The three white masks and the black mask split the twelve pitch classes without overlap, so
// whatever passes the three tests is a black key.
int32_t ZBWKeys::ShapeOf(int32_t note) {
  if (InMask(kRightBlackMask, note)) return kShapeRightBlack;
  if (InMask(kBothBlackMask, note)) return kShapeBothBlack;
  if (InMask(kLeftBlackMask, note)) return kShapeLeftBlack;
  return kShapeBlack;
}

// The second modulo brings negative notes into the table: -1 becomes 11, "B".
const char* ZBWKeys::NoteName(int32_t note) { return kNoteNames[((note % 12) + 12) % 12]; }

boost::shared_ptr<ZBitmap> ZBWKeys::GetKeyImage(int32_t slot) const {
  return slot >= 0 && slot < kImageCount ? keyImages[slot] : boost::shared_ptr<ZBitmap>();
}

// The end is exclusive, so the initial 109 makes 108 the last key. The limit of 128 keeps loops
// over the range inside the tables.
int32_t ZBWKeys::LastNoteBound() const { return std::min<int32_t>(endNote, kNoteCount); }

bool ZBWKeys::Contains(const ZRect& r, ZPoint p) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

void ZBWKeys::LayoutKeys() {
  // Clearing every entry first leaves no old rectangles behind for notes that have dropped out of
  // the range, or when the method returns early.
  for (int32_t n = 0; n < kNoteCount; ++n) {
    keyOrigins[n] = ZPoint();
    upperRects[n] = ZRect();
    lowerRects[n] = ZRect();
  }
  // Only w1 and w4 carry the key sizes: without either there is nothing to place.
  laidOut = keyImages[kRest + kShapeRightBlack] && keyImages[kRest + kShapeBlack];
  if (!laidOut) return;
  const int32_t whiteWidth = keyImages[kRest + kShapeRightBlack]->GetWidth();
  const int32_t whiteHeight = keyImages[kRest + kShapeRightBlack]->GetHeight();
  const int32_t blackWidth = keyImages[kRest + kShapeBlack]->GetWidth();
  const int32_t blackHeight = keyImages[kRest + kShapeBlack]->GetHeight();
  const int32_t half = blackWidth / 2;
  const int32_t first = startNote;
  const int32_t last = LastNoteBound();
  if (first >= last) return;

  int32_t x = IsBlackKey(first) ? half : 0;
  // With white keys 20 wide, black keys 12 wide and a range starting on C, C spans 0 to 20 with
  // its upper part ending at 14, and D spans 20 to 40 with its upper part from 26 to 34.
  for (int32_t n = first; n < last; ++n) {
    if (IsBlackKey(n)) continue;
    const int32_t next = x + whiteWidth;
    keyOrigins[n] = ZPoint(x, 0);
    switch (ShapeOf(n)) {
      case kShapeRightBlack:
        upperRects[n] = ZRect(x, 0, next - half, blackHeight);
        break;
      case kShapeBothBlack:
        upperRects[n] = ZRect(x + half, 0, next - half, blackHeight);
        break;
      default:
        upperRects[n] = ZRect(x + half, 0, next, blackHeight);
        break;
    }
    lowerRects[n] = ZRect(x, blackHeight, next, whiteHeight);
    // Only white keys advance x; black keys take no width of their own.
    x = next;
  }

  // A range that starts on a black key puts that key one pixel left of the first white key's
  // half-key inset; one that starts on E or B has its first black key two white keys on.
  int32_t offset = whiteWidth - half;
  if (IsBlackKey(first))
    offset = -1;
  else if (InMask(kLeftBlackMask, first))
    offset = 2 * whiteWidth - half;
  int32_t steps = 0;
  for (int32_t n = first; n < last; ++n) {
    if (!IsBlackKey(n)) continue;
    // Steps counts white key widths from the first black key. In the same example the offset is 20
    // - 6 = 14, so C# covers 14 to 26, exactly the gap between the upper parts of C and D. One
    // step on, D# starts at 34, and two more steps put F# at 74.
    const int32_t bx = steps * whiteWidth + offset;
    upperRects[n] = ZRect(bx, 0, bx + blackWidth, blackHeight);
    keyOrigins[n] = ZPoint(bx, 0);
    steps += InMask(kNextBlackOneStepMask, n) ? 1 : 2;
  }
}

bool ZBWKeys::HitTest(ZPoint point, int32_t& note, ZRect& rect) const {
  if (!laidOut) return false;
  bool hit = false;
  // The scan must not stop at the first hit, because the higher note is meant to win on a shared
  // edge. On a miss, `note` and `rect` keep the caller's values.
  for (int32_t n = startNote; n < LastNoteBound(); ++n) {
    if (Contains(upperRects[n], point)) {
      note = n;
      rect = upperRects[n];
      hit = true;
    }
    if (!IsBlackKey(n) && Contains(lowerRects[n], point)) {
      note = n;
      rect = lowerRects[n];
      hit = true;
    }
  }
  return hit;
}

void ZBWKeys::SetKeyState(uint8_t state, uint8_t note, uint8_t, uint8_t) {
  if (!InTable(note)) return;
  keyStates[note] = state;
  Invalidate();
}

void ZBWKeys::MouseDown(ZPoint point, uint32_t) {
  // A press released outside its key without a move in between left its flag set.
  if (InTable(pressedNote)) pressedFlags[pressedNote] = 0;
  pressedNote = kNoNote;
  // Tracking starts even when the press misses every key; MouseUp ends it before any other test,
  // so the two stay paired.
  SetMouseTracking(true, true);
  int32_t note = kNoNote;
  ZRect rect;
  if (!HitTest(point, note, rect)) return;
  // The press is recorded before the virtual SetKeyState runs, so an override already finds the
  // key held.
  pressedNote = note;
  pressedRect = rect;
  pressedFlags[note] = 1;
  // Flipping the lowest bit turns 0 into 1 and 1 into 0, and leaves the higher bits alone.
  SetKeyState(uint8_t(keyStates[note] ^ 1u), uint8_t(note), kClickChannel, kClickVelocity);
  Invalidate();
}

void ZBWKeys::MouseMoved(ZPoint point, uint32_t) {
  if (!InTable(pressedNote)) return;
  // The pressed note is kept while the pointer is outside, so dragging back in shows the key held
  // again.
  pressedFlags[pressedNote] = Contains(pressedRect, point) ? 1 : 0;
  Invalidate();
}

void ZBWKeys::MouseUp(ZPoint point, uint32_t) {
  SetMouseTracking(false, true);
  if (!InTable(pressedNote) || !Contains(pressedRect, point)) return;
  pressedFlags[pressedNote] = 0;
  pressedNote = kNoNote;
  Invalidate();
}

// Held wins over on, and on over rest. A highlighted note 61 gives 8 + 3 = 11, the slot of "d4".
// The InTable tests come first to guard the array reads.
int32_t ZBWKeys::ImageSlotFor(int32_t note) const {
  int32_t look = kRest;
  if (InTable(note) && (pressedFlags[note] != 0 || note == highlightedNote))
    look = kHeld;
  else if (InTable(note) && keyStates[note] != 0)
    look = kOn;
  return look + ShapeOf(note);
}

void ZBWKeys::DrawKey(int32_t note) {
  const boost::shared_ptr<ZBitmap>& image = keyImages[ImageSlotFor(note)];
  if (image) DrawBitmapAtPoint(image, keyOrigins[note]);
  // The name is drawn even when the picture is missing. The text box is the upper rectangle moved
  // down, so on a white key the name is centred between its black neighbours.
  ZRect text = upperRects[note];
  text.top += kTextDrop;
  text.bottom += kTextDrop;
  DrawText(ZString(NoteName(note)), text, false, kTextAlignCentre, true);
}

void ZBWKeys::Draw(const ZRect&) {
  SetPenColor(kBlack);
  if (laidOut)
    for (int32_t n = startNote; n < LastNoteBound(); ++n)
      if (!IsBlackKey(n)) DrawKey(n);
  // Set ahead of the layout test, so the pen ends up white even when no keys are drawn.
  SetPenColor(kWhite);
  if (!laidOut) return;
  for (int32_t n = startNote; n < LastNoteBound(); ++n) {
    if (!IsBlackKey(n)) continue;
    // For a black key this means slot 11. The pen goes back to white straight after, or the
    // following names would turn black too.
    if (ImageSlotFor(n) >= kHeld) SetPenColor(kBlack);
    DrawKey(n);
    SetPenColor(kWhite);
  }
}

}  // namespace tarvo
